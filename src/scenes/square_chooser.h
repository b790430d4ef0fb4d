// square_chooser.h - the small chooser a tap opens when it falls between squares that each
// hold a token the player may move: one large button per token, in the order their squares
// lie on the screen, each captioned with the squares the token has still to go. A choice
// moves that token; a tap anywhere else, or the end of the chance to move (the turn passed,
// the throw spent), closes the chooser and moves nothing.
// Depends on: engine, ui; token_taps.h, game_art.h.
//
// Built as the board's last child: "Backdrop" (a faint shade over the screen that closes the
// chooser), "Panel" with "Title" and the buttons "Choice1".."Choice4", each with its picture
// (the token's body, its cap over it) and its caption "ToGo". While open it keeps itself upright and at full size, whatever the
// turn and zoom of the board.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class TokenTaps;
class Button;
class Image;
class Text;
struct GameArt;

class SquareChooser : public Behaviour {
 public:
  static constexpr int kMaxChoices = 4;
  Ref<TokenTaps> taps;

  // Shows one button for each of `tokens` (at most kMaxChoices) near the world point `near`.
  void Open(const std::vector<GameObject*>& tokens, glm::vec2 near);
  void Close();
  // The player picked choice `i` (0-based): the chooser closes and that token moves.
  void Choose(int i);
  [[nodiscard]] bool isOpen() const { return gameObject().activeSelf(); }
  [[nodiscard]] const std::vector<Ref<GameObject>>& choices() const { return choices_; }

  void Update() override;

  // The chooser's objects under the board `root`, closed; `taps` is the board's tap area.
  static SquareChooser* Build(World& w, Transform* root, TokenTaps* taps, const GameArt& art);

 private:
  struct Slot {
    Ref<GameObject> object;
    Ref<Image> picture, cap;
    Ref<Text> toGo;
  };
  Ref<GameObject> panel_;
  std::vector<Slot> slots_;
  std::vector<Ref<GameObject>> choices_;
};

}  // namespace ys
