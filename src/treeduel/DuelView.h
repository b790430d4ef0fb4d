// DuelView.h - what the duel asks of the 3D view: a ray from the main camera through a
// screen point, a screen point at a depth back into the world, the camera's pose, and the
// renderers of a node (shown, tinted). Without an enabled 3D camera (before the AR camera
// is switched on, or headless) the ray and the pose are absent and pointer input on the
// tree does nothing; the rules never depend on them.
// Depends on: engine, engine/ray.h, media (MeshRenderer), ui (Camera3D).
#pragma once
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/ray.h"
#include "platform/media/texture.h"

namespace ys::duelview {

struct CameraPose {
  glm::vec3 position{0.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

[[nodiscard]] std::optional<Ray> ScreenPointToRay(World& w, glm::vec2 screen);
// Screen pixel with z = distance from the camera, to a world point.
[[nodiscard]] std::optional<glm::vec3> ScreenToWorldPoint(World& w, glm::vec3 screen);
[[nodiscard]] std::optional<CameraPose> MainCameraPose(World& w);
// World point to a screen pixel (bottom-left origin) with z = depth in front of the camera.
[[nodiscard]] std::optional<glm::vec3> WorldToScreenPoint(World& w, glm::vec3 world);

// Renderers on the object and below it (inactive objects included when asked).
void EnableRenderers(GameObject& root, bool includeInactive);
// The renderer on the object itself only.
void EnableOwnRenderer(GameObject& obj);
// Sets the colour of every active renderer on and below the object.
void TintRenderers(GameObject& root, Color c);
// The colour of the object's own renderer, if it has one.
[[nodiscard]] std::optional<Color> RendererColour(const GameObject& obj);

}  // namespace ys::duelview
