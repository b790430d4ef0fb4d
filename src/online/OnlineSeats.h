// OnlineSeats.h - lookups the online board components share: a seat by its name, a token of a
// seat by its number, the number in a token's name, safe squares, the online dice controller,
// and the one-line log of a remote call dropped because its sender may not send it.
// Depends on: engine; GameManager (board).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/engine.h"

namespace ys {

class GameManager;
class DiceRollMultiplayer;
class Playermul;
class cookieMul;

// The number after the first "_" of a token name ("Red_3" -> 3); -1 when there is none or it
// is not a whole number 1..4.
[[nodiscard]] int TokenNumber(std::string_view tokenName);
// A square where nothing is captured: named "safe" or tagged "Star".
[[nodiscard]] bool IsSafeSquare(const GameObject* square);
// The seat object (a child of the seat list) named `seatName`, or nullptr.
[[nodiscard]] GameObject* SeatNamed(const GameManager* gm, std::string_view seatName);
// Token `number` (1-based) of the seat's colour group, or nullptr.
[[nodiscard]] cookieMul* TokenOfSeat(GameObject* seat, int number);
// The online dice controller on the main camera (or anywhere in the scene), or nullptr.
[[nodiscard]] DiceRollMultiplayer* OnlineDiceOf(World& w);

// Remote calls a device refuses, logged once per sender and call name (a peer repeating a
// refused call cannot flood the log); every refusal is counted.
class DroppedCalls {
 public:
  // Logs "<who>: <call> from actor <sender> dropped: <why>" the first time for this pair.
  void Drop(World& w, std::string_view who, std::string_view call, int sender, std::string_view why);
  [[nodiscard]] uint64_t count() const { return count_; }

 private:
  std::set<std::pair<int, std::string>> logged_;
  uint64_t count_ = 0;
};

}  // namespace ys
