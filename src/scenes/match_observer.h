// match_observer.h - the event log of a single-device match: it hears what the board's
// components report as they do it (BoardEvents) and writes one JSON object per event, with
// the frame of the match it happened in. It changes nothing; docs/scene.md lists every event
// and field.
// Depends on: engine, nlohmann-json; board (BoardEvents, GameManager, cookie).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace ys {

class GameManager;
struct BoardEvent;

class MatchObserver : public Behaviour {
 public:
  using Sink = std::function<void(nlohmann::ordered_json)>;

  Sink sink;                     // receives each event (no sink: nothing is written)
  int match = 0;                 // "match" of every event
  int64_t firstFrame = 0;        // world frame counted as frame 0 of the match

  // Counts kept for the runner.
  int throws = 0, moves = 0, captures = 0, turns = 0;
  bool gameOver = false;
  std::string gameOverText;
  int winnerSeat = -1;

  void Start() override;
  void OnDestroy() override;

  // Frame number within the match.
  [[nodiscard]] int64_t frame() const;

 private:
  void OnEvent(const BoardEvent& e);
  [[nodiscard]] nlohmann::ordered_json Base(const char* ev) const;
  [[nodiscard]] int SeatIndex(const GameObject* seat) const;

  Ref<GameManager> gm_;
  int subscription_ = 0;
};

}  // namespace ys
