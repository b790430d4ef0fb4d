// pose.cpp - world poses and rotated-box bounds for the 2D trigger world.
#include "platform/physics2d/pose.h"

#include <cmath>
#include <glm/mat3x3.hpp>

namespace ys::physics2d {

Pose WorldPose(const Transform& t) {
  if (!t.parent()) return {t.localPosition, t.localRotation, t.localScale};
  return Compose(WorldPose(*t.parent()), t);
}

Bounds2D BoxBounds(const Pose& pose, glm::vec2 size, glm::vec2 offset) {
  // The box lies in the object's local x-y plane, scaled like the object; its corners are
  // rotated into the world and the bounds are those of their projection onto x-y.
  const glm::vec2 half = 0.5f * glm::abs(size * glm::vec2(pose.scale));
  const glm::mat3 r = glm::mat3_cast(pose.rotation);
  const glm::vec3 centre = pose.position + pose.rotation * glm::vec3(offset * glm::vec2(pose.scale), 0.0f);
  const glm::vec2 extent{std::fabs(r[0].x) * half.x + std::fabs(r[1].x) * half.y,
                         std::fabs(r[0].y) * half.x + std::fabs(r[1].y) * half.y};
  const glm::vec2 c{centre.x, centre.y};
  return {c - extent, c + extent};
}

}  // namespace ys::physics2d
