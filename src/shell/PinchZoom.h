// PinchZoom.h - pinch to zoom, one finger to pan and a double tap to reset, for the object
// it sits on (the board), seen by the main camera in the 2D view. The zoom is the scale of
// a pivot object "ParentObject" made at start, which the object is moved under; zoom steps
// happen about the midpoint between the two fingers.
// Depends on: engine, input, ui/camera.h, ui/rect.h.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"

namespace ys {

class Input;

// The last zoom pivot point, shared by every PinchZoom of one World.
class PinchZoomShared : public WorldService {
 public:
  glm::vec3 prevPos{0.0f};
};

class PinchZoom : public Behaviour {
 public:
  float scale_factor = 0.07f;  // scale change per frame of pinching
  float MAXSCALE = 2.0f;
  float MIN_SCALE = 0.6f;
  bool isMousePressed = false;
  glm::vec2 prevDist{0.0f};
  glm::vec2 curDist{0.0f};
  glm::vec2 midPoint{0.0f};
  glm::vec2 ScreenSize{0.0f};  // world point of the screen's top-right corner
  glm::vec3 originalPos{0.0f};
  Ref<GameObject> parentObject;

  // The shared pivot point of the last zoom step.
  [[nodiscard]] static glm::vec3& prevPos(World& w) { return w.Service<PinchZoomShared>().prevPos; }

  // Applies one zoom step about the world point `fromPos`, keeping the object where it is
  // on screen while the pivot moves under the fingers.
  void scaleFromPosition(glm::vec3 scale, glm::vec3 fromPos);
  // Scale 1 and the starting framing.
  void ResetView();

  void Start() override;
  void Update() override;

 private:
  [[nodiscard]] glm::vec3 PivotScale() const;
  // Clamps a world position into the pan bounds of the current zoom.
  [[nodiscard]] glm::vec3 ClampToBounds(glm::vec3 p) const;
  void TwoFingerCheck(Input& in);
  bool ready_ = false;
  Input* input_ = nullptr;  // found by the first Update (services outlive scenes)
};

}  // namespace ys
