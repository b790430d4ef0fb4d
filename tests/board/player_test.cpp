// player_test.cpp - the seat: movable marks, records, the computer's choice, automatic moves
// for the human, the capture search, and the Local Multiplayer dead end after a six.
#include <gtest/gtest.h>

#include "fixture.h"

namespace ys::test {
namespace {

constexpr int kRed = 0, kGreen = 1, kBlue = 3, kLast = 57;

struct SeatTest : ::testing::Test {
  BoardWorld bw{7};
  BoardScene& s = bw.scene;
  void Start(const char* mode) { bw.StartMatch(mode, 4, "Red"); }
  // Gives the computer seat 1 (Green) the turn with its own scheduled throw dropped.
  void GreenToThrow() {
    bw.GiveTurn(1);
    s.dice->CancelInvoke("DieImage_Click");
  }
  bool Moving(int colour, int i) { return s.token(colour, i).isMoving; }
};

TEST_F(SeatTest, TokenListsFollowTheColourGroup) {
  Start("Computer");
  Player& p = s.seat(1);
  ASSERT_EQ(p.cookies.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.cookies[static_cast<size_t>(i)].get(), &s.token(kGreen, i).gameObject());
    EXPECT_EQ(s.token(kGreen, i).Playerobj.get(), s.seats[1].get());
  }
  EXPECT_EQ(p.playercookie, (std::vector<int32_t>{0, 0, 0, 0}));
  bw.Run(61);  // the seat colour is read one second after the lists are built
  EXPECT_EQ(p.selectedcolor, (Color{0, 1, 0, 1}));
  p.Allcookiepos(&s.token(kGreen, 2).gameObject(), 9);
  EXPECT_EQ(p.playercookie, (std::vector<int32_t>{0, 0, 9, 0}));
  EXPECT_EQ(p.Playermaxpossorting, p.playercookie);
}

TEST_F(SeatTest, MovableMarksFollowTheThrow) {
  Start("Computer");
  PlaceToken(s, kRed, 0, 10);
  PlaceToken(s, kRed, 1, kLast);
  PlaceToken(s, kRed, 2, kLast - 2);
  struct Row {
    int d;
    std::array<bool, 4> marked;
  };
  for (const Row& r : {Row{6, {true, false, false, true}}, Row{2, {true, false, true, false}}, Row{3, {true, false, false, false}}}) {
    s.seat(0).SetActivePlayers(r.d);
    for (int i = 0; i < 4; ++i) {
      cookie& c = s.token(kRed, i);
      EXPECT_EQ(c.transform().GetChildObject(1)->activeSelf(), r.marked[static_cast<size_t>(i)]) << r.d << " " << i;
      EXPECT_EQ(c.GetComponent<Button>()->enabled(), r.marked[static_cast<size_t>(i)]) << r.d << " " << i;
    }
  }
  s.seat(0).Deactiveplayers();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.token(kRed, i).transform().GetChildObject(1)->activeSelf());
}

TEST_F(SeatTest, ComputerSixBringsOutTheFirstYardToken) {
  Start("Computer");
  PlaceToken(s, kGreen, 0, 10);
  PlaceToken(s, kGreen, 3, kLast);
  GreenToThrow();
  bw.ForceThrow(6);
  EXPECT_FALSE(Moving(kGreen, 0));
  EXPECT_TRUE(Moving(kGreen, 1));
  EXPECT_FALSE(Moving(kGreen, 2));
}

TEST_F(SeatTest, ComputerMovesTheFarthestTokenThatFits) {
  struct Case {
    std::array<int, 4> at;
    int d;
    int moves;  // token index expected to move, -1 for a turn pass
  };
  const Case cases[] = {
      {{10, 30, kLast, kLast}, 4, 1},            // farthest fitting
      {{kLast - 4, 12, kLast, kLast}, 5, 1},     // farthest overshoots: next rank
      {{kLast - 1, kLast - 1, kLast - 2, kLast - 2}, 3, -1},  // nothing fits, none in yard
      {{20, 0, 20, kLast}, 3, 0},                // ties: the earlier token
      {{kLast - 1, 0, kLast, kLast}, 4, -1},     // only a yard token left: no legal move, no yard token thrown away
  };
  for (const Case& c : cases) {
    BoardWorld w(3);
    w.StartMatch("Computer", 4, "Red");
    for (int i = 0; i < 4; ++i) PlaceToken(w.scene, kGreen, i, c.at[static_cast<size_t>(i)]);
    w.scene.seat(1).isStartMove = true;
    w.GiveTurn(1);
    w.scene.dice->CancelInvoke("DieImage_Click");
    w.ForceThrow(c.d);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(w.scene.token(kGreen, i).isMoving, i == c.moves) << "case moves " << c.moves << " token " << i;
    EXPECT_EQ(w.TurnSeat(), 1) << "case moves " << c.moves;
    // With no legal move the turn passes after the one-second pause.
    if (c.moves < 0) EXPECT_NEAR(w.RunUntil([&] { return w.TurnSeat() != 1; }, 900), 60, 2);
    EXPECT_EQ(w.TurnSeat(), c.moves < 0 ? 2 : 1);
  }
}

// Nothing to move is no reason to sit out the ten-second idle timeout.
TEST_F(SeatTest, ComputerWithNothingOutPassesAfterOneSecond) {
  Start("Computer");
  for (int i = 0; i < 2; ++i) PlaceToken(s, kGreen, i, kLast);
  s.seat(1).isStartMove = true;  // a token has been out before
  GreenToThrow();
  bw.ForceThrow(3);
  EXPECT_EQ(bw.TurnSeat(), 1);
  EXPECT_NEAR(bw.RunUntil([&] { return bw.TurnSeat() != 1; }, 900), 60, 2);
}

TEST_F(SeatTest, HumanWithOneFittingTokenMovesWithoutATap) {
  Start("Computer");
  PlaceToken(s, kRed, 0, 12);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(2);
  EXPECT_TRUE(Moving(kRed, 0));
}

TEST_F(SeatTest, HumanWithTwoFittingTokensChoosesByTapping) {
  Start("Computer");
  PlaceToken(s, kRed, 0, 12);
  PlaceToken(s, kRed, 1, 20);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(2);
  bw.Run(120);
  EXPECT_FALSE(Moving(kRed, 0));
  EXPECT_FALSE(Moving(kRed, 1));
  EXPECT_EQ(bw.TurnSeat(), 0);
  s.token(kRed, 1).GetComponent<Button>()->Press();
  EXPECT_TRUE(Moving(kRed, 1));
}

TEST_F(SeatTest, HumanWhoseOnlyTokenCannotMoveLosesTheTurn) {
  Start("Computer");
  PlaceToken(s, kRed, 0, kLast - 1);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(4);
  EXPECT_FALSE(s.token(kRed, 0).transform().GetChildObject(1)->activeSelf());
  EXPECT_NEAR(bw.RunUntil([&] { return bw.TurnSeat() != 0; }, 900), 60, 2);
  EXPECT_EQ(bw.TurnSeat(), 1);
}

// The capture search: the last examined pair (own token 3 against the last seat's token 3)
// finds a landing square where another colour stands, and that token moves.
TEST_F(SeatTest, CaptureSearchMovesTheTokenThatLandsOnAnOpponent) {
  Start("Computer");
  PlaceToken(s, kRed, 2, 30);
  PlaceToken(s, kRed, 3, 5);
  // Red index 9 is track 8; Blue starts at track 39, so track 8 is Blue's index 22.
  PlaceToken(s, kBlue, 3, 22);
  ASSERT_EQ(s.token(kRed, 3).path[9].get(), s.token(kBlue, 3).path[22].get());
  s.seat(0).isStartMove = true;
  s.seat(0).numofplayeroutofhome = 2;
  bw.ForceThrow(4);
  EXPECT_TRUE(Moving(kRed, 3));
  EXPECT_FALSE(Moving(kRed, 2));
  EXPECT_EQ(s.seat(0).Targetobj.get(), &s.token(kRed, 3).gameObject());
}

// A match found early in the capture search is overwritten by later pairs: the search names no
// token, and the computer still plays its farthest token instead of sitting the turn out.
TEST_F(SeatTest, OverwrittenCaptureSearchStillPlaysALegalMove) {
  Start("Computer");
  PlaceToken(s, kGreen, 0, 10);
  PlaceToken(s, kGreen, 1, 20);
  // Red_1 stands where Green_1 lands with a 4 (Green's index 14).
  int redAt = 1;
  while (redAt < kLast && s.token(kRed, 0).path[static_cast<size_t>(redAt)].get() != s.token(kGreen, 0).path[14].get()) ++redAt;
  ASSERT_LT(redAt, kLast);
  PlaceToken(s, kRed, 0, redAt);
  s.seat(1).isStartMove = true;
  s.seat(1).numofplayeroutofhome = 2;
  GreenToThrow();
  bw.ForceThrow(4);
  EXPECT_EQ(s.seat(1).Targetobj.get(), nullptr);  // the last pair decided: no target
  EXPECT_TRUE(Moving(kGreen, 1));                  // the ranking's first choice
  EXPECT_EQ(bw.TurnSeat(), 1);
}

// A token walked back after a capture, or one walking, is never offered; yard tokens only
// with a six, tokens out only with a throw that fits, home tokens never.
TEST_F(SeatTest, MovableTable) {
  Start("Local Multiplayer");
  cookie& c = s.token(kRed, 0);
  struct Case {
    int at, d;
    bool walking, walkedBack, movable;
  };
  const Case cases[] = {
      {0, 6, false, false, true},  {0, 5, false, false, false}, {10, 3, false, false, true},
      {kLast - 3, 3, false, false, true}, {kLast - 3, 4, false, false, false}, {kLast, 1, false, false, false},
      {10, 3, true, false, false}, {10, 3, false, true, false},
  };
  for (const Case& k : cases) {
    c.currentStepOnpath = k.at;
    c.isMoving = k.walking;
    c.isout = k.walkedBack;
    EXPECT_EQ(Player::Movable(c, k.d), k.movable) << "at " << k.at << " throw " << k.d;
  }
  c.isMoving = c.isout = false;
  c.currentStepOnpath = 0;
}

// A six brings a yard token out and counts it, so the seat's count of tokens out stays true
// after yard exits and captures.
TEST_F(SeatTest, LocalCountOfTokensOutFollowsYardExitsAndCaptures) {
  Start("Local Multiplayer");
  bw.ForceThrow(6);
  s.token(kRed, 0).GetComponent<Button>()->Press();
  EXPECT_EQ(s.seat(0).numofplayeroutofhome, 1);
  bw.RunUntil([&] { return !s.token(kRed, 0).isMoving; }, 100);
  bw.ForceThrow(6);
  s.token(kRed, 1).GetComponent<Button>()->Press();
  EXPECT_EQ(s.seat(0).numofplayeroutofhome, 2);
}

// "Local Multiplayer": a six that moves keeps the turn; a following throw with no movable
// token must still give the turn away (by the idle timeout) rather than freeze the match.
TEST_F(SeatTest, LocalSixThenNoMovableTokenDoesNotFreeze) {
  Start("Local Multiplayer");
  for (int i = 0; i < 3; ++i) PlaceToken(s, kRed, i, kLast);
  s.seat(0).numofcookieReachedHome = 3;
  PlaceToken(s, kRed, 3, 44);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(6);
  cookie& c = s.token(kRed, 3);
  c.GetComponent<Button>()->Press();
  bw.RunUntil([&] { return !c.isMoving; }, 200);
  EXPECT_EQ(c.currentStepOnpath, 50);
  EXPECT_EQ(bw.TurnSeat(), 0);
  bw.ForceThrow(6);
  c.GetComponent<Button>()->Press();
  bw.RunUntil([&] { return !c.isMoving; }, 200);
  EXPECT_EQ(c.currentStepOnpath, 56);
  bw.ForceThrow(2);  // 56 + 2 overshoots; nothing else can move
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.token(kRed, i).transform().GetChildObject(1)->activeSelf());
  const int frames = bw.RunUntil([&] { return bw.TurnSeat() != 0; }, 2000);
  EXPECT_EQ(bw.TurnSeat(), 1);
  EXPECT_LT(frames, 620);
}

TEST_F(SeatTest, LocalTokenOnItsStartSquareMovesByItself) {
  Start("Local Multiplayer");
  PlaceToken(s, kRed, 0, 1);
  s.seat(0).isStartMove = true;
  bw.ForceThrow(3);
  EXPECT_TRUE(Moving(kRed, 0));
  EXPECT_EQ(s.seat(0).numofplayeroutofhome, 1);
}

}  // namespace
}  // namespace ys::test
