// squares_test.cpp - square occupancy: registration through triggers and the layout routine,
// including the crowded patterns, the shrunk-list case and the online twin.
#include <gtest/gtest.h>

#include "board/locationmangermultiplayer.h"
#include "fixture.h"
#include "online/cookieMul.h"
#include "platform/physics2d/collider2d.h"

namespace ys::test {
namespace {

// One square at (300, 200) and tokens parked far away until they are put on it.
struct SquareWorld {
  World world{WorldDef{}};
  GameObject* square = nullptr;
  std::vector<GameObject*> tokens;
  explicit SquareWorld(int n, bool online = false) {
    square = world.CreateGameObject("S1");
    square->transform().localPosition = glm::vec3(300, 200, 0);
    square->tag = "path";
    auto* box = square->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->size = glm::vec2(50, 50);
    if (online) square->AddComponent<locationmangermultiplayer>();
    else square->AddComponent<locationManager>();
    for (int i = 0; i < n; ++i) {
      GameObject* t = world.CreateGameObject("Tok" + std::to_string(i));
      // Parked boxes are 40 wide and 100 apart, so they touch neither each other nor the square.
      t->transform().localPosition = glm::vec3(-1000.0f - 100 * i, 0, 0);
      auto* tb = t->AddComponent<BoxCollider2D>();
      tb->isTrigger = true;
      tb->size = glm::vec2(40, 40);
      if (online) t->AddComponent<cookieMul>();
      else t->AddComponent<cookie>();
      tokens.push_back(t);
    }
    // One step passes with every token still parked, so the square starts empty before the first
    // Arrive.
    world.Step(kDt);
  }
  SquareOccupancy& occ() { return *square->GetComponent<SquareOccupancy>(); }
  // The offset is measured from the square's centre. Small offsets keep the 40-unit token box
  // overlapping the 50-unit square, which is what registers it.
  void Arrive(int i, glm::vec2 off = glm::vec2(0.0f)) {
    tokens[static_cast<size_t>(i)]->transform().SetPosition(glm::vec3(300 + off.x, 200 + off.y, 0));
  }
  // Only the collider goes; the token keeps its position and scale, so the square has to notice
  // the departure without any movement.
  void Leave(int i) { tokens[static_cast<size_t>(i)]->GetComponent<BoxCollider2D>()->SetEnabled(false); }
  void Run(int frames) {
    for (int f = 0; f < frames; ++f) world.Step(kDt);
  }
  glm::vec2 Offset(int i) { return glm::vec2(tokens[static_cast<size_t>(i)]->transform().position()) - glm::vec2(300, 200); }
  glm::vec3 Scale(int i) { return tokens[static_cast<size_t>(i)]->transform().localScale; }
};

TEST(Squares, OneTokenStaysWhereItsMovePutIt) {
  SquareWorld w(1);
  w.Arrive(0, {3, -4});
  // 40 frames outlast the layout wait, so the kept offset (3, -4) shows that a lone arrival is not
  // pulled to the centre.
  w.Run(40);
  EXPECT_EQ(w.occ().currentCookiesatpos.size(), 1u);
  EXPECT_FALSE(w.tokens[0]->GetComponent<cookie>()->isalone);
  EXPECT_EQ(w.Scale(0), glm::vec3(1.0f));
  EXPECT_EQ(w.Offset(0), glm::vec2(3, -4));
}

TEST(Squares, TwoTokensSpreadAfterThreeTenthsAndOneLeftReturnsToCentre) {
  SquareWorld w(2);
  w.Arrive(0);
  // Token 0 gets frames of its own before token 1 arrives, which puts it first in the list and so
  // in the left slot.
  w.Run(2);
  w.Arrive(1, {5, 5});
  w.Run(2);
  EXPECT_EQ(w.Scale(1), glm::vec3(1.0f));  // not before the 0.3 s wait
  w.Run(18);
  EXPECT_EQ(w.Scale(0), glm::vec3(0.4f, 0.4f, 1.0f));
  EXPECT_EQ(w.Offset(0), glm::vec2(-20, 0));  // first arrival on the left
  EXPECT_EQ(w.Offset(1), glm::vec2(20, 0));
  w.Leave(1);
  // The departure starts a new wait. Unlike a lone arrival, the token left behind is moved, from
  // (-20, 0) to the centre, and regains full scale.
  w.Run(22);
  EXPECT_EQ(w.occ().currentCookiesatpos.size(), 1u);
  EXPECT_EQ(w.Scale(0), glm::vec3(1.0f));
  EXPECT_EQ(w.Offset(0), glm::vec2(0, 0));
}

TEST(Squares, LayoutTable) {
  struct Row {
    int n, i;
    glm::vec3 scale;
    glm::vec2 offset;
  };
  // Each row gives the token count n, the token's index i in arrival order, and the expected scale
  // and offset. With six tokens the scale depends on the index too: 2 and 3 are 0.4 high, while 5
  // is 0.35.
  const Row rows[] = {
      {1, 0, {1, 1, 1}, {0, 0}},          {2, 1, {0.4f, 0.4f, 1}, {20, 0}},    {3, 2, {0.4f, 0.4f, 1}, {0, -10}},
      {4, 0, {0.4f, 0.4f, 1}, {-20, -20}}, {4, 3, {0.4f, 0.4f, 1}, {20, 20}},   {5, 4, {0.4f, 0.4f, 1}, {0, -25}},
      {5, 0, {0.4f, 0.4f, 1}, {-25, -25}}, {6, 2, {0.35f, 0.4f, 1}, {-25, 25}}, {6, 3, {0.35f, 0.4f, 1}, {25, 25}},
      {6, 5, {0.35f, 0.35f, 1}, {0, 25}},  {7, 6, {0.35f, 0.35f, 1}, {-25, 0}}, {8, 7, {0.35f, 0.35f, 1}, {25, 0}},
      {8, 0, {0.35f, 0.35f, 1}, {-25, -25}},
  };
  for (const Row& r : rows) {
    glm::vec3 sc;
    glm::vec2 off;
    // A false result must end the test here, because sc and off would then hold nothing worth
    // comparing.
    ASSERT_TRUE(SquareOccupancy::LayoutSlot(r.n, r.i, sc, off)) << r.n << "/" << r.i;
    EXPECT_EQ(sc, r.scale) << r.n << "/" << r.i;
    EXPECT_EQ(off, r.offset) << r.n << "/" << r.i;
  }
  glm::vec3 sc;
  glm::vec2 off;
  // Layouts exist for 1 to 8 tokens; the counts just outside that range are refused.
  EXPECT_FALSE(SquareOccupancy::LayoutSlot(0, 0, sc, off));
  EXPECT_FALSE(SquareOccupancy::LayoutSlot(9, 0, sc, off));
}

TEST(Squares, SixTokensOnTheSquare) {
  SquareWorld w(6);
  for (int i = 0; i < 6; ++i) {
    w.Arrive(i);
    // One frame per arrival fixes the list order, so token i takes slot i.
    w.Run(1);
  }
  w.Run(20);
  for (int i = 0; i < 6; ++i) {
    const bool tall = i == 2 || i == 3;
    EXPECT_EQ(w.Scale(i), glm::vec3(0.35f, tall ? 0.4f : 0.35f, 1)) << i;
  }
  EXPECT_EQ(w.Offset(4), glm::vec2(0, -25));
  EXPECT_EQ(w.Offset(5), glm::vec2(0, 25));
}

TEST(Squares, NinthTokenLaysOutNothing) {
  SquareWorld w(9);
  for (int i = 0; i < 8; ++i) {
    w.Arrive(i);
    w.Run(1);
  }
  // The eight-token layout must settle before the snapshot, or a late move from an earlier arrival
  // would look like an effect of the ninth.
  w.Run(20);
  const glm::vec2 before = w.Offset(0);
  w.Arrive(8, {7, 7});
  w.Run(25);
  // The ninth token is still registered; only the layout is skipped, so it keeps its own offset
  // and scale and the others stay in their eight-token slots.
  EXPECT_EQ(w.occ().currentCookiesatpos.size(), 9u);
  EXPECT_EQ(w.Offset(0), before);
  EXPECT_EQ(w.Offset(8), glm::vec2(7, 7));
  EXPECT_EQ(w.Scale(8), glm::vec3(1.0f));
}

// A routine that started with three tokens finds two after its wait: it must not read past
// the list, and the departure's own routine settles the two-token layout.
TEST(Squares, ListShrunkDuringTheWait) {
  SquareWorld w(3);
  for (int i = 0; i < 3; ++i) {
    w.Arrive(i);
    w.Run(1);
  }
  // Two frames are well short of the 0.3 s wait, so the three-token routine is still pending when
  // token 2 leaves.
  w.Run(2);
  w.Leave(2);
  w.Run(30);
  EXPECT_EQ(w.occ().currentCookiesatpos.size(), 2u);
  EXPECT_EQ(w.Offset(0), glm::vec2(-20, 0));
  EXPECT_EQ(w.Offset(1), glm::vec2(20, 0));
  // And directly: a routine with a count above the list's size lays out nothing.
  w.occ().currentCookiesatpos.pop_back();
  // The list now holds one token against a count of 2. Had the routine used the real size, token 0
  // would have moved to the centre; staying at (-20, 0) proves it did nothing.
  w.occ().StartCoroutine("Setpost", {int32_t{2}});
  w.Run(25);
  EXPECT_EQ(w.Offset(0), glm::vec2(-20, 0));
}

TEST(Squares, OnlyTokensAreRegisteredAndTheOnlineTwinMarksItsTokens) {
  SquareWorld w(1);
  // This object overlaps the square but has no token component, and the real token stays parked,
  // so an entry in the list could only be this one.
  GameObject* other = w.world.CreateGameObject("NotAToken");
  other->AddComponent<BoxCollider2D>()->size = glm::vec2(10, 10);
  other->transform().localPosition = glm::vec3(300, 200, 0);
  w.Run(2);
  EXPECT_TRUE(w.occ().currentCookiesatpos.empty());

  SquareWorld online(2, true);
  online.Arrive(0);
  // Both tokens arrive in the same frame, and token 0 is still expected to be listed first,
  // leaving token 1 the right-hand slot.
  online.Arrive(1);
  online.Run(25);
  EXPECT_FALSE(online.tokens[0]->GetComponent<cookieMul>()->isalone);
  EXPECT_EQ(online.Offset(1), glm::vec2(20, 0));
  EXPECT_EQ(online.Scale(0), glm::vec3(0.4f, 0.4f, 1));
}

}  // namespace
}  // namespace ys::test
