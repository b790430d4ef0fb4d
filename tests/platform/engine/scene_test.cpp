// Scenes and prefabs: loading by index and name, fresh fields on reload, DontDestroyOnLoad,
// prefab clones.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
// The test class for scene building. Its fields show when Awake ran, how many Updates have passed
// and whether an instance is fresh, since counter starts at 0 with each new Holder.
class Holder : public Behaviour {
 public:
  int counter = 0;
  bool awakeSawLink = false;
  Ref<GameObject> link;
  // Keeps what link held at Awake time, because a check made later could not tell a link wired
  // before Awake from one wired after it.
  void Awake() override { awakeSawLink = static_cast<bool>(link); }
  void Update() override { ++counter; }
};

void BuildMenu(World& w) {
  GameObject* a = w.CreateGameObject("Holder");
  GameObject* b = w.CreateGameObject("Linked");
  auto* h = a->AddComponent<Holder>();
  h->link = b;  // wired by the scene before Awake runs
}

void BuildOther(World& w) { w.CreateGameObject("OtherRoot"); }
}  // namespace

TEST(Scenes, LoadTakesEffectNextFrameAndRebuildsEveryField) {
  World w;
  w.log().SetSink(nullptr);
  w.RegisterScene(0, "Menu", BuildMenu);
  w.RegisterScene(1, "Other", BuildOther);
  ASSERT_TRUE(w.LoadScene(0));
  // LoadScene has accepted the request, but nothing is built until the next Step.
  EXPECT_EQ(w.Find("Holder"), nullptr);
  w.Step(0.016f);
  ASSERT_NE(w.Find("Holder"), nullptr);
  EXPECT_EQ(w.activeSceneName(), "Menu");
  auto* h = w.FindObjectOfType<Holder>();
  EXPECT_TRUE(h->awakeSawLink);
  for (int i = 0; i < 5; ++i) w.Step(0.016f);
  // One Update in the Step that loaded the scene and five in the loop make 6.
  EXPECT_EQ(h->counter, 6);
  // The reload destroys this Holder and leaves h dangling, so its end is checked through a Ref,
  // which turns false.
  Ref<Holder> old = h;

  ASSERT_TRUE(w.LoadScene("Menu"));
  w.Step(0.016f);
  EXPECT_FALSE(old);
  auto* fresh = w.FindObjectOfType<Holder>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->counter, 1);

  EXPECT_FALSE(w.LoadScene(7));
  EXPECT_FALSE(w.LoadScene("Missing"));
  w.Step(0.016f);
  EXPECT_EQ(w.activeSceneName(), "Menu");
}

TEST(Scenes, DontDestroyOnLoadKeepsARootAcrossLoads) {
  World w;
  w.RegisterScene(0, "Menu", BuildMenu);
  w.RegisterScene(1, "Other", BuildOther);
  w.LoadScene(0);
  w.Step(0.016f);
  GameObject* keep = w.CreateGameObject("Keep");
  // Keep was made while Menu was active and would otherwise go with Holder when Other loads.
  w.DontDestroyOnLoad(keep);
  w.LoadScene(1);
  w.Step(0.016f);
  EXPECT_EQ(w.Find("Keep"), keep);
  EXPECT_EQ(w.Find("Holder"), nullptr);
  EXPECT_NE(w.Find("OtherRoot"), nullptr);
  EXPECT_EQ(w.activeScene().buildIndex, 1);
}

TEST(Scenes, PrefabsAreClonedByName) {
  World w;
  w.log().SetSink(nullptr);
  // Captured messages are what Contains searches at the end of the test.
  w.log().Capture(true);
  w.resources().RegisterPrefab("Row", [](World& world) {
    GameObject* row = world.CreateGameObject("Row");
    world.CreateGameObject("Label", &row->transform())->transform().localPosition = {5, 0, 0};
    row->AddComponent<Holder>();
    return row;
  });
  Transform& list = w.CreateGameObject("List")->transform();
  list.localPosition = {100, 0, 0};
  // With false the row keeps its local position of 0 under the list, so it lands at x = 100 and
  // its label at 100 + 5 = 105.
  GameObject* a = w.Instantiate("Row", &list, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "Row(Clone)");
  EXPECT_EQ(a->transform().parent(), &list);
  EXPECT_FLOAT_EQ(a->transform().position().x, 100);
  EXPECT_FLOAT_EQ(a->transform().Find("Label")->position().x, 105);
  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
  GameObject* b = w.Instantiate("Row", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(b->transform().position().y, 2);
  EXPECT_EQ(w.Instantiate("Nope"), nullptr);
  EXPECT_TRUE(w.log().Contains("Nope"));
}
