// sim_runner.h - plays whole single-device matches headless through the real board scene
// and components, frame by frame with a fixed step: the start screens are driven by their
// controls, the built-in tapper plays the human seats, a match observer writes the event
// log (one JSON object per line) and a referee checks the rules on every frame: the first
// rule broken ends the match. Used by yardstar-sim and by tests, in-process.
// Depends on: engine, prefs, ui, physics2d; scenes (board scene, tapper, match observer);
// board (DiceScript).
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "scenes/tapper.h"

namespace ys {

struct SimOptions {
  int players = 4;                 // 2 or 4
  std::string colour = "Red";      // the local colour (seat 0)
  std::string mode = "Computer";   // "Computer" or "Local Multiplayer"
  uint64_t seed = 1;
  std::vector<int> dice;           // scripted faces, used one per throw, then random
  int64_t maxFrames = 500000;      // per match; reaching it leaves the match unfinished
  float dt = 1.0f / 60.0f;
  int boardPixels = 96;            // board picture size (nothing is drawn headless)
  bool verbose = false;            // engine log to standard error
  bool referee = true;             // check the rules on every frame; a broken rule ends the match
};

struct MatchResult {
  int match = 0;
  bool finished = false;
  int64_t frames = 0;
  int winnerSeat = -1;
  std::string gameOverText;
  int throws = 0, moves = 0, captures = 0, turns = 0;
  std::string violation;           // the first rule the game broke ("" when none)
  int64_t violationFrame = -1;
};

// Checks the options; an empty string when they are usable, else a one-line reason.
[[nodiscard]] std::string ValidateSimOptions(const SimOptions& o);
// Parses "6,3,1" into faces; false with a reason on anything that is not a face 1..6.
[[nodiscard]] bool ParseDiceList(const std::string& text, std::vector<int>& out, std::string& reason);

class SimRunner {
 public:
  // `events`: where the JSON lines go (nullptr: no event log).
  explicit SimRunner(SimOptions options, std::ostream* events = nullptr);
  ~SimRunner();
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  // Plays the next match: reloads scene 0, goes through the start screens, plays until the
  // game-over panel shows, the referee sees a rule broken or the frame limit is reached.
  MatchResult RunMatch();

  [[nodiscard]] World& world() { return *world_; }
  [[nodiscard]] const TapRecord& taps() const { return taps_; }
  [[nodiscard]] int matchesPlayed() const { return match_; }

 private:
  void Step();
  void Press(const std::string& objectName);
  void Write(const nlohmann::ordered_json& j);

  SimOptions opt_;
  std::ostream* events_;
  std::unique_ptr<World> world_;
  TapRecord taps_;
  int match_ = 0;
  bool lastFinished_ = false;
  int64_t matchStart_ = 0;
};

// The single-device board of a built scene as JSON: for each colour its tokens' names, its
// path (token 1's: yard slot, start square, track, home column, final home square) as square
// objects with name, tag and whether the square is safe, and every token's yard slot.
[[nodiscard]] nlohmann::ordered_json DumpBoard(World& w);

}  // namespace ys
