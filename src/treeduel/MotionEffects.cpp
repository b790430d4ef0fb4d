// MotionEffects.cpp - Rotate, Rotator, SpawnParticles.
// Depends on: engine, input.
#include "treeduel/MotionEffects.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/input/input.h"

namespace ys {

namespace {
// Runs three small per-frame behaviours. Rotate and Rotator build their rotation through Euler,
// one from an angle growing by 100 degrees a second, the other from a curve over elapsed time.
// SpawnParticles keeps one effect in the scene and steps through its list with the up and down
// keys.
glm::quat Euler(glm::vec3 deg) {
  // z, then x, then y, as the engine applies Euler angles.
  const glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}
}  // namespace

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
  angle.y += 100.0f * world().time().deltaTime;
  transform().SetRotation(Euler(angle));
}

void Rotator::Update() {
  time += world().time().deltaTime;
  const float v = curve ? curve(time) : 0.0f;
  // Only y carries over from the current rotation; x and z are set to 0 every frame.
  transform().SetRotation(Euler({0, transform().eulerAngles().y + v * speed, 0}));
}

void SpawnParticles::SpawnCurrent() {
  if (index < 0 || static_cast<size_t>(index) >= particles.size()) return;
  currentParticle = world().Instantiate(particles[static_cast<size_t>(index)], transform().position(), glm::quat(1, 0, 0, 0));
}

void SpawnParticles::Start() { SpawnCurrent(); }

void SpawnParticles::Update() {
  const Input* in = world().GetService<Input>();
  if (!in || particles.empty()) return;
  const int n = static_cast<int>(particles.size());
  // The index wraps at both ends: with three entries, up goes from 2 to 0 and down from 0 to 2.
  if (in->GetKeyDown(Key::Up)) index = index + 1 >= n ? 0 : index + 1;
  else if (in->GetKeyDown(Key::Down)) index = index - 1 < 0 ? n - 1 : index - 1;
  else return;
  // The old effect goes first, since SpawnCurrent overwrites the reference to it.
  if (GameObject* cur = currentParticle.get()) world().Destroy(cur);
  SpawnCurrent();
}

}  // namespace ys
