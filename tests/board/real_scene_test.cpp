// real_scene_test.cpp - the board components in the game's own scene: seeded matches played
// through the start-screen controls to the game-over text, and a restart into a second match.
#include <gtest/gtest.h>

#include "board/Player.h"
#include "scenes/scenes.h"
#include "scenes/sim_runner.h"

namespace ys {
namespace {

std::string WinnerName(World& w, int seat) {
  GameObject* list = w.Find(scene::kSeatList);
  GameObject* s = list ? list->transform().GetChildObject(seat) : nullptr;
  return s ? s->name : "";
}

TEST(RealScene, SeededComputerMatchesEndWithTheWinnerTextAndRestart) {
  SimOptions o;
  o.players = 4;
  o.seed = 20240611;
  o.maxFrames = 1'000'000;
  SimRunner sim(o);
  for (int m = 0; m < 2; ++m) {  // the second match starts through the restart control
    MatchResult r = sim.RunMatch();
    ASSERT_TRUE(r.finished) << "match " << m << " after " << r.frames << " frames";
    ASSERT_GE(r.winnerSeat, 0);
    EXPECT_EQ(r.gameOverText, WinnerName(sim.world(), r.winnerSeat) + "Win ...!!!");
    Player* p = sim.world().Find(scene::kSeatList)->transform().GetChildObject(r.winnerSeat)->GetComponent<Player>();
    EXPECT_EQ(p->numofcookieReachedHome, 4);
  }
}

TEST(RealScene, SeededLocalMatchEnds) {
  SimOptions o;
  o.mode = "Local Multiplayer";
  o.players = 2;
  o.colour = "Yellow";
  o.seed = 99;
  o.maxFrames = 1'000'000;
  SimRunner sim(o);
  MatchResult r = sim.RunMatch();
  ASSERT_TRUE(r.finished) << r.frames;
  EXPECT_EQ(r.gameOverText, WinnerName(sim.world(), r.winnerSeat) + "Win ...!!!");
}

}  // namespace
}  // namespace ys
