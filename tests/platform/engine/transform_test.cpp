// Transforms: Euler angles, parenting with and without keeping the world layout, siblings.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
// Compares by component with a tolerance, since sines, cosines and quaternion products seldom give
// round numbers.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
  World w;
  Transform& t = w.CreateGameObject("t")->transform();
  struct Case { glm::vec3 in, out; };
  // The angles that read back are wrapped into one turn: -90 becomes 270 and 450 becomes 90. The
  // mixed case shows that three angles set together come back unchanged.
  for (const Case& c : {Case{{0, 0, 90}, {0, 0, 90}}, Case{{0, 0, -90}, {0, 0, 270}},
                        Case{{0, 0, 450}, {0, 0, 90}}, Case{{0, 0, 180}, {0, 0, 180}},
                        Case{{10, 20, 30}, {10, 20, 30}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
    t.SetLocalEulerAngles(c.in);
    ExpectNear(t.localEulerAngles(), c.out);
  }
}

TEST(Transform, EulerOrderIsZThenXThenY) {
  // Rotating (1,0,0) by z=90 gives (0,1,0); then x=90 takes it to (0,0,1); then y=90 to (1,0,0).
  glm::quat q = QuatFromEuler({90, 90, 90});
  ExpectNear(q * glm::vec3(1, 0, 0), {1, 0, 0});
  // The first turn on its own. The full product ends where it began, at (1,0,0), so this line also
  // proves that the z turn goes from x towards y.
  ExpectNear(QuatFromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
}

TEST(Transform, ChildOfARotatedParentFollowsIt) {
  World w;
  Transform& board = w.CreateGameObject("board")->transform();
  Transform& token = w.CreateGameObject("token", &board)->transform();
  token.localPosition = {100, 0, 0};
  // A quarter turn about z takes the token's offset (100,0,0) to (0,100,0) without touching its
  // localPosition.
  board.SetEulerAngles({0, 0, 90});
  ExpectNear(token.position(), {0, 100, 0});
  // Upright whatever the board rotation: world angles back to zero.
  token.SetEulerAngles({0, 0, 0});
  ExpectNear(token.eulerAngles(), {0, 0, 0});
  // The board adds 90 degrees, so the token needs 270 of its own to reach a full turn and stand
  // upright.
  ExpectNear(token.localEulerAngles(), {0, 0, 270});
}

TEST(Transform, SetParentKeepsOrResetsTheWorldLayout) {
  World w;
  Transform& a = w.CreateGameObject("a")->transform();
  a.localPosition = {10, 0, 0};
  a.localScale = {2, 2, 1};
  Transform& b = w.CreateGameObject("b")->transform();
  b.localPosition = {30, 5, 0};

  // Keeping the world layout means new local values: (30 - 10) / 2 = 10 and 5 / 2 = 2.5 for the
  // position, and 1 / 2 = 0.5 for the scale on x and y.
  b.SetParent(&a, true);
  ExpectNear(b.position(), {30, 5, 0});
  ExpectNear(b.localPosition, {10, 2.5f, 0});
  ExpectNear(b.localScale, {0.5f, 0.5f, 1});

  Transform& c = w.CreateGameObject("c")->transform();
  c.localPosition = {1, 1, 0};
  // Here the local values stay and the world position follows from the parent: 10 + 2 * 1 = 12 and
  // 2 * 1 = 2.
  c.SetParent(&a, false);
  ExpectNear(c.localPosition, {1, 1, 0});
  ExpectNear(c.position(), {12, 2, 0});
  EXPECT_EQ(a.GetChild(0), &b);
  EXPECT_EQ(a.GetChild(1), &c);
  // Moving c to the front pushes b from index 0 to 1.
  c.SetSiblingIndex(0);
  EXPECT_EQ(a.GetChild(0), &c);
  EXPECT_EQ(b.GetSiblingIndex(), 1);
  EXPECT_EQ(a.Find("b"), &b);
  // Without a second argument the world layout is kept, so b stays at (30, 5, 0) as it leaves the
  // scaled parent.
  b.SetParent(nullptr);
  EXPECT_EQ(a.childCount(), 1);
  ExpectNear(b.position(), {30, 5, 0});
}

TEST(Transform, MovingUnderAnInactiveParentDisablesTheObject) {
  World w;
  GameObject* hidden = w.CreateGameObject("hidden");
  hidden->SetActive(false);
  GameObject* g = w.CreateGameObject("g");
  EXPECT_TRUE(g->activeInHierarchy());
  g->transform().SetParent(&hidden->transform());
  EXPECT_FALSE(g->activeInHierarchy());
  // Find passes over objects that are inactive in the hierarchy, even when their own flag is on.
  EXPECT_EQ(w.Find("g"), nullptr);

  // A deep object's answer, once asked, follows every later change above it.
  GameObject* top = w.CreateGameObject("top");
  GameObject* mid = w.CreateGameObject("mid", &top->transform());
  GameObject* leaf = w.CreateGameObject("leaf", &mid->transform());
  // Asked before anything changes, so that a remembered answer exists and the steps below would
  // expose it if it went stale.
  EXPECT_TRUE(leaf->activeInHierarchy());
  top->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  mid->transform().SetParent(nullptr);
  EXPECT_TRUE(leaf->activeInHierarchy()) << "out from under the hidden object";
  // g itself is switched on, but hidden above it is off, and that reaches down through mid to
  // leaf.
  mid->transform().SetParent(&g->transform());
  EXPECT_FALSE(leaf->activeInHierarchy()) << "under an object whose parent is hidden";
  // The change is made three levels above leaf, with nothing touched in between.
  hidden->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
}

namespace {
// The world matrix worked out from scratch, the way the engine has always composed it.
glm::mat4 FromScratch(const Transform& t) {
  // Scale acts on a point first, then rotation, then translation. Another order would give another
  // matrix, and the comparisons below are exact.
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                      glm::scale(glm::mat4(1.0f), t.localScale);
  // The parent's matrix goes on the left, and the recursion ends at the root, which has no parent.
  return t.parent() ? FromScratch(*t.parent()) * m : m;
}
}  // namespace

// World values are kept between queries; every kind of change up the chain must show at
// once, bit for bit what a fresh computation gives.
TEST(Transform, WorldValuesFollowEveryChangeUpTheChain) {
  World w;
  GameObject* a = w.CreateGameObject("a");
  GameObject* b = w.CreateGameObject("b", &a->transform());
  GameObject* c = w.CreateGameObject("c", &b->transform());
  GameObject* other = w.CreateGameObject("other");
  other->transform().localPosition = {0, 50, 0};
  Transform& leaf = c->transform();
  leaf.localPosition = {1, 2, 3};
  // Compares with == and no tolerance, so a kept value must match a fresh one to the last bit. The
  // position is worked out through the parent's matrix in the same order of operations, because
  // another route could round differently. leaf must have a parent, as it is dereferenced here.
  auto same = [&](const char* what) {
    EXPECT_EQ(leaf.localToWorld(), FromScratch(leaf)) << what;
    EXPECT_EQ(leaf.position(), glm::vec3(FromScratch(*leaf.parent()) * glm::vec4(leaf.localPosition, 1))) << what;
    EXPECT_EQ(leaf.worldToLocal(), glm::inverse(FromScratch(leaf))) << what;
  };
  same("first query");
  same("asked again");
  // A plain write to a public field: no setter runs, so the change has to be noticed when the next
  // value is asked for.
  a->transform().localPosition = {10, 0, 0};
  same("root moved by its field");
  b->transform().SetLocalEulerAngles({0, 0, 30});
  same("middle turned");
  a->transform().localScale = {2, 2, 1};
  same("root scaled");
  // A single component is written, which also mirrors the leaf on x.
  leaf.localScale.x = -1;
  same("own scale edited in place");
  b->transform().SetParent(&other->transform(), false);
  same("middle moved to another branch");
  leaf.SetPosition({5, 5, 5});
  // The world position is turned into a local one and back through rotation and scale, so this
  // check allows for rounding. The exact check after it starts from the local values that
  // resulted.
  EXPECT_NEAR(glm::distance(leaf.position(), glm::vec3(5, 5, 5)), 0.0f, 1e-4f);
  same("placed in world space");

  // A chain destroyed and built again (likely at the same addresses) with other values.
  w.Destroy(other);
  w.Destroy(a);
  // Once this step has carried out the destruction, leaf and the old pointers must not be used;
  // everything below goes through the new objects.
  w.Step(1.0f / 60);
  GameObject* a2 = w.CreateGameObject("a");
  a2->transform().localPosition = {-7, 0, 0};
  GameObject* b2 = w.CreateGameObject("b", &a2->transform());
  GameObject* c2 = w.CreateGameObject("c", &b2->transform());
  c2->transform().localPosition = {1, 2, 3};
  EXPECT_EQ(c2->transform().localToWorld(), FromScratch(c2->transform()));
  // No rotation or scale is involved, so the sum -7 + 1 = -6 is exact and can be compared without
  // a tolerance.
  EXPECT_EQ(c2->transform().position(), glm::vec3(-6, 2, 3));
}
