// rules_test.cpp - whole matches through the real scene judged by the referee on every frame:
// the scripted and seeded matches that used to break the rules (a throw while a token walks,
// the extra throw after a capture thrown twice, a pass fired in the next seat's turn, a
// walked-back token offered, waits with nothing to do), seeded matches of both modes and
// sizes, and the referee itself catching each kind of fault it is there for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/BoardEvents.h"
#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "scenes/match_referee.h"
#include "scenes/sim_runner.h"

namespace ys {
namespace {

struct Replay {
  const char* what;
  const char* mode;
  int players;
  const char* colour;
  uint64_t seed;
  std::vector<int> dice;
  int64_t maxFrames;  // 0: play to the end
  int matches;
};

// Each replay broke a rule before the game kept one throw in play: now every frame of it is
// clean, and the full matches end with a winner.
TEST(Rules, ReplaysThatBrokeTheRulesPlayClean) {
  const Replay replays[] = {
      {"a throw while the seat's own token walks", "Computer", 2, "Red", 1,
       {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 2, 6, 3, 1, 1, 1}, 1600, 1},
      {"a seat skipped by two passes in a row", "Local Multiplayer", 4, "Red", 113, {}, 0, 1},
      {"the capture's extra throw landing during a walk", "Local Multiplayer", 4, "Red", 1,
       {6, 6, 6, 2, 6, 1, 6, 3, 2, 1, 1, 1}, 1200, 1},
      {"a scheduled pass firing in the next seat's turn", "Local Multiplayer", 4, "Blue", 116, {}, 0, 1},
      {"a computer forfeiting its move", "Computer", 4, "Blue", 108, {}, 0, 5},
  };
  for (const Replay& rp : replays) {
    SCOPED_TRACE(rp.what);
    SimOptions o;
    o.mode = rp.mode;
    o.players = rp.players;
    o.colour = rp.colour;
    o.seed = rp.seed;
    o.dice = rp.dice;
    o.maxFrames = rp.maxFrames ? rp.maxFrames : 500'000;
    SimRunner sim(o);
    for (int m = 0; m < rp.matches; ++m) {
      const MatchResult r = sim.RunMatch();
      EXPECT_EQ(r.violation, "") << "match " << m << " frame " << r.violationFrame;
      if (!rp.maxFrames) EXPECT_TRUE(r.finished) << "match " << m << " after " << r.frames << " frames";
    }
  }
}

// Seeded matches of both modes and both sizes: the referee finds nothing and each match ends.
TEST(Rules, SeededMatchesOfEveryKindPlayClean) {
  for (const char* mode : {"Computer", "Local Multiplayer"})
    for (int players : {2, 4}) {
      SimOptions o;
      o.mode = mode;
      o.players = players;
      o.colour = players == 2 ? "Green" : "Yellow";
      o.seed = 40 + players;
      SimRunner sim(o);
      for (int m = 0; m < 3; ++m) {
        const MatchResult r = sim.RunMatch();
        EXPECT_EQ(r.violation, "") << mode << " " << players << " match " << m << " frame " << r.violationFrame;
        EXPECT_TRUE(r.finished) << mode << " " << players << " match " << m;
      }
    }
}

// The referee is only worth its checks if it sees a broken rule: each case plays a real match
// up to a moment, breaks a rule behind the game's back, and expects the referee's verdict.
TEST(Rules, TheRefereeNamesEachKindOfFault) {
  struct Fault {
    const char* what;
    const char* expect;  // a piece of the verdict
    // Runs at the chosen moment; returns false while the moment has not come.
    bool (*act)(World&, DiceRoll&, BoardEvents&);
  };
  const Fault faults[] = {
      {"a throw while a token walks", "walks",
       [](World&, DiceRoll& d, BoardEvents& ev) {
         if (!d.BoardBusy()) return false;
         BoardEvent e;
         e.kind = BoardEventKind::Roll;
         e.seat = d.CurrentSeat();
         ev.Emit(e);
         return true;
       }},
      {"a seat skipped", "skipping",
       [](World& w, DiceRoll& d, BoardEvents& ev) {
         if (d.BoardBusy() || d.isRolling) return false;
         auto& all = w.FindObjectOfType<GameManager>()->AllPlayers;
         BoardEvent e;
         e.kind = BoardEventKind::Turn;
         e.seat = d.CurrentSeat();
         e.other = all[static_cast<size_t>(d.currentplayerindx + 2) % all.size()].get();
         ev.Emit(e);
         return true;
       }},
      {"a token offered with no throw in play", "offered",
       [](World&, DiceRoll& d, BoardEvents&) {
         if (d.BoardBusy() || d.isRolling || d.ThrowInPlay()) return false;
         Player* p = d.CurrentSeat()->GetComponent<Player>();
         p->cookies[0]->transform().GetChildObject(1)->SetActive(true);
         return true;
       }},
      {"a token off its path", "stands at index",
       [](World&, DiceRoll& d, BoardEvents&) {
         if (d.BoardBusy()) return false;
         d.CurrentSeat()->GetComponent<Player>()->cookies[1]->GetComponent<cookie>()->currentStepOnpath = 99;
         return true;
       }},
      {"a wait with nothing to do", "nothing happened",
       [](World&, DiceRoll& d, BoardEvents&) {
         if (d.BoardBusy() || d.isRolling) return false;
         d.SetEnabled(false);  // the turn cycle stops dead
         return true;
       }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    SimOptions o;
    o.players = 4;
    o.seed = 9;
    o.dice = {6, 5, 6, 4, 6, 3, 6, 2};  // walks from the first throw on
    o.maxFrames = 1500;  // the faults come well before: this bounds each case
    SimRunner sim(o);
    World& w = sim.world();
    // Break the rule at the first moment that fits, once the match runs.
    bool done = false;
    struct Breaker : Behaviour {
      const Fault* fault = nullptr;
      bool* done = nullptr;
      void Update() override {
        if (*done || world().time().frameCount < 30) return;
        DiceRoll* d = world().FindObjectOfType<DiceRoll>();
        if (d && d->CurrentSeat()) *done = fault->act(world(), *d, world().Service<BoardEvents>());
      }
    };
    // The breaker is added once the scene of the match is loaded: a tiny service does it.
    struct AddBreaker : WorldService {
      const Fault* fault;
      bool* done;
      AddBreaker(const Fault* f, bool* d) : fault(f), done(d) {}
      void OnPreUpdate(World& world) override {
        if (world.Find("RefereeBreaker")) return;
        if (!world.FindObjectOfType<DiceRoll>()) return;
        auto* b = world.CreateGameObject("RefereeBreaker")->AddComponent<Breaker>();
        b->fault = fault;
        b->done = done;
      }
    };
    w.AddService(std::make_unique<AddBreaker>(&f, &done));
    const MatchResult r = sim.RunMatch();
    EXPECT_TRUE(done) << "the moment never came";
    EXPECT_NE(r.violation.find(f.expect), std::string::npos) << "verdict: \"" << r.violation << "\"";
  }
}

}  // namespace
}  // namespace ys
