// match_referee.h - an outside referee for a single-device match in the headless runner: it
// hears the board's events and looks at the board after every frame, and names the first rule
// the game breaks. The rules it holds the game to: one throw in play at a time; no throw while
// a token walks or is walked back; throws, moves and turn changes belong to the seat with the
// turn; a turn passes once, to the next seat of the turn order, never while its token walks,
// never before its seat has thrown and never with a legal move unplayed; a move spends the
// throw with a legal move, and no token is offered (highlighted) unless its move is legal;
// token positions stay on their paths; the game never waits with nothing to do.
// It changes nothing in the game.
// Depends on: engine; board (BoardEvents, DiceRoll, GameManager, Player, cookie).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class DiceRoll;
class GameManager;
class cookie;
struct BoardEvent;

class MatchReferee : public Behaviour {
 public:
  int64_t firstFrame = 0;  // world frame counted as frame 0 of the match

  // The first rule broken ("" while the match is played right) and its frame in the match.
  [[nodiscard]] const std::string& violation() const { return violation_; }
  [[nodiscard]] int64_t violationFrame() const { return violationFrame_; }

  // Frames the game may sit with nothing happening before the referee calls it a dead wait
  // (the longest pause of the rules is the 2.5 s before a computer's throw after a capture).
  static constexpr int64_t kDeadWaitFrames = 6 * 60;
  // A human who does nothing loses the turn after about 10 s: a pass that late is no fault.
  static constexpr int64_t kIdlePassFrames = 9 * 60;

  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  struct Token {
    Ref<cookie> token;
    Ref<GameObject> highlight, seat;
    int last = 0;          // index of the final home square
    bool home = false;     // reached home: it never moves again
  };
  void OnEvent(const BoardEvent& e);
  void Fail(std::string rule);
  [[nodiscard]] bool SetUp();
  [[nodiscard]] int64_t Frame() const;
  [[nodiscard]] int SeatIndex(const GameObject* seat) const;
  [[nodiscard]] std::string SeatName(const GameObject* seat) const;
  [[nodiscard]] const GameObject* TurnSeat() const;
  [[nodiscard]] int LegalMoves(const GameObject* seat, int value) const;
  [[nodiscard]] const Token* Find(const GameObject* token) const;
  // A token walking its move or being walked back, by name ("" when every token stands).
  [[nodiscard]] std::string Walking(bool walkBackToo) const;

  Ref<DiceRoll> dice_;
  Ref<GameManager> gm_;
  std::vector<Ref<GameObject>> seats_;  // the turn order
  std::vector<Token> tokens_;
  int subscription_ = 0;
  bool ready_ = false, over_ = false;
  size_t turn_ = 0;             // index into seats_ of the seat with the turn
  bool rolling_ = false;        // a throw is rolling
  bool inPlay_ = false;         // a finished throw waits to be spent
  int value_ = 0;               // its face
  int legal_ = 0;               // the legal moves it offered
  int64_t throwFrame_ = 0;      // when it ended
  int throwsThisTurn_ = 0;
  int64_t turnFrame_ = 0;       // when the turn began
  int64_t lastEventFrame_ = 0;
  std::string violation_;
  int64_t violationFrame_ = -1;
};

}  // namespace ys
