// meshfx.h - small animated effects for meshes: a spinning, pulsing highlight and a burst
// that grows and fades away. They animate their object's local scale and rotation and
// the MeshRenderer's own material on the same object. Depends on: engine, media/meshrenderer.h.
#pragma once
#include "platform/engine/engine.h"

namespace ys {

// Spins about the local up axis and breathes in size (a socket highlight).
class MeshPulse : public Behaviour {
 public:
  float spinDegreesPerSecond = 90.0f;
  float pulseAmount = 0.12f;  // fraction of the size
  float pulsePerSecond = 1.5f;

  void Start() override;
  void Update() override;

 private:
  glm::vec3 baseScale_{1.0f};
  float t_ = 0;
};

// Grows from `startScale` to `endScale` times its size while its colour fades out over
// `lifetime` seconds; with destroyWhenDone its object goes at the end (a confirmation burst).
class MeshBurst : public Behaviour {
 public:
  float lifetime = 1.5f;
  float startScale = 0.3f;
  float endScale = 1.6f;
  float spinDegreesPerSecond = 120.0f;
  bool destroyWhenDone = false;

  void Start() override;
  void Update() override;
  [[nodiscard]] float progress() const;  // 0 at the start, 1 when done

 private:
  glm::vec3 baseScale_{1.0f};
  float startAlpha_ = 1.0f;
  float t_ = 0;
};

}  // namespace ys
