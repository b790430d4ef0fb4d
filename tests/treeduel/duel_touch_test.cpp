// Touch components of the duel nodes: owner-only selection, the tint, the drag rule, and the
// small motion and effect behaviours.
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "duel_fixture.h"
#include "platform/media/meshrenderer.h"
#include "platform/ar/ar.h"
#include "platform/ui/camera3d.h"
#include "platform/ui/rect.h"
#include "treeduel/MotionEffects.h"
#include "treeduel/PieceSelectionColor.h"
#include "treeduel/PieceTranslate.h"

namespace ys::dueltest {
namespace {

using namespace duel;

bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(DuelFixture, OnlyTheOwnerSelectsANodeAndItsActiveRenderersAreTinted) {
  GameObject* theirs = m->Find("C-SingleNode1");
  theirs->GetComponent<SelectablePiece>()->Select(0);
  EXPECT_FALSE(theirs->GetComponent<SelectablePiece>()->isSelected);

  GameObject* mine = m->Find("M-SingleNode1");
  auto* tint = mine->GetComponent<PieceSelectionColor>();
  ASSERT_TRUE(tint->isActiveAndEnabled());
  // An inactive part below the node keeps its colour.
  GameObject* hidden = m->world.CreateGameObject("Hidden", &mine->transform());
  auto* hiddenRenderer = hidden->AddComponent<MeshRenderer>();
  hiddenRenderer->material().color = {0.2f, 0.2f, 0.2f, 1};
  hidden->SetActive(false);
  m->SelectOwn("M-SingleNode1");
  auto* own = mine->GetComponent<MeshRenderer>();
  EXPECT_TRUE(Same(own->drawMaterial().color, tint->SelectedColor));
  EXPECT_TRUE(Same(hiddenRenderer->drawMaterial().color, {0.2f, 0.2f, 0.2f, 1}));
  ASSERT_NE(mine->transform().Find(kHighlightClone), nullptr);

  // Deselection: the colour comes back and the one selection effect goes.
  mine->GetComponent<SelectablePiece>()->Deselect();
  m->world.Step(kDt);
  EXPECT_TRUE(Same(own->drawMaterial().color, tint->DefaultColor));
  EXPECT_EQ(mine->transform().Find(kHighlightClone), nullptr);
  // A deselection without an effect changes only the colour.
  mine->GetComponent<SelectablePiece>()->Select(0);
  mine->GetComponent<SelectablePiece>()->Deselect();
  EXPECT_TRUE(Same(own->drawMaterial().color, tint->DefaultColor));
}

TEST_F(DuelFixture, ASelectedNodeFollowsThePointerOnlyWhileItMayMove) {
  GameObject* mine = m->Find("M-SingleNode1");
  auto* sel = mine->GetComponent<SelectablePiece>();
  Input& in = m->world.Service<Input>();
  in.InjectMouseMove({270, 600});
  Round();
  const glm::vec3 resting = mine->transform().position();
  // With HideWithFinger the node waits until the selecting finger is up.
  sel->HideWithFinger = true;
  sel->Select(-1);
  in.InjectMouseButton(0, true);
  Round();
  EXPECT_EQ(mine->transform().position(), resting);
  in.InjectMouseButton(0, false);
  Rounds(2);
  EXPECT_FALSE(sel->SelectingFinger.has_value());
  EXPECT_NE(mine->transform().position(), resting) << "it follows the pointer now";
  // Dropped on a socket it stays there, though still selected.
  m->gm().SelectedNodeObj = mine;
  ASSERT_TRUE(m->gm().DropSelectedOn(m->Find(kTopSocket)));
  Rounds(2);
  const glm::vec3 onSocket = mine->transform().position();
  in.InjectMouseMove({100, 100});
  Rounds(2);
  EXPECT_LT(glm::length(mine->transform().position() - onSocket), 1e-3f);
}

TEST(DuelEffects, RotatorLevelsItsObjectAndSpawnParticlesStepsThroughItsList) {
  World w;
  w.log().SetSink({});
  w.Service<Input>();
  auto* r = w.CreateGameObject("Spinner")->AddComponent<Rotator>();
  r->curve = [](float) { return 0.0f; };
  r->transform().localRotation = glm::quat(glm::radians(glm::vec3(20, 30, 40)));
  const float y = r->transform().eulerAngles().y;
  w.Step(kDt);
  const glm::vec3 e = r->transform().eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
  (void)y;

  int spawned = 0;
  w.resources().RegisterPrefab("Spark", [&spawned](World& world) {
    ++spawned;
    return world.CreateGameObject("Spark");
  });
  auto* none = w.CreateGameObject("Empty")->AddComponent<SpawnParticles>();
  auto* one = w.CreateGameObject("One")->AddComponent<SpawnParticles>();
  one->particles = {"Spark"};
  w.Step(kDt);
  EXPECT_EQ(spawned, 1);
  for (Key k : {Key::Up, Key::Down}) {
    w.Service<Input>().InjectKey(k, true);
    w.Step(kDt);
    w.Service<Input>().InjectKey(k, false);
    w.Step(kDt);
  }
  EXPECT_EQ(spawned, 3) << "both arrows respawn the one effect; the empty list never spawns";
  EXPECT_EQ(one->index, 0);
  (void)none;
}

}  // namespace
}  // namespace ys::dueltest

namespace ys::dueltest {
namespace {

// The pointer path as a player drives it: a press on one's own node through the camera, a
// drag, and a lift with the target point over the stump's free socket.
TEST_F(DuelFixture, PressDragAndLiftWithTheMousePlaceANodeOnTheLitSocket) {
  Camera3D* cam = Camera3D::main(m->world);
  ASSERT_NE(cam, nullptr);
  Input& in = m->world.Service<Input>();
  auto* selector = m->gm().GetComponent<PiecePressSelect>();
  // Press on the first of the master's nodes whose centre a ray from the camera reaches.
  GameObject* picked = nullptr;
  for (int i = 0; i < kSupplySize && !picked; ++i) {
    GameObject* n = m->Find("M-" + std::string(i % 3 == 0 ? "DoubleNode" : "SingleNode") + std::to_string(i));
    const glm::vec3 centre = n->transform().TransformPoint({0, 0.5f, 0});
    const glm::vec3 s = cam->WorldToScreenPoint(centre);
    if (s.z <= 0 || s.x < 0 || s.y < 200 || s.x > 540 || s.y > 800) continue;
    in.InjectMouseMove({s.x, s.y});
    in.InjectMouseButton(0, true);
    Round();
    if (!selector->CurrentSelectables.empty()) picked = &selector->CurrentSelectables.back()->gameObject();
    if (!picked) {
      in.InjectMouseButton(0, false);
      Round();
    }
  }
  ASSERT_NE(picked, nullptr) << "no node of the master could be pressed";
  EXPECT_EQ(std::string(SideLetter(picked->name)), "M");
  // Still held, drag so that the target point (100 pixels above the pointer) is on the
  // stump's socket; the node follows the pointer onto that ray.
  const glm::vec3 socket = cam->WorldToScreenPoint(m->Find(kTopSocket)->transform().position());
  in.InjectMouseMove({socket.x, socket.y - 100});
  Rounds(2);
  ASSERT_EQ(m->gm().HIGH.get(), m->Find(kTopSocket)) << "the socket under the target point is lit";
  // The lift comes with the target point on the stump's side, not on the socket: the lit
  // socket takes the node all the same.
  const glm::vec3 side = cam->WorldToScreenPoint(m->Find(kBaseName)->transform().TransformPoint({0, 0.3f, -1.15f}));
  in.InjectMouseMove({side.x, side.y - 100});
  in.InjectMouseButton(0, false);
  Rounds(4);
  for (DuelDevice* d : {m.get(), c.get()}) {
    GameObject* n = d->Find(picked->name);
    EXPECT_EQ(n->transform().parent()->parent()->gameObject().name, kTopSocket) << picked->name;
    EXPECT_FALSE(d->gm().IsNodePlaced);
  }
}

// The desktop's mouse and a phone's two fingers as the host hands them to the engine: the
// wheel and a right-drag twist the pending node, the middle button orbits the view, and the
// confirm/cancel pair stays just above the node on screen while the view moves.
TEST_F(DuelFixture, TheMouseAndTwoFingersTwistThePendingNodeAndTheViewOrbitsWithThePanelOnTheNode) {
  Place(*m, "M-SingleNode1", kTopSocket);
  GameObject* node = m->Find("M-SingleNode1");
  GameObject* panel = m->Any(kConfirmPanel);
  ASSERT_TRUE(panel->activeSelf());
  const Screen& screen = m->world.Service<Screen>();
  // Where the pair sits against where the node is, in screen pixels.
  auto panelAndNode = [&] {
    const Canvas* frame = panel->GetComponent<Canvas>();
    const glm::vec2 mid = 0.5f * (glm::vec2(panel->transform().GetChild(0)->position()) +
                                  glm::vec2(panel->transform().GetChild(1)->position()));
    const glm::vec3 at = Camera3D::main(m->world)->WorldToScreenPoint(node->transform().TransformPoint({0, 0.5f, 0}));
    return std::pair{frame->CanvasToScreen(mid, screen.width, screen.height), glm::vec2(at)};
  };
  auto expectPanelOnNode = [&](const char* when) {
    const auto [p, n] = panelAndNode();
    EXPECT_NEAR(p.x, n.x, 1.0f) << when;
    EXPECT_GT(p.y, n.y) << when << ": the pair sits above the node";
    EXPECT_LT(p.y - n.y, 100.0f) << when;
  };
  Round();
  expectPanelOnNode("placed");
  Input& in = m->world.Service<Input>();
  auto yaw = [&] { return node->transform().localEulerAngles().y; };
  auto turned = [](float from, float to) { return std::remainder(to - from, 360.0f); };

  // Two wheel notches: 20 degrees.
  in.InjectMouseMove({100, 150});
  Round();
  float before = yaw();
  in.InjectScroll(2);
  Round();
  EXPECT_NEAR(turned(before, yaw()), 20, 0.05f);
  // A right-drag of 60 pixels in one frame: 60 x 20 x 1/60 = 20 degrees.
  before = yaw();
  in.InjectMouseButton(1, true);
  Round();
  in.InjectMouseMove({160, 150});
  Round();
  in.InjectMouseButton(1, false);
  Round();
  EXPECT_NEAR(turned(before, yaw()), 20, 0.05f);
  // The other device's wheel does not turn the master's node.
  const float clientYaw = c->Find("M-SingleNode1")->transform().localEulerAngles().y;
  c->world.Service<Input>().InjectScroll(3);
  Round();
  EXPECT_FLOAT_EQ(c->Find("M-SingleNode1")->transform().localEulerAngles().y, clientYaw);

  // The middle button orbits the view round the table; the node stays as it is and the
  // pair follows it across the screen.
  TableSource* table = ArSession::Of(m->world).table();
  ASSERT_NE(table, nullptr);
  const float viewYaw = table->yaw, viewPitch = table->pitch;
  const auto [panelBefore, nodeBefore] = panelAndNode();
  before = yaw();
  in.InjectMouseButton(2, true);
  Round();
  in.InjectMouseMove({260, 100});  // and 50 pixels down: the view looks from lower
  Round();
  in.InjectMouseButton(2, false);
  Round();
  EXPECT_NEAR(turned(viewYaw, table->yaw), 100 * table->degreesPerPixel, 1e-3f);
  EXPECT_NEAR(table->pitch, viewPitch + 50 * table->degreesPerPixel, 1e-3f);
  EXPECT_FLOAT_EQ(yaw(), before);
  expectPanelOnNode("orbited");
  // The view swings aside (the node is near the middle of the orbit): the pair goes along.
  table->lookAt.x += 2;
  Round();
  EXPECT_GT(glm::length(panelAndNode().first - panelBefore), 40.0f);
  expectPanelOnNode("moved aside");

  // Two fingers turning a quarter of a circle, anticlockwise: 90 degrees.
  before = yaw();
  in.InjectTouch(0, TouchPhase::Began, {200, 300});
  in.InjectTouch(1, TouchPhase::Began, {300, 300});
  Round();
  in.InjectTouch(1, TouchPhase::Moved, {200, 400});
  Round();
  in.InjectTouch(0, TouchPhase::Ended, {200, 300});
  in.InjectTouch(1, TouchPhase::Ended, {200, 400});
  Round();
  EXPECT_NEAR(turned(before, yaw()), 90, 0.05f);

  // The confirmation carries the twist to the other device.
  const float final = yaw();
  Confirm(*m);
  EXPECT_NEAR(turned(final, c->Find("M-SingleNode1")->transform().localEulerAngles().y), 0, 0.5f);
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace ys::dueltest
