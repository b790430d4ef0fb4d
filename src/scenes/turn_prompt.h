// turn_prompt.h - who plays, on screen: each seat of a single-device match gets a name
// ("You", "Computer 1..3" against the computer; the colour in pass-and-play), the seat with
// the turn is lit in its colour, and one line under the top bar says what happens now
// ("Your turn — tap the die", "Blue's turn — tap the die", "Roll again — tap the die",
// "No move — turn passes", "Computer 1 is thinking…"). On the online board the same line
// says whose turn it is by the player's name ("Your turn — tap the die", "Bob's turn",
// "Bob throws…") and stands in for the game's own turn label. It reads the match and
// changes nothing of it. Other screens reuse PromptLine for their own one-line prompts.
// Depends on: engine, ui; DiceRoll, GameManager, Player, cookie (board); DiceRollMultiplayer
// (online).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class Button;
class DiceRoll;
class DiceRollMultiplayer;
class GameManager;
class Player;
class cookie;

// The name a seat goes by on screen, from the seat's place in the match.
// `computerMode`: seat 0 is "You", the others "Computer 1..3" by seat order; otherwise the
// seat's colour ("Blue").
[[nodiscard]] std::string SeatDisplayName(bool computerMode, int seatIndex, int computerNumber,
                                          const std::string& colour);

class TurnPrompt : public Behaviour {
 public:
  Ref<Text> line;                       // the prompt line under the top bar
  Ref<Text> gameTurnLabel;              // the game's own turn label, hidden while this one shows
  Ref<GameObject> seatList;             // playerlistobj: seats PlayerOne..PlayerFour
  std::array<Ref<Text>, 4> seatNames;   // one name label per seat
  Ref<DiceRoll> dice;
  Ref<DiceRollMultiplayer> onlineDice;
  Ref<GameManager> gm;

  void LateUpdate() override;

  // What the line says now (tests read it).
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  void NameSeats();
  // The line of an online match (from the turn holder's name and this device's place in it).
  [[nodiscard]] std::string OnlineLine() const;
  void Light(GameObject* turnSeat);
  GameObject* SeatObject(int i);
  const std::vector<Ref<cookie>>& TokensOf(GameObject* seat);

  // What the line said last: it is made again only when one of these changes.
  struct Said {
    int says = -1;  // -1: nothing said yet
    int seat = -1;
    int number = 0;
    bool computer = false, you = false;
    bool operator==(const Said&) const = default;
  };

  std::string text_;
  Said said_;
  bool named_ = false;
  Ref<GameObject> seat_;     // the seat whose turn was seen last frame
  bool wasRolling_ = false;
  bool thrown_ = false;      // this seat has thrown and not yet been handed the die again
  bool again_ = false;       // the seat keeps the turn after a six, a capture or a token home
  std::array<std::string, 4> names_;
  std::array<Color, 4> plate_{};  // each seat plate's own colour, put back when the turn moves
  bool platesKept_ = false;
  std::array<Ref<GameObject>, 4> seatObjects_;
  int seatIndex_ = -1;       // the place of seat_ in the seat list
  // The seat lit last; none until the plates are first painted.
  std::optional<const GameObject*> lit_;
  Ref<GameObject> litSeat_;  // the same seat, to tell a seat gone from a new one at its address
  Ref<GameObject> dieObject_;  // the die whose button is kept
  Ref<Button> dieButton_;
  Ref<Player> tokensOf_;  // the seat whose tokens are kept
  std::vector<Ref<cookie>> tokens_;
};

}  // namespace ys
