// pause_menu.h - the pause control of a single-device match and the menu it opens: resume,
// restart with the same settings, back to the start screen, the music and click switches and
// the rules in a few illustrated pages. While the menu is open (or an advert shows during the
// match) the match's clock stands still. During a match Escape and the back key open the menu
// and a second press quits; with no match they quit at once. Online matches are shared with
// other devices and are never paused.
// Depends on: engine, ui, host (HostFlags), ads; DiceRoll, GameManager (board); game_art.h,
// game_over_view.h (the replay).
#pragma once
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class DiceRoll;
class GameManager;
struct GameArt;

namespace scene {
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kPausePanel = "PausePanel";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kPauseRestartButton = "PauseRestartButton";
inline constexpr const char* kPauseHomeButton = "PauseHomeButton";
inline constexpr const char* kRulesButton = "RulesButton";
inline constexpr const char* kRulesPanel = "RulesPanel";
inline constexpr const char* kRulesNext = "RulesNext";
inline constexpr const char* kRulesPrev = "RulesPrev";
inline constexpr const char* kRulesClose = "RulesClose";
}  // namespace scene

class PauseMenu : public Behaviour {
 public:
  Ref<DiceRoll> dice;
  Ref<GameManager> gm;
  Ref<GameObject> pauseButton, panel, rules;
  std::vector<Ref<GameObject>> pages;  // children of the rules panel, one shown at a time
  Ref<Text> pageNumber;

  void Update() override;
  void OnDestroy() override;

  // A single-device match runs (set up and not yet won).
  [[nodiscard]] bool MatchRunning() const;
  [[nodiscard]] bool MenuOpen() const;
  [[nodiscard]] bool Paused() const { return paused_; }
  void Open();
  void Resume();
  void ShowRules(bool show);
  void TurnPage(int by);
  [[nodiscard]] int Page() const { return page_; }
  // Leaves the match: a new one with the same settings, or the start screen.
  void Restart();
  void Home();

 private:
  void SetPaused(bool paused);
  // Lifts the sound switches' short tap block by real time while the match's clock stands.
  void ReleaseTapBlock();
  bool paused_ = false;
  double blockedSince_ = -1;  // real time the tap block was first seen while paused; -1: none
  float scaleBefore_ = 1;
  int page_ = 0;
};

// Builds the pause control, the menu and the rules pages under the canvas `root`, above the
// board and the coin panels.
PauseMenu* BuildPauseMenu(World& w, Transform* root, const GameArt& art, DiceRoll* dice, GameManager* gm);

}  // namespace ys
