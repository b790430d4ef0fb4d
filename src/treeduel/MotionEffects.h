// MotionEffects.h - small motion and effect behaviours of the duel scene: Rotate spins its
// object about the vertical axis at 100 degrees a second, Rotator turns it by a curve and
// keeps it level, SpawnParticles shows one effect of a list and steps through the list with
// the up and down arrow keys.
// Depends on: engine, input.
#pragma once
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class Rotate : public Behaviour {
 public:
  glm::vec3 angle{0.0f};  // world Euler angles
  void Start() override;
  void Update() override;
};

class Rotator : public Behaviour {
 public:
  std::function<float(float)> curve;  // none: 0
  float speed = 1;
  float time = 0;
  void Update() override;
};

class SpawnParticles : public Behaviour {
 public:
  std::vector<std::string> particles;  // effect prefabs by name
  int32_t index = 0;
  Ref<GameObject> currentParticle;
  void Start() override;
  void Update() override;

 private:
  void SpawnCurrent();
};

}  // namespace ys
