// cookie.h - one token of the single-device board: its path (yard slot, start square, track,
// home column, final home square), the frame-paced walk of a move (ten frames per square),
// capture of another colour's token on the destination outside safe squares (walking it back
// to its yard two frames per square), bringing tokens home and declaring the winner.
// Depends on: engine, ui (Button, Image), physics2d (BoxCollider2D); DiceRoll, Player,
// GameManager (board); SoundControl (shell).
//
// The token object carries a BoxCollider2D (a trigger, so that token-token contacts report),
// an Image, a Button bound to Move, a highlight as child 1 and an image on child 0.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class DiceRoll;
class GameManager;
class SoundControl;
class Collider2D;
class Player;

class cookie : public Behaviour {
 public:
  cookie();

  // Fields, in declaration order.
  std::vector<Ref<GameObject>> path;  // index 0 yard slot, 1 start square, last final home
  // Set by the token itself (StartMove, a capture), which wakes its Update: it sleeps while
  // neither of these holds.
  bool isMoving = false;
  bool isout = false;
  bool istouchedother = false;
  int32_t Stepmove = 0;
  int32_t currentStepOnpath = 0;
  int32_t DiceValue = 0;
  int32_t previousposition = 0;
  float timer = 0;
  float speed = 1;
  float startTime = 0;
  float journeyLength = 0;
  Ref<GameObject> Touchcookie;
  Ref<GameObject> Playerobj;
  bool ishavetopassturn = true;
  bool otherplayersafe = false;
  Ref<GameManager> Gamemanagerobjref;
  int32_t objectcount = 0;
  std::vector<Ref<GameObject>> touchcookie;
  Ref<DiceRoll> _cDiceR;
  Ref<SoundControl> _cSoundControl;
  bool isalone = true;
  float TileSize = 70;

  // Operations, exposed by name: "Move", "OnSameCookieTurn", "backtopavilion", "setbox".
  // Move is the token's button: the player's own choice.
  void Move();
  // The same move, chosen by the seat (the computer, or a forced move of a human seat).
  void MoveAsChosen();
  void OnSameCookieTurn();
  void backtopavilion();
  void setbox();

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D& other) override;

  // True when a move of `d` squares stays within the path (index + d <= Count - 1).
  [[nodiscard]] bool Fits(int d) const;
  [[nodiscard]] bool IsHome() const;

 private:
  void StartMove(bool automatic);
  void Arrive();
  void WalkBack();
  // Puts a captured token on its yard slot and settles its seat's counters and record.
  void FinishWalkBack();
  bool walkBackStarted_ = false;  // this token has begun walking back its Touchcookie
  [[nodiscard]] Player* Seat() const;
  void SetCollider(bool on);
};

}  // namespace ys
