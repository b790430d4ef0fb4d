// view3d.h - the host's 3D view: every enabled MeshRenderer of a World seen through its
// main Camera3D, lit by its first Light3D, drawn by a small software rasteriser with a depth
// buffer into one picture that goes under the interface. The same code runs for a window
// and offscreen, with any SDL renderer (the picture is one texture copy).
// Depends on: engine, media (Mesh, MeshRenderer, Light3D), ui (Camera3D); SDL2 inside
// view3d.cpp only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Renderer;

namespace ys {

class World;

struct View3DStats {
  int renderersDrawn = 0;   // last frame
  int trianglesDrawn = 0;   // last frame: triangles that reached the rasteriser
  int trianglesCulled = 0;  // last frame: facing away or outside the view
};

// The picture of a World's 3D view, without SDL: RGBA8 (row 0 at the top).
class Raster3D {
 public:
  Raster3D();
  ~Raster3D();
  Raster3D(const Raster3D&) = delete;
  Raster3D& operator=(const Raster3D&) = delete;
  // Draws the view at width x height; false (picture untouched) when the World has no
  // enabled 3D camera.
  bool Render(World& world, int width, int height);
  [[nodiscard]] const std::vector<uint32_t>& pixels() const;  // 0xAABBGGRR (RGBA bytes)
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  [[nodiscard]] const View3DStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class View3D {
 public:
  // Does not own `renderer`; it must outlive this object.
  explicit View3D(SDL_Renderer* renderer);
  ~View3D();
  View3D(const View3D&) = delete;
  View3D& operator=(const View3D&) = delete;
  // Draws the 3D view over the whole output; false when the World has none.
  bool Draw(World& world, int width, int height);
  [[nodiscard]] const View3DStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
