// messages.h - every message of the room protocol, as plain structs. Both transports carry
// these: the in-process hub hands them over as they are, the WebSocket transport encodes
// them with the wire codec (src/platform/net/wire.h). docs/protocol.md documents them.
// Depends on: props.h.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "roomservice/props.h"

namespace ys::room {

// Bumped whenever a message changes shape; a peer speaking another version is refused.
inline constexpr int32_t kProtocolVersion = 3;

// View ids below this belong to scene objects (same ids on every device, owned by the
// master client). Actor n owns the instantiation ids [n * kViewBlock, (n + 1) * kViewBlock).
inline constexpr int32_t kViewBlock = 10000;

enum class RpcTarget : uint8_t { All = 0, Others = 1, MasterClient = 2 };

// --- client to server -------------------------------------------------------------

struct Hello {
  int32_t protocol = kProtocolVersion;
  std::string gameVersion;
  std::string nickName;
};
struct SetNickName { std::string nickName; };
struct JoinLobby {};
struct CreateRoom {
  std::string name;  // empty: the service makes up a unique name
  int32_t maxPlayers = 0;  // 0: the service's limit
  bool isVisible = true;
  bool isOpen = true;
  Props props;
  std::vector<std::string> lobbyKeys;  // room properties shown in the room list
};
struct JoinRoom { std::string name; };
struct JoinRandomRoom {};
struct LeaveRoom {};
struct Rejoin {
  std::string room;
  int32_t actor = 0;
  std::string token;
};
struct SetPlayerProps {
  int32_t actor = 0;
  Props props;
};
struct SetRoomProps { Props props; };
struct RpcCall {
  RpcTarget target = RpcTarget::All;
  int32_t viewId = 0;
  std::string method;
  ValueList args;
};
struct Instantiate {
  int32_t viewId = 0;     // first view id of the object, inside the sender's block
  int32_t viewCount = 1;  // consecutive ids used by the object's views
  std::string resource;
  Vec3 position;
  Quat rotation;
  int32_t group = 0;
  ValueList data;
};
struct DestroyObject { int32_t viewId = 0; };
struct StreamData {
  int32_t viewId = 0;
  ValueList values;
};
struct TimeRequest { double clientTime = 0; };

using ClientMessage = std::variant<Hello, SetNickName, JoinLobby, CreateRoom, JoinRoom, JoinRandomRoom,
                                   LeaveRoom, Rejoin, SetPlayerProps, SetRoomProps, RpcCall, Instantiate,
                                   DestroyObject, StreamData, TimeRequest>;

// --- server to client -------------------------------------------------------------

struct Welcome {
  int32_t protocol = kProtocolVersion;
  double serverTime = 0;
  double rejoinWindow = 0;  // seconds a dropped room member may come back (0: it may not)
};
// The connection is refused or closed; the reason is meant for people.
struct Refused { std::string reason; };
struct LobbyJoined {};
struct RoomInfo {
  std::string name;
  int32_t playerCount = 0;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  Props lobbyProps;  // only the keys the creator listed for the lobby
};
struct RoomList {
  bool full = false;                  // true: replaces the whole list
  std::vector<RoomInfo> rooms;        // added or changed rooms
  std::vector<std::string> removed;   // rooms gone from the list
};
struct CreateFailed { std::string reason; };
struct JoinFailed { std::string reason; };
struct JoinRandomFailed { std::string reason; };
struct PlayerInfo {
  int32_t actor = 0;
  std::string nickName;
  Props props;
  bool inactive = false;
};
struct InstantiateEvent {
  int32_t owner = 0;
  Instantiate object;
};
struct Joined {
  bool created = false;   // this client's CreateRoom made the room
  bool rejoined = false;  // a return within the reconnection window
  std::string name;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  Props props;
  std::vector<std::string> lobbyKeys;
  int32_t actor = 0;
  int32_t master = 0;
  std::vector<PlayerInfo> players;  // join order, this client included
  std::vector<InstantiateEvent> objects;  // objects instantiated so far, in order
  std::string rejoinToken;
};
struct Left {};
struct PlayerEntered { PlayerInfo player; };
struct PlayerLeft {
  int32_t actor = 0;
  int32_t master = 0;  // the master client after the leave
};
struct PlayerActivity {
  int32_t actor = 0;
  bool inactive = false;
  int32_t master = 0;
};
struct NickChanged {
  int32_t actor = 0;
  std::string nickName;
};
struct PlayerPropsChanged {
  int32_t actor = 0;
  int32_t by = 0;
  Props props;
};
struct RoomPropsChanged {
  int32_t by = 0;
  Props props;
};
struct RpcEvent {
  int32_t sender = 0;  // stamped by the service
  int32_t viewId = 0;
  std::string method;
  ValueList args;
};
struct DestroyEvent { std::vector<int32_t> viewIds; };
struct StreamEvent {
  int32_t sender = 0;
  int32_t viewId = 0;
  ValueList values;
};
struct TimeReply {
  double clientTime = 0;
  double serverTime = 0;
};
// A request the service would not carry out (a write past a size cap, say); the connection
// stays. `request` is the message's name ("SetRoomProps", ...).
struct Denied {
  std::string request;
  std::string reason;
};

using ServerMessage = std::variant<Welcome, Refused, LobbyJoined, RoomList, CreateFailed, JoinFailed,
                                   JoinRandomFailed, Joined, Left, PlayerEntered, PlayerLeft, PlayerActivity,
                                   NickChanged, PlayerPropsChanged, RoomPropsChanged, RpcEvent,
                                   InstantiateEvent, DestroyEvent, StreamEvent, TimeReply, Denied>;

// Message names for logs and counters ("RpcCall", "Joined", ...).
const char* MessageName(const ClientMessage& m);
const char* MessageName(const ServerMessage& m);

}  // namespace ys::room
