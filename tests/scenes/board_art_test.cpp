// board_art_test.cpp - the generated board pictures: the picture turns with the board, but its
// marks (the star squares' stars, the colour-blind shapes, the centre star) stand upright on
// every turn, each on the square it marks, and the centre star points up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/art/game_art.h"
#include "scenes/art/raster.h"
#include "scenes/board_layout.h"

namespace ys {
namespace {

constexpr int kPx = 300;  // twenty pixels a cell
constexpr float kCellPx = kPx / 15.0f;

// Pixels where two pictures of one size differ.
std::vector<bool> Differs(const Texture& a, const Texture& b) {
  std::vector<bool> out(static_cast<size_t>(a.width()) * a.height());
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t k = 0; k < 4; ++k) out[i] = out[i] || a.pixels()[i * 4 + k] != b.pixels()[i * 4 + k];
  return out;
}

// A cell's middle in picture pixels of the board as built (rows from the top).
glm::vec2 Mid(board::Cell c) { return {c.col * kCellPx + kCellPx / 2, (14 - c.row) * kCellPx + kCellPx / 2}; }

// Which pixels of the cell-sized patch around `centre` a mark covers (its colours may differ:
// the centre star lets the turned triangles under it show through).
std::vector<bool> Patch(const std::vector<bool>& marks, glm::vec2 centre) {
  std::vector<bool> out;
  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y), h = static_cast<int>(kCellPx / 2);
  for (int y = cy - h; y < cy + h; ++y)
    for (int x = cx - h; x < cx + h; ++x)
      out.push_back(marks[static_cast<size_t>(y) * kPx + x]);
  return out;
}

TEST(BoardArt, MarksStandUprightOnTheirSquaresOnEveryTurn) {
  for (bool shapes : {false, true}) {
    SCOPED_TRACE(shapes ? "with colour-blind shapes" : "plain");
    World w;
    w.Service<ArtSettings>().boardPixels = kPx;
    w.Service<ArtSettings>().colourBlindShapes = shapes;
    const GameArt& art = LoadGameArt(w);
    const auto plain = art::DrawBoardPicture(kPx);  // what turns with the board

    // Every square that carries a mark, as built.
    std::vector<glm::vec2> marked{Mid({7, 7})};
    for (int i = 0; i < board::kTrackSquares; ++i)
      if (board::IsStarSquare(i)) marked.push_back(Mid(board::TrackCell(i)));
    if (shapes)
      for (int c = 0; c < 4; ++c) {
        marked.push_back(Mid(board::YardCentre(c)));
        for (int k = 0; k < board::kHomeColumn; ++k) marked.push_back(Mid(board::HomeColumnCell(c, k)));
      }

    const std::vector<bool> marks0 = Differs(*art.boardPictures[0], *plain);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const Texture& pic = *art.boardPictures[static_cast<size_t>(k)];
      const std::vector<bool> marks = Differs(pic, *art::RotatedClockwise(*plain, k, "t"));
      for (glm::vec2 m : marked) {
        const std::vector<bool> want = Patch(marks0, m);
        ASSERT_GT(std::count(want.begin(), want.end(), true), 20)
            << "no mark at " << m.x << "," << m.y;
        // The same mark, the same way up, on the square it marks after the turn.
        EXPECT_EQ(Patch(marks, art::TurnedClockwise(m, k, kPx)), want) << "mark of " << m.x << "," << m.y;
      }
      // The centre star points up: it reaches farther above its centre than below (rows
      // grow downwards); one pointing sideways reaches as far both ways.
      int top = kPx, bottom = -1;
      const int c = kPx / 2, h = static_cast<int>(kCellPx);
      for (int y = c - h; y < c + h; ++y)
        for (int x = c - h; x < c + h; ++x)
          if (marks[static_cast<size_t>(y) * kPx + x]) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      EXPECT_GT(c - top, bottom - c + 1) << "top " << top << ", bottom " << bottom;
    }
  }
}

}  // namespace
}  // namespace ys
