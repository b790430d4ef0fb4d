// game_art.cpp - drawing the scene's pictures. Depends on: raster.h, board_layout.h.
#include "scenes/art/game_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "scenes/art/raster.h"
#include "scenes/art/shell_art.h"
#include "scenes/board_layout.h"

namespace ys {

namespace {

using art::Raster;
using art::Rgba;

// The four colours of the board, by colour index.
constexpr std::array<Rgba, 4> kColours = {Rgba{226, 56, 56}, Rgba{38, 164, 84}, Rgba{246, 196, 32},
                                          Rgba{38, 112, 214}};
constexpr Rgba kPaper{252, 250, 244};
constexpr Rgba kInk{52, 56, 66};
constexpr Rgba kWhite{255, 255, 255};

// A cell's top-left corner in picture pixels (rows counted from the top of the picture).
glm::vec2 CellCorner(board::Cell c, float px) { return {c.col * px, (board::kGrid - 1 - c.row) * px}; }
glm::vec2 CellMid(board::Cell c, float px) { return CellCorner(c, px) + glm::vec2(px / 2); }

void FillCell(Raster& r, board::Cell c, float px, Rgba col) {
  const glm::vec2 a = CellCorner(c, px);
  r.FillRect(a.x, a.y, a.x + px, a.y + px, col);
}

// Thin frame round a cell.
void FrameCell(Raster& r, board::Cell c, float px, Rgba col, float w) {
  const glm::vec2 a = CellCorner(c, px), b = a + glm::vec2(px);
  r.StrokeLine(a, {b.x, a.y}, w, col);
  r.StrokeLine({b.x, a.y}, b, w, col);
  r.StrokeLine(b, {a.x, b.y}, w, col);
  r.StrokeLine({a.x, b.y}, a, w, col);
}

// An arrow in a start square pointing along the direction of travel.
void StartArrow(Raster& r, board::Cell from, board::Cell to, float px) {
  const glm::vec2 a = CellMid(from, px), b = CellMid(to, px);
  glm::vec2 d = b - a;
  // Two equal cells give no direction, so the arrow is left out; dividing by the zero length would
  // put NaN into its corners.
  const float len = std::hypot(d.x, d.y);
  if (len <= 0) return;
  d /= len;
  // The direction turned by a quarter: the arrow's base is spread along it, 0.26 of a cell to
  // either side of the line of travel.
  const glm::vec2 n{-d.y, d.x};
  const glm::vec2 tip = a + d * (px * 0.32f), back = a - d * (px * 0.22f);
  r.FillConvex({tip, back + n * (px * 0.26f), back - n * (px * 0.26f)}, kWhite);
}

}  // namespace

namespace art {

// Paints back to front: a later shape covers an earlier one, so the order of the blocks below
// matters.
std::shared_ptr<Texture> DrawBoardPicture(int pixels) {
  // At least 30 pixels, so a zero or negative size still gives a positive cell size. The cell size
  // is a float and need not be a whole number of pixels.
  pixels = std::max(pixels, 30);
  const float px = pixels / static_cast<float>(board::kGrid);
  // Line width follows the cell size but never drops below one pixel: a 40-pixel cell gives 1.4, a
  // 20-pixel cell would give 0.7 and is raised to 1.
  const float line = std::max(1.0f, px * 0.035f);
  Raster r("board", pixels, pixels);
  r.Clear(kPaper);

  // Yards: a block in the colour with a white court and four slot circles.
  for (int c = 0; c < 4; ++c) {
    const board::Cell centre = board::YardCentre(c);
    const glm::vec2 m = CellMid(centre, px);
    // The block reaches three cells to each side of the yard's centre, six across. The outline
    // drawn near the end uses the same reach and must change with it.
    r.FillRect(m.x - 3 * px, m.y - 3 * px, m.x + 3 * px, m.y + 3 * px, kColours[c]);
    r.FillRoundedRect(m.x, m.y, 2.05f * px, 2.05f * px, 0.45f * px, kWhite);
    for (int t = 0; t < board::kTokens; ++t) {
      const glm::vec2 s = CellMid(board::YardSlotCell(c, t), px);
      // The shadow goes first, a little larger and lower than the slot, so it still shows under
      // the slot's lower edge.
      r.FillCircle(s.x, s.y + px * 0.05f, px * 0.62f, kColours[c].Shade(-0.35f).WithAlpha(90));
      r.FillCircle(s.x, s.y, px * 0.6f, kColours[c].Shade(0.25f));
      r.StrokeCircle(s.x, s.y, px * 0.6f, line * 1.5f, kColours[c].Shade(-0.2f));
    }
  }

  // Track: white squares, the start squares in their colour, the star squares marked.
  for (int i = 0; i < board::kTrackSquares; ++i) {
    const board::Cell cell = board::TrackCell(i);
    int owner = -1;
    for (int c = 0; c < 4; ++c)
      if (board::StartIndex(c) == i) owner = c;
    // All fills come before the frames further down. Neighbouring squares share edges, so a fill
    // drawn later could cover part of a line already there.
    FillCell(r, cell, px, owner >= 0 ? kColours[owner] : kWhite);
    // The following track square gives the direction of travel; the index is passed on without
    // wrapping here.
    if (owner >= 0) StartArrow(r, cell, board::TrackCell(i + 1), px);
  }
  // The star squares' stars and the centre star stay upright: WithUprightMarks draws them on
  // each turned picture.
  // Home columns in their colour.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < board::kHomeColumn; ++k) FillCell(r, board::HomeColumnCell(c, k), px, kColours[c]);
  // Grid lines over the arms.
  for (int i = 0; i < board::kTrackSquares; ++i) FrameCell(r, board::TrackCell(i), px, kInk.WithAlpha(140), line);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < board::kHomeColumn; ++k)
      FrameCell(r, board::HomeColumnCell(c, k), px, kInk.WithAlpha(140), line);

  // Centre: four triangles, each pointing from its colour's side to the middle.
  const float lo = 6 * px, hi = 9 * px, mid = 7.5f * px;
  // y counts down from the top, so red takes the left side, green the top, yellow the right and
  // blue the bottom. The sides are written out here, not taken from the board layout, and the 6, 9
  // and 7.5 suit a grid of 15 cells.
  r.FillConvex({{lo, lo}, {lo, hi}, {mid, mid}}, kColours[board::kRed]);
  r.FillConvex({{lo, lo}, {hi, lo}, {mid, mid}}, kColours[board::kGreen]);
  r.FillConvex({{hi, lo}, {hi, hi}, {mid, mid}}, kColours[board::kYellow]);
  r.FillConvex({{lo, hi}, {hi, hi}, {mid, mid}}, kColours[board::kBlue]);
  // The two diagonals run along the seams between the triangles, so they have to follow the fills.
  r.StrokeLine({lo, lo}, {hi, hi}, line, kWhite.WithAlpha(200));
  r.StrokeLine({hi, lo}, {lo, hi}, line, kWhite.WithAlpha(200));

  // Outline of the yards and the whole board.
  for (int c = 0; c < 4; ++c) {
    const glm::vec2 m = CellMid(board::YardCentre(c), px);
    r.StrokeLine({m.x - 3 * px, m.y - 3 * px}, {m.x + 3 * px, m.y - 3 * px}, line, kInk.WithAlpha(160));
    r.StrokeLine({m.x + 3 * px, m.y - 3 * px}, {m.x + 3 * px, m.y + 3 * px}, line, kInk.WithAlpha(160));
    r.StrokeLine({m.x + 3 * px, m.y + 3 * px}, {m.x - 3 * px, m.y + 3 * px}, line, kInk.WithAlpha(160));
    r.StrokeLine({m.x - 3 * px, m.y + 3 * px}, {m.x - 3 * px, m.y - 3 * px}, line, kInk.WithAlpha(160));
  }
  // The outer border is twice as thick as the other lines. Its centre line is moved in by half its
  // width, or half of it would fall outside the picture: with 40-pixel cells it is 2.8 wide and
  // runs 1.4 from the edge.
  const float e = line * 2;
  r.StrokeLine({e / 2, e / 2}, {pixels - e / 2, e / 2}, e, kInk);
  r.StrokeLine({pixels - e / 2, e / 2}, {pixels - e / 2, pixels - e / 2}, e, kInk);
  r.StrokeLine({pixels - e / 2, pixels - e / 2}, {e / 2, pixels - e / 2}, e, kInk);
  r.StrokeLine({e / 2, pixels - e / 2}, {e / 2, e / 2}, e, kInk);
  return r.Take();
}

// Where a point of a square picture of side `size` lands after the turns, with y downwards. In a
// 600-pixel picture one turn takes (100, 20) to (580, 100).
glm::vec2 TurnedClockwise(glm::vec2 p, int quarterTurns, float size) {
  // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
  // again: -1 becomes 3, three turns clockwise for one anticlockwise.
  switch (((quarterTurns % 4) + 4) % 4) {
    case 1: return {size - p.y, p.x};
    case 2: return {size - p.x, size - p.y};
    case 3: return {p.y, size - p.x};
    default: return p;
  }
}

// `quarterTurns` must be the turn already applied to `turned`, or the stars land on the wrong
// squares.
std::shared_ptr<Texture> WithUprightMarks(const Texture& turned, int quarterTurns) {
  Raster r(turned.name, turned.width(), turned.height());
  // Draws on a copy of the pixels, so the picture passed in stays as it was.
  r.texture().pixels() = turned.pixels();
  // The width alone sets the scale, so the picture has to be square.
  const float size = static_cast<float>(turned.width());
  const float px = size / static_cast<float>(board::kGrid);
  for (int i = 0; i < board::kTrackSquares; ++i) {
    if (!board::IsStarSquare(i)) continue;
    // Only the star's centre is turned with the board; the star itself is then drawn upright
    // around it.
    const glm::vec2 m = TurnedClockwise(CellMid(board::TrackCell(i), px), quarterTurns, size);
    r.FillStar(m.x, m.y, px * 0.38f, px * 0.16f, Rgba{150, 156, 168});
  }
  // The middle of the board stays in place under every turn, so this point needs no turning.
  r.FillStar(7.5f * px, 7.5f * px, px * 0.45f, px * 0.2f, kWhite.WithAlpha(230));
  return r.Take();
}

}  // namespace art

namespace {

// Registers a texture and a sprite covering it under one name. The name replaces the one given
// while drawing, which may be shared: every die face is drawn as "die".
std::shared_ptr<Sprite> Whole(Resources& res, const std::string& name, std::shared_ptr<Texture> tex) {
  tex->name = name;
  auto s = Sprite::Whole(name, tex);
  res.Add<Texture>(name, tex);
  res.Add<Sprite>(name, s);
  return s;
}

std::shared_ptr<Texture> Token(Rgba c) {
  Raster r("token", 64, 64);
  r.FillCircle(32, 34, 27, Rgba{0, 0, 0, 70});  // shadow
  r.FillCircle(32, 32, 27, c.Shade(-0.35f));
  // The face is smaller than the dark disc and one pixel higher, which leaves a rim of 2.5 pixels
  // at the top and 4.5 at the bottom.
  r.FillCircle(32, 31, 23.5f, c);
  r.FillCircle(27, 25, 9, c.Shade(0.35f).WithAlpha(150));
  return r.Take();
}

// Same picture size and centre as the face in Token, so the two line up when one is laid over the
// other at equal size.
std::shared_ptr<Texture> TokenCap() {
  Raster r("token-cap", 64, 64);
  r.StrokeCircle(32, 31, 15, 4, kWhite.WithAlpha(235));
  r.FillCircle(32, 31, 6, kWhite.WithAlpha(235));
  return r.Take();
}

std::shared_ptr<Texture> Highlight() {
  Raster r("token-highlight", 96, 96);
  // The wide translucent ring goes under a narrower solid one of the same radius, so it shows as a
  // glow on both sides.
  r.StrokeCircle(48, 48, 40, 10, Rgba{255, 214, 64, 110});
  r.StrokeCircle(48, 48, 40, 5, Rgba{255, 236, 120, 255});
  return r.Take();
}

// Relative luminance of a colour as screens show it (sRGB).
double Luminance(Rgba c) {
  // Undoes the sRGB curve for one channel. The weights below add up to 1, so black gives 0 and
  // white gives 1.
  auto lin = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The colour, darkened just enough to stand out 3:1 against white (a light yellow pip on a
// white die can hardly be seen).
Rgba ReadableOnWhite(Rgba c) {
  Rgba out = c;
  // 1.05 is white's luminance plus 0.05, so the loop ends once the luminance is 0.30 or less. Each
  // step shades the original colour, not the last result, so the steps don't compound. Of the
  // board's colours only yellow, at about 1.6:1, is darkened; the others come back unchanged.
  for (float t = 0.05f; (1.05 / (Luminance(out) + 0.05)) < 3.0 && t <= 1.0f; t += 0.05f) out = c.Shade(-t);
  return out;
}

// A white die with pips in the colour.
std::shared_ptr<Texture> DieFace(int face, Rgba c) {
  Raster r("die", 96, 96);
  r.FillRoundedRect(48, 50, 42, 42, 16, Rgba{0, 0, 0, 60});
  r.FillRoundedRect(48, 48, 42, 42, 16, c.Shade(-0.3f));
  r.FillRoundedRect(48, 47, 38, 38, 13, kWhite);
  // The pips' three positions, used for both axes and centred on 47, the height of the white
  // face's middle.
  const float lo = 25, mi = 47, hi = 69;
  std::vector<glm::vec2> pips;
  switch (face) {
    case 1: pips = {{mi, mi}}; break;
    case 2: pips = {{lo, lo}, {hi, hi}}; break;
    case 3: pips = {{lo, lo}, {mi, mi}, {hi, hi}}; break;
    case 4: pips = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}}; break;
    case 5: pips = {{lo, lo}, {hi, lo}, {mi, mi}, {lo, hi}, {hi, hi}}; break;
    // Six, and also whatever number is not 1 to 5.
    default: pips = {{lo, lo}, {hi, lo}, {lo, mi}, {hi, mi}, {lo, hi}, {hi, hi}}; break;
  }
  const Rgba pip = ReadableOnWhite(c);
  // The face's middle is at x 48 but the pip positions centre on 47, hence the one pixel to the
  // right.
  for (glm::vec2 p : pips) r.FillCircle(p.x + 1.0f, p.y, 7.5f, pip);
  return r.Take();
}

// A round portrait: a face and shoulders on a disc in the colour.
std::shared_ptr<Texture> Portrait(Rgba c) {
  Raster r("portrait", 128, 128);
  r.FillCircle(64, 64, 62, c.Shade(0.55f));
  r.FillCircle(64, 50, 22, c.Shade(-0.25f));
  r.FillRoundedRect(64, 106, 40, 26, 24, c.Shade(-0.25f));
  // Drawn last, so the ring stays whole where the shoulders reach the disc's edge.
  r.StrokeCircle(64, 64, 61, 3, kWhite);
  return r.Take();
}

// The seat's colour marker: a thick ring in the colour.
std::shared_ptr<Texture> Marker(Rgba c) {
  Raster r("marker", 160, 160);
  // The band covers radii 65 to 79; the white ring then straddles its outer edge and ends at 80,
  // half the picture's width.
  r.StrokeCircle(80, 80, 72, 14, c);
  r.StrokeCircle(80, 80, 79, 2, kWhite.WithAlpha(200));
  return r.Take();
}

std::shared_ptr<Texture> Speaker(bool on) {
  Raster r(on ? "sound-on" : "sound-off", 96, 96);
  r.FillCircle(48, 48, 46, Rgba{255, 255, 255, 235});
  const Rgba ink{46, 58, 80};
  r.FillRect(18, 38, 32, 58, ink);
  r.FillConvex({{30, 38}, {50, 22}, {50, 74}, {30, 58}}, ink);
  if (on) {
    for (int k = 0; k < 2; ++k) {
      // Two sound waves, with radii 14 and 25.
      const float rad = 14.0f + 11.0f * k;
      glm::vec2 prev{};
      for (int i = 0; i <= 12; ++i) {
        // Each wave is an arc from -45 to 45 degrees made of twelve straight pieces of 7.5
        // degrees. The first point only sets where the first piece starts.
        const float a = static_cast<float>((-45 + 90.0 * i / 12) * std::numbers::pi / 180);
        const glm::vec2 p{52 + rad * std::cos(a), 48 + rad * std::sin(a)};
        if (i > 0) r.StrokeLine(prev, p, 5, ink);
        prev = p;
      }
    }
  } else {
    const Rgba red{214, 48, 48};
    r.StrokeLine({58, 36}, {80, 60}, 6, red);
    r.StrokeLine({80, 36}, {58, 60}, 6, red);
  }
  return r.Take();
}

std::shared_ptr<Texture> Coin() {
  Raster r("coin", 96, 96);
  // The dark disc sits three pixels lower and is two larger, so the rim is 1 pixel at the top and
  // 5 at the bottom.
  r.FillCircle(48, 50, 42, Rgba{150, 96, 10});
  r.FillCircle(48, 47, 40, Rgba{246, 190, 40});
  r.StrokeCircle(48, 47, 31, 4, Rgba{206, 146, 20});
  r.FillStar(48, 48, 20, 9, Rgba{255, 232, 140});
  return r.Take();
}

std::shared_ptr<Texture> Rounded(const char* name, int w, int h, float radius) {
  Raster r(name, w, h);
  // The half sizes are one pixel short, which leaves a margin for the edge: 256 by 96 gives 127 by
  // 47.
  r.FillRoundedRect(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, radius, kWhite);
  return r.Take();
}

std::shared_ptr<Texture> Background() {
  // Four pixels wide is enough, as the colour changes only with the height.
  Raster r("background", 4, 256);
  for (int y = 0; y < 256; ++y) {
    const float t = y / 255.0f;
    // Runs from (26, 70, 92) in the top row to (34, 36, 52) in the bottom one; no channel leaves
    // the range of a byte on the way.
    const Rgba c{static_cast<uint8_t>(26 + 8 * t), static_cast<uint8_t>(70 - 34 * t), static_cast<uint8_t>(92 - 40 * t)};
    for (int x = 0; x < 4; ++x) r.Blend(x, y, c, 1);
  }
  return r.Take();
}

std::shared_ptr<Texture> StarTexture() {
  Raster r("star", 96, 96);
  r.FillStar(48, 50, 44, 19, Rgba{255, 214, 64});
  return r.Take();
}

std::shared_ptr<Texture> Trophy() {
  Raster r("trophy", 128, 128);
  const Rgba gold{246, 190, 40}, dark{190, 130, 16};
  r.FillRoundedRect(64, 112, 34, 8, 4, dark);
  r.FillRect(56, 80, 72, 106, dark);
  r.FillConvex({{28, 18}, {100, 18}, {88, 70}, {40, 70}}, gold);
  // Rounds off the cup: the radius of 24 is half the 48-pixel bottom edge of the shape above, and
  // the circle also covers the top of the stem.
  r.FillCircle(64, 66, 24, gold);
  r.StrokeCircle(26, 38, 14, 6, dark);
  r.StrokeCircle(102, 38, 14, 6, dark);
  r.FillStar(64, 44, 16, 7, Rgba{255, 240, 170});
  return r.Take();
}

class GameArtCache : public WorldService {
 public:
  GameArt art;
  bool made = false;
};

// Both tables follow the colour index, as kColours does. Resource names are built from them, so
// reordering one alone would register pictures under another colour's name.
constexpr std::array<const char*, 4> kShort = {"r", "g", "y", "b"};
constexpr std::array<const char*, 4> kLower = {"red", "green", "yellow", "blue"};

}  // namespace

// Draws and registers everything on the first call for a world and returns the cached set
// afterwards. The art settings are read only on that first call, so they must be set before it.
const GameArt& LoadGameArt(World& world) {
  auto& cache = world.Service<GameArtCache>();
  // The body must run once per cache, as the die faces are appended and a second run would add
  // them again.
  if (cache.made) return cache.art;
  GameArt& a = cache.art;
  Resources& res = world.resources();
  const int boardPx = world.Service<ArtSettings>().boardPixels;

  // Each turn of the board: the picture turned, then the marks that stay upright.
  const auto built = art::DrawBoardPicture(boardPx);
  const bool shapes = world.Service<ArtSettings>().colourBlindShapes;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "board-" + std::to_string(k);
    // The same k goes to the rotation, the stars and the colour shapes, so the marks land on the
    // squares of that turn.
    a.boardPictures[k] = art::WithUprightMarks(*art::RotatedClockwise(*built, k, name), k);
    if (shapes) a.boardPictures[k] = art::WithColourShapes(*a.boardPictures[k], k);
    res.Add<Texture>(name, a.boardPictures[k]);
  }
  for (int c = 0; c < 4; ++c) {
    a.tokens[c] = Whole(res, std::string("token-") + kLower[c], Token(kColours[c]));
    a.markers[c] = Whole(res, std::string(kShort[c]) + "-round", Marker(kColours[c]));
    // Faces are appended in order, so face f is at index f - 1.
    for (int f = 1; f <= 6; ++f)
      a.diceFaces[c].push_back(Whole(res, std::string("dice-") + kLower[c] + "-" + std::to_string(f), DieFace(f, kColours[c])));
  }
  // Portrait order of ProfileImgRef: Red, Yellow, Blue, Green.
  const int portraitColour[4] = {board::kRed, board::kYellow, board::kBlue, board::kGreen};
  // Indexed by portrait order, not colour index: portraits[1] is the yellow one, while tokens[1]
  // is green.
  for (int i = 0; i < 4; ++i)
    a.portraits[i] = Whole(res, std::string("portrait-") + kLower[portraitColour[i]], Portrait(kColours[portraitColour[i]]));
  a.tokenCap = Whole(res, "token-cap", TokenCap());
  for (int c = 0; c < 4; ++c) {
    // The caps are always filled, with the plain cap shared by all four colours when shapes are
    // off. The badges are then left unset.
    a.shapeCaps[c] = shapes ? Whole(res, std::string("token-cap-") + kLower[c], art::ShapeCap(c)) : a.tokenCap;
    if (shapes) a.shapeBadges[c] = Whole(res, std::string("shape-badge-") + kLower[c], art::ShapeBadge(c));
  }
  a.tokenHighlight = Whole(res, "token-highlight", Highlight());
  a.soundOn = Speaker(true);
  a.soundOff = Speaker(false);
  // These two are registered as textures only, without the sprite that Whole would add.
  res.Add<Texture>("sound-on", a.soundOn);
  res.Add<Texture>("sound-off", a.soundOff);
  a.coin = Whole(res, "coin", Coin());
  // The rounded faces keep their corners round at any size: the pill's ends are half
  // circles however long or short the button.
  a.button = Whole(res, "button", Rounded("button", 256, 96, 48));
  // The border equals the corner radius, so the curves stay out of the stretched part. Across the
  // 256 pixels, 160 are left between the two ends; across the height of 96 nothing is.
  a.button->border = glm::vec4(48);
  a.panel = Whole(res, "panel", Rounded("panel", 256, 256, 36));
  a.panel->border = glm::vec4(36);
  a.disc = Whole(res, "disc", Rounded("disc", 128, 128, 64));
  // 64 on each side takes up the whole 128 pixels, so the picture is all corners.
  a.disc->border = glm::vec4(64);
  a.background = Whole(res, "background", Background());
  a.star = Whole(res, "star", StarTexture());
  a.trophy = Whole(res, "trophy", Trophy());
  // Set only once every picture is in place, so a half-filled set is not taken for a finished one.
  cache.made = true;
  return a;
}

}  // namespace ys
