// DiceRoll.h - the die and turn cycle of the single-device modes, on the main camera: the
// index of the seat whose turn it is, the 0.5 s throw animation (face changes every 0.1 s),
// the hand-over of each result to the seat's Player, computer throws, forced throws (force-six
// button and test panel), the 10 s idle ring on the seat's portrait, and the die moving from
// seat to seat. Depends on: engine, ui, media (Animator), input (two-finger rule); GameManager,
// Player, cookie (board); SoundControl (shell).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
class SoundControl;
class Player;
class Input;
class Animator;
class Button;

class DiceRoll : public Behaviour {
 public:
  DiceRoll();

  // Fields, in declaration order (scene references are set by the scene).
  std::vector<std::shared_ptr<Sprite>> Dice;  // not used
  std::vector<std::shared_ptr<Sprite>> r_dice, b_dice, g_dice, y_Dice;  // faces 1..6 at 0..5
  Ref<Text> rollText;
  int32_t rolls = 0, rollValue = 0;
  Ref<Text> totalText;
  int32_t total = 0;
  std::vector<int32_t> totalValue = std::vector<int32_t>(6, 0);
  Ref<GameManager> Gamemanagerobj;
  bool isRolling = false;
  bool issetfromoutside = false;
  bool isfromButton = false;
  float totalTime = 0, intervalTime = 0;
  int32_t currrentDie = 0;
  bool dieRolled = false;
  int32_t currentTotal = 0;
  int32_t number = 0;
  int32_t currentplayerindx = 0;
  Ref<GameObject> GameBoardObj, playerlistobj, multiplayerGameBoardObj;
  std::string Selectedcolor;
  Ref<Text> time;
  std::string SelectedGameMode;
  int32_t numofplayerSelectedinGame = 0;
  bool isplayersetDcieValue = false;
  bool isGameStart = false;
  bool isDicetap = false;
  float reappeartimer = 0;
  Ref<Image> die;
  Ref<GameObject> MenucorvanObjref;
  Ref<GameObject> Gameoverpnlobj;
  Ref<GameObject> SixCheatValue;
  Ref<GameObject> currentplayerObj;
  bool isTurnStart = false;
  bool changeTurn = false;
  std::string lastPlayerTurn;
  std::string currentplayercookieColor;
  bool isOnce = false;
  Ref<SoundControl> _dSoundControl;
  Ref<Text> mycoinstxt;
  Ref<GameObject> mycoingicon;

  // Operations. Those scheduled or bound by name are exposed: "DieImage_Click", "Turnpass",
  // "Set6DiceValue" (int), "Cancelvalue", "PanelTestButton_Click", "PanelOKButton_Click",
  // "setimagesofDice", "plydiceanim", "plydiceanimStop", "UpdateRolls", "AddRolls" (int),
  // "AddTotal", "Init".
  void DieImage_Click();
  void Turnpass();
  void Set6DiceValue(int value);
  // Throws with the value typed into the input field on `inputField` (1..6 only).
  void setDiceValue(Ref<GameObject> inputField);
  void Cancelvalue();
  void PanelTestButton_Click();
  void PanelOKButton_Click();
  void setimagesofDice();
  void plydiceanim();
  void plydiceanimStop();
  void UpdateRolls();
  void AddRolls(int n);
  void AddTotal();
  void Init();

  void Start() override;
  void Update() override;

  // The seat object at `currentplayerindx` of the turn order, or nullptr.
  [[nodiscard]] GameObject* CurrentSeat() const;
  // True when the seat object is named "PlayerOne".
  [[nodiscard]] static bool IsPlayerOne(const GameObject* seat);
  // True once a seat has won: the match no longer runs and the game-over panel shows.
  [[nodiscard]] bool MatchOver() const;
  // True when a seat of the turn order is played by the computer ("Computer" mode, any seat
  // but "PlayerOne").
  [[nodiscard]] bool IsComputerSeat(const GameObject* seat) const;

  // One throw is in play at a time. The seat with the turn has a throw to make when the turn
  // reaches it and when a move keeps the turn (a six, a capture, a token home); a throw starts
  // only then, and only while no token walks or is walked back. A finished throw is in play
  // until a token's move spends it or the turn passes.
  [[nodiscard]] bool CanThrow() const;
  [[nodiscard]] bool ThrowInPlay() const { return throwInPlay_; }
  [[nodiscard]] bool ThrowOwed() const { return throwOwed_; }
  // Throws started since the die was set up (a token moves only on a throw).
  [[nodiscard]] int64_t ThrowsStarted() const { return throwsStarted_; }
  // True while a token of the match walks its move or is walked back after a capture.
  [[nodiscard]] bool BoardBusy() const;
  // A token's move took the throw in play.
  void SpendThrow();
  // A move ended without passing the turn: the same seat throws again once the board is still.
  void KeepTurn();

 private:
  void StartThrow();
  void EndThrow();
  // The die button takes taps exactly when a human seat may throw.
  void RefreshDieButton();
  void RefreshDieButton(GameObject* seat);
  // Gathers the tokens of the seats in play, once the match is set up.
  void GatherTokens() const;
  void StopForGameOver();
  void ShowFace();
  [[nodiscard]] const std::vector<std::shared_ptr<Sprite>>* FacesOf(std::string_view colour) const;
  [[nodiscard]] std::string SeatColour(GameObject* seat) const;
  [[nodiscard]] Image* RingOf(GameObject* seat);
  [[nodiscard]] Animator* RollingAnim() const;
  [[nodiscard]] bool IsComputerMode() const;
  void ShowCoins();
  // Drains the turn timer ring by `by`. The ring keeps its exact value here and shows it at
  // the slow pace of animations (and at once when it runs out), so a board waiting for a tap
  // redraws a few times a second instead of every frame.
  void DrainRing(Image& ring, float by);

  Input* input_ = nullptr;
  Ref<Image> drainedRing_;     // the ring DrainRing last showed, its exact value and what it shows
  float ringLeft_ = 1, ringShown_ = 1;
  int64_t ringTick_ = -1;
  int shownCoins_ = -1;        // coin value last written to mycoinstxt
  // The portrait ring is looked up by the seat's name; the lookup is cached per seat.
  Ref<GameObject> ringSeat_;
  Ref<GameObject> dieButtonOwner_;  // the die object whose button is cached
  Ref<Button> dieButton_;
  Ref<Image> ringCache_;
  Ref<GameObject> labelObj_;   // the current seat's name label, cached per seat
  Ref<Text> labelText_;
  int shownTimer_ = -1;        // whole timer value last written to totalText
  bool throwOwed_ = true;      // the seat with the turn has a throw to make
  bool throwWanted_ = false;   // an automatic throw waits for the board to be still
  bool throwInPlay_ = false;   // a finished throw waits to be spent by a move
  int64_t throwsStarted_ = 0;
  mutable std::vector<Ref<class cookie>> tokens_;  // tokens of the seats in play
  char timerBuf_[32] = {};
};

}  // namespace ys
