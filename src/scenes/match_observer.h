// match_observer.h - watches a single-device match and reports what happens, one event at a
// time, by comparing the components' state with the previous frame (it changes nothing):
// throws, token moves and arrivals, captures, captured tokens back in the yard, tokens home,
// turn changes and the game over. Runs in LateUpdate, after the frame's play.
// Depends on: engine, nlohmann-json; DiceRoll, GameManager, Player, cookie (board); tapper.h.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "scenes/tapper.h"

namespace ys {

class DiceRoll;
class GameManager;
class cookie;
class Collider2D;

class MatchObserver : public Behaviour {
 public:
  using Sink = std::function<void(nlohmann::ordered_json)>;

  Sink sink;                     // receives each event (no sink: nothing is reported)
  int match = 0;                 // "match" of every event
  int64_t firstFrame = 0;        // world frame counted as frame 0 of the match
  const TapRecord* taps = nullptr;

  // Counts kept for the runner.
  int throws = 0, moves = 0, captures = 0, turns = 0;
  bool gameOver = false;
  std::string gameOverText;
  int winnerSeat = -1;

  void Start() override;
  void LateUpdate() override;

  // Frame number within the match.
  [[nodiscard]] int64_t frame() const;

 private:
  struct TokenState {
    Ref<cookie> token;
    Ref<Collider2D> col;  // found once: the per-frame comparison stays cheap
    bool moving = false, touched = false, out = false, home = false, collider = true;
    int step = 0;
    Ref<GameObject> touch;
  };
  void Emit(nlohmann::ordered_json ev);
  nlohmann::ordered_json Base(const char* ev) const;
  [[nodiscard]] int SeatIndex(const GameObject* seat) const;
  [[nodiscard]] int OwnerSeat(const cookie& c) const;
  [[nodiscard]] static std::string SquareName(const cookie& c, int index);
  void Snapshot();
  void ReportMove(TokenState& s, cookie& c, int from, int to);

  Ref<DiceRoll> dice_;
  Ref<GameManager> gm_;
  std::vector<TokenState> tokens_;
  bool rolling_ = false;
  Ref<GameObject> rollingSeat_;  // the seat whose throw is rolling
  int number_ = 0;
  int index_ = 0;
  bool started_ = false;  // the match has been set up (AllPlayers filled)
};

}  // namespace ys
