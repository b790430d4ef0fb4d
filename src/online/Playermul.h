// Playermul.h - one seat of the online board (beside Player on every seat object). When the
// match starts the master client publishes the room's players in join order
// ("checltotalplayer"); every device then names its seats after the players (actor number
// followed by nickname) with itself in seat 0, so calls can address seats and tokens by name.
// The seat keeps its tokens and where each stands, marks the tokens a throw can move, moves
// the only movable token by itself, and shows the turn holder's controls.
// Depends on: engine, net (NetworkBehaviour), ui; cookieMul, DiceRollMultiplayer,
// OnlineSeats (online); GameManager (board).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
class cookieMul;

class Playermul : public NetworkBehaviour {
 public:
  Playermul();

  // Fields, in declaration order.
  std::vector<Ref<GameObject>> cookies;  // the seat's tokens, in the child order of its group
  Ref<GameObject> SelectedColorcookie;   // the seat's colour group on the online board
  int32_t numofplayeroutofhome = 0;
  int32_t numofcookieReachedHome = 0;
  Ref<GameObject> moveautocookieobj;
  Ref<GameObject> Diceobj;
  std::vector<int32_t> playercookie;         // path index of each token, same order as cookies
  std::vector<int32_t> Playermaxpossorting;  // copy of playercookie
  Ref<GameManager> GamemangerScriptobj;
  bool isStartMove = false;
  int32_t playerindexfromlist = 0;
  std::vector<int32_t> playerque;            // seat 0: actor numbers of the published queue
  std::vector<std::string> playerslist;      // seat 0: nicknames of the published queue
  std::string setvalue, playersname;         // master's seat 0: the texts being published
  std::string CurrentplayerName;             // seat 0: the seat name of the turn holder
  Ref<Text> PlayerNameText, PlayerIdText;    // the name and id labels

  void AddchildinList();
  void colorvalue();
  // Remote call, all peers, once per match from the master client: the join order.
  void checltotalplayer(std::string questring, std::string playerstring);
  // Remote call: moves the seat's token at child index `indexcountcookie` with the die's throw.
  void Moveaudtoplayer(int32_t indexcountcookie, std::string PlayerName);
  void SetMasterplayer();
  void SetActivePlayers(int32_t Dicevalue);
  void Deactiveplayers();
  void Allcookiepos(Ref<GameObject> lastmoveobj, int32_t currentStepPath);
  void MovePlayerAuto(int32_t DiceValuepass);
  void Setdiceandpositon();
  // isStartMove again: whether any token stands on the path short of home.
  void RecountStartMove();

  void Start() override;
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view method) const override;

  // Queue position of a player in the published queue, or -1.
  [[nodiscard]] int PositionOf(int actor) const;
  // The seat object laid out for queue position `p`, or nullptr.
  [[nodiscard]] GameObject* SeatOfPosition(int p) const;
  // The queue has been published and the seats laid out.
  [[nodiscard]] bool LaidOut() const { return !playerque.empty(); }

 private:
  void LayOut(int localPosition);
  void NameSeat(GameObject* seat, int position);
  [[nodiscard]] GameObject* SeatChild(int index) const;
  std::vector<Ref<GameObject>> seatOfPosition_;  // seat 0 only
};

}  // namespace ys
