// match_save.h - a single-device match kept in the store so that quitting or a crash loses
// nothing: whenever the board is still and the seat with the turn has a throw to make, the
// match (mode, seats, colour, whose turn, every token's place on its path) is written under
// one key, which the store commits as one transaction. A won match clears it. The start
// screen then offers "Continue": the same match is set up again and its tokens and turn put
// back where they were.
// Depends on: engine, ui, prefs; DiceRoll, GameManager, Player, cookie (board); game_over_view.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "platform/engine/engine.h"

namespace ys {

class DiceRoll;
class GameManager;
struct GameArt;

inline constexpr const char* kSavedMatchKey = "SavedMatch";
namespace scene {
inline constexpr const char* kContinueButton = "ContinueButton";
}

struct SavedMatch {
  bool local = false;  // pass-and-play; otherwise against the computer
  bool fourPlayers = true;
  std::string colour = "Red";
  int turn = 0;  // index into the turn order (the local colour's seat is 0)
  std::array<std::array<int, 4>, 4> steps{};  // path index of each token, by colour index
  bool operator==(const SavedMatch&) const = default;
};

// "1|C|4|Red|0|0,0,0,0,..." (16 path indices). Decode refuses anything else, and values out
// of range: the store is a file anyone can edit.
[[nodiscard]] std::string EncodeMatch(const SavedMatch& m);
[[nodiscard]] std::optional<SavedMatch> DecodeMatch(const std::string& text);

// The match the scene is showing, read off the board (none unless one is set up).
[[nodiscard]] std::optional<SavedMatch> ReadMatch(const GameManager& gm, const DiceRoll& dice);
// Puts the tokens and the turn of `m` onto a freshly set-up match with the same settings.
// False (and nothing changed) when a place does not fit the board.
bool ApplyMatch(GameManager& gm, DiceRoll& dice, const SavedMatch& m);

// The match to put back after the scene is built again (kept by the World).
class MatchResume : public WorldService {
 public:
  std::optional<SavedMatch> pending;
};

// Keeps the store's copy of the match up to date, puts a continued match back, and shows the
// "Continue" control on the start screen while a saved match exists.
class MatchKeeper : public Behaviour {
 public:
  Ref<DiceRoll> dice;
  Ref<GameManager> gm;
  Ref<GameObject> continueButton, modePanel;

  void Start() override;
  void LateUpdate() override;
  // What "Continue" does: the saved match is started again.
  void Continue();

 private:
  std::optional<SavedMatch> restore_;
  std::optional<SavedMatch> lastSaved_;  // what the store holds, as this keeper wrote it
  // The turn, seat count and throws so far when the still board was last read.
  struct Read {
    int turn = 0;
    size_t seats = 0;
    int64_t throws = 0;
    bool operator==(const Read&) const = default;
  };
  std::optional<Read> read_;
};

// Adds the "Continue" control to the start screen `startScreen` and the keeper.
MatchKeeper* AddMatchKeeper(World& w, Transform* startScreen, GameObject* modePanel, const GameArt& art, DiceRoll* dice,
                            GameManager* gm);

}  // namespace ys
