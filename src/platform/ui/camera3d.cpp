// camera3d.cpp - screen <-> world conversions of the perspective camera.
#include "platform/ui/camera3d.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/media/meshrenderer.h"
#include "platform/ui/rect.h"

namespace ys {

namespace {
// Half extents of the view at distance 1, and the screen size.
struct Frustum {
  float tanY, tanX, w, h;
};
Frustum FrustumOf(const Camera3D& c) {
  const glm::vec2 s = c.screenSize();
  // At 180 degrees the tangent below would blow up, and at 0 it would be zero, which
  // WorldToScreenPoint divides by.
  const float fov = std::clamp(c.fieldOfView, 1.0f, 179.0f);
  const float t = std::tan(glm::radians(fov) * 0.5f);
  return {t, t * s.x / s.y, s.x, s.y};
}
}  // namespace

glm::vec2 Camera3D::screenSize() const {
  const Screen& s = ScreenOf(world());
  return {static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height))};
}

glm::vec3 Camera3D::forward() const { return glm::normalize(transform().rotation() * glm::vec3(0, 0, 1)); }
glm::vec3 Camera3D::up() const { return glm::normalize(transform().rotation() * glm::vec3(0, 1, 0)); }
glm::vec3 Camera3D::right() const { return glm::normalize(transform().rotation() * glm::vec3(1, 0, 0)); }

Ray Camera3D::ScreenPointToRay(glm::vec2 p) const {
  const Frustum f = FrustumOf(*this);
  // Pixels become -1..1 across the screen: x = 1440 of 1920 gives 0.5.
  const float nx = p.x / f.w * 2 - 1, ny = p.y / f.h * 2 - 1;
  const glm::vec3 d = forward() + right() * (nx * f.tanX) + up() * (ny * f.tanY);
  return {transform().position(), glm::normalize(d)};
}

glm::vec3 Camera3D::ScreenToWorldPoint(glm::vec3 p) const {
  const Frustum f = FrustumOf(*this);
  const float nx = p.x / f.w * 2 - 1, ny = p.y / f.h * 2 - 1;
  // The direction stays unnormalized, so its forward part is 1 and p.z counts as depth along the
  // view axis, as WorldToScreenPoint returns it. Normalizing it would pull off-centre points
  // nearer.
  return transform().position() + (forward() + right() * (nx * f.tanX) + up() * (ny * f.tanY)) * p.z;
}

glm::vec3 Camera3D::WorldToScreenPoint(glm::vec3 w) const {
  const Frustum f = FrustumOf(*this);
  const glm::vec3 d = w - transform().position();
  const float z = glm::dot(d, forward());
  // A point in the camera's own plane has no projection; the screen centre stands in for the
  // division by nearly zero.
  if (std::abs(z) < 1e-6f) return {f.w * 0.5f, f.h * 0.5f, z};
  // Behind the camera z is negative and flips both axes: 1 to the right at z = -2 with tanX 1
  // gives nx = -0.5. Check the sign of z before using x and y.
  const float nx = glm::dot(d, right()) / (z * f.tanX), ny = glm::dot(d, up()) / (z * f.tanY);
  return {(nx + 1) * 0.5f * f.w, (ny + 1) * 0.5f * f.h, z};
}

Camera3D* Camera3D::main(World& w) {
  auto* s = w.GetService<Scene3D>();
  if (!s || s->cameras.empty()) return nullptr;
  // OnEnable and OnDisable keep the list to enabled cameras, so only the tag is tested here.
  for (Camera3D* c : s->cameras)
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return s->cameras.front();
}

void Camera3D::OnEnable() { Scene3D::Add(world().Service<Scene3D>().cameras, this); }
void Camera3D::OnDisable() {
  // Looked up without adding, since there is nothing to leave when the service is absent.
  if (auto* s = world().GetService<Scene3D>()) Scene3D::Remove(s->cameras, this);
}

}  // namespace ys
