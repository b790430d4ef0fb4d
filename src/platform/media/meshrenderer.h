// meshrenderer.h - what the 3D view draws: a mesh on an object with a material, and the
// one directional light. Depends on: engine, media/mesh.h. The host's 3D view draws every
// enabled MeshRenderer on an active object through the main 3D camera (ui/camera3d.h),
// under the interface. Renderers, cameras and lights list themselves in the World's
// Scene3D service while enabled, so a World without any costs the host nothing.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/mesh.h"

namespace ys {

enum class Shading {
  Flat,    // one colour per triangle, from its face normal
  Smooth,  // lit at the vertices (their normals), colours blended across the triangle
  Unlit,   // the colours as they are
};

struct Material {
  Color color;                     // multiplies the mesh's vertex colours; alpha < 1 blends
  Shading shading = Shading::Flat;
  bool doubleSided = false;        // draw triangles seen from behind too
  Color emission{0, 0, 0, 0};      // added after lighting (highlights glow)
};

class MeshRenderer : public Behaviour {
 public:
  std::shared_ptr<const Mesh> mesh;
  // Shared by every renderer made from one resource.
  std::shared_ptr<Material> sharedMaterial = std::make_shared<Material>();

  // This renderer's own material: made from the shared one on first use, so that changing
  // it (a tint) changes this renderer only.
  Material& material();
  [[nodiscard]] const Material& drawMaterial() const { return own_ ? *own_ : *sharedMaterial; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Material> own_;
};

// A directional light: it shines along its object's forward axis (local +z).
class Light3D : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;
  Color ambient{0.35f, 0.35f, 0.4f, 1};

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class Camera3D;

// The enabled 3D components of a World, in the order they were enabled.
class Scene3D : public WorldService {
 public:
  std::vector<MeshRenderer*> renderers;
  std::vector<Light3D*> lights;
  std::vector<Camera3D*> cameras;

  template <class T> static void Add(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
  }
  template <class T> static void Remove(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
  }
};

}  // namespace ys
