// tapper.h - the built-in player of the headless runner (and of the window's demo): on the
// turn of a seat it plays, it taps the die when the die can be tapped, then the first
// highlighted token in the seat's token order. The die's button is pressed as the event
// system's click does; the token is moved by a tap on its square (TapSquareOf). TapControl
// hit-tests a control at its place on the screen, as a finger would (a control covered by
// another one is pressed directly); the runner presses the start screens with it. The tapper
// plays "PlayerOne" in "Computer" mode, every seat in "Local Multiplayer" when told to.
// Depends on: engine, ui; DiceRoll, Player, GameManager (board); token_taps.h.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class Button;

// Taps a control: hit-tests the screen at its centre as the event system does and clicks it
// when it is what a finger there would hit (Tapped), otherwise presses it (Pressed). None when the object has no
// button that can be pressed now.
enum class TapResult { None, Tapped, Pressed };
TapResult TapControl(World& w, GameObject* control);

// Taps the token's square as a finger would, off the token's own picture (in the yard, the
// far side of the yard); the board's tap area moves the square's first movable token. False
// when the token is on no board.
bool TapSquareOf(World& w, GameObject* token);

// What the tapper did last (read by the match observer to tell taps from automatic moves).
struct TapRecord {
  Ref<GameObject> lastToken;   // the token tapped most recently
  int64_t lastTokenFrame = -1; // frame of that tap
  int64_t dieTaps = 0, tokenTaps = 0;
};

class BuiltInTapper : public Behaviour {
 public:
  bool allSeats = false;  // play every seat (Local Multiplayer), not only "PlayerOne"
  int reactionFrames = 1; // frames a control must stay tappable before the tap
  TapRecord* record = nullptr;

  void Start() override;
  void Update() override;

 private:
  // A seat's tokens with their highlight and button, found once per seat.
  struct TokenParts {
    Ref<GameObject> token, highlight;
    Ref<Button> button;
  };
  struct SeatParts {
    Ref<GameObject> seat;
    std::vector<TokenParts> tokens;
  };
  [[nodiscard]] bool Plays(const GameObject* seat) const;
  [[nodiscard]] const SeatParts& PartsOf(GameObject* seat);
  class DiceRoll* dice_ = nullptr;
  Ref<Behaviour> diceRef_;
  Ref<Button> dieButton_;
  std::vector<SeatParts> seats_;
  int waited_ = 0;
  int turnSeen_ = -1;      // the turn index seat_ was found for; -1 while no match runs
  Ref<GameObject> seat_;
  bool plays_ = false;
};

}  // namespace ys
