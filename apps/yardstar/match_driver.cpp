// match_driver.cpp - pressing the start screens and restarting, for --demo and for
// starting a chosen match from the command line. Depends on: scenes (scene names, tapper).
#include "match_driver.h"

#include "scenes/scenes.h"
#include "scenes/tapper.h"

namespace ys {

MatchDriver* AddMatchDriver(World& w, const MatchChoice& choice) {
  GameObject* g = w.CreateGameObject("MatchDriver");
  w.DontDestroyOnLoad(g);
  auto* d = g->AddComponent<MatchDriver>();
  d->choice = choice;
  return d;
}

void MatchDriver::Update() {
  World& w = world();
  if (w.sceneLoadCount() != seenLoads_) {  // a new board scene: go through its screens
    seenLoads_ = w.sceneLoadCount();
    step_ = 0;
    wait_ = choice.framesBetweenPresses;
    overFor_ = 0;
    presses_ = scene::StartPresses(choice.mode == "Local Multiplayer", choice.players != 2, choice.colour);
  }
  constexpr int kPresses = static_cast<int>(std::tuple_size_v<decltype(presses_)>);
  if (step_ < kPresses) {
    if (--wait_ > 0) return;
    if (GameObject* g = w.Find(presses_[step_])) TapControl(w, g);
    wait_ = choice.framesBetweenPresses;
    if (++step_ == kPresses && choice.tapper) {
      auto* t = w.CreateGameObject("DemoTapper")->AddComponent<BuiltInTapper>();
      t->allSeats = choice.mode == "Local Multiplayer";
      t->reactionFrames = 20;  // a human-looking pause before each tap
    }
    return;
  }
  if (!choice.restart) return;
  GameObject* over = w.Find(scene::kGameOverPanel);
  overFor_ = over ? overFor_ + 1 : 0;
  if (overFor_ >= choice.framesBeforeRestart)
    if (GameObject* again = w.Find(scene::kRestartButton)) {
      TapControl(w, again);
      overFor_ = 0;
    }
}

}  // namespace ys
