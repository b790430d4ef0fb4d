// board_art_test.cpp - the generated board pictures: the centre star points up on every turned
// picture (the rest of the picture turns with the board).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/art/game_art.h"
#include "scenes/art/raster.h"

namespace ys {
namespace {

// Pixels where two pictures of one size differ.
std::vector<bool> Differs(const Texture& a, const Texture& b) {
  std::vector<bool> out(static_cast<size_t>(a.width()) * a.height());
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t k = 0; k < 4; ++k) out[i] = out[i] || a.pixels()[i * 4 + k] != b.pixels()[i * 4 + k];
  return out;
}

TEST(BoardArt, TheCentreStarPointsUpOnEveryTurnedPicture) {
  World w;
  constexpr int kPx = 300;  // twenty pixels a cell
  w.Service<ArtSettings>().boardPixels = kPx;
  w.Service<ArtSettings>().colourBlindShapes = false;
  const GameArt& art = LoadGameArt(w);
  const auto plain = art::DrawBoardPicture(kPx);  // every mark but the centre star
  std::vector<bool> star0;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // What the picture of this turn adds to the plain picture turned the same way: the star.
    const std::vector<bool> star = Differs(*art.boardPictures[static_cast<size_t>(k)], *art::RotatedClockwise(*plain, k, "t"));
    int top = kPx, bottom = -1, count = 0;
    for (int y = 0; y < kPx; ++y)
      for (int x = 0; x < kPx; ++x)
        if (star[static_cast<size_t>(y) * kPx + x]) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          ++count;
        }
    ASSERT_GT(count, 40) << "no star in the centre";
    // A star pointing up reaches farther above its centre than below (rows grow downwards);
    // one pointing sideways reaches as far both ways.
    const int centre = kPx / 2;
    EXPECT_GT(centre - top, bottom - centre + 1) << "top " << top << ", bottom " << bottom;
    if (k == 0) star0 = star;
    else EXPECT_EQ(star, star0) << "the star is drawn the same, point up, on every turn";
  }
}

}  // namespace
}  // namespace ys
