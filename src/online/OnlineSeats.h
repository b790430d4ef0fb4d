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
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

namespace ys {

class GameManager;
class DiceRollMultiplayer;
class Playermul;
class cookieMul;
class NetClient;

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

// One colour per player on every device. The colours go round the board in a fixed order and
// every device turns the board to put itself in seat 0, so the table's colours are one turn of
// that order along the join order (two players sit opposite). Of the four turns, the one that
// gives the most players the colour they chose is taken; of equal ones, the one that gives the
// earliest player in the join order its choice, then the one that makes the first player Red.
// `wanted`: a colour index (ColourIndex) or -1 per join position; the result: each position's.
[[nodiscard]] std::vector<int> TableColours(const std::vector<int>& wanted);

// The player property that holds the colour a player chose for the board ("Red", ...).
inline constexpr const char* kColourProperty = "color";
// The room property the starter writes just before the start: each player's colour, as its
// actor number and colour name followed by "_" ("1Red_2Yellow_"), so every device lays out the
// same colours whatever choice was still on its way.
inline constexpr const char* kRoomColours = "colors";

// The colours of the room's players in join order, from their choices (the starter's view).
[[nodiscard]] std::string TableColoursText(const NetClient& net);
// The colour the local player plays in the room's match: what the starter published, or else
// what this device makes of the players' choices; "" outside a room.
[[nodiscard]] std::string LocalTableColour(NetClient& net);

// Keeps the local player's "color" equal to the colour chosen on this device while it sits in a
// board room before the match (the master client rewrites everyone's properties on a newcomer
// or a leave). The duel's rooms keep "color" for their trees and are left alone.
class ColourClaim : public NetworkBehaviour {
 public:
  void Update() override;
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view) const override { return false; }

 private:
  Ref<GameManager> gm_;
};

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
