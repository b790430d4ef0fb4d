// camera.cpp - screen <-> world conversion of the 2D view.
#include "platform/ui/camera.h"

#include <algorithm>

#include "platform/ui/rect.h"

namespace ys {

namespace {
// Both conversions build a View from the current screen size on every call, then shift by the
// screen centre and the camera's position and scale by pixels per world unit. They are exact
// inverses, so a change to one needs its mirror in the other. The camera's rotation plays no part.
struct View {
  float scale;
  glm::vec2 half;
};
View ViewOf(World& w, glm::vec2 viewSize, bool turns) {
  const Screen& s = w.Service<Screen>();
  if (turns) viewSize = TurnedToScreen(viewSize, s.width, s.height);
  const float sw = static_cast<float>(std::max(1, s.width)), sh = static_cast<float>(std::max(1, s.height));
  // The smaller ratio keeps the whole view size visible: 1080 x 1920 units on a 1080 x 2400 screen
  // give min(1, 1.25) = 1.
  return {std::min(sw / viewSize.x, sh / viewSize.y), {sw / 2, sh / 2}};
}
}  // namespace

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
  const View v = ViewOf(world(), viewSize, turnsWithScreen);
  const glm::vec3 c = transform().position();
  return {c.x + (screen.x - v.half.x) / v.scale, c.y + (screen.y - v.half.y) / v.scale, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 p) const {
  const View v = ViewOf(world(), viewSize, turnsWithScreen);
  const glm::vec3 c = transform().position();
  return {v.half.x + (p.x - c.x) * v.scale, v.half.y + (p.y - c.y) * v.scale, p.z};
}

Camera* Camera::main(World& w) {
  GameObject* g = w.FindWithTag("MainCamera");
  if (!g) return nullptr;
  Camera* c = g->GetComponent<Camera>();
  return c && c->enabled() ? c : nullptr;
}

}  // namespace ys
