// camera.h - the 2D view of a scene. The main camera (tag "MainCamera") looks at the world
// plane; it shows `viewSize` world units centred on its position, letterboxed into the
// screen exactly as the Canvas is, so screen pixels and world points convert both ways. A
// camera that turns with the screen lays its view size down on a landscape screen, as a
// canvas of Canvas::Fit::Screen does, so the two keep the same scale.
// Depends on: engine, ui/rect.h (Screen).
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"

namespace ys {

class Camera : public Behaviour {
 public:
  glm::vec2 viewSize{1080.0f, 1920.0f};
  bool turnsWithScreen = false;

  // Screen pixel (bottom-left origin; z is the depth and is kept) -> world point.
  [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
  [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // The enabled camera tagged "MainCamera", or nullptr.
  [[nodiscard]] static Camera* main(World& w);
};

}  // namespace ys
