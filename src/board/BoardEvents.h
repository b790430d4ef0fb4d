// BoardEvents.h - what the single-device board does, told by the components themselves at the
// moment they do it: a throw begins and ends, a token's move starts and ends, a capture, a
// captured token back in its yard, a token home, the turn handed on, the game over. Listeners
// (the headless runner's event log and its referee) subscribe; a World without this service,
// or with no listener, reports nothing and plays the same game.
// Depends on: engine (WorldService).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/service.h"

namespace ys {

class GameObject;

enum class BoardEventKind {
  Roll,      // a throw begins (the die starts rolling)
  Throw,     // a throw ends with a face
  Move,      // a token's move starts (or a yard token without a six loses the throw)
  Arrive,    // a token's walk ends on its destination
  Capture,   // a token lands on another colour's token, which is walked back
  Yard,      // a captured token is back on its yard slot
  Home,      // a token reached its final home square
  Turn,      // the turn goes to the next seat
  GameOver,  // a seat has four tokens home
};

struct BoardEvent {
  BoardEventKind kind = BoardEventKind::Roll;
  const GameObject* seat = nullptr;   // the seat the event belongs to (Turn: the seat losing the turn)
  const GameObject* token = nullptr;  // the token that moves, arrives, captures, is home or back in the yard
  const GameObject* other = nullptr;  // Capture: the captured token; Turn: the seat receiving the turn
  int value = 0;                      // Throw: the face; Move: from; Arrive: the index reached
  int to = 0;                         // Move: the index the move ends on
  bool forced = false;                // Throw: the force-six button or the test panel fixed the face
  bool automatic = false;             // Move: chosen by the seat rather than tapped
  std::string text;                   // GameOver: the game-over text
};

class BoardEvents : public WorldService {
 public:
  using Listener = std::function<void(const BoardEvent&)>;

  // Adds a listener; the id removes it again.
  [[nodiscard]] int Subscribe(Listener l) {
    listeners_.emplace_back(++lastId_, std::move(l));
    return lastId_;
  }
  void Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
  }
  void Emit(const BoardEvent& e) const {
    for (const auto& [id, l] : listeners_) l(e);
  }
  [[nodiscard]] bool empty() const { return listeners_.empty(); }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

}  // namespace ys
