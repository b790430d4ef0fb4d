// Die faces: the pips of every colour stand out at least 3:1 against the white face (the
// contrast players with weaker sight need to count them).
#include <cmath>

#include "screen_fixture.h"

namespace ys::screens {
namespace {

double Luminance(const uint8_t* p) {
  auto lin = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

TEST(DieFaces, PipsOfEveryColourStandOutThreeToOneOnTheFace) {
  ScreenWorld s;
  const GameArt& art = LoadGameArt(s.world());
  for (int c = 0; c < 4; ++c) {
    const Texture& t = *art.diceFaces[static_cast<size_t>(c)][0]->texture;  // the face of one: a pip in the middle
    const auto px = [&](int x, int y) { return &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4]; };
    const double pip = Luminance(px(48, 47)), face = Luminance(px(48, 25));
    const double ratio = (std::max(pip, face) + 0.05) / (std::min(pip, face) + 0.05);
    EXPECT_GE(ratio, 3.0) << board::kColourNames[c];
    EXPECT_GT(face, 0.9) << board::kColourNames[c] << ": the probe is on the white face";
  }
}

}  // namespace
}  // namespace ys::screens
