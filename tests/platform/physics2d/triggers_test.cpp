// Trigger enter/exit: overlap, owed exits on disable / deactivate / destroy, who is told,
// trigger rules, order, scene loads and game code that changes colliders in its callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"

using namespace ys;

namespace {

using Calls = std::vector<std::string>;

// Writes "self+other" on enter and "self-other" on exit.
class Recorder : public Behaviour {
 public:
  explicit Recorder(Calls* log, std::string tag = "") : log_(log), tag_(std::move(tag)) {}
  void OnTriggerEnter2D(Collider2D& o) override { log_->push_back(Self() + "+" + o.gameObject().name); }
  void OnTriggerExit2D(Collider2D& o) override { log_->push_back(Self() + "-" + o.gameObject().name); }

 private:
  std::string Self() const { return gameObject().name + tag_; }
  Calls* log_;
  std::string tag_;
};

constexpr float kDt = 1.0f / 60;

struct Fixture {
  World w;
  Calls log;

  BoxCollider2D* Box(const std::string& name, glm::vec2 pos, bool trigger, glm::vec2 size = {1, 1}) {
    GameObject* g = w.CreateGameObject(name);
    g->transform().localPosition = glm::vec3(pos, 0);
    auto* c = g->AddComponent<BoxCollider2D>();
    c->isTrigger = trigger;
    c->size = size;
    g->AddComponent<Recorder>(&log);
    return c;
  }
  void Move(BoxCollider2D* c, glm::vec2 pos) { c->transform().localPosition = glm::vec3(pos, 0); }
  // One frame; returns the calls it made and forgets them.
  Calls Step() {
    log.clear();
    w.Step(kDt);
    Calls out;
    out.swap(log);
    return out;
  }
  Physics2D& physics() { return w.Service<Physics2D>(); }
};

}  // namespace

TEST(Triggers, EnterOnceWhileOverlappingThenExit) {
  Fixture f;
  auto* square = f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {5, 0}, false);
  EXPECT_TRUE(f.Step().empty());

  f.Move(token, {0.3f, 0.2f});  // teleported in: no sweep needed
  EXPECT_EQ(f.Step(), (Calls{"square+token", "token+square"}));
  EXPECT_EQ(f.physics().Touching(*square), (std::vector<Collider2D*>{token}));
  EXPECT_TRUE(f.Step().empty()) << "staying inside is not a new enter";

  f.Move(token, {1.5f, 0});  // edges 1.0 apart: clear of the square
  EXPECT_EQ(f.Step(), (Calls{"square-token", "token-square"}));
  EXPECT_TRUE(f.physics().Touching(*square).empty());
}

TEST(Triggers, OnlyPairsWithATriggerAreReported) {
  Fixture f;
  f.Box("solidA", {0, 0}, false);
  f.Box("solidB", {0.2f, 0}, false);
  EXPECT_TRUE(f.Step().empty()) << "two non-trigger colliders never call back";

  Fixture g;
  g.Box("trigA", {0, 0}, true);
  g.Box("trigB", {0.2f, 0}, true);
  EXPECT_EQ(g.Step(), (Calls{"trigA+trigB", "trigB+trigA"}));

  // Switching a trigger off turns its pair into two solids: the pair ends.
  Fixture h;
  auto* a = h.Box("a", {0, 0}, true);
  h.Box("b", {0.2f, 0}, false);
  h.Step();
  a->isTrigger = false;
  EXPECT_EQ(h.Step(), (Calls{"a-b", "b-a"}));
}

TEST(Triggers, TwoCollidersOfOneObjectNeverPair) {
  Fixture f;
  auto* c = f.Box("one", {0, 0}, true);
  c->gameObject().AddComponent<BoxCollider2D>();
  EXPECT_TRUE(f.Step().empty());
}

TEST(Triggers, DisablingAColliderInsideOwesTheExitToTheNextStep) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();

  token->SetEnabled(false);  // a token starting its move
  EXPECT_TRUE(f.log.empty()) << "nothing is called from inside SetEnabled";
  EXPECT_EQ(f.physics().colliderCount(), 1u);
  // Both objects are told, the disabled collider's own object too.
  EXPECT_EQ(f.Step(), (Calls{"square-token", "token-square"}));
  EXPECT_TRUE(f.Step().empty());

  token->SetEnabled(true);  // arrival on the same square
  EXPECT_EQ(f.Step(), (Calls{"square+token", "token+square"}));
}

TEST(Triggers, DisableAndEnableBetweenStepsGivesExitThenEnter) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  token->SetEnabled(false);
  token->SetEnabled(true);
  EXPECT_EQ(f.Step(), (Calls{"square-token", "token-square", "square+token", "token+square"}));
}

TEST(Triggers, DeactivatingTheObjectInsideOwesTheExit) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  token->gameObject().SetActive(false);
  // The inactive object still exists, so its behaviours hear the exit as well.
  EXPECT_EQ(f.Step(), (Calls{"square-token", "token-square"}));

  // A parent going inactive takes the child's collider out too.
  Fixture g;
  g.Box("square", {0, 0}, true);
  GameObject* parent = g.w.CreateGameObject("parent");
  auto* child = g.Box("child", {0, 0}, false);
  child->transform().SetParent(&parent->transform());
  g.Step();
  parent->SetActive(false);
  EXPECT_EQ(g.Step(), (Calls{"square-child", "child-square"}));
}

TEST(Triggers, DestroyingTheObjectInsideTellsTheSurvivorWhileTheColliderStillExists) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  Ref<GameObject> gone = &token->gameObject();
  f.w.Destroy(&token->gameObject());
  // The token goes at the end of this frame; the square hears of it then, never later
  // through a dangling collider, and the destroyed token's own behaviours hear nothing.
  EXPECT_EQ(f.Step(), (Calls{"square-token"}));
  EXPECT_FALSE(gone);
  EXPECT_TRUE(f.Step().empty());
  EXPECT_EQ(f.physics().colliderCount(), 1u);
}

TEST(Triggers, DestroyingTheTriggerTellsTheTokenInside) {
  Fixture f;
  auto* square = f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  f.w.Destroy(&square->gameObject());
  EXPECT_EQ(f.Step(), (Calls{"token-square"}));
  EXPECT_TRUE(f.physics().Touching(*token).empty());
}

TEST(Triggers, DisabledThenDestroyedInOneFrameStillOwesTheExit) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  token->SetEnabled(false);
  f.w.Destroy(&token->gameObject());
  EXPECT_EQ(f.Step(), (Calls{"square-token"}));
  EXPECT_TRUE(f.Step().empty());
}

TEST(Triggers, DestroyingOnlyTheColliderTellsItsOwnObjectToo) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  f.w.Destroy(token);
  EXPECT_EQ(f.Step(), (Calls{"square-token", "token-square"}));
}

TEST(Triggers, BothDestroyedTogetherCallNobody) {
  Fixture f;
  auto* square = f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  f.Step();
  f.w.Destroy(&square->gameObject());
  f.w.Destroy(&token->gameObject());
  EXPECT_TRUE(f.Step().empty());
  EXPECT_EQ(f.physics().colliderCount(), 0u);
}

TEST(Triggers, EveryBehaviourOfBothObjectsIsCalledDisabledOnesIncluded) {
  Fixture f;
  auto* square = f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  auto* off = token->gameObject().AddComponent<Recorder>(&f.log, "#off");
  off->SetEnabled(false);
  square->gameObject().AddComponent<Recorder>(&f.log, "#2");
  EXPECT_EQ(f.Step(), (Calls{"square+token", "square#2+token", "token+square", "token#off+square"}));
}

TEST(Triggers, OrderFollowsRegistrationAndRepeatsExactly) {
  auto run = [] {
    Fixture f;
    std::vector<BoxCollider2D*> squares, tokens;
    for (int i = 0; i < 4; ++i) squares.push_back(f.Box("s" + std::to_string(i), {2.0f * i, 0}, true));
    for (int i = 0; i < 3; ++i) tokens.push_back(f.Box("t" + std::to_string(i), {-10, 10.0f + i}, false));
    f.Step();
    Calls all;
    // t2 and t0 land on s3 and s1 in one step; then t0 moves from s1 to s0 while t1 lands on s3.
    f.Move(tokens[2], {6, 0});
    f.Move(tokens[0], {2, 0});
    Calls first = f.Step();
    f.Move(tokens[0], {0, 0});
    f.Move(tokens[1], {6.2f, 0});
    Calls second = f.Step();
    all.insert(all.end(), first.begin(), first.end());
    all.push_back("|");
    all.insert(all.end(), second.begin(), second.end());
    return all;
  };
  const Calls expected{"s1+t0", "t0+s1", "s3+t2", "t2+s3", "|",
                     // exits before enters; each list in registration order of the pair
                     "s1-t0", "t0-s1", "s0+t0", "t0+s0", "s3+t1", "t1+s3"};
  EXPECT_EQ(run(), expected);
  EXPECT_EQ(run(), expected);
}

TEST(Triggers, SceneLoadTearsDownWithoutCallingTheDeadAndKeptObjectsHearTheExit) {
  World w;
  Calls log;
  w.log().SetSink(nullptr);
  auto build = [&log](World& world) {
    GameObject* s = world.CreateGameObject("square");
    auto* c = s->AddComponent<BoxCollider2D>();
    c->isTrigger = true;
    s->AddComponent<Recorder>(&log);
    GameObject* t = world.CreateGameObject("token");
    t->AddComponent<BoxCollider2D>();
    t->AddComponent<Recorder>(&log);
  };
  w.RegisterScene(0, "board", build);
  w.LoadScene(0);
  w.Step(kDt);
  GameObject* kept = w.CreateGameObject("kept");
  kept->AddComponent<BoxCollider2D>();
  kept->AddComponent<Recorder>(&log);
  w.DontDestroyOnLoad(kept);
  w.Step(kDt);
  EXPECT_EQ(log, (Calls{"square+token", "token+square", "square+kept", "kept+square"}));
  log.clear();

  w.LoadScene(0);  // the board is rebuilt; the kept object stays where it was
  w.Step(kDt);
  // The kept collider registered before the new board's, so its pair comes first.
  EXPECT_EQ(log, (Calls{"kept-square", "kept+square", "square+kept", "square+token", "token+square"}));
  EXPECT_EQ(w.Service<Physics2D>().colliderCount(), 3u);
}

namespace {
// Game code that changes colliders from inside the callbacks.
class Meddler : public Behaviour {
 public:
  Ref<BoxCollider2D> victim;
  int enters = 0, exits = 0;
  void OnTriggerEnter2D(Collider2D&) override {
    ++enters;
    if (victim) {
      victim->SetEnabled(false);
      world().Destroy(&victim->gameObject());
    }
    world().CreateGameObject("spawned")->AddComponent<BoxCollider2D>()->isTrigger = true;
    gameObject().AddComponent<Behaviour>();  // components may be added meanwhile
  }
  void OnTriggerExit2D(Collider2D&) override { ++exits; }
};
}  // namespace

TEST(Triggers, CallbacksThatDisableDestroyAndCreateAreSafe) {
  Fixture f;
  auto* square = f.Box("square", {0, 0}, true);
  auto* token = f.Box("token", {0, 0}, false);
  auto* other = f.Box("other", {0.1f, 0}, false);
  auto* m = square->gameObject().AddComponent<Meddler>();
  m->victim = other;
  f.w.Step(kDt);
  // Each enter in progress finishes; `other` was destroyed at the end of the frame.
  EXPECT_EQ(m->enters, 2);
  f.w.Step(kDt);
  EXPECT_GE(m->exits, 1);
  EXPECT_EQ(f.physics().Touching(*token).size(), 3u) << "the square and the two spawned triggers";
}

TEST(Triggers, ABoxMovedToANewParentWhileTheOldOneIsRemovedBetweenStepsStillEnters) {
  // Two frames per fixed step, so the old parent is gone before the step that sees the move.
  World w(WorldDef{1, 2 * kDt});
  Calls log;
  auto box = [&](const std::string& name, Transform* parent, glm::vec2 pos, bool trigger) {
    GameObject* g = w.CreateGameObject(name, parent);
    g->transform().localPosition = glm::vec3(pos, 0);
    g->AddComponent<BoxCollider2D>()->isTrigger = trigger;
    g->AddComponent<Recorder>(&log);
    return g;
  };
  box("square", nullptr, {5, 0}, true);
  GameObject* oldParent = w.CreateGameObject("old");
  GameObject* newParent = w.CreateGameObject("new");
  newParent->transform().localPosition = {5, 0, 0};
  GameObject* token = box("token", &oldParent->transform(), {0, 0}, false);
  w.Step(kDt);
  w.Step(kDt);
  ASSERT_TRUE(log.empty());

  token->transform().SetParent(&newParent->transform(), false);
  w.Destroy(oldParent);
  w.Step(kDt);  // no fixed step: the old parent is removed at the end of this frame
  w.Step(kDt);
  EXPECT_EQ(log, (Calls{"square+token", "token+square"}));
}

// A board left standing for a while ends most steps early; any one change after that, to a
// token, to an ancestor of a token or of the squares, or to a token's shape, is still seen on
// the next step. The token taken out of a chain that is then destroyed is the case where a
// careless check would read a transform that is gone.
TEST(Triggers, AnyChangeAfterStepsWhereNothingMovedIsSeenOnTheNextStep) {
  struct Scene {
    GameObject *board, *squares, *hand, *holder, *spot, *token;
    BoxCollider2D* box;
    Calls* log;
  };
  // A new token arriving at (0, 5) in the world, under `parent` at `local`.
  static constexpr auto arrive = [](World& w, Scene& s, GameObject* parent, glm::vec2 local) {
    GameObject* g = w.CreateGameObject("token", &parent->transform());
    g->transform().localPosition = glm::vec3(local, 0);
    g->AddComponent<BoxCollider2D>();
    g->AddComponent<Recorder>(s.log);
  };
  struct Case {
    const char* name;
    void (*change)(World&, Scene&);
    Calls expected;
  };
  const Calls onSquare{"square+token", "token+square"};
  // The square carried onto the token meets the solid box that lies under it too.
  const Calls squareOver{"square+solid", "solid+square", "square+token", "token+square"};
  const Case cases[] = {
      {"token moves", [](World&, Scene& s) { s.token->transform().localPosition = {-5, 5, 0}; }, onSquare},
      {"token grows", [](World&, Scene& s) { s.token->transform().localScale = {12, 12, 1}; }, onSquare},
      {"token's parent moves", [](World&, Scene& s) { s.holder->transform().localPosition = {0, 5, 0}; }, onSquare},
      {"token's grandparent turns", [](World&, Scene& s) { s.hand->transform().SetLocalEulerAngles({0, 0, 90}); },
       onSquare},
      {"box size", [](World&, Scene& s) { s.box->size = {12, 12}; }, onSquare},
      {"box size scaled", [](World&, Scene& s) { s.box->size *= 12.0f; }, onSquare},
      {"box offset", [](World&, Scene& s) { s.box->offset = {-5, 5}; }, onSquare},
      {"box becomes a trigger", [](World&, Scene& s) { s.box->isTrigger = true; }, {"solid+token", "token+solid"}},
      {"squares' parent moves", [](World&, Scene& s) { s.squares->transform().localPosition = {5, -5, 0}; },
       squareOver},
      {"board moves", [](World&, Scene& s) { s.board->transform().localPosition = {5, -5, 0}; }, squareOver},
      {"a token arrives beside another",
       [](World& w, Scene& s) { arrive(w, s, s.holder, {-5, 5}); }, onSquare},
      {"a token arrives under a new parent",
       [](World& w, Scene& s) { arrive(w, s, w.CreateGameObject("cup", &s.board->transform()), {0, 5}); },
       onSquare},
      {"token leaves a chain that is destroyed",
       [](World& w, Scene& s) {
         s.token->transform().SetParent(&s.spot->transform(), false);
         w.Destroy(s.hand);
       },
       onSquare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two frames per fixed step: what is destroyed goes before the step that follows.
    World w(WorldDef{1, 2 * kDt});
    Calls log;
    auto object = [&](const char* name, GameObject* parent, glm::vec2 pos) {
      GameObject* g = w.CreateGameObject(name, parent ? &parent->transform() : nullptr);
      g->transform().localPosition = glm::vec3(pos, 0);
      return g;
    };
    Scene s{};
    s.log = &log;
    s.board = object("board", nullptr, {0, 0});
    s.squares = object("squares", s.board, {0, 0});
    GameObject* square = object("square", s.squares, {0, 5});
    auto* sq = square->AddComponent<BoxCollider2D>();
    sq->isStatic = true;
    sq->isTrigger = true;
    square->AddComponent<Recorder>(&log);
    GameObject* solid = object("solid", nullptr, {5, 0});
    solid->AddComponent<BoxCollider2D>();
    solid->AddComponent<Recorder>(&log);
    s.hand = object("hand", nullptr, {0, 0});
    s.holder = object("holder", s.hand, {5, 0});
    s.spot = object("spot", nullptr, {0, 5});
    s.token = object("token", s.holder, {0, 0});
    s.box = s.token->AddComponent<BoxCollider2D>();
    s.token->AddComponent<Recorder>(&log);
    for (int i = 0; i < 8; ++i) w.Step(kDt);
    ASSERT_TRUE(log.empty()) << "the token overlaps only the solid box";

    c.change(w, s);
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_EQ(log, c.expected);
    log.clear();
    for (int i = 0; i < 4; ++i) w.Step(kDt);
    EXPECT_TRUE(log.empty()) << "staying is not a new enter";
  }
}

// A token that arrives while the board stands still, under a parent the trigger world has not
// seen, is followed from then on: its parent carrying it onto a square is seen.
TEST(Triggers, ATokenArrivingOnAStillBoardFollowsItsNewParent) {
  Fixture f;
  f.Box("square", {0, 0}, true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Step().empty());
  GameObject* cup = f.w.CreateGameObject("cup");
  cup->transform().localPosition = {10, 0, 0};
  GameObject* token = f.w.CreateGameObject("token", &cup->transform());
  token->AddComponent<BoxCollider2D>();
  token->AddComponent<Recorder>(&f.log);
  EXPECT_TRUE(f.Step().empty());
  EXPECT_TRUE(f.Step().empty());
  cup->transform().localPosition = {0.5f, 0, 0};
  EXPECT_EQ(f.Step(), (Calls{"square+token", "token+square"}));
}
