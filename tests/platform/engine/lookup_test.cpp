// Lookups by type and walks: GetComponent through bases, siblings and interfaces (the
// remembered answers must equal dynamic_cast's), components being destroyed, services by
// type, and the object walk's order, skips and early stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
class Shape : public Behaviour {};
class Square : public Shape {};
class Circle : public Shape {};
class Plain : public Component {};
// An interface that is not a component: reached only by a cross-cast.
struct Tappable {
  virtual ~Tappable() = default;
  virtual int Tap() = 0;
};
class Knob : public Shape, public Tappable {
 public:
  int Tap() override { return 7; }
};

struct CountedService : WorldService {
  int id = 0;
};
struct OtherService : WorldService {};
}  // namespace

TEST(Lookups, ComponentsByTypeMatchDynamicCastEveryTime) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  auto* plain = g->AddComponent<Plain>();
  auto* circle = g->AddComponent<Circle>();
  auto* knob = g->AddComponent<Knob>();
  auto* square = g->AddComponent<Square>();
  // Twice: the first answer is worked out, the second comes from what the World remembers.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(g->GetComponent<Component>(), plain);
    EXPECT_EQ(g->GetComponent<Behaviour>(), circle);
    EXPECT_EQ(g->GetComponent<Shape>(), circle);
    EXPECT_EQ(g->GetComponent<const Shape>(), circle);
    EXPECT_EQ(g->GetComponent<Square>(), square);
    EXPECT_EQ(g->GetComponent<Knob>(), knob);
    ASSERT_EQ(g->GetComponent<Tappable>(), static_cast<Tappable*>(knob));
    EXPECT_EQ(g->GetComponent<Tappable>()->Tap(), 7);
    EXPECT_EQ(g->GetComponents<Shape>(), (std::vector<Shape*>{circle, knob, square}));
    EXPECT_EQ(plain->AsBehaviour(), nullptr);
    EXPECT_EQ(square->AsBehaviour(), square);
  }
  GameObject* h = w.CreateGameObject("h");
  EXPECT_EQ(h->GetComponent<Shape>(), nullptr);
  EXPECT_EQ(h->GetComponent<Tappable>(), nullptr);

  // A component on its way out is no longer found; the next one of the type is.
  w.Destroy(circle);
  EXPECT_EQ(g->GetComponent<Shape>(), knob);
  w.Step(1.0f / 60);
  EXPECT_EQ(g->GetComponents<Shape>(), (std::vector<Shape*>{knob, square}));
}

// An object remembers its last answers: each change of its component list, or of which of
// them are being destroyed, must be seen by the next lookup, and more kinds asked than it
// remembers must still each get their own answer.
TEST(Lookups, RememberedAnswersFollowTheComponentList) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  EXPECT_EQ(g->GetComponent<Shape>(), nullptr);
  EXPECT_EQ(g->GetComponent<Tappable>(), nullptr);
  auto* knob = g->AddComponent<Knob>();  // a "none" answered before is forgotten
  EXPECT_EQ(g->GetComponent<Shape>(), knob);
  EXPECT_EQ(g->GetComponent<Tappable>(), static_cast<Tappable*>(knob));
  auto* square = g->AddComponent<Square>();
  auto* plain = g->AddComponent<Plain>();
  for (int round = 0; round < 3; ++round) {  // seven kinds in turn, more than are kept
    SCOPED_TRACE(round);
    EXPECT_EQ(g->GetComponent<Square>(), square);
    EXPECT_EQ(g->GetComponent<Circle>(), nullptr);
    EXPECT_EQ(g->GetComponent<Plain>(), plain);
    EXPECT_EQ(g->GetComponent<Knob>(), knob);
    EXPECT_EQ(g->GetComponent<Shape>(), knob);
    EXPECT_EQ(g->GetComponent<Behaviour>(), knob);
    EXPECT_EQ(g->GetComponent<Component>(), knob);
  }
  // Removed at the end of the frame: the answer moves on to the next component of the kind.
  w.Destroy(knob);
  EXPECT_EQ(g->GetComponent<Shape>(), square);
  EXPECT_EQ(g->GetComponent<Tappable>(), nullptr);
  w.Step(1.0f / 60);
  EXPECT_EQ(g->GetComponent<Shape>(), square);
  EXPECT_EQ(g->GetComponent<Component>(), square);
  // A whole object being destroyed answers nothing for the rest of its frame.
  ASSERT_EQ(g->GetComponent<Square>(), square);
  ASSERT_EQ(g->GetComponent<Plain>(), plain);
  w.Destroy(g);
  EXPECT_EQ(g->GetComponent<Square>(), nullptr);
  EXPECT_EQ(g->GetComponent<Plain>(), nullptr);
}

TEST(Lookups, ServicesByTypeAndAReplacedService) {
  World w;
  EXPECT_EQ(w.GetService<CountedService>(), nullptr);
  auto* first = w.AddService(std::make_unique<CountedService>());
  first->id = 1;
  EXPECT_EQ(&w.Service<CountedService>(), first);
  EXPECT_EQ(w.GetService<OtherService>(), nullptr);
  auto* other = &w.Service<OtherService>();
  EXPECT_EQ(w.GetService<OtherService>(), other);
  // Installing a second service of a type makes it the one found.
  auto second = std::make_unique<CountedService>();
  second->id = 2;
  w.AddService(std::move(second));
  EXPECT_EQ(w.GetService<CountedService>()->id, 2);
  EXPECT_EQ(w.GetService<OtherService>(), other);
}

TEST(Lookups, ObjectWalkOrderSkipsAndFirstMatch) {
  World w;
  GameObject* a = w.CreateGameObject("a");
  GameObject* a1 = w.CreateGameObject("a1", &a->transform());
  w.CreateGameObject("a1x", &a1->transform());
  GameObject* a2 = w.CreateGameObject("a2", &a->transform());
  GameObject* b = w.CreateGameObject("b");
  GameObject* gone = w.CreateGameObject("gone", &b->transform());
  w.CreateGameObject("goneChild", &gone->transform());
  a2->AddComponent<Square>();
  auto* off = a1->AddComponent<Circle>();
  a1->SetActive(false);
  b->AddComponent<Circle>();
  w.Destroy(gone);

  std::vector<std::string> seen;
  w.ForEachObject([&](GameObject& g) { seen.push_back(g.name); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}));
  // The std::function form walks the same way.
  std::vector<std::string> again;
  const std::function<void(GameObject&)> fn = [&](GameObject& g) { again.push_back(g.name); };
  w.ForEachObject(fn);
  EXPECT_EQ(again, seen);

  EXPECT_EQ(w.FindObjectOfType<Shape>(), a2->GetComponent<Shape>()) << "first active one, depth first";
  EXPECT_EQ(w.FindObjectOfType<Shape>(true), off) << "inactive ones when asked";
  EXPECT_EQ(w.FindObjectsOfType<Circle>().size(), 1u);
  a2->tag = "Player";
  b->tag = "Player";
  EXPECT_EQ(w.FindWithTag("Player"), a2);
  EXPECT_EQ(w.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{a2, b}));

  // A visitor that adds objects while the walk runs is safe; the new ones are visited too.
  int visits = 0;
  w.ForEachObject([&](GameObject& g) {
    ++visits;
    if (g.name == "a2") w.CreateGameObject("late", &g.transform());
  });
  EXPECT_EQ(visits, 6);
}

namespace {
// Overrides two frame hooks; the others are left to the base and must not count.
struct TwoHooks : WorldService {
  int inputs = 0, renders = 0;
  void OnInput(World&) override { ++inputs; }
  void OnRender(World&) override { ++renders; }
};
// Installed from inside another service's hook, after the base hooks were found empty.
struct Joiner : WorldService {
  int renders = 0;
  void OnRender(World&) override { ++renders; }
};
struct Installer : WorldService {
  bool done = false;
  void OnFixedStep(World& w, float) override {
    if (!done) w.AddService(std::make_unique<Joiner>());
    done = true;
  }
};
}  // namespace

TEST(Lookups, ServiceHooksRunEveryFrameWhereOverridden) {
  World w;
  auto* plain = w.AddService(std::make_unique<CountedService>());
  auto* two = w.AddService(std::make_unique<TwoHooks>());
  w.AddService(std::make_unique<Installer>());
  for (int i = 0; i < 5; ++i) w.Step(1.0f / 60);
  EXPECT_EQ(two->inputs, 5);
  EXPECT_EQ(two->renders, 5);
  ASSERT_NE(w.GetService<Joiner>(), nullptr);
  EXPECT_EQ(w.GetService<Joiner>()->renders, 5) << "joined in the fixed step of frame 1, rendered in it";
  EXPECT_EQ(w.GetService<CountedService>(), plain);
}
