// camera3d.h - the perspective camera of the 3D view. It looks along its object's forward
// axis (local +z) with local +y up and local +x to the right of the screen; the picture
// fills the whole screen (the Screen service's size). The main 3D camera is the enabled
// Camera3D on the object tagged "MainCamera" (else the first enabled one).
// Screen points are pixels with the origin at the bottom left, as everywhere in input.
// Depends on: engine, ui/rect.h (Screen), media/meshrenderer.h (Scene3D).
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/ray.h"
#include "platform/media/texture.h"

namespace ys {

class Camera3D : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 200.0f;
  Color backgroundColor = Color::RGBA8(40, 44, 52);
  int depth = 0;  // cameras draw in increasing depth; the first clears the picture

  // The ray from the camera through a screen point (bottom-left origin pixels).
  [[nodiscard]] Ray ScreenPointToRay(glm::vec2 screen) const;
  // Screen point (x, y pixels; z = distance in front of the camera) -> world point.
  [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
  // World point -> (x, y pixels, z = distance in front of the camera; negative behind it).
  [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  [[nodiscard]] glm::vec3 forward() const;
  [[nodiscard]] glm::vec3 up() const;
  [[nodiscard]] glm::vec3 right() const;
  // The screen size the conversions use.
  [[nodiscard]] glm::vec2 screenSize() const;

  [[nodiscard]] static Camera3D* main(World& w);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ys
