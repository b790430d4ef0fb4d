// pose.h - world placement of a transform as position, rotation and lossy scale, and the
// axis-aligned world bounds of a 2D box placed by it. Depends on: engine (Transform), GLM.
// Internal to physics2d: the trigger world uses it to share a parent's pose between
// siblings, so that a board of squares costs one composition per square.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/transform.h"
#include "platform/physics2d/collider2d.h"

namespace ys::physics2d {

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// The pose of `local` placed under a parent whose world pose is `parent`.
[[nodiscard]] inline Pose Compose(const Pose& parent, const Transform& local) {
  return {parent.position + parent.rotation * (parent.scale * local.localPosition),
          parent.rotation * local.localRotation, parent.scale * local.localScale};
}

// The world pose of a transform, walking its parent chain.
[[nodiscard]] Pose WorldPose(const Transform& t);

// Bounds of a box of `size` (local units) centred at `offset` in the object's local x-y plane.
[[nodiscard]] Bounds2D BoxBounds(const Pose& pose, glm::vec2 size, glm::vec2 offset);

}  // namespace ys::physics2d
