// Whole online matches of 2 and 4 devices through the in-process hub. The runner referees
// every frame (at most one device can throw, nothing is thrown while a token walks, one token
// walks at a time) and compares every device's board after every move and capture; these
// tests add the end of the match: the winner screen everywhere and the pot paid once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/Playermul.h"
#include "platform/net/client.h"
#include "scenes/online_runner.h"

namespace {

using namespace ys;

std::string Problems(const OnlineMatchResult& r) {
  std::string out;
  for (const auto& p : r.problems) out += p + "\n";
  return out;
}

// Coins after the match: every device paid the fee; the winner's device also got the pot.
void ExpectPot(OnlineRunner& runner, const OnlineOptions& o, int pot, std::vector<int> gone = {}) {
  int winners = 0;
  for (int d = 0; d < runner.devices(); ++d) {
    if (std::find(gone.begin(), gone.end(), d) != gone.end()) continue;
    const int coins = runner.device(d).FindObjectOfType<GameManager>()->mycoins;
    if (coins == o.startCoins - o.fee + pot) ++winners;
    else EXPECT_EQ(coins, o.startCoins - o.fee) << "device " << d;
  }
  EXPECT_EQ(winners, 1);
}

TEST(OnlineMatch, WholeMatchesEndWithTheWinnerOnEveryDeviceAndThePotPaidOnce) {
  for (int devices : {2, 4}) {
    SCOPED_TRACE(devices);
    OnlineOptions o;
    o.devices = devices;
    o.seed = 11;
    o.fee = 100;
    OnlineRunner runner(o);
    const OnlineMatchResult r = runner.RunMatch();
    ASSERT_TRUE(r.finished) << Problems(r);
    EXPECT_TRUE(r.problems.empty()) << Problems(r);
    EXPECT_FALSE(r.disagreement);
    EXPECT_GT(r.moves, 40);
    EXPECT_EQ(r.droppedCalls, 0u);
    EXPECT_NE(r.winnerText.find("Win ...!!!"), std::string::npos);
    for (int d = 0; d < devices; ++d) {
      DiceRollMultiplayer* dice = OnlineDiceOf(runner.device(d));
      EXPECT_TRUE(dice->GameIsOver());
      EXPECT_EQ(dice->WinnerText(), r.winnerText) << "device " << d;
      EXPECT_FALSE(dice->isGameStart);
    }
    ExpectPot(runner, o, o.fee * devices);
    // The match stays stopped: no throw, no turn change after the end.
    const int64_t serial = OnlineDiceOf(runner.device(0))->MoveSerial();
    for (int i = 0; i < 200; ++i) runner.StepAll();
    for (int d = 0; d < devices; ++d) EXPECT_FALSE(OnlineDiceOf(runner.device(d))->CanThrow());
    EXPECT_EQ(OnlineDiceOf(runner.device(0))->MoveSerial(), serial);
  }
}

TEST(OnlineMatch, LatencyAndStreamLossKeepEveryDeviceInStep) {
  OnlineOptions o;
  o.devices = 4;
  o.seed = 5;
  o.latencyMs = 150;
  o.loss = 0.3;
  OnlineRunner runner(o);
  const OnlineMatchResult r = runner.RunMatch();
  EXPECT_TRUE(r.finished) << Problems(r);
  EXPECT_TRUE(r.problems.empty()) << Problems(r);
}

// Leaving and dropping, in both sizes, the master client included. A leaver's seat is
// skipped by the same rule everywhere; the last player at the table wins; a dropped player
// comes back to its seat and is sent the board.
TEST(OnlineMatch, LeaversAndDroppedPlayers) {
  struct Case {
    const char* what;
    int devices;
    std::vector<OnlineOptions::Fault> leaves, drops;
    bool lastStanding;  // the match ends because only one player is left
    int64_t rejoinAfter = 300;  // frames a dropped device stays away
  };
  const std::vector<Case> cases = {
      {"2 devices, the opponent leaves", 2, {{1, 2500}}, {}, true},
      {"2 devices, the master client leaves", 2, {{0, 2500}}, {}, true},
      {"4 devices, the master client leaves", 4, {{0, 2500}}, {}, false},
      {"4 devices, two leave, the master client last", 4, {{2, 1500}, {0, 4000}}, {}, false},
      {"4 devices, three leave", 4, {{1, 1500}, {3, 2000}, {2, 2600}}, {}, true},
      {"2 devices, a dropped player comes back", 2, {}, {{1, 2500}}, false},
      {"4 devices, the master client drops and comes back", 4, {}, {{0, 2500}}, false},
      {"4 devices, a dropped player comes back", 4, {}, {{2, 3100}}, false},
      // 40 s away: past the service's 30 s rejoin window the player counts as left.
      {"2 devices, a player away past the rejoin window", 2, {}, {{1, 2500}}, true, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlineOptions o;
    o.devices = c.devices;
    o.seed = 21;
    o.leaves = c.leaves;
    o.drops = c.drops;
    o.rejoinAfterFrames = c.rejoinAfter;
    OnlineRunner runner(o);
    const OnlineMatchResult r = runner.RunMatch();
    ASSERT_TRUE(r.finished) << Problems(r);
    EXPECT_TRUE(r.problems.empty()) << Problems(r);
    std::vector<int> gone;
    for (const auto& f : c.leaves) gone.push_back(f.device);
    if (c.rejoinAfter > 1800)
      for (const auto& f : c.drops) gone.push_back(f.device);
    if (c.lastStanding) {
      EXPECT_EQ(r.winnerText, "Other player left .So you win50");
      ExpectPot(runner, o, o.fee * c.devices, gone);
    } else {
      EXPECT_NE(r.winnerText.find("Win ...!!!"), std::string::npos) << r.winnerText;
    }
    // Every device still at the table marks the leavers' seats.
    for (int d = 0; d < c.devices; ++d) {
      if (std::find(gone.begin(), gone.end(), d) != gone.end()) continue;
      DiceRollMultiplayer* dice = OnlineDiceOf(runner.device(d));
      for (int g : gone) EXPECT_TRUE(dice->SeatLeft(g + 1)) << "device " << d << " leaver " << g;
      EXPECT_FALSE(dice->AwaitingBoard()) << "device " << d << " never got the board back";
    }
  }
}

}  // namespace
