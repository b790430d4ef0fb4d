// DuelView.cpp - the duel's view queries over the main 3D camera and the mesh renderers.
// Depends on: engine, media (MeshRenderer), ui (Camera3D).
#include "treeduel/DuelView.h"

#include "platform/media/meshrenderer.h"
#include "platform/ui/camera3d.h"

namespace ys::duelview {

// Answers the duel's questions about the main 3D camera and changes the renderers of its nodes,
// keeping no state of its own. The camera is looked up on each call, so switching it on or off
// takes effect at the next query, and without one the result is nullopt, which callers have to
// check before use.
std::optional<Ray> ScreenPointToRay(World& w, glm::vec2 screen) {
  if (const Camera3D* cam = Camera3D::main(w)) return cam->ScreenPointToRay(screen);
  return std::nullopt;
}

std::optional<glm::vec3> ScreenToWorldPoint(World& w, glm::vec3 screen) {
  if (const Camera3D* cam = Camera3D::main(w)) return cam->ScreenToWorldPoint(screen);
  return std::nullopt;
}

std::optional<glm::vec3> WorldToScreenPoint(World& w, glm::vec3 world) {
  if (const Camera3D* cam = Camera3D::main(w)) return cam->WorldToScreenPoint(world);
  return std::nullopt;
}

std::optional<CameraPose> MainCameraPose(World& w) {
  if (const Camera3D* cam = Camera3D::main(w)) return CameraPose{cam->transform().position(), cam->up()};
  return std::nullopt;
}

void EnableRenderers(GameObject& root, bool includeInactive) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(includeInactive)) r->SetEnabled(true);
}

void EnableOwnRenderer(GameObject& obj) {
  if (auto* r = obj.GetComponent<MeshRenderer>()) r->SetEnabled(true);
}

void TintRenderers(GameObject& root, Color c) {
  // Inactive objects and disabled renderers are passed over, so a hidden node keeps its colour and
  // does not take the tint when it is shown later.
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(false))
    if (r->enabled()) r->material().color = c;
}

std::optional<Color> RendererColour(const GameObject& obj) {
  // A renderer without a shared material yields a default Color, so nullopt means just one thing:
  // the object has no renderer.
  if (auto* r = obj.GetComponent<MeshRenderer>()) return r->sharedMaterial ? r->sharedMaterial->color : Color{};
  return std::nullopt;
}

}  // namespace ys::duelview
