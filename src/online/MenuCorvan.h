// MenuCorvan.h - the lobby controller of the online modes: connection with the game version,
// the nickname, the room list, public tables matched by player count and fee, private rooms
// joined by name, rooms of two for the tree duel, the join-order queue of the room's players,
// the player and room custom properties, and the start of a match on every device ("LoadRace").
// RoomJoiner is one row of the room list.
// Depends on: engine, ui, prefs, net (client API, NetworkView, LocalRoomHost); GameManager
// (board).
//
// Properties written (the same keys on every device):
//   player  "spawn" int32, "car" int32, "color" string   - always written together
//   room    "Two" / "Four" string (the room's name)        - a board table of 2 / of 4
//           "chips" int32 (the table fee)                  - public and private board tables
//           "Duel" string (the room's name)                - a room of two for the tree duel
//           "dev" bool                                     - made by a game run with --dev
//           "st" double                                    - written by the duel's countdown
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
class RoomJoiner;

// Mode strings the lobby serves (the two board modes are GameManager's).
inline constexpr const char* kOnlineMode = "Online Multiplayer";
inline constexpr const char* kFriendsMode = "Play with Friends";
inline constexpr const char* kDuelMode = "Tree Duel";
// Room property keys.
inline constexpr const char* kRoomTwo = "Two";
inline constexpr const char* kRoomFour = "Four";
inline constexpr const char* kRoomChips = "chips";
inline constexpr const char* kRoomDuel = "Duel";
inline constexpr const char* kRoomDev = "dev";
// The prefab of one room-list row: a button with RoomJoiner, the row text as its first Text.
inline constexpr const char* kRoomRowPrefab = "GUI/RoomGUI";
// The service numbers a room's actors from 1 in the order they enter: its creator is 1.
inline constexpr int kCreatorActor = 1;
// Nicknames: at most this many characters once trimmed.
inline constexpr int kMaxNickLength = 16;

// Why a nickname cannot be used, or "" when it can (the text is already trimmed).
[[nodiscard]] std::string NicknameProblem(const std::string& trimmed);
// `s` without white space at either end.
[[nodiscard]] std::string TrimmedText(const std::string& s);

class MenuCorvan : public NetworkBehaviour {
 public:
  MenuCorvan();

  // Scene data, in declaration order.
  Ref<GameObject> btStart;         // start control: shown only on the room's creator
  Ref<GameObject> carPanel;        // in-room panel: player slots (and the tree choice of the duel)
  Ref<GameObject> nickPanel;       // nickname entry
  Ref<GameObject> racesPanel;      // room list
  Ref<GameObject> ErrorMsgPanel;   // "the room is not full yet"
  std::vector<Ref<RoomJoiner>> rooms;
  std::vector<Ref<GameObject>> playerMenus;  // slots: children "Image", "Text", "arrow-left", "arrow-right"
  Ref<InputField> edtNickname;
  Ref<Text> messages;              // status line
  Ref<Text> playename;             // the local nickname as entered (names the local seat)
  std::shared_ptr<Sprite> NoTree;
  std::vector<std::shared_ptr<Sprite>> TreeTextures;
  int32_t TreeIndex = 0;
  Ref<GameObject> ParentPanel;     // parent of the room-list rows
  Ref<GameObject> JoinGame;        // the lobby screens, hidden when the match starts
  Ref<GameObject> Gameplay;        // shown when the match starts
  Ref<GameObject> GameModeSelection;  // the public-table choice (players and fee), shown after the nickname
  Ref<GameManager> GamemanagerRef;
  std::vector<RoomInfo> rom;       // the room list as last used by matchmaking
  std::string room_Name;
  std::vector<int32_t> UserQueue;
  std::vector<std::string> playersName;
  int32_t turnindex = 0;
  int32_t _tableentryFee = 50;
  Ref<Text> _tableEntryTxt;
  Ref<Text> _tableentryForFriends;
  Ref<Text> privateroomnameshow;

  // Scene data of this game's own screens.
  Ref<GameObject> FriendsPanel;    // the private-room choice of "Play with Friends"
  Ref<GameObject> WaitPanel;       // shown while a request is on its way
  Ref<Text> waitText;              // what the lobby is waiting for
  Ref<Text> roomTitle;             // the joined room's name (small: public tables)
  Ref<Text> roomStatus;            // in the room: what it waits for
  Ref<Text> hostNotice;            // who can reach the rooms, when it is not who the player asked for
  std::vector<Ref<GameObject>> hideAtStart;  // start-screen pieces hidden when the match starts
  std::vector<Ref<GameObject>> hideInLobby;  // start-screen pieces the lobby replaces (the mode choice)
  std::string DuelSceneName;       // loaded by "LoadRace" in a duel room
  bool CreateDevRooms = false;     // rooms made here carry "dev" (force-six allowed)

  // Controls.
  void OpenLobby(std::string mode);   // an online mode was chosen: the nickname panel
  void EnteredNickname();
  void increasebid();
  void decreasedbid();
  void OnCreateRoomBtn();
  void randomroomprivate();
  void OnSelectedRoomjoin(Ref<InputField> roomNametxt);
  void JoinPrivateByName(std::string name);
  void CallLoadRace();
  void backbtntoleaveRoom();
  void ResetToMenu();
  void NextCar();
  void PreviousCar();
  void UpdatePlayerList();
  void CreateGame();
  void DisableMsg();

  // Called by other components.
  void joinRoom();
  void JoinListedRoom(const std::string& name);  // a room-list row was pressed
  void LoadRace();

  // Internal operations (public: tests and the duel call them).
  void CreateRoom();
  void SetCustomProperties(NetPlayer& player, int32_t car, int32_t position, const std::string& color);
  [[nodiscard]] bool checkSameNameOnPlayersList(const std::string& name) const;
  void UpdateRoomStateWhenPlayerJoinsOrLeaves(NetPlayer& player, bool joined);
  void ClearPlayersGUI();

  // The mode the lobby serves ("" before an online mode is chosen).
  [[nodiscard]] const std::string& Mode() const { return mode_; }
  // True once "LoadRace" has run in the current room.
  [[nodiscard]] bool MatchStarted() const { return matchStarted_; }
  // Shows `text` on the status line (kept until the next status).
  void ShowStatus(const std::string& text);

  void Start() override;

  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnRoomListUpdate(const std::vector<RoomInfo>& list) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(const std::string& reason) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(const std::string& reason) override;
  void OnJoinRandomFailed(const std::string& reason) override;
  void OnPlayerEnteredRoom(NetPlayer& player) override;
  void OnPlayerLeftRoom(NetPlayer& player) override;
  void OnPlayerPropertiesUpdate(NetPlayer& player, const Properties& changed) override;
  void OnDisconnected(const std::string& reason) override;
  void OnLeftRoom() override;

 private:
  // What the lobby is doing; the wait screen says it.
  enum class Phase { Idle, Connecting, Lobby, Finding, Creating, Joining, InRoom, Leaving, Playing };
  enum class After { Nothing, FindTable, CreatePrivate, JoinPrivate };  // to do once in the lobby

  [[nodiscard]] int32_t Players() const;
  [[nodiscard]] bool BoardMode() const { return mode_ == kOnlineMode || mode_ == kFriendsMode; }
  [[nodiscard]] bool EnoughCoins(int32_t fee, bool sayWhy);
  void Connect();
  void RebuildRoomList();
  [[nodiscard]] bool Matches(const RoomInfo& r) const;
  void CreateNamed(const std::string& name, bool visible);
  void EnterRequest(Phase phase, const std::string& what);
  void ShowChoice();  // the panel of the mode, after the nickname or after leaving a room
  void RefreshFee();
  void RefreshWait();
  void HideWait();
  void RefreshNames();  // the queue's nicknames as the players now call themselves
  void RefreshHostNotice();  // after each connection: whom the rooms of this game reach

 public:
  void DoPending();  // scheduled by name

 private:
  // The actor who may start the match: the creator, or the master client once it left.
  [[nodiscard]] int Starter() const;

 public:
  // True when the room was made by a game run with --dev (the force-six is allowed there).
  [[nodiscard]] bool DevRoom() const;

 private:

  std::string mode_;
  Phase phase_ = Phase::Idle;
  After after_ = After::Nothing;
  std::string pendingName_;
  std::string nick_;           // the name as the player chose it (a room may add "-2")
  std::string requestedRoom_;  // the room asked for (by name or by creation)
  bool created_ = false;       // this client's request created the current room
  bool matchStarted_ = false;
  bool everConnected_ = false;
  bool nickAccepted_ = false;
  int createTries_ = 0;
  std::set<int> loggedSenders_;  // senders of a call they may not send, logged once each
};

// One row of the room list: pressing it joins the room named RoomName.
class RoomJoiner : public Behaviour {
 public:
  RoomJoiner() { Expose("Join", &RoomJoiner::Join); }
  std::string RoomName;
  void Join();
};

}  // namespace ys
