// scene_parts.h - the pieces of the board scene and how the top-level builder wires them.
// Internal to src/scenes. Depends on: engine, ui, game_art.h.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "scenes/art/game_art.h"

// Sets `obj.field = value` when the component declares that field. The online components
// are seams that grow with the online work; the scene fills their fields once they exist.
#define YS_WIRE(obj, field, value)                                            \
  [&](auto& o_) {                                                             \
    if constexpr (requires { o_.field = (value); }) o_.field = (value);       \
  }(obj)

namespace ys {

class GameManager;

// Network view ids of the online board's objects: the same on every device (scene views,
// owned by the master client). The lobby's view is kLobbyViewId (lobby_panels.h).
namespace viewid {
inline constexpr int kOnlineDice = 20;    // the main camera (DiceRollMultiplayer, turn window)
inline constexpr int kSeat = 30;          // + seat index 0..3 (Playermul)
inline constexpr int kOnlineToken = 100;  // + colour index * 4 + token index (cookieMul)
}  // namespace viewid

struct BuiltBoard {
  GameObject* root = nullptr;
  GameObject* picture = nullptr;            // child 0
  RawImage* pictureImage = nullptr;
  std::array<GameObject*, 4> groups{};      // by colour index (Red, Green, Yellow, Blue)
  std::array<std::array<GameObject*, 4>, 4> tokens{};
  std::vector<GameObject*> track;           // 52 track squares
  int squareCount = 0;
};

// One board under `parent`: child 0 the picture area, then the colour groups "Red",
// "Green", "Yellow", "Blue" (four tokens each), then "Squares". `online` builds the board of
// the online modes (locationmangermultiplayer, cookieMul, safe squares named "safe"). Its
// pop-ups (the token chooser) go under `overlays`: outside the board's area, which clips the
// board, so that they show whole and take taps anywhere.
BuiltBoard BuildBoard(World& w, Transform* parent, const std::string& name, bool online, const GameArt& art,
                      Transform* overlays);

struct BuiltSeats {
  GameObject* list = nullptr;
  std::array<GameObject*, 4> seats{};
  GameObject* die = nullptr;
  Image* dieImage = nullptr;
  Button* dieButton = nullptr;
  GameObject* rpcpass = nullptr;
  std::array<Text*, 4> names{};  // each seat's display name (its last child)
};

// The seat list `playerlistobj` with its four seats and "rpcpass".
BuiltSeats BuildSeats(World& w, Transform* parent, const GameArt& art);

}  // namespace ys
