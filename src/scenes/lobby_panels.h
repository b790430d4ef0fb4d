// lobby_panels.h - the lobby's screens in the board scene: nickname, the public table's room
// list, the private-room panel of "Play with Friends", the joining screen, the in-room panel
// with the player slots and the start control, the "not full yet" panel and the status line;
// the room-list row prefab "GUI/RoomGUI"; and the start screen's two online mode buttons,
// which lead into them.
// Depends on: engine, ui, net (NetworkView); online (MenuCorvan), board (GameManager);
// scenes (art, interface builders).
#pragma once
#include <string>

#include "platform/engine/engine.h"

namespace ys {

// The lobby controller's network view: a scene view, the same id on every device.
inline constexpr int kLobbyViewId = 2;

// Settings of the lobby (filled by the app before the scene is built).
class LobbySettings : public WorldService {
 public:
  bool devRooms = false;  // rooms made here allow the force-six (the game runs with --dev)
  std::string duelScene;  // set: the scene "LoadRace" loads in a duel room (else the board scene's choice)
};

namespace scene {
inline constexpr const char* kLobby = "Lobby";
inline constexpr const char* kNickPanel = "NickPanel";
inline constexpr const char* kNickInput = "NickInput";
inline constexpr const char* kNickOk = "NickOk";
inline constexpr const char* kNickBack = "NickBack";
inline constexpr const char* kRoomsPanel = "RoomsPanel";
inline constexpr const char* kRoomRows = "RoomRows";
inline constexpr const char* kRoomView = "RoomView";
inline constexpr const char* kRoomsUp = "RoomsUp";
inline constexpr const char* kRoomsDown = "RoomsDown";
inline constexpr const char* kFriendsPanel = "FriendsPanel";
inline constexpr const char* kFriendsTwo = "FriendsTwo";
inline constexpr const char* kFriendsFour = "FriendsFour";
inline constexpr const char* kFriendsFeeUp = "FriendsFeeUp";
inline constexpr const char* kFriendsFeeDown = "FriendsFeeDown";
inline constexpr const char* kCreateRoom = "CreateRoomButton";
inline constexpr const char* kRoomNameInput = "RoomNameInput";
inline constexpr const char* kJoinByName = "JoinByNameButton";
inline constexpr const char* kFriendsBack = "FriendsBack";
inline constexpr const char* kWaitPanel = "WaitPanel";
inline constexpr const char* kWaitCancel = "WaitCancel";
inline constexpr const char* kInRoomPanel = "InRoomPanel";
inline constexpr const char* kStartMatch = "StartMatchButton";
inline constexpr const char* kLeaveRoom = "LeaveRoomButton";
inline constexpr const char* kNotFullPanel = "NotFullPanel";
inline constexpr const char* kNotFullOk = "NotFullOk";
inline constexpr const char* kStatusLine = "LobbyStatus";
}  // namespace scene

// Builds the lobby screens into the board scene being built and wires MenuCorvan.
void AddLobbyToBoardScene(World& w);

}  // namespace ys
