// client.h - the multiplayer client API of one World: connect with a game version, the
// lobby and its room list, create / join / join-random / leave rooms, the players, the
// master client, player and room custom properties, remote calls, network views and
// streamed values, objects instantiated on every peer, and the service's time.
// Depends on: engine (World, Value), transport.h, hub.h.
//
// Use:
//   auto& net = NetClientOf(world);            // the World's NetClient service
//   net.settings.hub = &hub;                   // or settings.serverUrl = "ws://host:port/"
//   net.ConnectUsingSettings("v1.0");
//   ... OnConnectedToMaster -> net.JoinLobby(); OnRoomListUpdate(rooms) -> net.JoinRoom(name)
//
// Everything happens in the World's network step (frame step 5): the transport is polled
// there, and callbacks, remote calls and streamed values are dispatched there in arrival
// order. There are no threads. Callbacks reach every enabled NetworkBehaviour of the
// loaded scenes (scene order) and every target added with AddCallbackTarget.
//
// Authority (checked here and again by the service): a player writes its own properties,
// the master client writes anyone's, any member writes the room's. Remote calls to All run
// on the sender at once and then on the others; to MasterClient they go through the
// service, also when the sender is the master client.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/value.h"
#include "platform/engine/service.h"
#include "platform/engine/object.h"
#include "platform/net/transport.h"

namespace ys {

class World;
class GameObject;
class NetClient;
class NetHub;
class NetworkView;

using Properties = std::map<std::string, Value>;

enum class Target { All, Others, MasterClient };

struct RoomOptions {
  int maxPlayers = 0;  // 0: the service's limit
  bool isVisible = true;
  bool isOpen = true;
  Properties customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;  // keys shown in the room list
};

// One entry of the lobby's room list (open and visible rooms only).
struct RoomInfo {
  std::string Name;
  int PlayerCount = 0;
  int MaxPlayers = 0;
  bool IsOpen = true;
  Properties CustomProperties;  // only the keys listed for the lobby
};

class NetPlayer {
 public:
  [[nodiscard]] int ActorNumber() const { return actor_; }
  [[nodiscard]] const std::string& NickName() const { return nick_; }
  [[nodiscard]] bool IsLocal() const { return local_; }
  [[nodiscard]] bool IsMasterClient() const;
  // True while a dropped player may still come back (the reconnection window).
  [[nodiscard]] bool IsInactive() const { return inactive_; }
  [[nodiscard]] const Properties& CustomProperties() const { return props_; }
  // Sends an update (a none value deletes its key); the local copy changes at once when
  // this client may write them, everyone's when the service confirms.
  void SetCustomProperties(const Properties& update);

 private:
  friend class NetClient;
  NetClient* client_ = nullptr;
  int actor_ = -1;
  std::string nick_;
  bool local_ = false;
  bool inactive_ = false;
  Properties props_;
};

class NetRoom {
 public:
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] int MaxPlayers() const { return maxPlayers_; }
  [[nodiscard]] int PlayerCount() const;
  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] bool IsVisible() const { return visible_; }
  [[nodiscard]] const Properties& CustomProperties() const { return props_; }
  [[nodiscard]] const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyKeys_; }
  void SetCustomProperties(const Properties& update);

 private:
  friend class NetClient;
  NetClient* client_ = nullptr;
  std::string name_;
  int maxPlayers_ = 0;
  bool open_ = true, visible_ = true;
  Properties props_;
  std::vector<std::string> lobbyKeys_;
};

// The service's events. Override what you need; every hook does nothing by default.
class NetCallbacks {
 public:
  virtual ~NetCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnJoinedLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms: the whole list*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(const std::string& /*reason*/) {}
  virtual void OnJoinRandomFailed(const std::string& /*reason*/) {}
  virtual void OnPlayerEnteredRoom(NetPlayer& /*player*/) {}
  // The player is already out of PlayerList(); the reference is valid during the call.
  virtual void OnPlayerLeftRoom(NetPlayer& /*player*/) {}
  virtual void OnPlayerPropertiesUpdate(NetPlayer& /*player*/, const Properties& /*changed*/) {}
  virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
  virtual void OnMasterClientSwitched(NetPlayer& /*newMaster*/) {}
  virtual void OnDisconnected(const std::string& /*reason*/) {}
  virtual void OnLeftRoom() {}
  // A player dropped (IsInactive) or came back within the reconnection window.
  virtual void OnPlayerActivityChanged(NetPlayer& /*player*/) {}
};

class NetClient final : public WorldService {
 public:
  struct Settings {
    std::string serverUrl = "ws://127.0.0.1:7350/";
    NetHub* hub = nullptr;          // set: connect through this in-process hub instead
    // Set: makes each connection instead of the hub or serverUrl (reconnections too).
    std::function<std::unique_ptr<Transport>()> connect;
    float serializationRate = 10;   // streamed-value updates per second
    float timeSyncInterval = 5;     // seconds between clock samples
  };

  NetClient();
  explicit NetClient(World& world);
  ~NetClient() override;

  Settings settings;

  // Connection ---------------------------------------------------------------------
  bool ConnectUsingSettings(const std::string& gameVersion);
  bool Connect(std::unique_ptr<Transport> transport, const std::string& gameVersion);
  void Disconnect();
  [[nodiscard]] bool IsConnected() const;
  // Connected and not in the middle of an operation (on the master server, in the lobby
  // or in a room).
  [[nodiscard]] bool IsConnectedAndReady() const;
  [[nodiscard]] const std::string& GameVersion() const { return gameVersion_; }

  [[nodiscard]] const std::string& NickName() const { return local_.nick_; }
  void SetNickName(const std::string& nick);

  // Lobby and rooms ----------------------------------------------------------------
  bool JoinLobby();
  [[nodiscard]] bool InLobby() const { return state_ == State::InLobby; }
  // The room list as last received in the lobby (open and visible rooms).
  [[nodiscard]] const std::vector<RoomInfo>& GetRoomList() const { return roomList_; }
  bool CreateRoom(const std::string& name, const RoomOptions& options = {});
  bool JoinRoom(const std::string& name);
  bool JoinRandomRoom();
  bool LeaveRoom();
  [[nodiscard]] bool InRoom() const { return state_ == State::InRoom; }
  // Comes back into the room after a dropped connection, within the reconnection window
  // (same actor number and properties). Off the game's paths until it asks for it.
  bool ReconnectAndRejoin();
  bool ReconnectAndRejoin(std::unique_ptr<Transport> transport);
  // True when the current room was entered again after a dropped connection.
  [[nodiscard]] bool Rejoined() const { return InRoom() && rejoined_; }
  // Seconds the service keeps a dropped member's seat, as it announced on connecting (0: it
  // keeps none, or no service has answered yet).
  [[nodiscard]] double RejoinWindow() const { return rejoinWindow_; }

  // Players ------------------------------------------------------------------------
  // The local player: actor number -1 until a room is joined.
  [[nodiscard]] NetPlayer& LocalPlayer() { return local_; }
  [[nodiscard]] const NetPlayer& LocalPlayer() const { return local_; }
  // Room members in join order (the local player included); empty outside a room.
  [[nodiscard]] std::vector<NetPlayer*> PlayerList() const;
  [[nodiscard]] std::vector<NetPlayer*> PlayerListOthers() const;
  [[nodiscard]] NetPlayer* FindPlayer(int actorNumber) const;
  [[nodiscard]] bool IsMasterClient() const { return InRoom() && master_ == local_.actor_; }
  [[nodiscard]] int MasterClientActor() const { return master_; }
  [[nodiscard]] NetRoom* CurrentRoom() { return InRoom() ? &room_ : nullptr; }

  // Time ---------------------------------------------------------------------------
  // The service's clock in seconds, the same on every device (0 before connecting).
  [[nodiscard]] double Time() const;

  // Objects ------------------------------------------------------------------------
  // Clones the prefab `resourceName` on every peer of the room (late joiners included).
  // The clone's views get ids from this player's block; `data` is readable from each
  // view's InstantiationData(). Null outside a room or for an unknown prefab.
  GameObject* Instantiate(const std::string& resourceName, glm::vec3 position, glm::quat rotation,
                          int group = 0, const Args& data = {});
  // Destroys an object made by Instantiate on every peer (its owner or the master only).
  bool Destroy(GameObject* obj);

  // Remote calls (NetworkView::RPC is the usual way in) -------------------------------
  void RPC(NetworkView& view, const std::string& method, Target target, const Args& args);
  // The actor number of the sender of the remote call being dispatched (0 outside).
  [[nodiscard]] int CurrentRpcSender() const { return rpcSender_; }
  // Holds back the remote calls `hold` picks instead of running them (a device that came back
  // after a dropped connection runs what arrives before the board it waits for only once that
  // board is in place). Calls go on arriving in order; nothing is held once `hold` is empty.
  using CallFilter = std::function<bool(int sender, const std::string& method)>;
  void HoldRemoteCalls(CallFilter hold);
  // Stops holding: runs the held calls `keep` accepts, in arrival order, and forgets the rest.
  void ReleaseHeldCalls(const CallFilter& keep);

  void AddCallbackTarget(NetCallbacks* target);
  void RemoveCallbackTarget(NetCallbacks* target);

  // Views (used by NetworkView) -----------------------------------------------------
  void Attach(World& world) { world_ = &world; }
  void RegisterView(NetworkView& view);
  [[nodiscard]] NetworkView* FindView(int viewId);
  struct Spawning {
    int owner = 0;
    int firstViewId = 0;
    Args data;
    int group = 0;
    GameObject* root = nullptr;
  };
  // The instantiation under way while its clone is being built, or null.
  [[nodiscard]] const Spawning* spawning() const { return spawning_.get(); }

  // Counters -----------------------------------------------------------------------
  [[nodiscard]] uint64_t droppedMessages() const { return dropped_; }
  // The current transport (null before the first connection).
  [[nodiscard]] Transport* transport() const { return transport_.get(); }

  void OnNetwork(World& world) override;

 private:
  enum class State { Disconnected, Connecting, ConnectedToMaster, JoiningLobby, InLobby, Joining, InRoom, Leaving };
  friend class NetPlayer;
  friend class NetRoom;

  bool Start(std::unique_ptr<Transport> t, const std::string& gameVersion, bool rejoin);
  void Handle(room::ServerMessage& m);
  void OnJoined(room::Joined& j);
  void OnClosed(const std::string& reason);
  void ClearRoom(bool destroyObjects);
  void SendPlayerProps(NetPlayer& p, const Properties& update);
  void SendRoomProps(const Properties& update);
  void DispatchRpc(int viewId, const std::string& method, const Args& args, int sender);
  GameObject* Spawn(const room::Instantiate& inst, int owner);
  void SendStreams();
  void SampleClock();
  template <class F> void Emit(F&& f);
  [[nodiscard]] bool CanWrite(const NetPlayer& p) const;

  World* world_ = nullptr;
  std::unique_ptr<Transport> transport_;
  std::function<std::unique_ptr<Transport>()> factory_;
  State state_ = State::Disconnected;
  std::string gameVersion_;
  bool rejoining_ = false;
  bool rejoined_ = false;
  State stateBeforeJoin_ = State::ConnectedToMaster;
  NetPlayer local_;
  NetRoom room_;
  std::vector<std::unique_ptr<NetPlayer>> others_;  // join order, without the local player
  std::vector<int> order_;                          // every member's actor, join order
  int master_ = 0;
  std::vector<RoomInfo> roomList_;
  std::map<std::string, RoomInfo> roomMap_;
  std::vector<NetCallbacks*> targets_;

  // Reconnection: where we were.
  std::string lastRoom_;
  int lastActor_ = 0;
  std::string rejoinToken_;
  double rejoinWindow_ = 0;

  // Views and instantiated objects.
  std::vector<Ref<NetworkView>> views_;
  std::unordered_map<int, Ref<NetworkView>> viewCache_;
  std::map<int, Ref<GameObject>> spawned_;  // first view id -> clone
  std::unique_ptr<Spawning> spawning_;
  int nextViewSeq_ = 1;
  int rpcSender_ = 0;

  // Clock: server time = local clock + offset; the best (shortest round trip) sample wins.
  double clockOffset_ = 0;
  double bestRtt_ = 1e9;
  double lastSample_ = -1e9;
  double lastSampleBest_ = -1e9;
  bool clockKnown_ = false;
  double lastStream_ = -1e9;

  uint64_t dropped_ = 0;
  std::vector<room::ServerMessage> inbox_;
  struct HeldCall {
    int viewId = 0;
    std::string method;
    Args args;
    int sender = 0;
  };
  CallFilter hold_;
  std::vector<HeldCall> held_;
};

// The World's NetClient, attached to it.
NetClient& NetClientOf(World& world);

}  // namespace ys
