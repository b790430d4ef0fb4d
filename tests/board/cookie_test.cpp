// cookie_test.cpp - token moves: leaving the yard, walk pacing, exact finish, capture and
// walk-back, safe squares, the winner text, and refused moves.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/physics2d/collider2d.h"

namespace ys::test {
namespace {

constexpr int kRed = 0, kGreen = 1, kLast = 57;  // a path has 58 entries

// PlayerOne, Computer mode, four players: each test sets up its own tokens.
struct CookieTest : ::testing::Test {
  BoardWorld bw{42};
  BoardScene& s = bw.scene;
  void SetUp() override { bw.StartMatch("Computer", 4, "Red"); }
  // Plays frames until the token stops walking; frames played.
  int Walk(cookie& c) { return bw.RunUntil([&] { return !c.isMoving; }, 2000); }
};

TEST_F(CookieTest, SixBringsAYardTokenOntoItsStartSquareAndKeepsTheTurn) {
  bw.ForceThrow(6);
  cookie& c = s.token(kRed, 2);
  EXPECT_TRUE(c.transform().GetChildObject(1)->activeSelf());  // highlighted
  c.GetComponent<Button>()->Press();
  EXPECT_TRUE(c.isMoving);
  EXPECT_EQ(s.dice->number, 0);  // the token took the throw
  EXPECT_EQ(Walk(c), 20);
  EXPECT_EQ(c.currentStepOnpath, 1);
  EXPECT_NEAR(glm::distance(glm::vec2(c.transform().position()), glm::vec2(c.path[1]->transform().position())), 0, 25);  // on the square
  EXPECT_TRUE(s.seat(0).isStartMove);
  EXPECT_EQ(s.seat(0).playercookie[2], 1);
  EXPECT_EQ(bw.TurnSeat(), 0);
  EXPECT_FALSE(s.dice->isDicetap);
  EXPECT_TRUE(s.dieButton().enabled());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.token(kRed, i).transform().GetChildObject(1)->activeSelf());
}

TEST_F(CookieTest, YardTokenWithoutASixLosesTheTurn) {
  PlaceToken(s, kRed, 2, 5);
  PlaceToken(s, kRed, 3, 9);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(4);  // two tokens may move: the throw waits for a tap
  ASSERT_TRUE(s.dice->ThrowInPlay());
  s.token(kRed, 0).Move();
  EXPECT_FALSE(s.token(kRed, 0).isMoving);
  EXPECT_EQ(s.token(kRed, 0).currentStepOnpath, 0);
  EXPECT_EQ(bw.TurnSeat(), 1);
}

TEST_F(CookieTest, AMoveOfThreeSquaresTakesFortyFrames) {
  PlaceToken(s, kRed, 0, 5);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(3);  // exactly one token out and it fits: it moves without a tap
  cookie& c = s.token(kRed, 0);
  ASSERT_TRUE(c.isMoving);
  EXPECT_FALSE(c.GetComponent<BoxCollider2D>()->enabled());
  int frames = 0, colliderOn = -1;
  while (c.isMoving && frames < 100) {
    bw.Run(1);
    ++frames;
    if (colliderOn < 0 && c.GetComponent<BoxCollider2D>()->enabled()) colliderOn = frames;
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(colliderOn, 39);  // back on at the ninth frame of the last square
  EXPECT_EQ(c.currentStepOnpath, 8);
  EXPECT_EQ(bw.TurnSeat(), 1);  // a plain move passes the turn
}

TEST_F(CookieTest, ExactCountHomeGivesAnotherThrowWithoutATap) {
  cookie& c = s.token(kRed, 0);
  PlaceToken(s, kRed, 0, kLast - 3);
  PlaceToken(s, kRed, 1, 10);
  s.seat(0).SetActivePlayers(0);
  for (int d = 1; d <= 6; ++d) {
    s.seat(0).SetActivePlayers(d);
    EXPECT_EQ(c.transform().GetChildObject(1)->activeSelf(), d <= 3) << d;
  }
  s.seat(0).isStartMove = true;
  s.seat(0).numofplayeroutofhome = 2;
  bw.ForceThrow(3);
  c.GetComponent<Button>()->Press();
  Walk(c);
  EXPECT_TRUE(c.IsHome());
  EXPECT_EQ(s.seat(0).numofcookieReachedHome, 1);
  EXPECT_EQ(s.seat(0).numofplayeroutofhome, 1);
  EXPECT_TRUE(s.dice->isRolling);  // the new throw started by itself
  EXPECT_EQ(bw.TurnSeat(), 0);
}

TEST_F(CookieTest, CaptureOnAnOrdinarySquareSendsTheOtherTokenHome) {
  cookie& hunter = s.token(kRed, 0);
  cookie& prey = s.token(kGreen, 1);
  // Red's path index 20 is track square 19; Green's path runs from track 13, so index 7.
  PlaceToken(s, kRed, 0, 16);
  PlaceToken(s, kGreen, 1, 7);
  ASSERT_EQ(hunter.path[20].get(), prey.path[7].get());
  ASSERT_EQ(prey.path[7]->tag, "path");
  s.seat(1).numofplayeroutofhome = 1;
  s.seat(1).isStartMove = true;
  s.seat(0).isStartMove = true;
  bw.Run(2);
  bw.ForceThrow(4);  // one token out: it moves by itself
  ASSERT_TRUE(hunter.isMoving);
  Walk(hunter);
  EXPECT_EQ(hunter.currentStepOnpath, 20);
  EXPECT_TRUE(hunter.istouchedother);
  EXPECT_EQ(hunter.Touchcookie.get(), &prey.gameObject());
  EXPECT_EQ(bw.TurnSeat(), 0);  // the capturing seat keeps the turn
  // The captured token retraces its seven squares, one every second frame.
  const int back = bw.RunUntil([&] { return !prey.isout; }, 200);
  EXPECT_LE(back, 18);
  EXPECT_EQ(prey.currentStepOnpath, 0);
  EXPECT_EQ(s.seat(1).playercookie[1], 0);
  EXPECT_EQ(s.seat(1).numofplayeroutofhome, 0);
  EXPECT_FALSE(s.seat(1).isStartMove);
  EXPECT_NEAR(glm::distance(glm::vec2(prey.transform().position()), glm::vec2(prey.path[0]->transform().position())), 0, 1e-3);
  EXPECT_FALSE(hunter.istouchedother);
  EXPECT_EQ(bw.TurnSeat(), 0);
}

TEST_F(CookieTest, StarSquareProtectsBothTokens) {
  cookie& mover = s.token(kRed, 0);
  cookie& sitter = s.token(kGreen, 0);
  PlaceToken(s, kRed, 0, 10);
  PlaceToken(s, kGreen, 0, 1);  // Green's start square, track 13, a star square
  ASSERT_EQ(mover.path[14].get(), sitter.path[1].get());
  ASSERT_EQ(sitter.path[1]->tag, "Star");
  s.seat(0).isStartMove = true;
  bw.Run(2);
  bw.ForceThrow(4);
  Walk(mover);
  bw.Run(30);
  EXPECT_FALSE(mover.istouchedother);
  EXPECT_FALSE(sitter.isout);
  EXPECT_EQ(sitter.currentStepOnpath, 1);
  EXPECT_EQ(bw.TurnSeat(), 1);  // no capture: the turn passes
  auto* square = sitter.path[1]->GetComponent<locationManager>();
  EXPECT_EQ(square->currentCookiesatpos.size(), 2u);  // they share the square
  EXPECT_FLOAT_EQ(mover.transform().localScale.x, 0.4f);
}

TEST_F(CookieTest, FourthTokenHomeShowsTheWinner) {
  for (int i = 0; i < 3; ++i) PlaceToken(s, kRed, i, kLast);
  s.seat(0).numofcookieReachedHome = 3;
  PlaceToken(s, kRed, 3, kLast - 2);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(2);
  Walk(s.token(kRed, 3));
  EXPECT_TRUE(bw.GameOver());
  EXPECT_EQ(bw.GameOverText(), "PlayerOneWin ...!!!");
  EXPECT_FALSE(s.dice->isGameStart);
}

TEST_F(CookieTest, RefusedMovesChangeNothing) {
  cookie& c = s.token(kRed, 0);
  PlaceToken(s, kRed, 0, kLast - 1);
  s.dice->number = 0;  // no throw to spend
  c.Move();
  EXPECT_FALSE(c.isMoving);
  s.dice->number = 3;  // overshoots the final home square
  c.Move();
  EXPECT_FALSE(c.isMoving);
  EXPECT_EQ(s.dice->number, 3);
  PlaceToken(s, kGreen, 0, 5);  // another seat's token while seat 0 has the turn
  s.token(kGreen, 0).Move();
  EXPECT_FALSE(s.token(kGreen, 0).isMoving);
  EXPECT_EQ(s.dice->number, 3);
  EXPECT_EQ(bw.TurnSeat(), 0);
}

// Two tokens of other colours on the destination: only the last one reported goes back, and
// the other is left standing, not marked as captured.
TEST_F(CookieTest, OnlyTheLastReportedTokenIsWalkedBack) {
  cookie& hunter = s.token(kRed, 0);
  PlaceToken(s, kRed, 0, 16);
  PlaceToken(s, kGreen, 0, 7);
  PlaceToken(s, kGreen, 1, 7);
  s.seat(0).isStartMove = true;
  bw.Run(2);
  bw.ForceThrow(4);
  Walk(hunter);
  bw.Run(40);
  int back = 0, standing = 0;
  for (int i = 0; i < 2; ++i) {
    cookie& g = s.token(kGreen, i);
    EXPECT_FALSE(g.isout);
    back += g.currentStepOnpath == 0;
    standing += g.currentStepOnpath == 7;
  }
  EXPECT_EQ(back, 1);
  EXPECT_EQ(standing, 1);
}

TEST_F(CookieTest, ComputerCaptureThrowsAgainAfterTwoAndAHalfSeconds) {
  cookie& hunter = s.token(kGreen, 0);
  PlaceToken(s, kGreen, 0, 3);  // track 15
  PlaceToken(s, kRed, 1, 19);   // track 18, Green's index 6
  ASSERT_EQ(hunter.path[6].get(), s.token(kRed, 1).path[19].get());
  s.seat(1).isStartMove = true;
  bw.GiveTurn(1);
  s.dice->CancelInvoke("DieImage_Click");
  bw.ForceThrow(3);
  Walk(hunter);
  EXPECT_TRUE(hunter.istouchedother);
  bw.Run(45);  // nineteen squares back, two frames each
  EXPECT_EQ(s.token(kRed, 1).currentStepOnpath, 0);
  EXPECT_EQ(bw.TurnSeat(), 1);
  bw.Run(85);
  EXPECT_FALSE(s.dice->isRolling);
  const int f = bw.RunUntil([&] { return s.dice->isRolling || s.dice->number != 0; }, 60);
  EXPECT_LT(f, 30);  // the extra throw of the capture
  EXPECT_EQ(bw.TurnSeat(), 1);
}

}  // namespace
}  // namespace ys::test

namespace ys::test {
namespace {

// "Local Multiplayer": the capture earns one extra throw. The player throws it at once and
// walks a six; the automatic extra throw that comes due during that walk is not thrown again,
// neither during the walk nor after it.
TEST(CookieLocal, CaptureGivesOneExtraThrowNeverTwo) {
  BoardWorld bw(5);
  bw.StartMatch("Local Multiplayer", 4, "Red");
  BoardScene& s = bw.scene;
  cookie& hunter = s.token(kGreen, 0);
  cookie& runner = s.token(kGreen, 1);
  PlaceToken(s, kGreen, 0, 3);
  PlaceToken(s, kGreen, 1, 20);
  PlaceToken(s, kRed, 1, 19);  // on Green's index 6
  s.seat(1).isStartMove = true;
  s.seat(1).numofplayeroutofhome = 2;
  bw.GiveTurn(1);
  bw.ForceThrow(3);
  hunter.GetComponent<Button>()->Press();
  bw.RunUntil([&] { return !hunter.isMoving; }, 100);
  ASSERT_TRUE(hunter.istouchedother);
  bw.RunUntil([&] { return !s.dice->BoardBusy(); }, 100);
  bw.Run(40);
  bw.ForceThrow(6);  // the extra throw, tapped
  runner.GetComponent<Button>()->Press();
  ASSERT_TRUE(runner.isMoving);
  while (runner.isMoving) {
    bw.Run(1);
    ASSERT_FALSE(s.dice->isRolling) << "a throw during the walk";
  }
  for (int f = 0; f < 120; ++f) {
    bw.Run(1);
    ASSERT_FALSE(s.dice->isRolling) << "a second extra throw for one capture, frame " << f;
  }
  EXPECT_TRUE(s.dice->CanThrow());  // the six's throw waits for the player's tap
  EXPECT_EQ(bw.TurnSeat(), 1);
}

}  // namespace
}  // namespace ys::test
