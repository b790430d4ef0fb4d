// meshfx.cpp - the highlight pulse and the burst.
#include "platform/media/meshfx.h"

#include <algorithm>
#include <cmath>

#include "platform/media/meshrenderer.h"

namespace ys {

// Animates an object's transform from the scale it had at Start, so Start must run before Update.
// MeshPulse swings around that scale without end, while MeshBurst eases from one multiple to
// another as its material's alpha falls to zero.
void MeshPulse::Start() { baseScale_ = transform().localScale; }

void MeshPulse::Update() {
  const float dt = world().time().deltaTime;
  t_ += dt;
  transform().localRotation =
      glm::normalize(transform().localRotation * glm::angleAxis(glm::radians(spinDegreesPerSecond * dt), glm::vec3(0, 1, 0)));
  // Computed from baseScale_, not the current scale, so the swing cannot accumulate: 0.12 keeps it
  // between 0.88 and 1.12 times the base.
  transform().localScale = baseScale_ * (1.0f + pulseAmount * std::sin(t_ * pulsePerSecond * 6.2831853f));
}

void MeshBurst::Start() {
  baseScale_ = transform().localScale;
  if (auto* r = GetComponent<MeshRenderer>()) startAlpha_ = r->material().color.a;
  transform().localScale = baseScale_ * startScale;
}

// A lifetime of 0 or less counts as done at once, which avoids the division.
float MeshBurst::progress() const { return lifetime > 0 ? std::clamp(t_ / lifetime, 0.0f, 1.0f) : 1.0f; }

void MeshBurst::Update() {
  const float dt = world().time().deltaTime;
  t_ += dt;
  const float p = progress();
  // Halfway through, p = 0.5 gives 0.75, so the default scales reach 0.3 + 1.3 * 0.75 = 1.275.
  const float ease = 1.0f - (1.0f - p) * (1.0f - p);  // fast out, slow at the end
  transform().localScale = baseScale_ * (startScale + (endScale - startScale) * ease);
  transform().localRotation =
      glm::normalize(transform().localRotation * glm::angleAxis(glm::radians(spinDegreesPerSecond * dt), glm::vec3(0, 1, 0)));
  if (auto* r = GetComponent<MeshRenderer>()) r->material().color.a = startAlpha_ * (1.0f - p);
  if (p >= 1.0f && destroyWhenDone) world().Destroy(&gameObject());
}

}  // namespace ys
