// game_over_view.h - the game-over card players read: a headline ("You win!", "Blue wins",
// "Computer 2 (Green) wins") in the winner's colour with the winner's portrait, and in
// four-seat games the standing of every seat (the winner first, then by tokens home and
// distance covered). The game's own line stays in its label. Also the replay: "Play again"
// remembers the match's settings, and after the scene is built again the start screens are
// pressed through with them, so the next match starts at once.
// Depends on: engine, ui; DiceRoll, GameManager, Player (board); turn_prompt.h.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class DiceRoll;
class GameManager;

class GameOverView : public Behaviour {
 public:
  Ref<Text> headline;
  Ref<Text> standings;   // "1st You · 2nd Computer 1 (Green) · ..." (four seats only)
  Ref<Image> portrait;   // the winner's portrait
  Ref<Image> ring;       // a disc behind it in the winner's colour
  Ref<Image> shapeBadge; // on the portrait: the winner's colour-blind shape, as on the seat
  Ref<GameObject> seatList;
  Ref<GameManager> gm;

  void OnEnable() override;

  // The seats in play by standing: the winner first (index into PlayerOne..PlayerFour).
  [[nodiscard]] std::vector<int> Standings() const;

 private:
  // The headline, the ring in the winner's colour (gold when none) and the seat's portrait.
  void ShowWinner(const std::string& text, int colour, Transform* seat);
};

// The settings of the match to start again after the scene reloads (kept by the World).
struct ReplaySettings {
  bool local = false;   // pass-and-play; otherwise against the computer
  bool fourPlayers = true;
  std::string colour = "Red";
  int sceneLoads = 0;   // the World's scene loads when it was asked for
};
class MatchReplay : public WorldService {
 public:
  std::optional<ReplaySettings> pending;
};

// Presses the start screens through with the pending replay settings, one control a frame.
class ReplayStarter : public Behaviour {
 public:
  void Update() override;

 private:
  int step_ = -1;
  int tries_ = 0;
  ReplaySettings settings_;
};

// "Play again": remembers the settings of the match (single-device modes) and reloads.
void PlayAgain(GameManager& gm);

}  // namespace ys
