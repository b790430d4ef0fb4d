// token_taps.h - taps on the board's squares. A tap anywhere on a square that holds a token
// the player on this device may move now moves that token (the first of them; tokens of one
// seat on one square have walked equally far); with a six, a tap anywhere in the seat's yard
// brings out its first yard token. A square's tap area reaches past the square to at least
// 44 points at 540 x 960; a tap that falls on no such square but within reach of several
// opens the chooser (square_chooser.h) so the player picks. The tokens keep their buttons:
// a resolved tap presses the token's own button, so every rule of a move stays in one place.
// Works on both boards: the single-device board's `cookie` and the online board's `cookieMul`
// (on the online board only the local seat's tokens, while it holds the turn).
// Depends on: engine, ui (TapArea, Canvas); cookie, Player, DiceRoll (board); cookieMul,
// Playermul, DiceRollMultiplayer (online); board_layout.h, square_chooser.h.
//
// The object carries a RectTransform over the whole board, a bare Graphic (hit by taps,
// never drawn) and a TapArea; it is the board's last child, so it lies over the tokens.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class SquareChooser;

class TokenTaps : public Behaviour {
 public:
  Ref<SquareChooser> chooser;  // set by the scene

  void Start() override;

  // What a tap at `screen` (pixels, bottom-left origin) does: moves a token, opens the
  // chooser, or nothing.
  void OnTap(glm::vec2 screen);

  // True when the player on this device may move the token now by tapping it: its seat has
  // the turn and is played here by a person, a throw waits for a token, and the throw fits.
  [[nodiscard]] bool TappableHere(GameObject* token) const;
  // The tokens of this board that TappableHere, in seat order.
  [[nodiscard]] std::vector<GameObject*> Tappable() const;
  // A world point (canvas units) a finger could tap to move the token: on its square but
  // well off its own picture (in the yard, the far side of the yard from its slot). None
  // when the token is not on this board.
  [[nodiscard]] std::optional<glm::vec2> TapPointFor(GameObject* token) const;
  // The squares of a token's path it has still to walk to its final home square (0 home).
  [[nodiscard]] static int SquaresToGo(GameObject* token);

 private:
  [[nodiscard]] Transform* Squares() const;
  [[nodiscard]] class DiceRollMultiplayer* OnlineDice() const;
  Ref<GameObject> squares_;
  mutable Ref<Behaviour> onlineDice_;  // found once
};

}  // namespace ys
