// The online seats' layout, which tokens a throw can move, the force-six of development rooms,
// and calls sent by peers that may not send them.
#include <gtest/gtest.h>

#include <string>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "scenes/online_runner.h"

namespace {

using namespace ys;

GameObject* Seat(World& w, int i) {
  return w.FindObjectOfType<GameManager>()->playerlistobj->transform().GetChildObject(i);
}

// Every device shows the same cyclic order of players with itself in seat 0 (devices join in
// order, so device d is actor d + 1 at queue position d).
TEST(OnlineRules, SeatsAreNamedAfterThePlayersTurnedToEachDevice) {
  OnlineOptions two;
  two.devices = 2;
  two.maxFrames = 30;
  OnlineRunner r2(two);
  (void)r2.RunMatch();
  EXPECT_EQ(Seat(r2.device(0), 0)->name, "1Ann");
  EXPECT_EQ(Seat(r2.device(0), 2)->name, "2Bob");
  EXPECT_EQ(Seat(r2.device(1), 0)->name, "2Bob");
  EXPECT_EQ(Seat(r2.device(1), 2)->name, "1Ann");

  OnlineOptions four;
  four.devices = 4;
  four.maxFrames = 30;
  OnlineRunner r4(four);
  (void)r4.RunMatch();
  const char* names[] = {"1Ann", "2Bob", "3Cid", "4Dee"};
  for (int d = 0; d < 4; ++d)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(Seat(r4.device(d), j)->name, names[(d + j) % 4]) << d << " " << j;
  // The label shows the nickname alone.
  EXPECT_EQ(Seat(r4.device(2), 1)->transform().GetChildObject(2)->GetComponent<Text>()->text, "Dee");
}

TEST(OnlineRules, ATokenIsSelectableOnlyWhenTheThrowFitsItsPath) {
  World w;
  GameObject* tok = w.CreateGameObject("Red_1");
  auto* c = tok->AddComponent<cookieMul>();
  for (int i = 0; i < 58; ++i) c->path.emplace_back(w.CreateGameObject("sq"));  // last index 57
  struct Case { int at, throwValue; bool movable; };
  const Case cases[] = {
      {0, 6, true},   {0, 5, false},  // a yard token leaves only with a six
      {51, 6, true},  {52, 5, true},  // landing exactly on the final home square
      {53, 5, false},                 // a throw that would pass it
      {57, 1, false},                 // home: never again
      {10, 0, false}, {10, 7, false}, // not die faces
  };
  for (const Case& k : cases) {
    c->currentStepOnpath = k.at;
    EXPECT_EQ(c->Movable(k.throwValue), k.movable) << k.at << " + " << k.throwValue;
  }
  c->currentStepOnpath = 10;
  c->isout = true;  // being walked back after a capture
  EXPECT_FALSE(c->Movable(3));
  EXPECT_EQ(TokenNumber("Red_3"), 3);
  EXPECT_EQ(TokenNumber("Red_"), -1);
  EXPECT_EQ(TokenNumber("Red_9"), -1);
  EXPECT_EQ(TokenNumber("Red_1x"), -1);
}

// The force-six works only in a room made for development and only for the turn holder; the
// same player throws again after its move.
TEST(OnlineRules, ForceSixInADevelopmentRoomOnly) {
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev);
    OnlineOptions o;
    o.devices = 2;
    o.seed = 3;
    o.devRoom = dev;
    int stage = 0;
    int forcedRolls = 0;
    o.onFrame = [&](OnlineRunner& r) {
      DiceRollMultiplayer* holder = OnlineDiceOf(r.device(0));
      DiceRollMultiplayer* other = OnlineDiceOf(r.device(1));
      if (stage == 0 && holder->CanThrow()) {
        other->cheatcode6value();  // not the turn holder: nothing happens anywhere
        holder->cheatcode6value();
        EXPECT_EQ(holder->isRolling, dev);
        forcedRolls = other->rolls;
        stage = dev ? 1 : 3;
      } else if (stage == 1 && other->rolls > forcedRolls) {
        EXPECT_EQ(other->number, 6);  // the six shows on the other device
        EXPECT_EQ(other->TurnHolderActor(), 1);
        stage = 2;
      } else if (stage == 2 && holder->rolls > forcedRolls + 1) {
        EXPECT_EQ(holder->TurnHolderActor(), 1);  // the same player threw again
        stage = 3;
      }
    };
    OnlineRunner runner(o);
    const OnlineMatchResult r = runner.RunMatch();
    EXPECT_EQ(stage, 3);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.problems.empty());
  }
}

// A peer sends, while it does not hold the turn and is not the master client, every call it
// may not send. Each is dropped on the other device; the match goes on to its end.
TEST(OnlineRules, CallsFromASenderThatMayNotSendThemAreDropped) {
  OnlineOptions o;
  o.devices = 2;
  o.seed = 4;
  bool sent = false;
  uint64_t before = 0, netBefore = 0;
  int coinsBefore = 0;
  o.onFrame = [&](OnlineRunner& r) {
    World& master = r.device(0);
    World& peer = r.device(1);
    DiceRollMultiplayer* dice = OnlineDiceOf(master);
    if (sent || !dice->CanThrow()) return;
    sent = true;
    before = dice->dropped.count();
    netBefore = NetClientOf(master).droppedMessages();
    coinsBefore = master.FindObjectOfType<GameManager>()->mycoins;
    NetworkView* cam = OnlineDiceOf(peer)->View();
    cam->RPC("Dicemovementstart", Target::Others);
    cam->RPC("setvaluesaeme", Target::Others, {int32_t{2}, false});
    cam->RPC("SetDiceValueDirect", Target::Others, {int32_t{6}, true});
    cam->RPC("Turnindexupdate", Target::Others);
    cam->RPC("Playerturnpass", Target::Others, {int32_t{1}, std::string("Bob")});
    cam->RPC("infromothers", Target::Others, {int32_t{0}, std::string("Ann")});
    cam->RPC("SyncBoard", Target::Others, {int32_t{1}, int32_t{1}, std::string("Bob"), std::vector<int32_t>(10, 57)});
    cam->RPC("ResetTimer", Target::MasterClient);
    cam->RPC("GameOver", Target::Others);         // not a remote call at all
    cam->RPC("SetTurnFinished", Target::Others);  // nor this
    Seat(peer, 0)->GetComponent<NetworkView>()->RPC("checltotalplayer", Target::Others,
                                                    {std::string("2_1_"), std::string("Bob_Ann_")});
    GameObject* token = peer.Find("Red_1");
    ASSERT_NE(token, nullptr);
    token->GetComponent<NetworkView>()->RPC("foundsamecookie", Target::Others,
                                            {std::string("1Ann"), std::string("Red_1"), int32_t{6}});
    token->GetComponent<NetworkView>()->RPC("Sendcookieback", Target::Others,
                                            {std::string("Red_1"), false, std::string("1Ann")});
  };
  OnlineRunner runner(o);
  const OnlineMatchResult r = runner.RunMatch();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.problems.empty());
  World& master = runner.device(0);
  // Eleven refused by the game, two by the client (no behaviour takes them remotely).
  EXPECT_GE(OnlineDiceOf(master)->dropped.count() - before, 11u);
  EXPECT_GE(NetClientOf(master).droppedMessages() - netBefore, 2u);
  // Nobody was paid by the refused "GameOver": only the winner's pot came in.
  int coins = 0;
  for (int d = 0; d < 2; ++d) coins += runner.device(d).FindObjectOfType<GameManager>()->mycoins;
  EXPECT_EQ(coins, 2 * (o.startCoins - o.fee) + 2 * o.fee);
  (void)coinsBefore;
}

}  // namespace
