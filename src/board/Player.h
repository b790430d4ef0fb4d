// Player.h - one seat of the single-device board: its four tokens and the record of where
// each stands, marking the movable tokens after a throw, and the automatic move choice (the
// computer's whole turn in "Computer" mode, forced moves for human seats).
// Depends on: engine, ui, media; cookie, DiceRoll, GameManager (board).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
class DiceRoll;
class cookie;

class Player : public Behaviour {
 public:
  Player();

  // Fields, in declaration order.
  std::vector<Ref<GameObject>> cookies;  // the seat's tokens, in the child order of its group
  Ref<Text> PlayerNameText, PlayerIdText, YouText, MasterText;  // not used in single-device play
  Ref<GameObject> SelectedColorcookie;   // the seat's colour group (set by match set-up)
  bool isoneout = false;
  int32_t numofplayeroutofhome = 0;
  int32_t numofcookieReachedHome = 0;
  bool isaiplayermove = false;
  Ref<GameObject> moveautocookieobj;
  Ref<GameObject> Diceobj;
  std::vector<int32_t> playercookie;         // recorded path index of each token
  std::vector<int32_t> Playermaxpossorting;  // working copy, sorted by the computer's choice
  std::vector<Ref<GameObject>> playerouttomove;
  Ref<GameManager> GamemangerScriptobj;
  Ref<DiceRoll> _pDiceRoll;
  Ref<cookie> _pCookie;
  bool isStartMove = false;
  int32_t Dicenumber = 0;
  int32_t forplayerSelectinmaxsorting = 0;
  Color selectedcolor{0, 0, 0, 0};
  Ref<GameObject> Targetobj;
  int32_t counter = 0;

  // Operations, exposed by name: "AddchildinList", "colorvalue", "SetActivePlayers" (int),
  // "Deactiveplayers", "SelectWhichPlayerMove" (int), "CheckanyotherNearme" (int),
  // "MovePlayerAuto" (int). Allcookiepos takes an object and is called directly.
  void AddchildinList();
  void colorvalue();
  void SetActivePlayers(int d);
  void Deactiveplayers();
  void Allcookiepos(Ref<GameObject> token, int index);
  void SelectWhichPlayerMove(int d);
  void CheckanyotherNearme(int d);
  void MovePlayerAuto(int d);

  void Start() override;

  // True when the token may be moved with a throw of `d`: a six brings a yard token out, any
  // throw that fits moves a token that is out and not home. A token walking or being walked
  // back is never movable.
  [[nodiscard]] static bool Movable(const cookie& c, int d);
  // The seat's tokens movable with a throw of `d`.
  [[nodiscard]] int MovableCount(int d) const;

 private:
  // Starts the move of a token chosen by the seat; false when the token may not move.
  bool MoveToken(GameObject* token);
  void PassTurn();
  [[nodiscard]] bool IsComputerMode() const;
  [[nodiscard]] bool IsLocalMultiplayer() const;
};

}  // namespace ys
