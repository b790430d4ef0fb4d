// The tree under real physics on both devices: a straight trunk stands; a tree that curls
// round onto itself touches, loses its joints, tilts past the limit and falls, and both
// devices end the duel with the same loser.
#include "duel_fixture.h"

namespace ys::dueltest {
namespace {

using namespace duel;

TEST_F(DuelFixture, AStraightTrunkOfSingleNodesStands) {
  Place(*m, "M-SingleNode1", kTopSocket);
  Confirm(*m);
  Place(*c, "C-SingleNode1", "LeftNode_M-SingleNode1");
  Confirm(*c);
  Place(*m, "M-SingleNode2", "LeftNode_C-SingleNode1");
  Confirm(*m);
  Place(*c, "C-SingleNode2", "LeftNode_M-SingleNode2");
  Confirm(*c);
  Rounds(static_cast<int>(5 / kDt));
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_FALSE(d->gm().IsGameOver);
    EXPECT_EQ(d->gm().placements().size(), 4u);
    GameObject* top = d->Find("C-SingleNode2");
    EXPECT_NEAR(top->transform().position().y, 3.5f, 0.05f) << "the fourth node stands on three on the stump";
  }
}

TEST_F(DuelFixture, ATreeThatCurlsOntoItselfFallsAndBothDevicesNameTheSameLoser) {
  // Double nodes, each on the left arm of the one before: every arm turns 40 degrees further,
  // until the tree reaches back into itself.
  const char* nodes[] = {"M-DoubleNode0", "C-DoubleNode0", "M-DoubleNode3", "C-DoubleNode3", "M-DoubleNode6",
                         "C-DoubleNode6", "M-DoubleNode9", "C-DoubleNode9", "M-DoubleNode12", "C-DoubleNode12"};
  std::string socket = kTopSocket;
  int placed = 0;
  for (const char* n : nodes) {
    DuelDevice& mover = n[0] == 'M' ? *m : *c;
    if (mover.gm().IsGameOver || !mover.gm().IsLocalTurn()) break;
    if (!mover.Find(socket) || !otherGameManager::IsFreeSocket(*mover.Find(socket))) break;
    Place(mover, n, socket);
    Confirm(mover);
    ++placed;
    Rounds(60);
    socket = std::string("LeftNode_") + n;
  }
  ASSERT_TRUE(Until([&] { return !m->gm().loserSide().empty() && !c->gm().loserSide().empty(); }, 600))
      << "still standing after " << placed << " nodes";
  EXPECT_EQ(m->gm().loserSide(), c->gm().loserSide());
  EXPECT_NE(m->gm().loserSide(), "-");
  EXPECT_EQ(m->gm().placements(), c->gm().placements());
}

}  // namespace
}  // namespace ys::dueltest
