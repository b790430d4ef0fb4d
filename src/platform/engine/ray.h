// ray.h - a half line in world space (a ray cast from a camera through a screen point, or
// from any point). Depends on: GLM. Shared by the 3D camera and the 3D physics world.
#pragma once
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace ys {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  [[nodiscard]] glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ys
