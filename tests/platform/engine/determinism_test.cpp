// The same seed and inputs give the same scene state after N frames, in two Worlds of one
// process; another seed gives another state.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
class Drifter : public Behaviour {
 public:
  Drifter() { Expose("Jump", &Drifter::Jump); }
  void Update() override {
    transform().localPosition.x += world().random().Range(-1.0f, 1.0f);
    // The delay is drawn only when the one-in-ten roll hits, so earlier results decide how many
    // numbers are consumed. All drifters share the World's generator, so a change in their update
    // order also changes the final state.
    if (world().random().Range(0, 10) == 0) Invoke("Jump", world().random().Range(0.0f, 0.5f));
  }
  void Jump() { transform().localPosition.y += static_cast<float>(world().random().Range(1, 7)); }
};

// One FNV-1a pass: xor in a byte, then multiply, wrapping at 64 bits. The result is fed back in as
// h, so the order of the data matters.
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  return h;
}

uint64_t RunAndHash(uint64_t seed, int frames) {
  World w(WorldDef{.seed = seed});
  for (int i = 0; i < 50; ++i) {
    GameObject* g = w.CreateGameObject("d" + std::to_string(i));
    g->AddComponent<Drifter>();
  }
  for (int f = 0; f < frames; ++f) w.Step(1.0f / 60);
  uint64_t h = 1469598103934665603ULL;
  w.ForEachObject([&](GameObject& g) {
    const glm::vec3 p = g.transform().localPosition;
    // Hashes the raw float bytes, so positions must match bit for bit, not just nearly.
    h = Fnv(h, &p, sizeof p);
    h = Fnv(h, g.name.data(), g.name.size());
  });
  return h;
}
}  // namespace

TEST(Determinism, SameSeedSameStateDifferentSeedDifferentState) {
  // 600 frames are ten simulated seconds, and since a delay is at most half a second, many jumps
  // fall due within the run.
  const uint64_t a = RunAndHash(42, 600);
  const uint64_t b = RunAndHash(42, 600);
  const uint64_t c = RunAndHash(43, 600);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Determinism, RandomRangesAreInBounds) {
  Random r(7);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 10000; ++i) {
    int v = r.Range(0, 6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    // Seeing both 0 and 5 shows that the whole integer range is reachable, with the upper bound 6
    // excluded.
    sawMin |= v == 0;
    sawMax |= v == 5;
    float f = r.Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    // The float range, unlike the integer one, may return its upper bound.
    ASSERT_LE(f, 3.0f);
  }
  EXPECT_TRUE(sawMin && sawMax);
  // An empty integer range gives its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
}
