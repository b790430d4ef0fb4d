// DiceRollMultiplayer.h - the die and turn cycle of the online modes, on the main camera beside
// DiceRoll, on every device of a match. The turn holder's device throws (its own draw, or a
// forced six in a room made for development) and broadcasts the face; the master client
// alone runs the 20 s turn window, streams it, and names each next turn holder; every device
// runs every move itself from the broadcast calls. Also the winner screen, the pot, leavers
// and players who come back after a dropped connection.
// Depends on: engine, net (NetworkBehaviour, NetObserved), ui, media (Animator), input;
// Playermul, cookieMul, OnlineSeats (online); GameManager (board); coins (Wallet).
//
// Who may send what (the service stamps each call's sender; anything else is dropped and
// logged once per sender and call): the turn holder "Dicemovementstart", "setvaluesaeme",
// "SetDiceValueDirect" (development rooms only) and its moves; the turn holder or the master
// client "Turnindexupdate" and "ResetTimer"; the master client the queue, the turn
// announcements "infromothers" / "Playerturnpass", the turn window stream and "SyncBoard";
// any member may ask the master client for the next turn holder, which is answered once per
// turn change.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/OnlineSeats.h"
#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/net/network_view.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
class Playermul;
class cookieMul;
class Input;

// The room property that marks a room made for development (written by the lobby of a game
// run with --dev): the force-six button and the die value entry work only there.
inline constexpr const char* kDevRoomProperty = "dev";

class DiceRollMultiplayer : public NetworkBehaviour, public NetObserved {
 public:
  DiceRollMultiplayer();

  // Fields, in declaration order (scene references are set by the scene).
  std::vector<std::shared_ptr<Sprite>> Dice;  // neutral faces; entry 0 at rest
  std::vector<std::shared_ptr<Sprite>> r_dice, b_dice, g_dice, y_Dice;  // faces 1..6 at 0..5
  Ref<Text> rollText;
  int32_t rolls = 0, total = 0;
  std::vector<int32_t> totalValue = std::vector<int32_t>(6, 0);
  Ref<GameManager> Gamemanagerobj;
  bool isRolling = false;
  float totalTime = 0, intervalTime = 0;
  int32_t currrentDie = 0;
  bool dieRolled = false;
  int32_t number = 0;  // the last throw; 0 once a token has taken it
  std::string SelectedGameMode;
  int32_t numofplayerSelectedinGame = 0;
  std::string Selectedcolor;
  bool isplayersetDcieValue = false;
  bool isGameStart = false;
  bool isfromButton = false;
  bool isDicetap = false;
  Ref<Image> die;
  Ref<GameObject> MenucorvanObjref;
  Ref<GameObject> Gameoverpnlobj;  // child 4 holds the result text
  Ref<Text> time;                  // the turn window's seconds (master) / whose turn
  Ref<Text> currentplayername;     // diagnostic line
  std::string currentplayercookieColor;
  float timer = 0;                 // seconds of the current turn window, streamed by the master
  float pausetimervalue = 0;       // the window restarts when a throw waits for a token choice
  Ref<Text> mycoinstxt;
  Ref<GameObject> mycoingicon;
  Ref<GameObject> SixCheatValue;   // the holder of the force-six control of online play
  int32_t turnindex = 0;           // the turn position, kept with the lobby's

  DroppedCalls dropped;  // remote calls refused on this device

  // Called with (move serial, what happened) after every move and every walk back: the
  // headless runner compares the boards of all devices there.
  std::function<void(int64_t, const char*)> onBoardEvent;

  // Controls.
  void DieImage_Click();
  void cheatcode6value();
  void setDiceValue(Ref<GameObject> inputField);
  void GameModeSelected(std::string gamemodename);
  void NumberofplayerSelected(std::string NumPlayerSelected);
  void SelectedColor(std::string Colorname);
  void PanelTestButton_Click();
  void PanelOKButton_Click();

  // Remote calls.
  void Dicemovementstart();
  void SetDiceValueDirect(int32_t DiceValue, bool passfrombutton);
  void ResetTimer();
  void setvaluesaeme(int32_t setvalueofcurrentdie, bool btnvalue);
  void Turnindexupdate();
  void SetMasterOnCommand(int32_t turnindex);
  void playerChanged(int32_t turn);
  void infromothers(int32_t setindex, std::string playerName);
  void Playerturnpass(int32_t turnindex, std::string playername);
  // Master client to the others: the board for a player back from a dropped connection
  // (`actor`), sent as soon as the master client hears of the return: the move count, where
  // the turn stands, every token's position by queue position (four each), then the moves
  // under way as (position, token, squares), which the returning device walks itself.
  void SyncBoard(int32_t actor, int32_t position, std::string holderName, std::vector<int32_t> tokens);

  // Scheduled by name.
  void SetTurnFinished();
  void SetAutocookie();
  void Cancelvalue();
  void AddRolls(int32_t newRollValue);
  void AddTotal();
  void UpdateRolls();
  void Init();

  // The opponent left: the remaining player wins the pot (fee x the room's maximum players).
  void GameOver();

  void Start() override;
  void Update() override;
  void OnSerializeView(NetStream& stream, bool isWriting) override;
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view method) const override;
  void OnPlayerLeftRoom(NetPlayer& player) override;
  void OnPlayerActivityChanged(NetPlayer& player) override;
  void OnMasterClientSwitched(NetPlayer& newMaster) override;
  void OnDisconnected(const std::string& reason) override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnDestroy() override;

  // --- what the seats and tokens ask ---------------------------------------------------
  // Seat 0's component (the local player's), or nullptr.
  [[nodiscard]] Playermul* LocalSeat() const;
  // The local player holds the turn.
  [[nodiscard]] bool LocalHoldsTurn() const;
  // The actor number of the turn holder (the master client before the queue is published).
  [[nodiscard]] int TurnHolderActor() const;
  // The die can be thrown on this device now: the local player's turn, a throw owed, nothing
  // rolling or walking, and not in the last second of the turn window.
  [[nodiscard]] bool CanThrow() const;
  // A press of a token of `seat` may choose the move of the throw waiting for it.
  [[nodiscard]] bool CanChooseToken(const Playermul& seat) const;
  // Why a move announced by `sender` for `seatName` by `value` squares is refused (nullptr:
  // accepted).
  [[nodiscard]] const char* RefuseMove(int sender, const std::string& seatName, int value) const;
  // This device announces what the tokens of `seat` do (it holds the turn and `seat` is its own).
  [[nodiscard]] bool LocalDeviceMoves(const Playermul* seat) const;
  // Some token of the board walks or is walked back.
  [[nodiscard]] bool AnyWalking() const;
  // The tokens of the seats in play (found once the seats are set).
  [[nodiscard]] const std::vector<Ref<cookieMul>>& TokensInPlay() const { return Tokens(); }
  // Shows face `currrentDie` in the named colour.
  void ShowFaceOf(const std::string& colour);
  [[nodiscard]] bool GameIsOver() const { return gameOver_; }
  [[nodiscard]] const std::string& WinnerText() const { return winnerText_; }
  // The seat that won (the one that brought its tokens home, or the last one left); null
  // while the match runs.
  [[nodiscard]] Playermul* WinnerSeat() const;
  [[nodiscard]] int64_t MoveSerial() const { return moveSerial_; }
  [[nodiscard]] bool SeatLeft(int actor) const { return left_.count(actor) > 0; }
  // The connection dropped during the match and the master client's board has not come yet.
  [[nodiscard]] bool AwaitingBoard() const { return awaitingBoard_; }

  // --- told by the seats and tokens -----------------------------------------------------
  // A move announced while this device still walks an earlier one (the network brought the
  // two closer together than on the sender's device): it starts when that walk ends, as it
  // did on the sender's device.
  void QueueMove(const std::string& seatName, int tokenNumber, int value, int sender);
  void OnQueuePublished();
  void OnMoveStarted();
  void OnMoveEnded(cookieMul& token, bool keepsTurn);
  void OnWalkBackEnded(cookieMul& token);

 private:
  void EndThrow();
  // What the holder's device does once the face is fixed: the turn passes when no token can
  // take it, the only token on the path moves by itself, or the player chooses.
  void AfterFace(int face);
  void BeginRoll();
  void ShowHolderDie(GameObject* seat);
  void StartRollAnimation();
  void StopRollAnimation();
  void BeginTurn(int position, const std::string& nick);
  // Names the next turn holder: the first player still at the table from position `from` on.
  void Announce(int from);
  void ClearTurnState();
  void ShowWinner(Playermul& seat);
  void StopMatch();
  void ShowGameOverCard();
  void BoardEvent(const char* what);
  void SendSync(int actor);
  void SendOwedBoards();
  void ApplySync(int position, const std::string& holderName, const std::vector<int32_t>& tokens);
  // Back at a table where no one else can send the board: this device's own board stands.
  void StandOwnBoard();
  void MarkLeft(int actor);
  void HoldCallsForBoard();
  [[nodiscard]] int PositionOfSeat(const std::string& seatName) const;
  [[nodiscard]] int QueueSize() const;
  [[nodiscard]] bool Present(int actor) const;
  [[nodiscard]] int NextPresentPosition(int from) const;
  [[nodiscard]] bool DevRoom() const;
  [[nodiscard]] GameObject* HolderSeat() const;
  [[nodiscard]] std::string SeatColour(GameObject* seat) const;
  [[nodiscard]] const std::vector<std::shared_ptr<Sprite>>* FacesOf(std::string_view colour) const;
  [[nodiscard]] int Fee() const;
  void ShowCoins();
  void Refs();

  Input* input_ = nullptr;
  bool throwOwed_ = false;       // the local player has a throw to make
  bool awaitingBoard_ = false;   // the connection dropped: nothing is done until the board comes
  bool turnEnding_ = false;      // the turn has ended; the next holder is not named yet
  bool announcePending_ = false; // master: a turn change waits for its announcement
  int holderPos_ = 0;            // queue position of the turn holder
  bool gameOver_ = false;
  bool paid_ = false;
  std::string winnerText_;
  Ref<Playermul> winnerSeat_;
  int64_t moveSerial_ = 0;
  std::set<int> left_;           // actors who left the match
  std::set<int> boardOwed_;      // players back from a dropped connection, no board sent yet
  bool turnMoved_ = false;       // a move of this turn has ended
  bool lastMoveKept_ = false;    // and it gave the holder another throw
  int shownCoins_ = -1;
  double lastClock_ = 0;         // the service's clock at the last frame (the turn window's pace)
  struct PendingMove {
    std::string seat;
    int token = 0, value = 0, sender = 0;
  };
  std::vector<PendingMove> pendingMoves_;
  mutable Ref<Playermul> seat0_;                   // found once
  mutable std::vector<Ref<cookieMul>> tokens_;     // the tokens in play, once the seats are set
  mutable size_t tokensFor_ = 0;                   // AllPlayers' size they were found for
  const std::vector<Ref<cookieMul>>& Tokens() const;

  void StartPendingMove();
};

}  // namespace ys
