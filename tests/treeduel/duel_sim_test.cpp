// Whole duels between two devices through the hub: the referee compares every frame.
#include <gtest/gtest.h>

#include "scenes/duel_sim.h"

using namespace ys;

TEST(DuelSim, WholeDuelsThroughTheHubAgreeOnEveryPlacementAndTheLoser) {
  // Seed 59: the tree falls on one device while the mover's confirmation is on its way.
  for (uint64_t seed : {1u, 2u, 59u}) {
    DuelSimOptions o;
    o.seed = seed;
    DuelSim sim(o);
    const DuelResult r = sim.Run();
    ASSERT_EQ(r.setupError, "") << "seed " << seed;
    EXPECT_TRUE(r.agreed) << r.disagreement;
    ASSERT_TRUE(r.finished) << "seed " << seed << ": unfinished after " << r.frames << " frames, " << r.placed << " placed";
    EXPECT_TRUE(r.loser == "M" || r.loser == "C" || r.loser == "-") << r.loser;
    EXPECT_GT(r.placed, 0);
  }
}

TEST(DuelSim, TheSameSeedPlaysTheSameDuelOnOneMachine) {
  DuelSimOptions o;
  o.seed = 7;
  const DuelResult first = DuelSim(o).Run();
  const DuelResult again = DuelSim(o).Run();
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.placements, again.placements);
  EXPECT_EQ(first.frames, again.frames);
  EXPECT_EQ(first.loser, again.loser);
}
