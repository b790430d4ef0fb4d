// cookieMul.h - one token of the online board. Every device walks every token itself, square
// by square, from the turn holder's broadcast "foundsamecookie"; a capture is found by each
// device's own trigger on the landing square, and the captured token is walked back to its
// yard two frames per square. Tokens are named by their seat's name and their number, never
// by the object a call arrives on: the same scene token stands for different players on
// different devices.
// Depends on: engine, net (NetworkBehaviour), physics2d, ui; Playermul, DiceRollMultiplayer,
// OnlineSeats (online); GameManager (board).
//
// The token object carries a BoxCollider2D trigger, an Image, a Button bound to objectmove, a
// NetworkView (the same id on every device), a highlight as child 1 and a colour tag.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

namespace ys {

class GameManager;
class Playermul;
class DiceRollMultiplayer;
class Collider2D;

class cookieMul : public NetworkBehaviour {
 public:
  cookieMul();

  // Fields, in declaration order.
  std::vector<Ref<GameObject>> path;  // index 0 yard slot, 1 start square, last final home
  bool isMoving = false;
  bool isout = false;          // captured, on its walk back
  bool istouchedother = false; // walking back the tokens this token captured
  int32_t Stepmove = 0;
  int32_t currentStepOnpath = 0;
  int32_t DiceValue = 0;
  float timer = 0;
  Ref<GameObject> Touchcookie;
  Ref<GameObject> Playerobj;
  bool ishavetopassturn = true;
  bool otherplayersafe = false;
  Ref<GameManager> Gamemanagerobjref;
  bool isalone = true;  // false once the token has stood on a square that may have shrunk it

  // A press of the token on the turn holder's device: announces the move to every device.
  void objectmove();
  // Remote call, all peers: the seat named `currentplayername` moves its token
  // `cookienametomove` by `DiceValueformovement` squares.
  void foundsamecookie(std::string currentplayername, std::string cookienametomove, int32_t DiceValueformovement);
  // Starts this token's move with the die's current throw.
  void Move();
  // Starts this token's move by `value` squares (a six brings a yard token onto its start square).
  void MoveBy(int value);
  // Remote call, all peers: the token `touchedcookieName` of the seat named `PlayerName` was
  // captured by this token. `isturnpass` is always false.
  void Sendcookieback(std::string touchedcookieName, bool isturnpass, std::string PlayerName);

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view method) const override;

  // True when a move of `d` squares stays within the path.
  [[nodiscard]] bool Fits(int d) const;
  [[nodiscard]] bool IsHome() const;
  // True when the throw `v` may move this token (a six out of the yard, or a move on the path
  // that does not pass the final home square); never while it walks or is walked back.
  [[nodiscard]] bool Movable(int v) const;
  // The token walks its throw or walks back a token it captured.
  [[nodiscard]] bool Walking() const { return isMoving || istouchedother || isout; }
  // 1-based place in its colour group (from its name), -1 when the name has no number.
  [[nodiscard]] int Number() const;
  [[nodiscard]] Playermul* Seat() const;
  // Puts the token at rest on path index `position` (a board sent to a player who comes back
  // after a dropped connection): any walk it was part of stops.
  void SetRest(int position);

 private:
  void Arrive();
  void WalkBack();
  void MarkCaptured(cookieMul& victim);
  void PlaceOn(int pathIndex);
  void SetCollider(bool on);
  [[nodiscard]] DiceRollMultiplayer* Dice() const;

  mutable Ref<DiceRollMultiplayer> dice_;  // found once
  int walkFrames_ = 0;                 // frames on the current square of the walk
  std::vector<Ref<GameObject>> touched_;  // tokens this token's capture is walking back
};

}  // namespace ys
