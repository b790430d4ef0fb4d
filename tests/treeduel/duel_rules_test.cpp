// The duel's rules between two devices: the start, selection, placement, twist, confirmation,
// cancellation, what a device accepts from the other, the turn bars, the collapse and the
// result, the opponent leaving, and the agreed start.
#include <glm/gtc/quaternion.hpp>
#include <tuple>

#include "duel_fixture.h"
#include "board/GameManager.h"
#include "platform/physics3d/physics3d.h"
#include "treeduel/InGameUIManager.h"
#include "treeduel/JointBreakInfo.h"
#include "treeduel/PieceSelectionColor.h"
#include "treeduel/PieceTranslate.h"
#include "treeduel/TreeNodeIdentity.h"
#include "treeduel/timer.h"

namespace ys::dueltest {
namespace {

using namespace duel;

TEST(DuelRules, ATiltCountsOnlyPastFifteenDegreesAboutXOrZ) {
  struct Case { glm::vec3 euler; bool tilted; };
  const Case cases[] = {{{15, 0, 0}, false},     {{345, 0, 0}, false},  {{15.01f, 0, 0}, true},
                        {{344.99f, 0, 0}, true}, {{0, 0, 15}, false},   {{0, 0, 344.99f}, true},
                        {{0, 179, 0}, false},    {{0, 359.9f, 0}, false}, {{359.9f, 90, 0.1f}, false}};
  for (const Case& k : cases)
    EXPECT_EQ(IsTilted(k.euler), k.tilted) << k.euler.x << "," << k.euler.y << "," << k.euler.z;
}

TEST(DuelRules, SpawnDataNamesOnlyWellFormedNodesOfTheSpawnersSide) {
  struct Case { const char* container; const char* kind; bool byMaster; const char* name; };
  const Case cases[] = {{"MasterChild", "SingleNode4", true, "M-SingleNode4"},
                        {"ClientChild", "DoubleNode0", false, "C-DoubleNode0"},
                        {"ClientChild", "SingleNode17", true, ""},   // the other side's container
                        {"MasterChild", "SingleNode4", false, ""},
                        {"Elsewhere", "SingleNode4", true, ""},
                        {"MasterChild", "SingleNode", true, ""},
                        {"MasterChild", "SingleNode4-x", true, ""},
                        {"MasterChild", "Crown7", true, ""}};
  for (const Case& k : cases) EXPECT_EQ(TreeNodeIdentity::NameFor(k.container, k.kind, k.byMaster), k.name) << k.kind;
}

TEST_F(DuelFixture, BothDevicesStartWithTheSameEighteenNodesPerSideAndTheMasterToMove) {
  for (DuelDevice* d : {m.get(), c.get()}) {
    for (const char* side : {"M", "C"})
      for (int i = 0; i < kSupplySize; ++i) {
        const std::string name = std::string(side) + "-" + (i % 3 == 0 ? "DoubleNode" : "SingleNode") + std::to_string(i);
        GameObject* n = d->Find(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_EQ(n->transform().parent()->gameObject().name, side[0] == 'M' ? kMasterChild : kClientChild);
      }
    EXPECT_TRUE(d->gm().IsMasterTurn);
    EXPECT_TRUE(d->gm().IsNodePlaced);
    // The base's match controller came on once the base hung under the target.
    auto* controller = d->Find(kBaseName)->GetComponentInChildren<GameManager>(true);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isActiveAndEnabled());
    EXPECT_EQ(d->Find(kBaseName)->transform().parent()->gameObject().name, kImageTarget);
  }
  EXPECT_EQ(m->TurnLabel(), kYourTurn);
  EXPECT_EQ(c->TurnLabel(), "");
  // Each device shows its own player's name under its own bar.
  for (auto [d, me, other] : {std::tuple{m.get(), "Oak", "Birch"}, std::tuple{c.get(), "Birch", "Oak"}}) {
    auto& ui = *d->Find(kManagerName)->GetComponent<InGameUIManager>();
    EXPECT_EQ(ui.Myname->text, me);
    EXPECT_EQ(ui.OpponentName->text, other);
  }
}

TEST_F(DuelFixture, TouchesOutsideTheRulesOnlySayWhy) {
  // The client touches during the master's turn, on nothing.
  c->gm().GetComponent<PiecePressSelect>()->Select(0, nullptr);
  EXPECT_EQ(c->Message(), kWaitForTurn);
  // The master touches the client's node.
  m->gm().GetComponent<PiecePressSelect>()->Select(0, m->Find("C-SingleNode1")->GetComponent<SelectablePiece>());
  EXPECT_EQ(m->Message(), kNotYourPiece);
  EXPECT_FALSE(m->Find("C-SingleNode1")->GetComponent<SelectablePiece>()->isSelected);
  // Its own node is selected, marked, turned upright and remembered.
  m->SelectOwn("M-SingleNode1");
  GameObject* n = m->Find("M-SingleNode1");
  EXPECT_TRUE(n->GetComponent<SelectablePiece>()->isSelected);
  EXPECT_NE(n->transform().Find(kHighlightClone), nullptr);
  EXPECT_EQ(m->gm().SelectedNodeObj.get(), n);
  // The message line clears itself after four seconds.
  Rounds(static_cast<int>(4.2f / kDt));
  EXPECT_EQ(m->Message(), "");
}

TEST_F(DuelFixture, APlacementTwistAndConfirmationReachBothDevicesAndPassTheTurn) {
  const int32_t before = c->gm().NodeCounter;
  Place(*m, "M-DoubleNode0", kTopSocket);
  for (DuelDevice* d : {m.get(), c.get()}) {
    GameObject* n = d->Find("M-DoubleNode0");
    EXPECT_EQ(n->transform().parent()->parent()->gameObject().name, kTopSocket);
    EXPECT_FALSE(d->gm().IsNodePlaced);
    EXPECT_EQ(d->gm().LastNode.get(), n);
    EXPECT_EQ(d->gm().Parent->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::None)
        << "a node on top of the stump frees the base";
  }
  EXPECT_EQ(c->gm().NodeCounter, before + 2) << "each device counts the placement twice";
  EXPECT_TRUE(m->Any(kConfirmPanel)->activeSelf()) << "the mover confirms or cancels";
  EXPECT_FALSE(c->Any(kConfirmPanel)->activeSelf());

  // The buttons put x and z back to 0 and turn y by 10 degrees a press, on both devices.
  m->Find("M-DoubleNode0")->transform().SetLocalEulerAngles({5, 30, 7});
  m->gm().SetRotation("RotationUp");
  Rounds(3);
  for (DuelDevice* d : {m.get(), c.get()}) {
    const glm::vec3 e = d->Find("M-DoubleNode0")->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
  }
  EXPECT_NEAR(m->Find("M-DoubleNode0")->transform().localEulerAngles().y, 40, 1e-3);
  // A finger twist is local: the confirmation carries it over.
  m->Find("M-DoubleNode0")->transform().SetLocalEulerAngles({0, 75, 0});
  Confirm(*m);
  for (DuelDevice* d : {m.get(), c.get()}) {
    GameObject* n = d->Find("M-DoubleNode0");
    EXPECT_NEAR(n->transform().localEulerAngles().y, 75, 0.5f);
    EXPECT_NE(n->GetComponent<ConfigurableJoint>(), nullptr);
    EXPECT_EQ(n->GetComponent<PieceTranslate>(), nullptr);
    EXPECT_EQ(n->GetComponent<SelectablePiece>(), nullptr);
    EXPECT_EQ(n->GetComponent<NetworkView>(), nullptr);
    EXPECT_TRUE(n->CompareTag(kInTree));
    EXPECT_TRUE(d->gm().IsNodePlaced);
    EXPECT_FALSE(d->gm().IsMasterTurn);
    ASSERT_EQ(d->gm().placements().size(), 1u);
    EXPECT_EQ(d->gm().placements()[0].socket, kTopSocket);
  }
  EXPECT_EQ(c->TurnLabel(), kYourTurn);
  EXPECT_EQ(m->TurnLabel(), "");
}

TEST_F(DuelFixture, CancellingPutsTheNodeBackAndTheSamePlayerGoesOn) {
  Place(*m, "M-SingleNode1", kTopSocket);
  const int32_t counted = m->gm().NodeCounter;
  m->gm().DeleteNode();
  Rounds(3);
  for (DuelDevice* d : {m.get(), c.get()}) {
    GameObject* n = d->Find("M-SingleNode1");
    EXPECT_EQ(n->transform().parent()->gameObject().name, kMasterChild);
    EXPECT_NEAR(n->transform().localScale.x, 0.1f, 1e-6);
    EXPECT_TRUE(d->gm().IsNodePlaced);
    EXPECT_TRUE(d->gm().IsMasterTurn);
  }
  EXPECT_EQ(m->gm().NodeCounter, counted - 1);
  EXPECT_TRUE(otherGameManager::IsFreeSocket(*m->Find(kTopSocket)));
}

TEST_F(DuelFixture, ADoubleNodeNeverGoesOnItsOwnSidesDoubleNode) {
  Place(*m, "M-DoubleNode0", kTopSocket);
  Confirm(*m);
  Place(*c, "C-SingleNode1", "LeftNode_M-DoubleNode0");
  Confirm(*c);
  m->SelectOwn("M-DoubleNode3");
  ASSERT_TRUE(m->gm().DropSelectedOn(m->Find("RightNode_M-DoubleNode0")));
  Rounds(3);
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_EQ(d->Message(), kNoDoubleOnDouble);
    EXPECT_EQ(d->Find("M-DoubleNode3")->transform().parent()->gameObject().name, kMasterChild);
    EXPECT_TRUE(d->gm().IsNodePlaced);
  }
  // On the other side's double node it goes.
  EXPECT_FALSE(m->gm().DropSelectedOn(m->Find("LeftNode_M-DoubleNode0"))) << "taken by the client's node";
}

TEST_F(DuelFixture, CallsFromTheSideNotToMoveAreRefused) {
  const int refusedBefore = m->gm().refusedCalls();
  // The client places, twists, confirms and passes during the master's turn.
  c->Send(rpc::kGenerate, {Value{std::string("C-SingleNode1")}, Value{std::string(kTopSocket)}});
  c->Send(rpc::kChangeTurn, {Value{false}});
  Rounds(3);
  EXPECT_TRUE(m->gm().IsNodePlaced) << "nothing was placed on the master's device";
  EXPECT_TRUE(m->gm().IsMasterTurn) << "the turn stayed with the master";
  EXPECT_TRUE(otherGameManager::IsFreeSocket(*m->Find(kTopSocket)));
  EXPECT_EQ(m->gm().refusedCalls(), refusedBefore + 2);

  // In its own turn the master places the client's node: refused on the client's device.
  // (The master's own device trusts itself: the check is against the other device.)
  const int clientRefused = c->gm().refusedCalls();
  m->Send(rpc::kGenerate, {Value{std::string("C-SingleNode2")}, Value{std::string("LeftNode_C-SingleNode1")}});
  Rounds(3);
  EXPECT_EQ(c->Find("C-SingleNode2")->transform().parent()->gameObject().name, kClientChild);
  EXPECT_EQ(c->gm().refusedCalls(), clientRefused + 1);
}

TEST_F(DuelFixture, APeerRunsOnlyTheDuelsRemoteCallsHere) {
  Place(*m, "M-SingleNode1", kTopSocket);
  // What buttons and schedules run on the controller is not the other device's to name.
  for (const char* op : {"Confirm", "DeleteNode", "DisplayWinLossScreen", "StartGame", "ApplicationRestrt"})
    c->Send(op, {});
  Rounds(3);
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_FALSE(d->gm().IsNodePlaced) << "the master's node is still pending";
    EXPECT_TRUE(d->gm().placements().empty());
  }
  EXPECT_FALSE(m->Find("Canvas2")->transform().GetChildObject(8)->activeSelf());
  EXPECT_EQ(m->Find("M-SingleNode1")->transform().parent()->parent()->gameObject().name, kTopSocket);
}

TEST_F(DuelFixture, ANodeGoesOnlyOnASocketOfTheTreeNeverOnItsOwnOrOnOneInASupply) {
  struct Case { const char* node; const char* socket; };
  const Case cases[] = {{"M-DoubleNode0", "LeftNode_M-DoubleNode0"},    // its own socket
                        {"M-SingleNode1", "LeftNode_M-SingleNode4"},    // a node lying in its supply
                        {"M-SingleNode1", "RightNode_C-DoubleNode0"}};  // one in the other supply
  for (const Case& k : cases) {
    m->SelectOwn(k.node);
    EXPECT_FALSE(m->gm().DropSelectedOn(m->Find(k.socket))) << k.node << " on " << k.socket;
    // Sent all the same, neither device hangs it there.
    m->Send(rpc::kGenerate, {Value{std::string(k.node)}, Value{std::string(k.socket)}});
    Rounds(3);
    for (DuelDevice* d : {m.get(), c.get()}) {
      EXPECT_EQ(d->Find(k.node)->transform().parent()->gameObject().name, kMasterChild) << k.node << " on " << k.socket;
      EXPECT_TRUE(d->gm().IsNodePlaced);
    }
  }
}

TEST_F(DuelFixture, UnknownNamesAndMalformedCallsChangeNothing) {
  m->Send(rpc::kGenerate, {Value{std::string("M-SingleNode99")}, Value{std::string(kTopSocket)}});
  m->Send(rpc::kGenerate, {Value{std::string("M-SingleNode1")}, Value{std::string("nowhere")}});
  m->Send(rpc::kGenerate, {Value{int32_t{3}}});  // wrong argument types: dropped by the engine
  m->Send(rpc::kConfirm, {Value{glm::vec3(0)}});  // nothing pending
  m->Send(rpc::kCollapse, {Value{std::string("M-Nothing")}});
  Rounds(3);
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_TRUE(d->gm().IsNodePlaced);
    EXPECT_FALSE(d->gm().IsGameOver);
    EXPECT_TRUE(d->gm().IsMasterTurn);
    EXPECT_TRUE(d->gm().placements().empty());
  }
}

TEST_F(DuelFixture, TheMoversBarRunningOutConfirmsItsPendingNodeOrPassesItsTurn) {
  auto bars = [](DuelDevice& d) -> InGameUIManager& { return *d.Find(kManagerName)->GetComponent<InGameUIManager>(); };
  ASSERT_TRUE(bars(*m).isActiveAndEnabled());
  // Without a pending node the turn passes; a node the master holds goes back to its spot.
  m->SelectOwn("M-SingleNode4");
  GameObject* held = m->Find("M-SingleNode4");
  const glm::vec3 spot = held->transform().localPosition;
  held->transform().SetPosition(held->transform().position() + glm::vec3(0, 3, 0));
  bars(*m).MyTimeImg->fillAmount = 0.5f / InGameUIManager::kTurnSeconds;
  Rounds(40);
  EXPECT_FALSE(held->GetComponent<SelectablePiece>()->isSelected);
  EXPECT_NEAR(held->transform().localPosition.y, 0, 1e-4f);
  EXPECT_NEAR(held->transform().localPosition.x, spot.x, 1e-4f);
  EXPECT_NEAR(held->transform().localScale.x, 0.1f, 1e-6f);
  EXPECT_FALSE(m->gm().IsMasterTurn);
  EXPECT_FALSE(c->gm().IsMasterTurn);
  EXPECT_TRUE(c->gm().placements().empty());
  EXPECT_FLOAT_EQ(bars(*m).MyTimeImg->fillAmount, 1) << "the waiting side's bar is full";
  // With a pending node it is confirmed.
  Place(*c, "C-SingleNode1", kTopSocket);
  bars(*c).MyTimeImg->fillAmount = 0.5f / InGameUIManager::kTurnSeconds;
  Rounds(40);
  for (DuelDevice* d : {m.get(), c.get()}) {
    ASSERT_EQ(d->gm().placements().size(), 1u);
    EXPECT_EQ(d->gm().placements()[0].node, "C-SingleNode1");
    EXPECT_TRUE(d->gm().IsMasterTurn);
  }
}

// The client's device stops acting without leaving: its own bar no longer runs out (as while
// its player never closes the instructions), so the master's bars finish its turns.
TEST_F(DuelFixture, AMoverWhoStopsActingHasItsTurnFinishedByTheOtherSidesBars) {
  auto bars = [](DuelDevice& d) -> InGameUIManager& { return *d.Find(kManagerName)->GetComponent<InGameUIManager>(); };
  Place(*m, "M-SingleNode1", kTopSocket);
  Confirm(*m);
  bars(*c).SetEnabled(false);
  // With a pending node: it is confirmed for the client, not before its 50 seconds are out.
  Place(*c, "C-SingleNode2", "LeftNode_M-SingleNode1");
  now += InGameUIManager::kTurnSeconds;
  Rounds(30);
  EXPECT_EQ(m->gm().placements().size(), 1u) << "the client still has a few seconds here";
  now += InGameUIManager::kTakeoverSeconds;
  ASSERT_TRUE(Until([&] { return m->gm().IsMasterTurn && c->gm().IsMasterTurn; }));
  Rounds(5);
  for (DuelDevice* d : {m.get(), c.get()}) {
    ASSERT_EQ(d->gm().placements().size(), 2u);
    EXPECT_EQ(d->gm().placements()[1].node, "C-SingleNode2");
  }
  // Without one: the turn is passed. A node the client drops just as the master passes
  // goes back on the client's device, as the master never saw it.
  Place(*m, "M-SingleNode4", "LeftNode_C-SingleNode2");
  Confirm(*m);
  ASSERT_FALSE(c->gm().IsMasterTurn);
  now += InGameUIManager::kTurnSeconds + InGameUIManager::kTakeoverSeconds;
  m->world.Step(kDt);
  ASSERT_TRUE(m->gm().IsMasterTurn) << "the master passed the client's turn";
  c->SelectOwn("C-SingleNode5");
  ASSERT_TRUE(c->gm().DropSelectedOn(c->Find("LeftNode_M-SingleNode4")));
  c->world.Step(kDt);
  Rounds(5);
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_TRUE(d->gm().IsMasterTurn);
    EXPECT_TRUE(d->gm().IsNodePlaced);
    EXPECT_EQ(d->gm().placements().size(), 3u);
    EXPECT_EQ(d->Find("C-SingleNode5")->transform().parent()->gameObject().name, kClientChild);
    EXPECT_TRUE(otherGameManager::IsFreeSocket(*d->Find("LeftNode_M-SingleNode4")));
  }
  // The master's own turn is not cut short by the client's device: a pass from the side
  // that waits, before the mover's 50 seconds are over, is refused.
  const int refused = m->gm().refusedCalls();
  c->Send(rpc::kChangeTurn, {Value{false}});
  Rounds(3);
  EXPECT_TRUE(m->gm().IsMasterTurn);
  EXPECT_EQ(m->gm().refusedCalls(), refused + 1);
}

TEST_F(DuelFixture, ACollapseSeenByEitherDeviceEndsTheDuelOnBothWithTheMastersVerdict) {
  Place(*m, "M-SingleNode1", kTopSocket);
  Confirm(*m);
  Place(*c, "C-SingleNode2", "LeftNode_M-SingleNode1");
  Confirm(*c);
  // The client sees a tilt; a second report (from the master) changes nothing.
  c->gm().DestroyJointOnthisNode("C-SingleNode2");
  m->gm().DestroyJointOnthisNode("M-SingleNode1");
  ASSERT_TRUE(Until([&] { return m->gm().loserSide() != "" && c->gm().loserSide() != ""; }));
  EXPECT_EQ(m->gm().loserSide(), "C");
  EXPECT_EQ(c->gm().loserSide(), "C");
  for (DuelDevice* d : {m.get(), c.get()}) {
    EXPECT_TRUE(d->gm().IsGameOver);
    EXPECT_EQ(d->Find("C-SingleNode2")->GetComponent<ConfigurableJoint>(), nullptr);
  }
  Rounds(static_cast<int>(2.2f / kDt));
  auto result = [](DuelDevice& d) {
    GameObject* screen = d.Find("Canvas2")->transform().GetChildObject(8);
    EXPECT_TRUE(screen->activeSelf());
    return screen->transform().GetChildObject(2)->GetComponent<Text>()->text;
  };
  EXPECT_EQ(result(*m), kYouWon);
  EXPECT_EQ(result(*c), kYouLost);
  for (DuelDevice* d : {m.get(), c.get()})
    EXPECT_FALSE(d->Find("Canvas2")->transform().GetChildObject(7)->activeSelf()) << "no turn is announced any more";
  // A verdict from the other client is not taken.
  c->Send(rpc::kGameOver, {Value{std::string("M")}});
  Rounds(3);
  EXPECT_EQ(m->gm().loserSide(), "C");
}

// The tree falls on one device while the mover's moves are on their way from the other:
// what the mover did before it heard of the fall counts on both devices.
enum class Crossing { PlacementAndConfirmation, Confirmation, Cancellation };
struct MovesCrossingTheCollapse : DuelFixture, ::testing::WithParamInterface<Crossing> {};
std::string CrossingName(const ::testing::TestParamInfo<Crossing>& info) {
  static const char* const names[] = {"PlacementAndConfirmation", "Confirmation", "Cancellation"};
  return names[static_cast<int>(info.param)];
}

TEST_P(MovesCrossingTheCollapse, CountOnBothDevices) {
  const Crossing crossing = GetParam();
  Place(*m, "M-SingleNode1", kTopSocket);
  Confirm(*m);
  if (crossing != Crossing::PlacementAndConfirmation) Place(*c, "C-SingleNode2", "LeftNode_M-SingleNode1");
  // In one frame: the master sees a tilt while the client (the mover) finishes its move.
  m->gm().DestroyJointOnthisNode("M-SingleNode1");
  if (crossing == Crossing::PlacementAndConfirmation) {
    c->SelectOwn("C-SingleNode2");
    ASSERT_TRUE(c->gm().DropSelectedOn(c->Find("LeftNode_M-SingleNode1")));
  }
  if (crossing == Crossing::Cancellation) c->gm().DeleteNode();
  else c->gm().Confirm();
  ASSERT_TRUE(Until([&] { return m->gm().loserSide() != "" && c->gm().loserSide() != ""; }));
  Rounds(10);
  const size_t placed = crossing == Crossing::Cancellation ? 1 : 2;
  for (DuelDevice* d : {m.get(), c.get()}) {
    const char* who = d == m.get() ? "master" : "client";
    ASSERT_EQ(d->gm().placements().size(), placed) << who;
    if (placed == 2)
      EXPECT_EQ(d->gm().placements()[1], (otherGameManager::Placement{"C-SingleNode2", "LeftNode_M-SingleNode1"})) << who;
    else
      EXPECT_EQ(d->Find("C-SingleNode2")->transform().parent()->gameObject().name, kClientChild) << who;
    EXPECT_EQ(d->gm().loserSide(), m->gm().loserSide()) << who;
    EXPECT_TRUE(d->gm().IsNodePlaced) << who;
    EXPECT_EQ(d->TurnLabel(), "") << who << ": a late turn change announces no turn";
  }
  if (crossing != Crossing::Cancellation) return;
  // Still the client's turn, but it has heard of the end: a further move is refused.
  const int refused = m->gm().refusedCalls();
  c->Send(rpc::kGenerate, {Value{std::string("C-SingleNode2")}, Value{std::string("LeftNode_M-SingleNode1")}});
  Rounds(3);
  EXPECT_EQ(m->Find("C-SingleNode2")->transform().parent()->gameObject().name, kClientChild);
  EXPECT_EQ(m->gm().refusedCalls(), refused + 1);
}
INSTANTIATE_TEST_SUITE_P(DuelFixture, MovesCrossingTheCollapse,
                         ::testing::Values(Crossing::PlacementAndConfirmation, Crossing::Confirmation,
                                           Crossing::Cancellation),
                         CrossingName);

TEST_F(DuelFixture, AnOpponentWhoLeavesMidDuelLosesAndAfterTheEndIsOnlyReported) {
  c->net().LeaveRoom();
  ASSERT_TRUE(Until([&] { return m->net().PlayerList().size() == 1; }));
  GameObject* screen = m->Find("Canvas2")->transform().GetChildObject(8);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(screen->transform().GetChildObject(2)->GetComponent<Text>()->text, kOpponentLeftYouWon);
  EXPECT_TRUE(m->gm().IsGameOver) << "the duel stops for the one who stays";
}

TEST_F(DuelFixture, TheStartIsAgreedTwentySecondsOfServiceTimeAhead) {
  timer* tm = m->Find(kManagerName)->GetComponent<timer>();
  timer* tc = c->Find(kManagerName)->GetComponent<timer>();
  ASSERT_TRUE(tm->IsTimeToStartKnown());
  ASSERT_TRUE(Until([&] { return tc->IsTimeToStartKnown(); }));
  EXPECT_DOUBLE_EQ(tc->timeToStart, tm->timeToStart);
  EXPECT_FALSE(tm->IsItTimeYet());
  EXPECT_GT(tm->SecondsUntilItsTime(), 0);
  ASSERT_TRUE(Until([&] { return tc->IsItTimeYet(); }, static_cast<int>(21 / kDt)));
  EXPECT_EQ(tc->SecondsUntilItsTime(), 0);
  EXPECT_NE(tc->ScreenText().find("Is it time yet: True"), std::string::npos);
}

TEST_F(DuelFixture, PlayAgainStartsANewDuelWithAFreshAgreedStart) {
  auto clock = [](DuelDevice& d) { return d.Find(kManagerName)->GetComponent<timer>(); };
  ASSERT_TRUE(Until([&] { return clock(*c)->IsTimeToStartKnown(); }));
  const double first = clock(*m)->timeToStart;
  Place(*m, "M-SingleNode1", kTopSocket);
  Confirm(*m);
  m->gm().DestroyJointOnthisNode("M-SingleNode1");
  ASSERT_TRUE(Until([&] { return !c->gm().loserSide().empty(); }));
  Rounds(static_cast<int>(2.5f / kDt));
  c->gm().ReloadGame();  // the other client's "Play again"
  ASSERT_TRUE(Until([&] {
    return otherGameManager::instance(m->world) && otherGameManager::instance(c->world) && !m->gm().IsGameOver &&
           !c->gm().IsGameOver && m->gm().placements().empty() && c->gm().placements().empty();
  }));
  ASSERT_TRUE(Until([&] { return clock(*m)->IsTimeToStartKnown() && clock(*c)->IsTimeToStartKnown(); }));
  EXPECT_GT(clock(*m)->timeToStart, first) << "a new start, agreed for this duel";
  EXPECT_DOUBLE_EQ(clock(*c)->timeToStart, clock(*m)->timeToStart);
  EXPECT_FALSE(clock(*c)->IsItTimeYet());
  EXPECT_TRUE(m->Find("Canvas2")->transform().GetChildObject(7)->activeSelf()) << "the turn label is back";
  EXPECT_EQ(m->TurnLabel(), kYourTurn);
}

}  // namespace
}  // namespace ys::dueltest
