// raster.cpp - coverage from signed distances: a pixel whose centre lies d pixels outside a
// shape's edge gets coverage 0.5 - d, clamped, which is a one-pixel anti-aliased edge.
// Depends on: raster.h.
#include "scenes/art/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ys::art {

namespace {

// Fill and stroke calls reduce a shape to a signed distance function, which the box-walking Shade
// samples before Blend composites the coverage into the RGBA bytes. Stars take the same path
// through FillConvex. Draw order matters, since a later shape is laid over earlier ones. A Raster
// starts fully transparent and holds its texture until Take hands it over. RotatedClockwise needs
// no Raster and copies pixels from one texture to another.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Distance from p to segment ab.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a, ap = p - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  // A zero-length segment keeps t at 0, so the distance is measured to point a and StrokeLine
  // draws a round dot instead of dividing by zero.
  const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  const glm::vec2 d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

Rgba Rgba::Shade(float t) const {
  const float target = t > 0 ? 255.0f : 0.0f;
  const float k = Clamp01(std::abs(t));
  // A channel of 200 with t = -0.5 becomes 200 + (0 - 200) * 0.5 = 100. Alpha is passed through
  // unmixed.
  auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v + (target - v) * k)); };
  return {mix(r), mix(g), mix(b), a};
}

Raster::Raster(std::string name, int width, int height)
    : tex_(std::make_shared<Texture>(std::move(name), width, height)), w_(width), h_(height) {
  tex_->pixels().assign(static_cast<size_t>(width) * height * 4, 0);
}

void Raster::Clear(Rgba c) {
  auto& px = tex_->pixels();
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    px[i] = c.r; px[i + 1] = c.g; px[i + 2] = c.b; px[i + 3] = c.a;
  }
}

void Raster::Blend(int x, int y, Rgba c, float coverage) {
  // Blend is public, so it checks bounds itself even though Shade has already clipped its box.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float a = Clamp01(coverage) * (c.a / 255.0f);
  if (a <= 0) return;
  uint8_t* p = &tex_->pixels()[(static_cast<size_t>(y) * w_ + x) * 4];
  const float da = p[3] / 255.0f;
  // Channels are stored without being multiplied by alpha, so each is weighted by its alpha and
  // divided by the combined one. Half-covered white over opaque black gives 128; over a
  // transparent pixel the new colour stays unmixed, so soft edges do not darken.
  const float oa = a + da * (1 - a);
  auto ch = [&](uint8_t s, uint8_t d) {
    const float v = oa > 0 ? (s * a + d * da * (1 - a)) / oa : 0.0f;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
  };
  p[0] = ch(c.r, p[0]);
  p[1] = ch(c.g, p[1]);
  p[2] = ch(c.b, p[2]);
  p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

template <class F> void Raster::Shade(float x0, float y0, float x1, float y1, Rgba c, F&& dist) {
  // The box grows by a pixel because the soft edge reaches half a pixel outside the shape.
  // Clipping keeps the loops inside the picture.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - 1)));
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - 1)));
  const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1 + 1)));
  const int iy1 = std::min(h_, static_cast<int>(std::ceil(y1 + 1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Sampling is at pixel centres. A rectangle starting at x = 2 covers pixel 2 fully and pixel
      // 1 not at all; starting at 2.5, it gives pixel 2 half coverage.
      const float cov = 0.5f - dist(x + 0.5f, y + 0.5f);
      if (cov > 0) Blend(x, y, c, cov);
    }
}

void Raster::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  Shade(x0, y0, x1, y1, c, [&](float px, float py) {
    return std::max(std::abs(px - cx) - hw, std::abs(py - cy) - hh);
  });
}

void Raster::FillRoundedRect(float cx, float cy, float hw, float hh, float r, Rgba c) {
  // The radius may not exceed the shorter half side, or the straight core would turn negative:
  // half sizes 10 and 4 with r = 9 give r = 4, a capsule. Half sizes must not be negative, as
  // std::clamp needs ordered bounds.
  r = std::clamp(r, 0.0f, std::min(hw, hh));
  Shade(cx - hw, cy - hh, cx + hw, cy + hh, c, [&](float px, float py) {
    const float qx = std::abs(px - cx) - (hw - r), qy = std::abs(py - cy) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The root measures distance beyond the core rectangle and the min term depth within it. At
    // most one is non-zero, and subtracting r moves the edge outwards to the rounded outline.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  });
}

void Raster::FillCircle(float cx, float cy, float radius, Rgba c) {
  Shade(cx - radius, cy - radius, cx + radius, cy + radius, c,
        [&](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

void Raster::StrokeCircle(float cx, float cy, float radius, float width, Rgba c) {
  const float outer = radius + width / 2;
  Shade(cx - outer, cy - outer, cx + outer, cy + outer, c,
        [&](float px, float py) { return std::abs(std::hypot(px - cx, py - cy) - radius) - width / 2; });
}

void Raster::FillConvex(const std::vector<glm::vec2>& pts, Rgba c) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    // The sum is twice the signed area. With y pointing down it is positive for points running
    // clockwise on screen, and its sign turns the edge normals outwards for either winding.
    area += a.x * b.y - b.x * a.y;
    x0 = std::min(x0, a.x); x1 = std::max(x1, a.x);
    y0 = std::min(y0, a.y); y1 = std::max(y1, a.y);
  }
  const float sign = area >= 0 ? 1.0f : -1.0f;
  Shade(x0, y0, x1, y1, c, [&](float px, float py) {
    // Largest signed distance to the edge lines: negative inside a convex polygon.
    float d = -1e9f;
    for (size_t i = 0; i < pts.size(); ++i) {
      const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      const glm::vec2 e = b - a;
      const float len = std::hypot(e.x, e.y);
      // A repeated point makes an edge with no direction; skipping it avoids a division by zero.
      if (len <= 0) continue;
      // Outward normal for the polygon's winding.
      const float nx = sign * e.y / len, ny = -sign * e.x / len;
      d = std::max(d, (px - a.x) * nx + (py - a.y) * ny);
    }
    return d;
  });
}

void Raster::FillStar(float cx, float cy, float outer, float inner, Rgba c) {
  // A star is the centre pentagon plus five point triangles, each convex.
  std::vector<glm::vec2> tips, notches;
  for (int i = 0; i < 5; ++i) {
    // Starting at minus a quarter turn puts the first tip straight up, because y grows downwards.
    // Each notch lies a tenth of a turn after its tip.
    const float a = static_cast<float>(-std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5);
    const float b = a + static_cast<float>(std::numbers::pi / 5);
    tips.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
    notches.push_back({cx + inner * std::cos(b), cy + inner * std::sin(b)});
  }
  FillConvex(notches, c);
  // Tip i sits between notches i - 1 and i; adding 4 modulo 5 wraps tip 0 back to notch 4.
  for (int i = 0; i < 5; ++i) FillConvex({notches[(i + 4) % 5], tips[i], notches[i]}, c);
}

void Raster::StrokeLine(glm::vec2 a, glm::vec2 b, float width, Rgba c) {
  const float hw = width / 2;
  Shade(std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw, std::max(a.y, b.y) + hw, c,
        [&](float px, float py) { return SegmentDistance({px, py}, a, b) - hw; });
}

std::shared_ptr<Texture> Raster::Take() {
  auto t = std::move(tex_);
  // An empty texture takes the old one's place so texture() still has an object to return, and the
  // zero size makes later fills draw nothing.
  tex_ = std::make_shared<Texture>(t->name, 0, 0);
  w_ = h_ = 0;
  return t;
}

std::shared_ptr<Texture> RotatedClockwise(const Texture& src, int quarterTurns, std::string name) {
  // The second modulo handles negative turns: -1 becomes 3, a single anticlockwise turn.
  const int q = ((quarterTurns % 4) + 4) % 4;
  const int w = src.width(), h = src.height();
  const int ow = (q % 2) ? h : w, oh = (q % 2) ? w : h;
  auto out = std::make_shared<Texture>(std::move(name), ow, oh);
  out->pixels().resize(static_cast<size_t>(ow) * oh * 4);
  const auto& in = src.pixels();
  auto& dst = out->pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int nx = x, ny = y;
      switch (q) {
        // In a picture 4 wide and 2 high, (0, 0) goes to (1, 0), the right end of the new top row,
        // and (0, 1) goes to (0, 0).
        case 1: nx = h - 1 - y; ny = x; break;          // top-left goes to top-right
        case 2: nx = w - 1 - x; ny = h - 1 - y; break;
        case 3: nx = y; ny = w - 1 - x; break;
        default: break;
      }
      const size_t si = (static_cast<size_t>(y) * w + x) * 4, di = (static_cast<size_t>(ny) * ow + nx) * 4;
      for (int k = 0; k < 4; ++k) dst[di + k] = in[si + k];
    }
  return out;
}

}  // namespace ys::art
