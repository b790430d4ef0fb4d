// match_driver.h - starts a match by itself and, for --demo, keeps it playing: after each
// load of the board scene it presses the start-screen controls (mode, player count, next,
// colour, start) as a player would, adds the built-in tapper for PlayerOne when asked, and
// after a game over presses "Play again" a few seconds later.
// Depends on: engine, scenes (names of the controls, tapper).
#pragma once
#include <array>
#include <string>

#include "platform/engine/engine.h"

namespace ys {

struct MatchChoice {
  std::string mode = "Computer";  // "Computer" or "Local Multiplayer"
  int players = 4;
  std::string colour = "Red";
  bool tapper = false;            // the built-in tapper plays PlayerOne (every seat in local play)
  bool restart = false;           // press "Play again" after a game over
  int framesBetweenPresses = 20;  // so a viewer sees each screen
  int framesBeforeRestart = 240;
};

// Lives on an object kept across scene loads.
class MatchDriver : public Behaviour {
 public:
  MatchChoice choice;
  void Update() override;

 private:
  int seenLoads_ = -1;
  int step_ = 0;
  int wait_ = 0;
  int overFor_ = 0;
  std::array<std::string, 5> presses_;  // this scene's start-screen controls, in order
};

// Creates the driver object (kept across scene loads).
MatchDriver* AddMatchDriver(World& w, const MatchChoice& choice);

}  // namespace ys
