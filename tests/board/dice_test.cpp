// dice_test.cpp - the throw, forced throws, computer throws, the idle ring and turn passing.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/media/animator.h"

namespace ys::test {
namespace {

GameObject* RollingAnim(BoardScene& s) { return s.dice->die->transform().parent()->GetChildObject(0); }

TEST(Dice, ThrowLastsHalfASecondAndAForcedSixShowsSix) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  s.dice->Set6DiceValue(6);
  EXPECT_FALSE(s.dice->die->enabled());  // the die image hides while the die rolls
  EXPECT_TRUE(RollingAnim(s)->activeSelf());
  EXPECT_EQ(RollingAnim(s)->GetComponent<Animator>()->currentState(), "redanim");
  bw.Run(28);
  EXPECT_TRUE(s.dice->isRolling);
  const int more = bw.RunUntil([&] { return !s.dice->isRolling; }, 10);
  EXPECT_LE(more, 3);  // ends at 0.5 s
  EXPECT_EQ(s.dice->number, 6);
  EXPECT_TRUE(s.dice->die->enabled());
  EXPECT_FALSE(RollingAnim(s)->activeSelf());
  EXPECT_EQ(s.dice->die->sprite->name, "r6");
  EXPECT_EQ(s.dice->rollText->text, "Rolls: 6");
  EXPECT_TRUE(s.seats[0]->transform().GetChildObject(5)->activeSelf());  // a six shows the marker
  // The forced value is cancelled one second later.
  EXPECT_TRUE(s.dice->isfromButton);
  bw.Run(61);
  EXPECT_FALSE(s.dice->isfromButton);
}

TEST(Dice, SecondPressDuringAThrowNeitherRestartsNorDuplicatesIt) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  bw.ForceThrow(6);  // a first throw has ended
  bw.Run(61);
  s.dice->DieImage_Click();
  bw.Run(15);
  s.dice->DieImage_Click();  // ignored: the throw keeps its start
  const int more = bw.RunUntil([&] { return !s.dice->isRolling; }, 40);
  EXPECT_LE(more, 17);
  bw.Run(5);
  EXPECT_FALSE(s.dice->isRolling);
}

TEST(Dice, ForcedValuesOnlyTakeDieFaces) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  for (int bad : {0, 7, -1}) {
    s.dice->Set6DiceValue(bad);
    EXPECT_FALSE(s.dice->isRolling) << bad;
  }
  GameObject* fieldObj = bw.world.CreateGameObject("TestValue");
  auto* field = fieldObj->AddComponent<InputField>();
  for (const char* text : {"abc", "7", "0", "4x", "", " 4"}) {
    field->text = text;
    s.dice->setDiceValue(fieldObj);
    EXPECT_FALSE(s.dice->isRolling) << text;
  }
  field->text = "4";
  s.dice->setDiceValue(fieldObj);
  EXPECT_TRUE(s.dice->isRolling);
  bw.RunUntil([&] { return !s.dice->isRolling; }, 60);
  EXPECT_EQ(s.dice->number, 4);
  EXPECT_EQ(s.dice->die->sprite->name, "r4");
}

TEST(Dice, ComputerTwoPlayersSeatTwoIsAComputer) {
  BoardWorld bw;
  bw.StartMatch("Computer", 2, "Red");
  BoardScene& s = bw.scene;
  EXPECT_EQ(s.seats[2]->transform().GetChildObject(2)->GetComponent<Text>()->text, "Player 2");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.token(2, i).GetComponent<Button>()->enabled());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.token(0, i).GetComponent<Button>()->enabled());
  // A non-six with no token out passes the turn one second after the throw.
  bw.ForceThrow(3);
  EXPECT_EQ(bw.TurnSeat(), 0);
  bw.Run(57);
  EXPECT_EQ(bw.TurnSeat(), 0);
  EXPECT_LE(bw.RunUntil([&] { return bw.TurnSeat() == 2; }, 10), 5);
  EXPECT_EQ(s.dice->die->transform().parent(), &s.seats[2]->transform());  // the die moved
  EXPECT_EQ(s.dice->time->text, "Player 2");
  EXPECT_FALSE(s.dieButton().interactable);
  // The computer throws by itself two seconds after receiving the turn.
  bw.Run(118);
  EXPECT_FALSE(s.dice->isRolling);
  bw.Run(4);
  EXPECT_TRUE(s.dice->isRolling);
}

TEST(Dice, ComputerSeatThrowsAgainOneSecondAfterASix) {
  BoardWorld bw;
  bw.StartMatch("Computer", 4, "Red");
  BoardScene& s = bw.scene;
  bw.GiveTurn(1);
  s.dice->CancelInvoke("DieImage_Click");  // its own scheduled throw is replaced by a forced six
  bw.ForceThrow(6);
  EXPECT_TRUE(s.token(1, 0).isMoving);  // the computer brings its first yard token out
  bw.Run(58);
  EXPECT_FALSE(s.dice->isRolling);
  bw.Run(4);
  EXPECT_TRUE(s.dice->isRolling);
  EXPECT_EQ(bw.TurnSeat(), 1);
}

// A computer's six with no legal move passes the turn; its "throw again" must not become a
// stray throw in the next seat's turn.
TEST(Dice, ComputerSixWithNoLegalMoveDoesNotSpillAThrow) {
  BoardWorld bw;
  bw.StartMatch("Computer", 4, "Red");
  BoardScene& s = bw.scene;
  for (int i = 0; i < 4; ++i) PlaceToken(s, 1, i, 55);  // 55 + 6 overshoots the 58-entry path
  s.seat(1).isStartMove = true;
  bw.GiveTurn(1);
  s.dice->CancelInvoke("DieImage_Click");
  bw.ForceThrow(6);
  // The turn passes after the one-second pause; nothing is thrown meanwhile.
  EXPECT_EQ(bw.TurnSeat(), 1);
  for (int f = 0; f < 60 && bw.TurnSeat() == 1; ++f) {
    bw.Run(1);
    ASSERT_FALSE(s.dice->isRolling) << "stray throw at frame " << f;
  }
  EXPECT_EQ(bw.TurnSeat(), 2);
  for (int f = 0; f < 110; ++f) {
    bw.Run(1);
    ASSERT_FALSE(s.dice->isRolling) << "stray throw at frame " << f;
  }
  EXPECT_LE(bw.RunUntil([&] { return s.dice->isRolling; }, 30), 15);  // seat 2's own throw at 2 s
}

// A computer's six on a token far out walks seven squares' worth of frames, longer than the
// one second after which the computer throws again: that throw waits for the walk's end.
TEST(Dice, ComputerThrowAfterASixWaitsForTheWalkToEnd) {
  BoardWorld bw;
  bw.StartMatch("Computer", 4, "Red");
  BoardScene& s = bw.scene;
  for (int i = 0; i < 4; ++i) PlaceToken(s, 1, i, 10 + i);  // none in the yard
  s.seat(1).isStartMove = true;
  bw.GiveTurn(1);
  s.dice->CancelInvoke("DieImage_Click");
  bw.ForceThrow(6);
  cookie& walker = s.token(1, 3);
  ASSERT_TRUE(walker.isMoving);
  int walkFrames = 0;
  while (walker.isMoving && walkFrames < 200) {
    bw.Run(1);
    ++walkFrames;
    if (walker.isMoving) ASSERT_FALSE(s.dice->isRolling) << "a throw while the six's token walks, frame " << walkFrames;
  }
  EXPECT_EQ(walkFrames, 70);
  EXPECT_LE(bw.RunUntil([&] { return s.dice->isRolling; }, 60), 2);  // then at once
  EXPECT_EQ(bw.TurnSeat(), 1);
}

// The die takes taps only while the human seat has a throw to make and no token walks; the
// throw earned by a move comes after the walk.
TEST(Dice, DieButtonOnlyWhileTheSeatMayThrow) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 4, "Red");
  BoardScene& s = bw.scene;
  bw.Run(1);
  EXPECT_TRUE(s.dieButton().enabled());
  bw.ForceThrow(6);
  EXPECT_FALSE(s.dieButton().enabled()) << "a throw is in play";
  s.dice->DieImage_Click();
  EXPECT_FALSE(s.dice->isRolling) << "one throw in play at a time";
  cookie& c = s.token(0, 0);
  c.GetComponent<Button>()->Press();
  while (c.isMoving) {
    bw.Run(1);
    if (c.isMoving) ASSERT_FALSE(s.dieButton().enabled());
  }
  bw.Run(1);
  EXPECT_TRUE(s.dieButton().enabled()) << "the six's extra throw";
}

// A turn change cancels every pass and throw scheduled for the old turn.
TEST(Dice, TurnChangeCancelsWhatWasScheduledForTheOldTurn) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 4, "Red");
  BoardScene& s = bw.scene;
  s.dice->Invoke("Turnpass", 1);
  s.dice->Invoke("DieImage_Click", 1);
  s.token(0, 0).Invoke("OnSameCookieTurn", 2.5f);
  s.dice->Turnpass();
  EXPECT_FALSE(s.dice->IsInvoking("Turnpass"));
  EXPECT_FALSE(s.dice->IsInvoking("DieImage_Click"));
  EXPECT_FALSE(s.token(0, 0).IsInvoking("OnSameCookieTurn"));
  bw.Run(200);
  EXPECT_EQ(bw.TurnSeat(), 1);
}

TEST(Dice, IdleHumanLosesTheTurnAfterTenSeconds) {
  BoardWorld bw;
  bw.StartMatch("Computer", 2, "Red");
  BoardScene& s = bw.scene;
  const int frames = bw.RunUntil([&] { return bw.TurnSeat() != 0; }, 900);
  EXPECT_GE(frames, 595);
  EXPECT_LE(frames, 606);  // about ten seconds: one frame after the ring is empty
  EXPECT_FLOAT_EQ(s.ring(0).fillAmount, 1.0f);
  EXPECT_FALSE(s.dice->changeTurn);
}

TEST(Dice, TwoFingersFreezeTheRing) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  bw.Run(60);
  auto& input = bw.world.Service<Input>();
  input.InjectTouch(0, TouchPhase::Began, {100, 100});
  input.InjectTouch(1, TouchPhase::Began, {300, 300});
  bw.Run(1);
  const float held = s.ring(0).fillAmount;
  const float timer = s.dice->reappeartimer;
  bw.Run(120);
  EXPECT_FLOAT_EQ(s.ring(0).fillAmount, held);
  EXPECT_FLOAT_EQ(s.dice->reappeartimer, timer);
  input.InjectTouch(0, TouchPhase::Ended, {100, 100});
  input.InjectTouch(1, TouchPhase::Ended, {300, 300});
  bw.Run(30);
  EXPECT_LT(s.ring(0).fillAmount, held);
}

TEST(Dice, TwoPlayersAlternateAndOnlySeatZeroShowsTheForceSix) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Green");
  BoardScene& s = bw.scene;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    bw.Run(1);
    seen.push_back(bw.TurnSeat());
    EXPECT_EQ(s.sixCheat->activeSelf(), s.dice->currentplayerindx == 0);
    EXPECT_EQ(s.dice->currentplayercookieColor, i % 2 == 0 ? "Green" : "Blue");
    s.dice->Turnpass();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 0, 2}));
  // An index run past the seats wraps to 0 on the next frame.
  s.dice->currentplayerindx = 2;
  bw.Run(1);
  EXPECT_EQ(s.dice->currentplayerindx, 0);
}

TEST(Dice, TestPanelAndCounters) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  GameObject* panel = bw.world.CreateGameObject("DiePanel");
  auto ctl = std::make_shared<AnimatorController>();
  ctl->states["DiePanelOpen"].name = "DiePanelOpen";
  ctl->states["DiePanelClose"].name = "DiePanelClose";
  panel->AddComponent<Animator>()->controller = ctl;
  s.dice->PanelTestButton_Click();
  EXPECT_EQ(panel->GetComponent<Animator>()->currentState(), "DiePanelOpen");
  s.dice->AddRolls(3);
  s.dice->currrentDie = 4;
  s.dice->AddTotal();
  EXPECT_EQ(s.dice->rolls, 3);
  EXPECT_EQ(s.dice->total, 5);
  EXPECT_EQ(s.dice->totalValue[4], 5);
  s.dice->PanelOKButton_Click();
  EXPECT_EQ(panel->GetComponent<Animator>()->currentState(), "DiePanelClose");
  EXPECT_EQ(s.dice->rolls, 0);
  EXPECT_EQ(s.dice->total, 0);
}

}  // namespace
}  // namespace ys::test
