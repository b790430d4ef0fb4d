// DiceScript.h - scripted die results for the headless runner and tests: a queue of faces
// that the die takes, one per finished throw, while any are left. A World without this
// service (or with an empty queue) throws as usual, so the game is unchanged when unused.
// Depends on: engine (WorldService).
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "platform/engine/service.h"

namespace ys {

class DiceScript : public WorldService {
 public:
  DiceScript() = default;
  explicit DiceScript(const std::vector<int>& faces) : queue_(faces.begin(), faces.end()) {}

  // Appends a face (1..6; anything else is dropped, a die has no such face).
  void Push(int face) {
    if (face >= 1 && face <= 6) queue_.push_back(face);
  }
  // The next scripted face, taken off the queue; empty once the script is used up.
  [[nodiscard]] std::optional<int> Next() {
    if (queue_.empty()) return std::nullopt;
    const int v = queue_.front();
    queue_.pop_front();
    ++taken_;
    return v;
  }
  [[nodiscard]] bool empty() const { return queue_.empty(); }
  [[nodiscard]] size_t remaining() const { return queue_.size(); }
  // Faces handed out so far.
  [[nodiscard]] size_t taken() const { return taken_; }
  void Clear() { queue_.clear(); }

 private:
  std::deque<int> queue_;
  size_t taken_ = 0;
};

}  // namespace ys
