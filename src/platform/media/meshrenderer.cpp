// meshrenderer.cpp - renderer and light registration, own materials.
#include "platform/media/meshrenderer.h"

#include <algorithm>

namespace ys {

// Enters renderers and lights in the World's Scene3D while they are enabled, and gives a renderer
// a private material on request.
Material& MeshRenderer::material() {
  // The copy is made once, so later changes to sharedMaterial no longer reach this renderer.
  if (!own_) own_ = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
  return *own_;
}

void MeshRenderer::OnEnable() { Scene3D::Add(world().Service<Scene3D>().renderers, this); }
void MeshRenderer::OnDisable() {
  if (auto* s = world().GetService<Scene3D>()) Scene3D::Remove(s->renderers, this);
}

void Light3D::OnEnable() { Scene3D::Add(world().Service<Scene3D>().lights, this); }
void Light3D::OnDisable() {
  if (auto* s = world().GetService<Scene3D>()) Scene3D::Remove(s->lights, this);
}

}  // namespace ys
