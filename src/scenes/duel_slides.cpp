// duel_slides.cpp - the six first-run slides of the tree duel, drawn with the CPU rasteriser.
// Depends on: media (texture), scenes/art/raster.h.
#include "scenes/duel_slides.h"

#include "scenes/art/raster.h"

namespace ys {

namespace {

using art::Raster;
using art::Rgba;

constexpr Rgba kSky{34, 46, 64}, kBark{134, 88, 52}, kLeaf{76, 170, 88}, kBlue{70, 150, 235}, kWhite{245, 245, 240},
    kRed{226, 70, 70}, kGold{250, 210, 70}, kGrey{120, 130, 145};

// A little tree: stump and a few branches, with a socket ring at `ring` if asked.
void Tree(Raster& r, float cx, float base, float scale) {
  r.FillRect(cx - 40 * scale, base - 50 * scale, cx + 40 * scale, base, kBark);
  r.StrokeLine({cx, base - 50 * scale}, {cx, base - 130 * scale}, 18 * scale, kLeaf);
  r.StrokeLine({cx, base - 130 * scale}, {cx - 50 * scale, base - 190 * scale}, 16 * scale, kLeaf);
  r.StrokeLine({cx, base - 130 * scale}, {cx + 50 * scale, base - 190 * scale}, 16 * scale, kLeaf);
}

void Finger(Raster& r, float x, float y) {
  r.FillCircle(x, y, 22, kWhite);
  r.FillRoundedRect(x + 6, y + 50, 20, 40, 14, kWhite);
}

std::shared_ptr<Sprite> Slide(int i) {
  Raster r("DuelSlide" + std::to_string(i), 360, 360);
  r.Clear(kSky);
  r.FillRect(0, 300, 360, 360, kGrey.Shade(-0.3f));  // the table
  switch (i) {
    case 0:  // two players share one tree
      Tree(r, 180, 300, 1.0f);
      r.FillCircle(60, 120, 30, kBlue);
      r.FillCircle(300, 120, 30, kRed);
      break;
    case 1:  // touch one of your own nodes
      for (int k = 0; k < 4; ++k) r.StrokeLine({40.0f + 80 * k, 280}, {80.0f + 80 * k, 260}, 16, k == 1 ? kBlue : kLeaf);
      r.StrokeCircle(140, 270, 34, 6, kBlue);
      Finger(r, 150, 200);
      break;
    case 2:  // drag it onto a free socket: it lights up
      Tree(r, 180, 300, 1.0f);
      r.StrokeCircle(230, 110, 26, 8, kBlue);
      r.StrokeLine({80, 250}, {210, 130}, 6, kWhite.WithAlpha(160));
      Finger(r, 240, 60);
      break;
    case 3:  // twist it with two fingers or the buttons
      Tree(r, 180, 300, 1.0f);
      r.StrokeCircle(180, 90, 60, 8, kGold);
      r.FillConvex({{236, 70}, {262, 96}, {226, 104}}, kGold);
      break;
    case 4:  // confirm or cancel; a bar counts down your 50 seconds
      r.FillCircle(110, 150, 50, kLeaf);
      r.StrokeLine({85, 150}, {105, 172}, 10, kWhite);
      r.StrokeLine({105, 172}, {140, 128}, 10, kWhite);
      r.FillCircle(250, 150, 50, kRed);
      r.StrokeLine({228, 128}, {272, 172}, 10, kWhite);
      r.StrokeLine({272, 128}, {228, 172}, 10, kWhite);
      r.FillRect(40, 250, 320, 270, kGrey);
      r.FillRect(40, 250, 200, 270, kGold);
      break;
    default:  // whoever placed the last node before the tree falls loses
      r.FillRect(140, 250, 220, 300, kBark);
      r.StrokeLine({180, 250}, {300, 200}, 18, kLeaf);
      r.StrokeLine({300, 200}, {340, 250}, 16, kLeaf);
      r.FillStar(90, 110, 50, 22, kGold);
      break;
  }
  return Sprite::Whole("DuelSlide" + std::to_string(i), r.Take());
}

}  // namespace

const std::array<std::shared_ptr<Sprite>, 6>& LoadDuelSlides(World& w) {
  using Slides = std::array<std::shared_ptr<Sprite>, 6>;
  if (auto s = w.resources().Load<Slides>("DuelSlides")) return *s;
  auto s = std::make_shared<Slides>();
  for (int i = 0; i < 6; ++i) (*s)[static_cast<size_t>(i)] = Slide(i);
  w.resources().Add<Slides>("DuelSlides", s);
  return *s;
}

}  // namespace ys
