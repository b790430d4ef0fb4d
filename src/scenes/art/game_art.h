// game_art.h - every picture of the menu-and-board scene, generated at start-up with the
// CPU rasteriser (no image files): the board in its four orientations, tokens and their
// highlight ring, die faces with pips in the four colours, seat portraits, colour markers,
// sound-toggle faces, coin, buttons and panels. Made once per World and registered in its
// Resources by name; a reloaded scene reuses them.
// Depends on: engine, media/texture.h, scenes/art/raster.h, scenes/board_layout.h.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

// Sizes of the generated pictures; a headless World may ask for a small board picture.
class ArtSettings : public WorldService {
 public:
  int boardPixels = 960;  // side of the board picture (one pixel per canvas unit)
  // Each colour's tokens, home column and yard also carry its own shape (a colour-blind aid).
  bool colourBlindShapes = true;
};

struct GameArt {
  // The board picture per orientation, indexed as GameManager.Gameboardobjimages: entry k is
  // the board as built turned clockwise by k quarter turns (Blue 0, Yellow 1, Green 2, Red 3),
  // so the picture of the local colour matches the squares once the board is turned.
  std::array<std::shared_ptr<Texture>, 4> boardPictures;
  std::array<std::shared_ptr<Sprite>, 4> tokens;       // by colour (Red, Green, Yellow, Blue)
  std::shared_ptr<Sprite> tokenCap;                    // white ring and gloss drawn over a token
  std::array<std::shared_ptr<Sprite>, 4> shapeCaps;    // by colour: the cap with the colour's shape
  std::array<std::shared_ptr<Sprite>, 4> shapeBadges;  // by colour: the shape on a disc (seat portraits); none with shapes off
  std::shared_ptr<Sprite> tokenHighlight;              // ring shown round a movable token
  std::array<std::vector<std::shared_ptr<Sprite>>, 4> diceFaces;  // by colour, faces 1..6
  std::array<std::shared_ptr<Sprite>, 4> portraits;    // as GameManager.ProfileImgRef: Red, Yellow, Blue, Green
  std::array<std::shared_ptr<Sprite>, 4> markers;      // by colour: "r-round", "g-round", "y-round", "b-round"
  std::shared_ptr<Texture> soundOn, soundOff;
  std::shared_ptr<Sprite> coin, button, panel, disc, background, star, trophy;
};

// The World's art, generated on first use.
const GameArt& LoadGameArt(World& world);

namespace art {
// The board as built (Blue bottom-left, Red top-left, Green top-right, Yellow bottom-right),
// `pixels` wide and high: everything that turns with the board (squares, yards, arrows), none
// of the marks that stay upright.
[[nodiscard]] std::shared_ptr<Texture> DrawBoardPicture(int pixels);
// Where a picture point (x right, y down, in a square picture `size` pixels wide) goes when
// the picture is turned clockwise by `quarterTurns`, as RotatedClockwise turns it.
[[nodiscard]] glm::vec2 TurnedClockwise(glm::vec2 point, int quarterTurns, float size);
// The board picture turned by `quarterTurns` with the marks that stay upright drawn over it
// at the places their squares turned to: the star squares' stars and the centre star, point up.
[[nodiscard]] std::shared_ptr<Texture> WithUprightMarks(const Texture& turned, int quarterTurns);
}  // namespace art

}  // namespace ys
