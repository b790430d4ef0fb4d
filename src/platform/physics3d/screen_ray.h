// screen_ray.h - ray casts from the main 3D camera through a screen point: what is under a
// finger or the mouse. Depends on: physics3d, ui/camera3d.h.
#pragma once
#include <optional>

#include "platform/physics3d/physics3d.h"
#include "platform/ui/camera3d.h"

namespace ys {

// The closest collider under the screen point (pixels, bottom-left origin) as seen by the
// main 3D camera; nothing when there is no camera or no hit.
[[nodiscard]] inline std::optional<RaycastHit> RaycastFromScreen(World& w, glm::vec2 screen,
                                                                 float maxDistance = std::numeric_limits<float>::infinity(),
                                                                 uint32_t layerMask = kDefaultRaycastLayers,
                                                                 TriggerQuery triggers = TriggerQuery::Collide) {
  const Camera3D* cam = Camera3D::main(w);
  if (!cam) return std::nullopt;
  return Physics3D::Of(w).Raycast(cam->ScreenPointToRay(screen), maxDistance, layerMask, triggers);
}

}  // namespace ys
