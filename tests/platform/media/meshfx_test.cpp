// meshfx_test.cpp - the burst grows, fades its own material (not the shared one) and goes
// when its time is up; the pulse spins about the up axis and keeps its size around the base.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/meshfx.h"
#include "platform/media/meshrenderer.h"

namespace ys {
namespace {

TEST(MeshFx, BurstGrowsFadesAndGoes) {
  World w;
  auto shared = std::make_shared<Material>();
  GameObject* g = w.CreateGameObject("ConfirmParticle(Clone)");
  auto* r = g->AddComponent<MeshRenderer>();
  r->sharedMaterial = shared;
  auto* b = g->AddComponent<MeshBurst>();
  b->lifetime = 1.0f;
  b->destroyWhenDone = true;
  Ref<GameObject> ref(g);
  w.Step(0.25f);
  const float early = g->transform().localScale.x;
  const float earlyAlpha = r->drawMaterial().color.a;
  w.Step(0.25f);
  EXPECT_GT(g->transform().localScale.x, early);
  EXPECT_LT(r->drawMaterial().color.a, earlyAlpha);
  EXPECT_FLOAT_EQ(shared->color.a, 1.0f);
  for (int i = 0; i < 3 && ref; ++i) w.Step(0.25f);
  EXPECT_FALSE(ref);
}

TEST(MeshFx, PulseSpinsAboutUpAndBreathesAroundItsSize) {
  World w;
  GameObject* g = w.CreateGameObject("Blue_Particle(Clone)");
  g->transform().localScale = glm::vec3(0.15f);
  auto* p = g->AddComponent<MeshPulse>();
  p->spinDegreesPerSecond = 90;
  float lo = 1, hi = 0;
  for (int i = 0; i < 60; ++i) {
    w.Step(1.0f / 60);
    lo = std::min(lo, g->transform().localScale.x);
    hi = std::max(hi, g->transform().localScale.x);
  }
  EXPECT_NEAR(g->transform().localEulerAngles().y, 90.0f, 2.0f);
  EXPECT_NEAR(g->transform().localEulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR((lo + hi) * 0.5f, 0.15f, 0.005f);
  EXPECT_GT(hi - lo, 0.02f);
}

}  // namespace
}  // namespace ys
