// shell_art.cpp - colour-blind shapes and the toggle faces, drawn with the CPU rasteriser.
// Depends on: raster.h, board_layout.h.
#include "scenes/art/shell_art.h"

#include <cmath>
#include <string>

#include "scenes/art/game_art.h"
#include "scenes/art/raster.h"
#include "scenes/board_layout.h"

namespace ys::art {

namespace {

// Marks, badges and toggle faces are layered back to front on a Raster, and Take releases the
// finished texture. The board overlay, token cap and seat badge share ShapeOf and DrawShape,
// differing in size, tint and backing. Both toggle faces start from FaceBase and, when off, end
// with StrikeThrough. One colour index, in the order Red, Green, Yellow, Blue, selects both the
// tint here and the shape, so the two must stay in step.
constexpr std::array<Rgba, 4> kColours = {Rgba{226, 56, 56}, Rgba{38, 164, 84}, Rgba{246, 196, 32},
                                          Rgba{38, 112, 214}};
constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kInk{46, 58, 80};

// Board rows count upwards while picture rows count downwards, so the row is flipped: row kGrid -
// 1 gets y = px / 2, the middle of the top row.
glm::vec2 CellMid(board::Cell c, float px) { return {c.col * px + px / 2, (board::kGrid - 1 - c.row) * px + px / 2}; }

}  // namespace

Shape ShapeOf(int colour) {
  // The mask keeps the index within 0..3, so 5 acts as 1. The cap and badge mask their tint the
  // same way, which keeps shape and colour paired.
  switch (colour & 3) {
    case 0: return Shape::Circle;
    case 1: return Shape::Square;
    case 2: return Shape::Diamond;
    default: return Shape::Cross;
  }
}

void DrawShape(Raster& r, Shape s, float cx, float cy, float half, Rgba fill) {
  switch (s) {
    case Shape::Circle:
      // As wide as the square, so the four marks weigh alike.
      r.FillCircle(cx, cy, half * 0.8f, fill);
      break;
    case Shape::Square: {
      const float h = half * 0.78f;
      r.FillConvex({{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}}, fill);
      break;
    }
    case Shape::Diamond:
      r.FillConvex({{cx, cy - half}, {cx + half * 0.8f, cy}, {cx, cy + half}, {cx - half * 0.8f, cy}}, fill);
      break;
    case Shape::Cross: {
      // A cross is not convex, so it is filled as two bars. At half = 15.5 the arm is 5.27, making
      // each bar about 10.5 pixels thick.
      const float arm = half * 0.34f;
      r.FillConvex({{cx - half, cy - arm}, {cx + half, cy - arm}, {cx + half, cy + arm}, {cx - half, cy + arm}}, fill);
      r.FillConvex({{cx - arm, cy - half}, {cx + arm, cy - half}, {cx + arm, cy + half}, {cx - arm, cy + half}}, fill);
      break;
    }
  }
}

std::shared_ptr<Texture> WithColourShapes(const Texture& turned, int quarterTurns) {
  Raster r(turned.name, turned.width(), turned.height());
  // Drawing happens on a copy of the pixels, leaving the given picture unchanged.
  r.texture().pixels() = turned.pixels();
  // Only the width sets the scale, so the picture must be square.
  const float size = static_cast<float>(turned.width());
  const float px = size / static_cast<float>(board::kGrid);
  // Only the centre point is turned. The shape is drawn afterwards at that point, so it stays
  // upright whatever the board's orientation.
  auto at = [&](board::Cell c) { return TurnedClockwise(CellMid(c, px), quarterTurns, size); };
  for (int c = 0; c < 4; ++c) {
    const Rgba shadow = kColours[c].Shade(-0.45f).WithAlpha(150);
    for (int k = 0; k < board::kHomeColumn; ++k) {
      const glm::vec2 m = at(board::HomeColumnCell(c, k));
      // The shadow goes first, slightly larger and lower than the white mark. On a 50-pixel square
      // it has half-size 15 and sits 1.5 pixels down, under a mark of half-size 14.
      DrawShape(r, ShapeOf(c), m.x, m.y + px * 0.03f, px * 0.3f, shadow);
      DrawShape(r, ShapeOf(c), m.x, m.y, px * 0.28f, kWhite.WithAlpha(225));
    }
    // The yard's own mark sits between its four slots.
    const glm::vec2 y = at(board::YardCentre(c));
    DrawShape(r, ShapeOf(c), y.x, y.y, px * 0.42f, kColours[c].Shade(0.1f).WithAlpha(200));
  }
  return r.Take();
}

std::shared_ptr<Texture> ShapeCap(int colour) {
  Raster r("token-cap-shape", 64, 64);
  const Rgba edge = kColours[colour & 3].Shade(-0.5f);
  // The larger dark shape shows round the white one as an outline; for the circle the radii are
  // 12.4 and 10, leaving a 2.4-pixel rim.
  DrawShape(r, ShapeOf(colour), 32, 31, 15.5f, edge);
  DrawShape(r, ShapeOf(colour), 32, 31, 12.5f, kWhite.WithAlpha(245));
  return r.Take();
}

std::shared_ptr<Texture> ShapeBadge(int colour) {
  Raster r("shape-badge", 64, 64);
  const Rgba c = kColours[colour & 3];
  // One pixel lower and one wider than the white disc, the shadow meets it at the top and shows
  // two pixels below.
  r.FillCircle(32, 33, 30, Rgba{0, 0, 0, 80});
  r.FillCircle(32, 32, 29, kWhite);
  r.FillCircle(32, 32, 25, c.Shade(-0.15f));
  DrawShape(r, ShapeOf(colour), 32, 32, 15.0f, kWhite);
  return r.Take();
}

namespace {

// A round face with a soft ring, the base of both toggles.
Raster FaceBase(const char* name, bool on) {
  Raster r(name, 96, 96);
  r.FillCircle(48, 48, 46, on ? Rgba{255, 255, 255, 235} : Rgba{190, 196, 206, 220});
  return r;
}

void StrikeThrough(Raster& r) {
  r.StrokeLine({22, 74}, {74, 22}, 9, Rgba{255, 255, 255, 235});
  // The narrower red line over the white one leaves a 1.5-pixel white edge on both sides,
  // separating the strike from the symbol.
  r.StrokeLine({22, 74}, {74, 22}, 6, Rgba{214, 48, 48});
}

}  // namespace

std::shared_ptr<Texture> TickBadge() {
  Raster r("tick-badge", 96, 96);
  r.FillCircle(48, 50, 44, Rgba{0, 0, 0, 70});
  r.FillCircle(48, 48, 44, Rgba{36, 150, 72});
  r.StrokeCircle(48, 48, 42, 4, kWhite.WithAlpha(230));
  r.StrokeLine({27, 50}, {42, 65}, 10, kWhite);
  // Both strokes share the point (42, 65), where their round caps close the tick's corner.
  r.StrokeLine({42, 65}, {70, 33}, 10, kWhite);
  return r.Take();
}

std::shared_ptr<Texture> TodayFrame(int w, int h) {
  Raster r("today-frame", w, h);
  // Soft glow rings fading inwards, then the crisp border on the edge.
  for (int k = 0; k < 4; ++k) {
    // The four bands start 10, 15, 20 and 25 pixels in, with alpha 120, 92, 64 and 36. Lines one
    // pixel apart and 1.2 wide leave no gaps.
    const float in = 10.0f + 5.0f * k;
    const Rgba glow{255, 150, 30, static_cast<uint8_t>(120 - 28 * k)};
    for (float t = 0; t < 5.0f; t += 1.0f) {
      const float d = in + t;
      r.StrokeLine({d, d}, {w - d, d}, 1.2f, glow);
      r.StrokeLine({w - d, d}, {w - d, h - d}, 1.2f, glow);
      r.StrokeLine({w - d, h - d}, {d, h - d}, 1.2f, glow);
      r.StrokeLine({d, h - d}, {d, d}, 1.2f, glow);
    }
  }
  // A 10-pixel line centred 5 pixels in spans the strip from the edge to where the glow begins.
  // Drawn last, it covers the glow's outer fringe.
  const float e = 5.0f;
  r.StrokeLine({e, e}, {w - e, e}, 10, kWhite);
  r.StrokeLine({w - e, e}, {w - e, h - e}, 10, kWhite);
  r.StrokeLine({w - e, h - e}, {e, h - e}, 10, kWhite);
  r.StrokeLine({e, h - e}, {e, e}, 10, kWhite);
  return r.Take();
}

const char* MusicFaceName(bool on) { return on ? "music-on" : "music-off"; }
const char* ClickFaceName(bool on) { return on ? "click-on" : "click-off"; }

std::shared_ptr<Texture> MusicFace(bool on) {
  Raster r = FaceBase(MusicFaceName(on), on);
  const Rgba ink = on ? kInk : Rgba{110, 118, 132};
  // Two quavers joined by a beam.
  r.FillCircle(34, 66, 9, ink);
  r.FillCircle(62, 60, 9, ink);
  // Each stem stands 8 pixels right of its note head's centre, inside the radius of 9, so the two
  // join.
  r.StrokeLine({42, 66}, {42, 26}, 5, ink);
  r.StrokeLine({70, 60}, {70, 20}, 5, ink);
  r.FillConvex({{40, 24}, {72, 18}, {72, 28}, {40, 34}}, ink);
  if (!on) StrikeThrough(r);
  return r.Take();
}

std::shared_ptr<Texture> ClickFace(bool on) {
  Raster r = FaceBase(ClickFaceName(on), on);
  const Rgba ink = on ? kInk : Rgba{110, 118, 132};
  // A fingertip's dot with two ripples round it.
  r.FillCircle(48, 50, 9, ink);
  r.StrokeCircle(48, 50, 19, 4, ink.WithAlpha(200));
  r.StrokeCircle(48, 50, 30, 4, ink.WithAlpha(120));
  // The strike comes last so that it crosses the dot and ripples.
  if (!on) StrikeThrough(r);
  return r.Take();
}

}  // namespace ys::art
