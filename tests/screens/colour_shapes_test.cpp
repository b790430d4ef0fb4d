// colour_shapes_test.cpp - the colour-blind marks: the four colours' marks on the board read
// apart from each other and from the start squares' direction arrows (whichever way either is
// turned), and the same marks are on the colour panel's buttons and by every seat's portrait.
#include "screens/screen_fixture.h"

#include <algorithm>

#include "board/Player.h"
#include "scenes/art/shell_art.h"

namespace ys::screens {
namespace {

// The white mark in one cell of the board picture, as a square mask.
struct Mask {
  int n = 0;
  std::vector<bool> on;
  [[nodiscard]] bool At(int x, int y, int turns) const {
    for (int t = 0; t < turns; ++t) std::tie(x, y) = std::pair{n - 1 - y, x};
    return on[static_cast<size_t>(y * n + x)];
  }
};

// The white mark inside one cell of the board picture (the grid lines left out), scaled so
// its larger side fills a 32-pixel square: marks of different sizes compare by shape alone.
Mask CellMask(const Texture& board, board::Cell c) {
  const int px = board.width() / board::kGrid;
  const int x0 = c.col * px, y0 = (board::kGrid - 1 - c.row) * px;
  auto white = [&](int x, int y) {
    const uint8_t* p = &board.pixels()[(static_cast<size_t>(y0 + y) * board.width() + x0 + x) * 4];
    return p[0] > 215 && p[1] > 215 && p[2] > 215;  // the marks are white at 88% over the colour
  };
  int lx = px, ly = px, hx = -1, hy = -1;
  for (int y = 3; y < px - 3; ++y)
    for (int x = 3; x < px - 3; ++x)
      if (white(x, y)) lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
  Mask m{32, std::vector<bool>(32 * 32)};
  if (hx < 0) return m;
  const float side = static_cast<float>(std::max(hx - lx, hy - ly) + 1);
  const float cx = (lx + hx + 1) / 2.0f, cy = (ly + hy + 1) / 2.0f;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int sx = static_cast<int>(cx + (x + 0.5f - 16) * side / 32), sy = static_cast<int>(cy + (y + 0.5f - 16) * side / 32);
      m.on[static_cast<size_t>(y * 32 + x)] = sx >= 3 && sy >= 3 && sx < px - 3 && sy < px - 3 && white(sx, sy);
    }
  return m;
}

// How alike two marks are at best, over the four quarter turns (shared over joined area).
double Likeness(const Mask& a, const Mask& b) {
  double best = 0;
  for (int t = 0; t < 4; ++t) {
    int both = 0, either = 0;
    for (int y = 0; y < a.n; ++y)
      for (int x = 0; x < a.n; ++x) {
        const bool p = a.At(x, y, 0), q = b.At(x, y, t);
        both += p && q;
        either += p || q;
      }
    if (either) best = std::max(best, static_cast<double>(both) / either);
  }
  return best;
}

TEST(ColourShapes, EachColoursMarkReadsApartFromTheOthersAndFromTheArrows) {
  const auto board = art::WithColourShapes(*art::DrawBoardPicture(960), 0);  // the board as built
  std::vector<Mask> marks, arrows;
  for (int c = 0; c < 4; ++c) {
    marks.push_back(CellMask(*board, board::HomeColumnCell(c, 2)));
    arrows.push_back(CellMask(*board, board::TrackCell(board::StartIndex(c))));
  }
  // The arrows among themselves are one shape turned: the measure must see that. (A triangle
  // mark, whichever way it points, comes out above 0.8 against them; a circle at about 0.5.)
  for (int a = 1; a < 4; ++a) EXPECT_GT(Likeness(arrows[0], arrows[a]), 0.9);
  for (int c = 0; c < 4; ++c) {
    for (int a = 0; a < 4; ++a)
      EXPECT_LT(Likeness(marks[c], arrows[a]), 0.7) << board::kColourNames[c] << " mark against an arrow";
    // Filled shapes overlap a good deal (a circle covers most of a square); one shape for
    // two colours would come out near 1.
    for (int d = c + 1; d < 4; ++d)
      EXPECT_LT(Likeness(marks[c], marks[d]), 0.85) << board::kColourNames[c] << " and " << board::kColourNames[d];
  }
}

TEST(ColourShapes, ColourButtonsAndSeatPortraitsCarryTheColoursShape) {
  ScreenWorld s;
  const GameArt& art = LoadGameArt(s.world());
  s.Tap(scene::kModeComputer);
  s.Tap(scene::kPlayersFour);
  s.Tap(scene::kPlayersConfirm);
  for (int c = 0; c < 4; ++c) {
    GameObject* b = s.world().Find(scene::ColourButton(board::kColourNames[c]));
    ASSERT_NE(b, nullptr);
    Transform* shape = b->transform().Find("Shape");
    ASSERT_NE(shape, nullptr) << board::kColourNames[c];
    EXPECT_EQ(shape->gameObject().GetComponent<Image>()->sprite, art.shapeCaps[c]) << board::kColourNames[c];
  }
  s.Tap(scene::ColourButton("Yellow"));
  s.Tap(scene::kStartButton);
  s.Run(10);
  const Picture pic = s.Draw();
  int seen = 0;
  for (int i = 0; i < 4; ++i) {
    GameObject* seat = s.gm().playerlistobj->transform().GetChildObject(i);
    auto* player = seat->GetComponent<Player>();
    const int colour = ColourIndex(player->SelectedColorcookie->name);
    Transform* badge = seat->transform().GetChild(6)->Find("ShapeBadge");
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->gameObject().activeInHierarchy()) << "seat " << i;
    EXPECT_EQ(badge->gameObject().GetComponent<Image>()->sprite, art.shapeBadges[colour]) << "seat " << i;
    // Drawn: the white mark in the badge's middle, the colour round it.
    const glm::vec2 at = CanvasOf(badge->gameObject());
    EXPECT_TRUE(Whitish(pic.At(s.CanvasToScreen(at)))) << "seat " << i;
    EXPECT_TRUE(Near(pic.At(s.CanvasToScreen(at + glm::vec2(0, 22))), kColour[colour], 90)) << "seat " << i;
    ++seen;
  }
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(ColourIndex(s.gm().playerlistobj->transform().GetChildObject(0)->GetComponent<Player>()->SelectedColorcookie->name),
            board::kYellow);
}

}  // namespace
}  // namespace ys::screens
