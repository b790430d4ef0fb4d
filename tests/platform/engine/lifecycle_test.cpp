// Lifecycle hooks, the frame order and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

using namespace ys;

namespace {

// Records every hook it receives as "name:hook@frame".
class Recorder : public Behaviour {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {
    Expose("Ping", &Recorder::Ping);
    ExposeRoutine("Routine", &Recorder::Routine);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }
  Coroutine Routine() {
    for (;;) {
      co_await NextFrame{};
      Note("Routine");
    }
  }
  void Note(const char* hook) {
    log_->push_back(gameObject().name + ":" + hook + "@" + std::to_string(world().time().frameCount));
  }

 private:
  std::vector<std::string>* log_;
};

// A behaviour that overrides nothing but Update.
class Counter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

}  // namespace

TEST(Lifecycle, HooksRunInTheFrameOrder) {
  std::vector<std::string> log;  // outlives the World, whose teardown still runs hooks
  World w;
  GameObject* a = w.CreateGameObject("a");
  auto* r = a->AddComponent<Recorder>(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Awake@0", "a:OnEnable@0"}));
  log.clear();

  r->Invoke("Ping", 0);
  r->StartCoroutine("Routine");
  w.Step(1.0f / 60);
  // Start, then fixed step, then Update, then due Invoke calls, coroutines, LateUpdate.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Start@1", "a:FixedUpdate@1", "a:Update@1", "a:Ping@1",
                                           "a:Routine@1", "a:LateUpdate@1"}));
}

TEST(Lifecycle, DisableDeactivateAndDestroy) {
  std::vector<std::string> log;  // outlives the World, whose teardown still runs hooks
  World w;
  GameObject* parent = w.CreateGameObject("p");
  GameObject* child = w.CreateGameObject("c", &parent->transform());
  auto* r = child->AddComponent<Recorder>(&log);
  w.Step(0.016f);
  log.clear();

  parent->SetActive(false);  // the child goes inactive in the hierarchy
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable@1"}));
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  log.clear();
  w.Step(0.016f);
  EXPECT_TRUE(log.empty()) << "no hooks while inactive";
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnEnable@2"})) << "Start and Awake run only once";
  log.clear();

  r->SetEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable@2"}));
  r->SetEnabled(true);
  log.clear();

  Ref<GameObject> childRef = child;
  Ref<Recorder> compRef = r;
  w.Destroy(parent);
  EXPECT_TRUE(childRef) << "removal waits for the end of the frame";
  w.Step(0.016f);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(log.back(), "c:OnDestroy@3");
  EXPECT_EQ(w.Find("c"), nullptr);
}

TEST(Lifecycle, ObjectCreatedInactiveAwakesWhenShown) {
  std::vector<std::string> log;  // outlives the World, whose teardown still runs hooks
  World w;
  GameObject* g = w.CreateGameObject("g");
  g->SetActive(false);
  g->AddComponent<Recorder>(&log);
  w.Step(0.016f);
  EXPECT_TRUE(log.empty());
  g->SetActive(true);
  w.Step(0.016f);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "g:Awake@1");
  EXPECT_EQ(log[1], "g:OnEnable@1");
  EXPECT_EQ(log[2], "g:Start@2");
}

TEST(Lifecycle, DelayedDestroyAndStaleHandleReuse) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  Ref<GameObject> ref = g;
  w.Destroy(g, 0.5f);
  for (int i = 0; i < 29; ++i) w.Step(1.0f / 60);
  EXPECT_TRUE(ref);
  for (int i = 0; i < 2; ++i) w.Step(1.0f / 60);
  EXPECT_FALSE(ref);
  // A new object may take the old slot; the stale handle must not see it.
  GameObject* h = w.CreateGameObject("h");
  EXPECT_FALSE(ref);
  EXPECT_EQ(Ref<GameObject>(h).get(), h);
}

TEST(Lifecycle, BehavioursWithoutAnUpdateCostNothingAndStillGetOthers) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  auto* c = g->AddComponent<Counter>();
  for (int i = 0; i < 5; ++i) w.Step(0.016f);
  EXPECT_EQ(c->updates, 5);
  c->SetEnabled(false);
  w.Step(0.016f);
  c->SetEnabled(true);
  w.Step(0.016f);
  EXPECT_EQ(c->updates, 6);
}

// A sleeping behaviour gets no Update but every other hook; woken, it comes back in its old
// place of the Update order, and sleep outlasts a disable and enable.
TEST(Lifecycle, AnUpdateAsleepKeepsItsPlaceInTheOrder) {
  std::vector<std::string> log;  // outlives the World, whose teardown still runs hooks
  World w;
  std::vector<Recorder*> r;
  for (const char* name : {"a", "b", "c"}) r.push_back(w.CreateGameObject(name)->AddComponent<Recorder>(&log));
  w.Step(0.016f);
  r[1]->SetUpdateAsleep(true);
  log.clear();
  w.Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a:FixedUpdate@2", "b:FixedUpdate@2", "c:FixedUpdate@2", "a:Update@2",
                                           "c:Update@2", "a:LateUpdate@2", "b:LateUpdate@2", "c:LateUpdate@2"}))
      << "hooks other than Update still run";
  // Disabled and enabled again while asleep: still asleep, and woken it runs in the place
  // that re-enabling gave it (the end of the order).
  r[1]->SetEnabled(false);
  r[1]->SetEnabled(true);
  w.Step(0.016f);
  r[1]->SetUpdateAsleep(false);
  r[0]->SetUpdateAsleep(true);
  log.clear();
  w.Step(0.016f);
  const auto updates = [&] {
    std::vector<std::string> u;
    for (const std::string& e : log)
      if (e.find(":Update@") != std::string::npos) u.push_back(e);
    return u;
  };
  EXPECT_EQ(updates(), (std::vector<std::string>{"c:Update@4", "b:Update@4"}))
      << "re-enabled, b joined the end of the order";
  r[0]->SetUpdateAsleep(false);
  log.clear();
  w.Step(0.016f);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a:Update@5", "c:Update@5", "b:Update@5"}));

  // LateUpdate sleeps the same way, apart from Update.
  r[2]->SetLateUpdateAsleep(true);
  log.clear();
  w.Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"a:FixedUpdate@6", "c:FixedUpdate@6", "b:FixedUpdate@6", "a:Update@6",
                                           "c:Update@6", "b:Update@6", "a:LateUpdate@6", "b:LateUpdate@6"}));
  r[2]->SetLateUpdateAsleep(false);
  log.clear();
  w.Step(0.016f);
  EXPECT_EQ(log.back(), "b:LateUpdate@7");
  EXPECT_NE(std::find(log.begin(), log.end(), "c:LateUpdate@7"), log.end());
}

TEST(Lifecycle, FindAndComponentQueries) {
  World w;
  GameObject* root = w.CreateGameObject("root");
  GameObject* a = w.CreateGameObject("a", &root->transform());
  GameObject* b = w.CreateGameObject("b", &root->transform());
  b->tag = "Home";
  b->AddComponent<Counter>();
  a->SetActive(false);
  a->AddComponent<Counter>();
  EXPECT_EQ(w.Find("a"), nullptr) << "Find sees active objects only";
  EXPECT_EQ(w.Find("b"), b);
  EXPECT_EQ(w.FindWithTag("Home"), b);
  EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 2u);
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), b->GetComponent<Counter>());
  EXPECT_EQ(w.FindObjectOfType<Counter>(), b->GetComponent<Counter>());
  EXPECT_EQ(root->transform().GetChildObject(1), b);
  EXPECT_EQ(root->transform().GetChild(2), nullptr);
}

namespace {
struct Late : WorldService {
  int renders = 0;
  void OnRender(World&) override { ++renders; }
};
struct Installer : WorldService {
  void OnPreUpdate(World& w) override { w.Service<Late>(); }  // installs a service mid-loop
};
}  // namespace

TEST(Lifecycle, AServiceMayBeInstalledFromAnotherServicesCallback) {
  World w;
  w.AddService(std::make_unique<Installer>());
  for (int i = 0; i < 3; ++i) w.Step(0.016f);
  ASSERT_NE(w.GetService<Late>(), nullptr);
  EXPECT_EQ(w.GetService<Late>()->renders, 3);
}

TEST(Lifecycle, DestroyedBeforeItsFirstStartNeverStarts) {
  std::vector<std::string> log;
  World w;
  GameObject* g = w.CreateGameObject("g");
  g->AddComponent<Recorder>(&log);
  w.Destroy(g);  // still waiting for its Start: removal must take it off the queue
  GameObject* h = w.CreateGameObject("h");
  h->AddComponent<Recorder>(&log);
  w.Step(0.016f);
  w.Step(0.016f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "g:Start@1"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "h:Start@1"), 1);
}
