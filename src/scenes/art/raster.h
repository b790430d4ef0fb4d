// raster.h - a small CPU rasteriser for the generated art: anti-aliased discs, rings,
// rounded rectangles, convex polygons and stars composited "over" into an RGBA texture.
// Coordinates are pixels with the origin at the top left (the texture's own rows).
// Depends on: media/texture.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/media/texture.h"

namespace ys::art {

// An RGBA colour with 0..255 channels.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  [[nodiscard]] Rgba WithAlpha(uint8_t alpha) const { return {r, g, b, alpha}; }
  // Mixes towards white (t > 0) or black (t < 0) by |t| (0..1).
  [[nodiscard]] Rgba Shade(float t) const;
};

class Raster {
 public:
  Raster(std::string name, int width, int height);

  [[nodiscard]] int width() const { return w_; }
  [[nodiscard]] int height() const { return h_; }
  // Fills everything (no blending).
  void Clear(Rgba c);
  // Axis-aligned rectangle [x0, x1) x [y0, y1) with soft edges.
  void FillRect(float x0, float y0, float x1, float y1, Rgba c);
  // Rounded rectangle centred at (cx, cy) with half sizes hw, hh and corner radius r.
  void FillRoundedRect(float cx, float cy, float hw, float hh, float r, Rgba c);
  void FillCircle(float cx, float cy, float radius, Rgba c);
  // A ring between radius - width/2 and radius + width/2.
  void StrokeCircle(float cx, float cy, float radius, float width, Rgba c);
  // Convex polygon (either winding).
  void FillConvex(const std::vector<glm::vec2>& pts, Rgba c);
  // A five-pointed star, point up.
  void FillStar(float cx, float cy, float outer, float inner, Rgba c);
  // A line segment with round caps.
  void StrokeLine(glm::vec2 a, glm::vec2 b, float width, Rgba c);

  // Blends colour c with coverage 0..1 into pixel (x, y).
  void Blend(int x, int y, Rgba c, float coverage);

  // The finished picture as a texture (the raster is left empty).
  [[nodiscard]] std::shared_ptr<Texture> Take();
  [[nodiscard]] Texture& texture() { return *tex_; }

 private:
  // Runs `dist(px, py)` (signed distance, negative inside) over a bounding box.
  template <class F> void Shade(float x0, float y0, float x1, float y1, Rgba c, F&& dist);
  std::shared_ptr<Texture> tex_;
  int w_, h_;
};

// The picture turned clockwise by `quarterTurns` quarter turns (as seen on screen).
[[nodiscard]] std::shared_ptr<Texture> RotatedClockwise(const Texture& src, int quarterTurns, std::string name);

}  // namespace ys::art
