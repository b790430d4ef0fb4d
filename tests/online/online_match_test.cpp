// Whole online matches of 2 and 4 devices through the in-process hub. The runner referees
// every frame (at most one device can throw, nothing is thrown while a token walks, one token
// walks at a time) and compares every device's board after every move and capture; these
// tests add the end of the match: the winner screen everywhere and the pot paid once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/Playermul.h"
#include "online/OnlineSeats.h"
#include "online/cookieMul.h"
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
      // Nobody is left to send the board: the one who comes back is the last at the table.
      {"2 devices, the opponent leaves while the other is away", 2, {{0, 2600}}, {{1, 2500}}, true},
      {"4 devices, the others leave while one is away", 4, {{0, 2550}, {2, 2560}, {3, 2570}}, {{1, 2500}}, true},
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
    // A player who comes back within the window has the board within a second.
    if (!c.drops.empty() && c.rejoinAfter < 1800) {
      ASSERT_EQ(r.boardWaitFrames.size(), c.drops.size());
      for (int64_t w : r.boardWaitFrames) EXPECT_LE(w, 60);
    }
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
    // The card leads with the winner, named as the room knows it, on every device still there.
    std::string named;
    int mine = 0;
    for (int d = 0; d < c.devices; ++d) {
      if (std::find(gone.begin(), gone.end(), d) != gone.end()) continue;
      GameObject* h = runner.device(d).Find("Headline");
      ASSERT_NE(h, nullptr);
      const std::string text = h->GetComponent<Text>()->text;
      if (text == "You win!") {
        ++mine;
        continue;
      }
      ASSERT_GT(text.size(), 5u) << "device " << d << ": '" << text << "'";
      EXPECT_EQ(text.substr(text.size() - 5), " wins") << text;
      if (named.empty()) named = text;
      EXPECT_EQ(text, named) << "device " << d;
    }
    EXPECT_EQ(mine, 1) << "exactly the winner's device says You win!";
  }
}

// A device that comes back gets the board at once, whatever the turn is doing at that moment:
// its own throw rolling (the throw is finished on its return), its face waiting for a token, its
// own token or another's walking (walked again from the start), a captured token on its way
// back. The moments are found in a first run of the same seed (the hub's clock is the frames,
// so the second run is the same match up to the drop); each return is refereed as always.
TEST(OnlineMatch, AReturningDeviceHasTheBoardAtOnceWhateverTheTurnIsDoing) {
  struct Moment {
    const char* what;
    std::function<bool(DiceRollMultiplayer& returner, DiceRollMultiplayer& other)> now;
    int64_t away;  // frames the device stays away: the state holds at its return
    int64_t frame = -1;
  };
  auto capturedOut = [](DiceRollMultiplayer& d) {
    for (const auto& t : d.TokensInPlay())
      if (t && t->isout) return true;
    return false;
  };
  std::vector<Moment> moments = {
      {"its own throw rolls", [](auto& me, auto&) { return me.isRolling && me.LocalHoldsTurn(); }, 300},
      {"its face waits for a token",
       [](auto& me, auto&) { return me.LocalHoldsTurn() && me.number > 0 && !me.isRolling && !me.AnyWalking(); }, 6},
      {"its own token walks", [](auto& me, auto&) { return me.LocalHoldsTurn() && me.AnyWalking(); }, 4},
      {"the other's token walks", [](auto&, auto& other) { return other.LocalHoldsTurn() && other.AnyWalking(); }, 4},
      {"a captured token walks back", [&](auto&, auto& other) { return capturedOut(other); }, 3},
  };
  OnlineOptions base;
  base.devices = 2;
  base.seed = 8;
  {
    OnlineOptions o = base;
    o.onFrame = [&](OnlineRunner& r) {
      if (r.frame() < 600) return;
      DiceRollMultiplayer& me = *OnlineDiceOf(r.device(1));
      DiceRollMultiplayer& other = *OnlineDiceOf(r.device(0));
      for (Moment& m : moments)
        if (m.frame < 0 && m.now(me, other)) m.frame = r.frame();
    };
    OnlineRunner first(o);
    (void)first.RunMatch();
  }
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    ASSERT_GT(m.frame, 0) << "the first run never got there";
    OnlineOptions o = base;
    o.drops = {{1, m.frame}};
    o.rejoinAfterFrames = m.away;
    o.maxFrames = m.frame + m.away + 3000;  // the return and a good while of play after it
    OnlineRunner runner(o);
    const OnlineMatchResult r = runner.RunMatch();
    EXPECT_TRUE(r.problems.empty()) << Problems(r);
    ASSERT_EQ(r.boardWaitFrames.size(), 1u);
    EXPECT_LE(r.boardWaitFrames[0], 60);
    EXPECT_GT(r.moves, 0);
    EXPECT_FALSE(OnlineDiceOf(runner.device(1))->AwaitingBoard());
  }
}

// One colour per player on every device: the colours go round the board in a fixed order, so
// the choices decide one turn of it; every device shows each player in the same colour.
TEST(OnlineMatch, EachPlayerHasOneColourOnEveryDevice) {
  struct Case {
    std::vector<int> wanted;
    std::vector<int> colours;
  };
  // Red 0, Green 1, Yellow 2, Blue 3.
  const std::vector<Case> cases = {
      {{-1, -1}, {0, 2}},              // nobody chose: the first player is Red
      {{1, 3}, {1, 3}},                // both choices fit (opposite corners)
      {{1, 1}, {1, 3}},                // the same choice: the earlier player keeps it
      {{-1, 3}, {1, 3}},               // one choice decides
      {{2, 3, 0, 1}, {2, 3, 0, 1}},    // four choices in the board's order
      {{0, 0, 0, 0}, {0, 1, 2, 3}},    // all alike: the first keeps it
      {{3, 0, 0, 2}, {3, 0, 1, 2}},    // three fit one turn, one does not
      {{1, 2, 0, 1}, {1, 2, 3, 0}},    // two turns fit two each: the first player's choice wins
  };
  for (const Case& c : cases) EXPECT_EQ(TableColours(c.wanted), c.colours);

  for (int devices : {2, 4}) {
    SCOPED_TRACE(devices);
    OnlineOptions o;
    o.devices = devices;
    o.seed = 4;
    o.colours = {"Green", "Blue", "Green", "Yellow"};
    o.maxFrames = 3000;  // the boards' colours are compared at every move
    OnlineRunner runner(o);
    const OnlineMatchResult r = runner.RunMatch();
    EXPECT_TRUE(r.problems.empty()) << Problems(r);
    EXPECT_GT(r.moves, 0);
    // Two players: both choices fit. Four: the turn that gives the last two their choice.
    const std::vector<std::string> expect =
        devices == 2 ? std::vector<std::string>{"Green", "Blue"} : std::vector<std::string>{"Blue", "Red", "Green", "Yellow"};
    for (int d = 0; d < devices; ++d) {
      Playermul* s0 = OnlineDiceOf(runner.device(d))->LocalSeat();
      ASSERT_NE(s0, nullptr);
      EXPECT_EQ(s0->SelectedColorcookie->name, expect[static_cast<size_t>(d)]) << "device " << d;
    }
  }
}

}  // namespace
