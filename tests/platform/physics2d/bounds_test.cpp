// World bounds of box colliders (rotation, lossy scale, offset, parents) and the broadphase
// against a brute-force check of every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"

using namespace ys;

namespace {
void ExpectBounds(const Bounds2D& b, glm::vec2 min, glm::vec2 max, const char* what) {
  EXPECT_NEAR(b.min.x, min.x, 1e-4f) << what;
  EXPECT_NEAR(b.min.y, min.y, 1e-4f) << what;
  EXPECT_NEAR(b.max.x, max.x, 1e-4f) << what;
  EXPECT_NEAR(b.max.y, max.y, 1e-4f) << what;
}
}  // namespace

TEST(Bounds, RotatedScaledOffsetAndParentedBoxes) {
  const float r2 = std::sqrt(2.0f);
  struct Case {
    const char* what;
    glm::vec3 parentPos, parentEuler, parentScale;
    glm::vec3 pos, euler, scale;
    glm::vec2 size, offset;
    glm::vec2 min, max;
  };
  const Case cases[] = {
      {"plain", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {3, 4, 9}, {0, 0, 0}, {1, 1, 1}, {2, 1}, {0, 0}, {2, 3.5f}, {4, 4.5f}},
      {"45 degrees about z", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 45}, {1, 1, 1}, {2, 2}, {0, 0},
       {-r2, -r2}, {r2, r2}},
      {"90 degrees swaps the sides", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {4, 2}, {0, 0},
       {-1, -2}, {1, 2}},
      {"negative scale", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {-2, 3, 1}, {1, 1}, {0, 0},
       {-1, -1.5f}, {1, 1.5f}},
      {"offset scaled and rotated", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 0, 0}, {0, 0, 90}, {2, 2, 1}, {1, 1}, {1, 0},
       {9, 1}, {11, 3}},
      {"parent scale and rotation", {5, 5, 0}, {0, 0, 90}, {2, 2, 1}, {1, 0, 0}, {0, 0, 0}, {1, 0.5f, 1}, {1, 1},
       {0, 0}, {4.5f, 6}, {5.5f, 8}},
      {"tilted about y: the box is seen shorter", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 60, 0}, {1, 1, 1},
       {2, 2}, {0, 0}, {-0.5f, -1}, {0.5f, 1}},
  };
  World w;
  for (const Case& c : cases) {
    GameObject* parent = w.CreateGameObject("parent");
    parent->transform().localPosition = c.parentPos;
    parent->transform().SetLocalEulerAngles(c.parentEuler);
    parent->transform().localScale = c.parentScale;
    GameObject* g = w.CreateGameObject("box", &parent->transform());
    g->transform().localPosition = c.pos;
    g->transform().SetLocalEulerAngles(c.euler);
    g->transform().localScale = c.scale;
    auto* box = g->AddComponent<BoxCollider2D>();
    box->size = c.size;
    box->offset = c.offset;
    ExpectBounds(box->worldBounds(), c.min, c.max, c.what);

    // The trigger world places it the same way: a point trigger at each corner just inside
    // touches it, one just outside does not.
    GameObject* probe = w.CreateGameObject("probe");
    auto* p = probe->AddComponent<BoxCollider2D>();
    p->isTrigger = true;
    p->size = {0.001f, 0.001f};
    auto touches = [&](glm::vec2 at) {
      probe->transform().localPosition = glm::vec3(at, 0);
      w.Step(1.0f / 60);
      return !w.Service<Physics2D>().Touching(*p).empty();
    };
    EXPECT_TRUE(touches(c.min + glm::vec2(0.01f))) << c.what;
    EXPECT_TRUE(touches(c.max - glm::vec2(0.01f))) << c.what;
    EXPECT_FALSE(touches(c.max + glm::vec2(0.01f, 0))) << c.what;
    EXPECT_FALSE(touches(c.min - glm::vec2(0, 0.01f))) << c.what;
    w.Destroy(parent);
    w.Destroy(probe);
    w.Step(1.0f / 60);
  }
}

TEST(Broadphase, FindsExactlyThePairsOfABruteForceCheckWhileThingsMove) {
  World w;
  Random& rnd = w.random();
  std::vector<BoxCollider2D*> all;
  GameObject* board = w.CreateGameObject("board");
  board->transform().localScale = {1.5f, 1.5f, 1};
  for (int i = 0; i < 150; ++i) {
    GameObject* g = w.CreateGameObject("c" + std::to_string(i), i % 2 ? &board->transform() : nullptr);
    g->transform().localPosition = {rnd.Range(-20.0f, 20.0f), rnd.Range(-20.0f, 20.0f), 0};
    g->transform().SetLocalEulerAngles({0, 0, rnd.Range(0.0f, 90.0f)});
    auto* c = g->AddComponent<BoxCollider2D>();
    c->size = {rnd.Range(0.2f, 3.0f), rnd.Range(0.2f, 3.0f)};
    c->isTrigger = i % 3 == 0;
    all.push_back(c);
  }
  for (int step = 0; step < 40; ++step) {
    for (int k = 0; k < 30; ++k) {  // a fifth of them move or teleport each step
      auto* c = all[static_cast<size_t>(rnd.Range(0, 150))];
      c->transform().localPosition += glm::vec3(rnd.Range(-3.0f, 3.0f), rnd.Range(-3.0f, 3.0f), 0);
    }
    if (step == 20)
      for (size_t i = 0; i < all.size(); i += 7) all[i]->isTrigger = !all[i]->isTrigger;
    if (step % 10 == 5) {  // the board itself moves and turns: its children move with it
      board->transform().localPosition += glm::vec3(2.5f, -1.0f, 0);
      board->transform().Rotate({0, 0, 10});
    }
    if (step == 30) all[3]->transform().SetParent(&board->transform(), false);
    if (step == 33) all[11]->size *= 2.0f;
    w.Step(1.0f / 60);
    std::set<std::pair<Collider2D*, Collider2D*>> expected, found;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = 0; j < all.size(); ++j)
        if (i != j && (all[i]->isTrigger || all[j]->isTrigger) && all[i]->worldBounds().Overlaps(all[j]->worldBounds()))
          expected.insert({all[i], all[j]});
    for (auto* c : all)
      for (Collider2D* o : w.Service<Physics2D>().Touching(*c)) found.insert({c, o});
    ASSERT_EQ(found, expected) << "step " << step;
  }
}

// Static boxes (squares) under a few shared parents are checked by their parent alone:
// parents that move and turn, squares taken away and put back (under another parent too),
// a whole board destroyed, and the trigger world dropping its record of parents that left,
// must all give the pairs a brute-force check finds.
TEST(Broadphase, StaticBoxesUnderSharedParentsGiveTheBruteForcePairs) {
  World w;
  Random& rnd = w.random();
  std::vector<GameObject*> boards;
  std::vector<Ref<BoxCollider2D>> all;
  for (int b = 0; b < 3; ++b) {
    GameObject* board = w.CreateGameObject("board" + std::to_string(b));
    board->transform().localPosition = {b * 10.0f, 0, 0};
    boards.push_back(board);
    for (int i = 0; i < 30; ++i) {
      GameObject* g = w.CreateGameObject("square", &board->transform());
      g->transform().localPosition = {rnd.Range(-15.0f, 15.0f), rnd.Range(-15.0f, 15.0f), 0};
      auto* c = g->AddComponent<BoxCollider2D>();
      c->isStatic = true;
      c->isTrigger = true;
      c->size = {1.5f, 1.5f};
      all.emplace_back(c);
    }
  }
  std::vector<BoxCollider2D*> tokens;
  for (int i = 0; i < 20; ++i) {
    GameObject* g = w.CreateGameObject("token");
    g->transform().localPosition = {rnd.Range(-15.0f, 35.0f), rnd.Range(-15.0f, 15.0f), 0};
    auto* c = g->AddComponent<BoxCollider2D>();
    c->size = {1.0f, 1.0f};
    tokens.push_back(c);
    all.emplace_back(c);
  }
  std::vector<GameObject*> passing;  // parents that come and go: their records pile up
  for (int step = 0; step < 60; ++step) {
    for (BoxCollider2D* t : tokens)
      if (rnd.Range(0, 3) == 0) t->transform().localPosition += glm::vec3(rnd.Range(-2.0f, 2.0f), rnd.Range(-2.0f, 2.0f), 0);
    if (step % 7 == 3) {
      Transform& b = boards[static_cast<size_t>(step) % boards.size()]->transform();
      b.localPosition += glm::vec3(1.5f, -0.5f, 0);
      b.Rotate({0, 0, 15});
    }
    if (step % 5 == 1) {  // a square leaves, and comes back under another board the next step
      BoxCollider2D* sq = all[static_cast<size_t>(rnd.Range(0, 60))].get();
      if (sq && sq->enabled()) {
        sq->SetEnabled(false);
      } else if (sq) {
        sq->transform().SetParent(&boards[static_cast<size_t>(rnd.Range(0, 2))]->transform(), false);
        sq->SetEnabled(true);
      }
    }
    if (step == 10)
      for (int i = 0; i < 600; ++i) {
        GameObject* p = w.CreateGameObject("passing");
        p->transform().localPosition = {rnd.Range(-15.0f, 35.0f), 0, 0};
        auto* c = w.CreateGameObject("square", &p->transform())->AddComponent<BoxCollider2D>();
        c->isStatic = true;
        c->isTrigger = true;
        passing.push_back(p);
      }
    if (step == 12)
      for (GameObject* p : passing) w.Destroy(p);
    if (step == 40) {
      w.Destroy(boards.back());
      boards.pop_back();
    }
    w.Step(1.0f / 60);
    std::set<std::pair<Collider2D*, Collider2D*>> expected, found;
    std::vector<BoxCollider2D*> live;
    for (const auto& r : all)
      if (BoxCollider2D* c = r.get(); c && c->isActiveAndEnabled()) live.push_back(c);
    for (BoxCollider2D* a : live)
      for (BoxCollider2D* b : live)
        if (a != b && (a->isTrigger || b->isTrigger) && a->worldBounds().Overlaps(b->worldBounds()))
          expected.insert({a, b});
    for (BoxCollider2D* c : live)
      for (Collider2D* o : w.Service<Physics2D>().Touching(*c))
        if (std::find(live.begin(), live.end(), o) != live.end()) found.insert({c, o});
    ASSERT_EQ(found, expected) << "step " << step;
  }
}

// A static collider (a square of a board) is not looked at itself, yet follows every ancestor
// that moves, turns or scales.
TEST(Broadphase, StaticCollidersFollowTheirAncestors) {
  World w;
  GameObject* top = w.CreateGameObject("top");
  GameObject* mid = w.CreateGameObject("mid", &top->transform());
  GameObject* boxObj = w.CreateGameObject("square", &mid->transform());
  auto* box = boxObj->AddComponent<BoxCollider2D>();
  box->isStatic = true;
  box->size = {2, 2};
  GameObject* probeObj = w.CreateGameObject("token");
  auto* probe = probeObj->AddComponent<BoxCollider2D>();
  probe->isTrigger = true;
  probe->size = {0.5f, 0.5f};
  probeObj->transform().localPosition = {0, 10, 0};
  auto touching = [&] {
    w.Step(1.0f / 60);
    const auto t = w.Service<Physics2D>().Touching(*box);
    const bool found = std::find(t.begin(), t.end(), probe) != t.end();
    EXPECT_EQ(found, box->worldBounds().Overlaps(probe->worldBounds()));
    return found;
  };
  EXPECT_FALSE(touching());
  top->transform().localPosition = {0, 10, 0};  // the grandparent carries the square to the token
  EXPECT_TRUE(touching());
  top->transform().localPosition = {0, 0, 0};
  EXPECT_FALSE(touching());
  mid->transform().localPosition = {10, 0, 0};
  top->transform().SetLocalEulerAngles({0, 0, 90});  // turned: (10, 0) goes to (0, 10)
  EXPECT_TRUE(touching());
  top->transform().localScale = {2, 2, 1};  // scaled: (0, 10) goes to (0, 20)
  EXPECT_FALSE(touching());
  top->transform().localScale = {1, 1, 1};
  EXPECT_TRUE(touching());
}

// Colliders follow every ancestor, not just their parent: a grandparent that moves, turns or
// scales, an ancestor taken to another branch, and a fresh chain built where a destroyed one
// was (the allocator likely hands the same addresses back) all move the boxes under them.
TEST(Broadphase, AncestorsFarUpTheChainMoveTheirColliders) {
  World w;
  GameObject* left = w.CreateGameObject("left");
  GameObject* right = w.CreateGameObject("right");
  right->transform().localPosition = {100, 0, 0};
  GameObject* mid = w.CreateGameObject("mid", &left->transform());
  GameObject* holder = w.CreateGameObject("holder", &mid->transform());
  GameObject* boxObj = w.CreateGameObject("box", &holder->transform());
  auto* box = boxObj->AddComponent<BoxCollider2D>();
  box->size = {2, 2};
  // Probes that stand still where the box will be taken.
  std::vector<BoxCollider2D*> probes;
  for (glm::vec2 at : {glm::vec2(0, 0), glm::vec2(10, 0), glm::vec2(0, 10), glm::vec2(100, 0), glm::vec2(110, 0)}) {
    GameObject* p = w.CreateGameObject("probe");
    p->transform().localPosition = glm::vec3(at, 0);
    auto* c = p->AddComponent<BoxCollider2D>();
    c->isTrigger = true;
    c->size = {0.5f, 0.5f};
    probes.push_back(c);
  }
  auto touchingProbe = [&]() -> int {
    w.Step(1.0f / 60);
    const auto t = w.Service<Physics2D>().Touching(*box);
    int which = -1;
    for (size_t i = 0; i < probes.size(); ++i) {
      const bool expected = box->worldBounds().Overlaps(probes[i]->worldBounds());
      const bool found = std::find(t.begin(), t.end(), probes[i]) != t.end();
      EXPECT_EQ(found, expected) << "probe " << i;
      if (found) which = static_cast<int>(i);
    }
    return which;
  };
  EXPECT_EQ(touchingProbe(), 0);
  left->transform().localPosition = {10, 0, 0};  // two levels above the box's parent
  EXPECT_EQ(touchingProbe(), 1);
  left->transform().localPosition = {0, 0, 0};
  mid->transform().SetLocalEulerAngles({0, 0, 90});
  holder->transform().localPosition = {10, 0, 0};  // turned by mid: ends up at (0, 10)
  EXPECT_EQ(touchingProbe(), 2);
  mid->transform().localScale = {0, 0, 1};  // squashed to a point at the origin
  EXPECT_EQ(touchingProbe(), 0);
  mid->transform().localScale = {1, 1, 1};
  holder->transform().SetParent(&right->transform(), false);  // the branch moves under `right`
  EXPECT_EQ(touchingProbe(), 4);
  holder->transform().localPosition = {0, 0, 0};
  EXPECT_EQ(touchingProbe(), 3);

  // The whole chain goes; a new one with other values is built in its place.
  w.Destroy(left);
  w.Destroy(right);
  w.Step(1.0f / 60);
  GameObject* again = w.CreateGameObject("left");
  again->transform().localPosition = {10, 0, 0};
  GameObject* mid2 = w.CreateGameObject("mid", &again->transform());
  GameObject* holder2 = w.CreateGameObject("holder", &mid2->transform());
  GameObject* boxObj2 = w.CreateGameObject("box", &holder2->transform());
  box = boxObj2->AddComponent<BoxCollider2D>();
  box->size = {2, 2};
  EXPECT_EQ(touchingProbe(), 1);
  mid2->transform().localPosition = {-10, 10, 0};
  EXPECT_EQ(touchingProbe(), 2);
}
