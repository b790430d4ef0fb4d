// uirenderer.h - draws the interface tree of a World (its active scene and its
// DontDestroyOnLoad objects) onto an SDL renderer: every active Canvas by sortingOrder, then
// its objects depth first (parents before children, in child order), each enabled Graphic.
// Works on a window renderer and on the software renderer of an offscreen surface.
// Depends on: engine, ui (Canvas, RectTransform, Image, RawImage, Text), media (Texture);
// SDL2 and SDL2_ttf inside uirenderer.cpp only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/texture.h"

struct SDL_Renderer;

namespace ys {

class World;
struct View3DStats;

// A rectangle of output pixels, top-left origin.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct RenderOptions {
  Color bars = Color::RGBA8(14, 14, 18);      // outside the letterboxed canvas
  Color background = Color::RGBA8(0, 0, 0);   // inside the primary canvas, under its images
  bool uprightCopies = true;  // upright whole-pixel quads as plain copies (same picture, faster)
};

// Counters of the last Draw and running totals (tests and benchmarks read them).
struct RenderStats {
  int graphicsDrawn = 0;       // last frame
  int trianglesDrawn = 0;      // last frame
  int copiesDrawn = 0;         // last frame: upright quads drawn as plain copies
  uint64_t textureUploads = 0; // total: pictures sent to the renderer (first time or changed)
  uint64_t textRenders = 0;    // total: strings rasterised (cache misses)
  size_t cachedTextures = 0;
  size_t cachedTexts = 0;
};

class UiRenderer {
 public:
  // Does not own `renderer`; it must outlive this object.
  explicit UiRenderer(SDL_Renderer* renderer, RenderOptions options = {});
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Clears the output of width x height pixels and draws the interface of `world`.
  void Draw(World& world, int width, int height);
  // A digest of what Draw would show at this size: equal digests, equal pictures (so the
  // window can skip a frame that would look the same).
  [[nodiscard]] static uint64_t Signature(World& world, int width, int height);
  // Draws only what changed since the last Draw or DrawChanged, clipped to the rectangles it
  // returns (none: the picture is the same; the whole output after a change of size or of
  // the list of elements). The target must keep its pixels between frames (a software
  // surface), so what was not redrawn is still right.
  [[nodiscard]] std::vector<PixelRect> DrawChanged(World& world, int width, int height);
  // The next DrawChanged draws everything (the target lost its pixels).
  void Invalidate();
  [[nodiscard]] const RenderStats& stats() const;
  // Counters of the 3D view drawn under the interface (host/view3d.h).
  [[nodiscard]] const View3DStats& stats3d() const;
  RenderOptions& options();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
