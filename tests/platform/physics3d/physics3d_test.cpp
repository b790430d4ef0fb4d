// The 3D physics world: bodies falling and resting, kinematic and frozen bodies, colliders
// on child objects, contacts and triggers with who is told, ray casts, locked and breaking
// joints, and the determinism of a jointed stack against a pinned hash.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics3d/physics3d.h"
#include "platform/physics3d/screen_ray.h"
#include "platform/ui/rect.h"

using namespace ys;

namespace {

constexpr float kDt = 1.0f / 60;
using Calls = std::vector<std::string>;

// Writes "self+other" / "self-other" for contacts, "self>other" / "self<other" for
// triggers and "self!broke" for joint breaks.
class Recorder : public Behaviour, public PhysicsEvents3D {
 public:
  explicit Recorder(Calls* log) : log_(log) {}
  void OnCollisionEnter(Collision& c) override {
    log_->push_back(gameObject().name + "+" + c.gameObject->name);
    lastNormal = c.contacts.empty() ? glm::vec3(0) : c.contacts[0].normal;
  }
  void OnCollisionExit(Collision& c) override { log_->push_back(gameObject().name + "-" + c.gameObject->name); }
  void OnTriggerEnter(Collider& o) override { log_->push_back(gameObject().name + ">" + o.gameObject().name); }
  void OnTriggerExit(Collider& o) override { log_->push_back(gameObject().name + "<" + o.gameObject().name); }
  void OnJointBreak(float) override { log_->push_back(gameObject().name + "!broke"); }
  glm::vec3 lastNormal{0};

 private:
  Calls* log_;
};

struct Fixture {
  World w{WorldDef{}};
  Calls log;

  GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool body, Transform* parent = nullptr) {
    GameObject* g = w.CreateGameObject(name, parent);
    g->transform().localPosition = pos;
    g->AddComponent<BoxCollider>()->size = size;
    if (body) g->AddComponent<Rigidbody>();
    return g;
  }
  GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
  }
  Physics3D& physics() { return Physics3D::Of(w); }
};

TEST(Physics3D, BoxFallsRestsOnGroundAndBothSidesAreToldOnce) {
  Fixture f;
  GameObject* ground = f.Ground();
  ground->AddComponent<Recorder>(&f.log);
  GameObject* box = f.Box("Box", {0, 2, 0}, {1, 1, 1}, true);
  box->AddComponent<Recorder>(&f.log);
  f.Steps(180);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(box->transform().position().x, 0.0f, 1e-3f);
  EXPECT_LT(box->GetComponent<Rigidbody>()->tiltDegrees(), 0.5f);
  EXPECT_EQ(f.log, (Calls{"Ground+Box", "Box+Ground"}));
  // The box's normal points from the ground up into it.
  EXPECT_GT(box->GetComponent<Recorder>()->lastNormal.y, 0.9f);
  EXPECT_TRUE(f.physics().AreTouching(*box->GetComponent<Collider>(), *ground->GetComponent<Collider>()));

  // Lifted by code: the body is placed there, leaves the ground and the exit is told.
  box->transform().SetPosition({0, 5, 0});
  f.Steps(2);
  EXPECT_GT(box->transform().position().y, 4.5f);
  EXPECT_EQ(f.log.size(), 4u);
  EXPECT_EQ(f.log[2], "Ground-Box");
}

TEST(Physics3D, KinematicFollowsItsTransformAndPushesDynamicBodies) {
  Fixture f;
  f.Ground();
  GameObject* pusher = f.Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, true);
  pusher->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* box = f.Box("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
  f.Steps(10);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f);  // no gravity on it
  for (int i = 0; i < 90; ++i) {
    pusher->GetComponent<Rigidbody>()->MovePosition(pusher->transform().position() + glm::vec3(0.05f, 0, 0));
    f.w.Step(kDt);
  }
  EXPECT_NEAR(pusher->transform().position().x, -3 + 90 * 0.05f, 1e-4f);
  EXPECT_GT(box->transform().position().x, 0.9f);  // pushed ahead of it
}

TEST(Physics3D, FrozenBodyHoldsUntilReleasedAndChildCollidersMoveWithTheirBody) {
  Fixture f;
  f.Ground();
  GameObject* base = f.Box("Base", {0, 3, 0}, {1, 0.2f, 1}, true);
  auto* rb = base->GetComponent<Rigidbody>();
  rb->constraints = RigidbodyConstraints::FreezeAll;
  // A socket on a child object belongs to the base's body.
  GameObject* socket = f.Box("Socket", {0.8f, 0, 0}, {0.3f, 0.3f, 0.3f}, false, &base->transform());
  f.Steps(30);
  EXPECT_NEAR(base->transform().position().y, 3.0f, 1e-5f);
  EXPECT_EQ(socket->GetComponent<Collider>()->attachedRigidbody(), rb);
  rb->constraints = RigidbodyConstraints::None;
  f.Steps(120);
  EXPECT_LT(base->transform().position().y, 0.6f);
  // The socket rode along: a ray straight down onto it finds it, not the ground.
  const glm::vec3 s = socket->transform().position();
  auto hit = f.physics().Raycast({s + glm::vec3(0, 2, 0), {0, -1, 0}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, socket);
  EXPECT_EQ(hit->rigidbody, rb);
}

TEST(Physics3D, RaycastNearestHitLayersTriggersAndBadRays) {
  Fixture f;
  GameObject* near = f.Box("Near", {0, 0, 3}, {1, 1, 1}, false);
  GameObject* far = f.Box("Far", {0, 0, 8}, {1, 1, 1}, true);
  far->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* zone = f.Box("Zone", {0, 0, 1}, {1, 1, 1}, false);
  zone->GetComponent<Collider>()->isTrigger = true;
  const Ray ray{{0, 0, -5}, {0, 0, 1}};

  auto hit = f.physics().Raycast(ray, 100, kDefaultRaycastLayers, TriggerQuery::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, near);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit->rigidbody, nullptr);

  hit = f.physics().Raycast(ray);  // triggers are hit unless told otherwise
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, zone);

  near->layer = 2;  // "Ignore Raycast"
  hit = f.physics().Raycast(ray, 100, kDefaultRaycastLayers, TriggerQuery::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, far);
  EXPECT_EQ(hit->rigidbody, far->GetComponent<Rigidbody>());

  EXPECT_FALSE(f.physics().Raycast(ray, 5.0f, kDefaultRaycastLayers, TriggerQuery::Ignore));  // too short
  EXPECT_FALSE(f.physics().Raycast({{0, 0, -5}, {0, 0, 0}}));                                  // no direction
  EXPECT_FALSE(f.physics().Raycast({{NAN, 0, 0}, {0, 0, 1}}));

  auto all = f.physics().RaycastAll(ray, 100, ~0u);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject, zone);
  EXPECT_EQ(all[1].gameObject, near);
  EXPECT_EQ(all[2].gameObject, far);

  // A collider moved by code since the last step is seen where it is now.
  far->transform().SetPosition({5, 0, 8});
  near->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_FALSE(f.physics().Raycast(ray, 100, ~0u, TriggerQuery::Ignore));
}

// Every shape follows its object's scale, also when the scale changes later (a supply node
// at a tenth of its size grows to full size when it is placed).
TEST(Physics3D, ShapesFollowTheirObjectsScaleAndHullsRestOnTheirFaces) {
  const std::vector<glm::vec3> cube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                       {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
  struct Case {
    const char* kind;
    float scale;
    float halfExtent;  // where a ray from above meets the top
  };
  for (const Case& c : {Case{"box", 0.1f, 0.05f}, Case{"sphere", 2.0f, 1.0f}, Case{"hull", 3.0f, 1.5f}}) {
    Fixture f;
    GameObject* g = f.w.CreateGameObject(c.kind);
    g->transform().localScale = glm::vec3(c.scale);
    if (std::string(c.kind) == "box") g->AddComponent<BoxCollider>();
    else if (std::string(c.kind) == "sphere") g->AddComponent<SphereCollider>();
    else g->AddComponent<MeshCollider>()->points = cube;
    auto hit = f.physics().Raycast({{0, 10, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit) << c.kind;
    EXPECT_NEAR(hit->point.y, c.halfExtent, 0.02f) << c.kind;
    g->transform().localScale = glm::vec3(1.0f);
    hit = f.physics().Raycast({{0, 10, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit) << c.kind;
    EXPECT_NEAR(hit->point.y, 0.5f, 0.02f) << c.kind;
  }
  // A pyramid hull dropped on its side settles flat on one of its faces.
  Fixture f;
  f.Ground();
  GameObject* pyramid = f.w.CreateGameObject("Pyramid");
  pyramid->transform().localPosition = {0, 2, 0};
  pyramid->transform().SetLocalEulerAngles({0, 0, 70});
  pyramid->AddComponent<MeshCollider>()->points = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}};
  pyramid->AddComponent<Rigidbody>();
  f.Steps(240);
  EXPECT_TRUE(pyramid->GetComponent<Rigidbody>()->IsSleeping() ||
              glm::length(pyramid->GetComponent<Rigidbody>()->velocity()) < 0.01f);
  EXPECT_GT(pyramid->transform().position().y, -0.05f);
  EXPECT_LT(pyramid->transform().position().y, 0.8f);
}

TEST(Physics3D, ScreenPointUnderTheMainCameraFindsTheColliderThere) {
  Fixture f;
  f.w.Service<Screen>().width = 540;
  f.w.Service<Screen>().height = 960;
  EXPECT_FALSE(RaycastFromScreen(f.w, {270, 480}));  // no camera yet
  GameObject* cam = f.w.CreateGameObject("ARCam");
  cam->tag = "MainCamera";
  cam->transform().localPosition = {0, 6, -8};
  cam->transform().SetEulerAngles({35, 0, 0});
  auto* c = cam->AddComponent<Camera3D>();
  f.Ground();
  GameObject* node = f.Box("M-SingleNode3", {1, 0.5f, 0}, {0.3f, 1, 0.3f}, false);
  const glm::vec3 s = c->WorldToScreenPoint({1, 0.5f, 0});
  auto hit = RaycastFromScreen(f.w, {s.x, s.y});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, node);
  // A hundred pixels higher the ray passes over the node and meets the ground behind it.
  hit = RaycastFromScreen(f.w, {s.x, s.y + 100});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject->name, "Ground");
  EXPECT_GT(hit->point.z, 0.5f);
}

TEST(Physics3D, TriggerEnterAndExitReachBothSides) {
  Fixture f;
  GameObject* zone = f.Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
  zone->GetComponent<Collider>()->isTrigger = true;
  zone->AddComponent<Recorder>(&f.log);
  GameObject* ball = f.w.CreateGameObject("Ball");
  ball->transform().localPosition = {0, 3, 0};
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  ball->AddComponent<Rigidbody>();
  ball->AddComponent<Recorder>(&f.log);
  f.Steps(120);
  EXPECT_EQ(f.log, (Calls{"Zone>Ball", "Ball>Zone", "Zone<Ball", "Ball<Zone"}));
  EXPECT_LT(ball->transform().position().y, -2.0f);  // fell through: a trigger holds nothing
}

TEST(Physics3D, LockedJointHoldsAHangingBodyAndBreakForceBreaksIt) {
  Fixture f;
  GameObject* anchor = f.Box("Anchor", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
  anchor->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* weight = f.Box("Weight", {1, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
  weight->AddComponent<Recorder>(&f.log);
  auto* joint = weight->AddComponent<ConfigurableJoint>();
  joint->connectedBody = anchor->GetComponent<Rigidbody>();
  joint->LockAll();
  f.Steps(120);
  // A rigid weld: the weight stays beside the anchor, level, with the load of its weight.
  EXPECT_NEAR(weight->transform().position().x, 1.0f, 0.02f);
  EXPECT_NEAR(weight->transform().position().y, 5.0f, 0.02f);
  EXPECT_LT(weight->GetComponent<Rigidbody>()->tiltDegrees(), 1.0f);
  EXPECT_NEAR(glm::length(joint->currentForce()), 9.81f, 1.0f);
  EXPECT_EQ(f.physics().jointCount(), 1u);
  EXPECT_TRUE(f.log.empty());
  // Infinite limits never break; a limit below the load breaks at the next step.
  joint->breakForce = 5.0f;
  f.w.Step(kDt);
  EXPECT_EQ(f.log, (Calls{"Weight!broke"}));
  ASSERT_EQ(f.physics().jointBreaks().size(), 1u);
  EXPECT_GT(f.physics().jointBreaks()[0].force, 5.0f);
  EXPECT_EQ(weight->GetComponent<ConfigurableJoint>(), nullptr);  // destroyed with the frame
  EXPECT_EQ(f.physics().jointCount(), 0u);
  f.Steps(30);
  EXPECT_LT(weight->transform().position().y, 4.0f);  // falls free
}

TEST(Physics3D, JointWithLimitedAngleSwingsOnlyThatFar) {
  Fixture f;
  GameObject* pivot = f.Box("Pivot", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  pivot->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* arm = f.Box("Arm", {1, 5, 0}, {1.6f, 0.1f, 0.1f}, true);
  auto* j = arm->AddComponent<ConfigurableJoint>();
  j->connectedBody = pivot->GetComponent<Rigidbody>();
  j->anchor = {-1, 0, 0};
  j->axis = {0, 0, 1};  // swing about the world z axis
  j->LockAll();
  j->angularXMotion = JointMotion::Limited;
  j->lowAngularXLimit = -30;
  j->highAngularXLimit = 30;
  f.Steps(240);
  const float tilt = glm::degrees(std::atan2(-(arm->transform().position().y - 5), arm->transform().position().x));
  EXPECT_NEAR(tilt, 30.0f, 3.0f);
}

// A body that code puts under another dynamic body keeps the pose the simulation gives it.
TEST(Physics3D, ChildBodyUnderAMovingBodyIsWrittenAfterItsParent) {
  Fixture f;
  f.Ground();
  GameObject* a = f.Box("A", {0, 0.5f, 0}, {1, 1, 1}, true);
  GameObject* b = f.Box("B", {0, 1.5f, 0}, {1, 1, 1}, true, &a->transform());
  b->transform().localPosition = {0, 1, 0};
  f.Steps(120);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
  EXPECT_NE(b->GetComponent<Collider>()->attachedRigidbody(), a->GetComponent<Rigidbody>());
}

// A tree on a free base: nodes welded one on another, each standing on the socket at the top
// of the one below, leaning by `lean` degrees each. Returns the base's tilt after `seconds`.
float TreeTiltAfter(float lean, int nodes, float nodeMass, float seconds, Fixture& f) {
  f.Ground();
  GameObject* base = f.Box("Base", {0, 0.25f, 0}, {2.4f, 0.5f, 2.4f}, true);
  base->GetComponent<Rigidbody>()->mass = 20;
  Transform* attach = &f.w.CreateGameObject("Top", &base->transform())->transform();
  attach->localPosition = {0, 0.25f, 0};
  Rigidbody* below = base->GetComponent<Rigidbody>();
  for (int i = 0; i < nodes; ++i) {
    GameObject* n = f.w.CreateGameObject("Node" + std::to_string(i), attach);
    n->transform().SetLocalEulerAngles({0, 0, lean});
    auto* box = n->AddComponent<BoxCollider>();
    box->size = {0.3f, 1.0f, 0.3f};
    box->center = {0, 0.5f, 0};
    auto* rb = n->AddComponent<Rigidbody>();
    rb->mass = nodeMass;
    auto* j = n->AddComponent<ConfigurableJoint>();
    j->connectedBody = below;
    j->LockAll();
    attach = &f.w.CreateGameObject("Socket", &n->transform())->transform();
    attach->localPosition = {0, 1.0f, 0};
    below = rb;
  }
  f.Steps(static_cast<int>(seconds * 60));
  return base->GetComponent<Rigidbody>()->tiltDegrees();
}

TEST(Physics3D, TreeBuiltToStandStandsAndOneBuiltToTipFallsOver) {
  Fixture standing, leaning;
  // The same heavy tree: straight up it stands; curling over to one side it overhangs the
  // base far enough to pull it over.
  EXPECT_LT(TreeTiltAfter(0.0f, 8, 3.0f, 3.0f, standing), 1.0f);
  EXPECT_GT(TreeTiltAfter(12.0f, 8, 3.0f, 3.0f, leaning), 15.0f);
}

TEST(Physics3D, BodyThatLosesItsCollidersKeepsMovingAndItsJointHolds) {
  Fixture f;
  GameObject* anchor = f.Box("Anchor", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
  anchor->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* node = f.Box("Node", {0, 4, 0}, {0.3f, 1, 0.3f}, true);
  GameObject* socket = f.Box("Socket", {0.4f, 0.5f, 0}, {0.3f, 0.3f, 0.3f}, false, &node->transform());
  auto* j = node->AddComponent<ConfigurableJoint>();
  j->connectedBody = anchor->GetComponent<Rigidbody>();
  j->LockAll();
  f.Steps(30);
  const glm::vec3 held = node->transform().position();
  // The socket goes: the body's centre moves within it; the weld holds the node where it was.
  socket->GetComponent<Collider>()->SetEnabled(false);
  f.Steps(30);
  EXPECT_LT(glm::distance(node->transform().position(), held), 0.02f);
  // Its own box goes too: no collider at all, it still hangs there and falls when let go.
  node->GetComponent<Collider>()->SetEnabled(false);
  f.Steps(30);
  EXPECT_LT(glm::distance(node->transform().position(), held), 0.02f);
  f.w.Destroy(j);
  f.Steps(30);
  EXPECT_LT(node->transform().position().y, held.y - 1.0f);
}

// Destroys what touches it and switches its own collider off, from inside the callback.
class Crusher : public Behaviour {
 public:
  int hits = 0;
  void OnCollisionEnter(Collision& c) override {
    ++hits;
    world().Destroy(c.gameObject);
    if (c.rigidbody) c.rigidbody->SetEnabled(false);
    if (hits == 2) GetComponent<Collider>()->SetEnabled(false);
  }
};

TEST(Physics3D, CallbacksMayDestroyAndDisableAndSceneLoadsLeaveNothingBehind) {
  Fixture f;
  f.w.RegisterScene(0, "Empty", [](World&) {});
  GameObject* ground = f.Ground();
  auto* crusher = ground->AddComponent<Crusher>();
  for (int i = 0; i < 3; ++i) f.Box("Falling" + std::to_string(i), {1.5f * i, 1.0f + i, 0}, {1, 1, 1}, true);
  f.Steps(120);
  EXPECT_EQ(crusher->hits, 2);  // the third fell through: the ground's collider was off by then
  EXPECT_EQ(f.w.Find("Falling0"), nullptr);
  EXPECT_EQ(f.w.Find("Falling1"), nullptr);
  ASSERT_NE(f.w.Find("Falling2"), nullptr);
  EXPECT_LT(f.w.Find("Falling2")->transform().position().y, -1.0f);

  GameObject* a = f.Box("A", {0, 5, 0}, {1, 1, 1}, true);
  a->AddComponent<ConfigurableJoint>()->LockAll();
  f.Steps(2);
  EXPECT_EQ(f.physics().jointCount(), 1u);
  f.w.LoadScene(0);
  f.Steps(2);
  EXPECT_EQ(f.physics().bodyCount(), 0u);
  EXPECT_EQ(f.physics().colliderCount(), 0u);
  EXPECT_EQ(f.physics().jointCount(), 0u);
  EXPECT_FALSE(f.physics().Raycast({{0, 10, 0}, {0, -1, 0}}));
}

// Tilt as a duel reads it: a local Euler angle about x or z outside 15..345 degrees.
bool Tilted(const Transform& t) {
  const glm::vec3 e = t.localEulerAngles();
  auto off = [](float a) { return a > 15.0f && a < 345.0f; };
  return off(e.x) || off(e.z);
}

// The life of a node in a duel: placed on a socket as a kinematic body under the socket's
// attach point, welded there and made dynamic on confirmation, a second node on its socket,
// the base let go; the tree stands with nothing tilted. Then the welds go and the nodes are
// moved under a container (keeping their world poses): they fall and tilt.
TEST(Physics3D, NodesPlacedConfirmedAndReleasedAsInADuel) {
  Fixture f;
  f.Ground();
  GameObject* base = f.Box("Green_01Base(Clone)", {0, 0.25f, 0}, {2.4f, 0.5f, 2.4f}, true);
  auto* baseBody = base->GetComponent<Rigidbody>();
  baseBody->mass = 20;
  baseBody->constraints = RigidbodyConstraints::FreezeAll;
  GameObject* container = f.w.CreateGameObject("MasterChild");
  auto socketOn = [&](GameObject& owner, float y) {
    GameObject* socket = f.Box("top_green", {0, y, 0}, {0.3f, 0.1f, 0.3f}, false, &owner.transform());
    socket->tag = "InTree";
    return f.w.CreateGameObject("Attach", &socket->transform());
  };
  auto place = [&](GameObject* attach, const char* name) {
    GameObject* node = f.Box(name, {5, 0, 5}, {0.3f, 1, 0.3f}, false);
    node->GetComponent<BoxCollider>()->center = {0, 0.5f, 0};
    node->transform().localScale = glm::vec3(0.1f);  // as it lies in the supply
    node->transform().SetParent(&attach->transform(), false);
    node->transform().localPosition = {0, 0, 0};
    node->transform().localScale = glm::vec3(1);
    node->transform().SetLocalEulerAngles({0, 40, 0});
    node->GetComponent<BoxCollider>()->SetEnabled(false);
    node->AddComponent<Rigidbody>()->isKinematic = true;
    return node;
  };
  auto confirm = [&](GameObject* node, Rigidbody* below) {
    auto* j = node->AddComponent<ConfigurableJoint>();
    j->connectedBody = below;
    j->LockAll();
    j->projectionMode = JointProjectionMode::PositionAndRotation;
    node->GetComponent<Rigidbody>()->isKinematic = false;
    node->transform().parent()->parent()->gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  };

  GameObject* first = place(socketOn(*base, 0.25f), "M-SingleNode1");
  f.Steps(10);
  EXPECT_NEAR(first->transform().position().y, 0.5f, 1e-4f);  // rides on the base's socket
  confirm(first, baseBody);
  baseBody->constraints = RigidbodyConstraints::None;  // placed on "top_green"
  GameObject* second = place(socketOn(*first, 1.0f), "C-SingleNode2");
  f.Steps(5);
  confirm(second, first->GetComponent<Rigidbody>());
  f.Steps(180);
  for (GameObject* n : {first, second}) {
    EXPECT_FALSE(Tilted(n->transform())) << n->name;
    EXPECT_NEAR(n->transform().localEulerAngles().y, 40.0f, 0.5f) << n->name;
  }
  EXPECT_NEAR(second->transform().position().y, 1.5f, 0.03f);

  // The collapse: welds destroyed, balls for boxes, nodes regrouped under the container;
  // they roll apart and tilt.
  bool tilted = false;
  for (GameObject* n : {first, second}) {
    f.w.Destroy(n->GetComponent<ConfigurableJoint>());
    f.w.Destroy(n->GetComponent<BoxCollider>());
    n->AddComponent<SphereCollider>()->radius = 0.3f;
    n->transform().SetParent(&container->transform(), true);
  }
  second->GetComponent<Rigidbody>()->AddForce({2, 0, 0}, ForceMode::Impulse);
  for (int i = 0; i < 180 && !tilted; ++i) {
    f.w.Step(kDt);
    tilted = Tilted(second->transform());
  }
  EXPECT_TRUE(tilted);
}

// The jointed stack of the determinism check: a frozen base, a released base, boxes welded
// in a leaning chain and loose boxes falling on it.
uint64_t RunStack(int steps) {
  World w;
  Physics3D::Of(w).settings().deterministic = true;
  auto box = [&](const std::string& n, glm::vec3 p, glm::vec3 s) {
    GameObject* g = w.CreateGameObject(n);
    g->transform().localPosition = p;
    g->transform().localRotation = QuatFromEuler({0, 17.0f * p.y, 3.0f * p.x});
    g->AddComponent<BoxCollider>()->size = s;
    return g;
  };
  box("Ground", {0, -0.5f, 0}, {30, 1, 30});
  GameObject* base = box("Base", {0, 0.25f, 0}, {2, 0.5f, 2});
  auto* brb = base->AddComponent<Rigidbody>();
  brb->mass = 5;
  Rigidbody* prev = brb;
  for (int i = 0; i < 8; ++i) {
    GameObject* n = box("N" + std::to_string(i), {0.15f * i, 0.75f + 0.5f * i, 0}, {0.4f, 0.5f, 0.4f});
    auto* rb = n->AddComponent<Rigidbody>();
    rb->mass = 0.5f;
    auto* j = n->AddComponent<ConfigurableJoint>();
    j->connectedBody = prev;
    j->anchor = {0, -0.25f, 0};
    j->LockAll();
    prev = rb;
  }
  for (int i = 0; i < 6; ++i) {
    GameObject* g = box("Loose" + std::to_string(i), {-2.0f + 0.7f * i, 6.0f + i, 0.3f * i}, {0.5f, 0.5f, 0.5f});
    g->AddComponent<Rigidbody>();
  }
  for (int i = 0; i < steps; ++i) w.Step(kDt);
  return Physics3D::Of(w).StateHash();
}

TEST(Physics3D, DeterministicStackGivesThePinnedHash) {
  const uint64_t first = RunStack(240);
  EXPECT_EQ(first, RunStack(240));
  EXPECT_NE(first, RunStack(239));
  // Pinned on this machine's build of Bullet: a change in the order of work, the frame of
  // bodies or the solver settings shows here.
  EXPECT_EQ(first, 0x7e99f935c9b3738full) << std::hex << "0x" << first;
}

}  // namespace
