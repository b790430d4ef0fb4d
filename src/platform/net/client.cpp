// client.cpp - NetClient: state, callbacks, properties, remote calls, views, objects and
// the clock estimate. See client.h for the contract.
#include "platform/net/client.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"
#include "platform/net/convert.h"
#include "platform/net/hub.h"
#include "platform/net/network_view.h"
#include "platform/net/ws_client.h"

namespace ys {

namespace {
glm::vec3 ToGlm(const room::Vec3& v) { return {v.x, v.y, v.z}; }
// The glm constructor takes w first, so the parts are passed by name in that order; x first would
// compile too and turn the object wrongly.
glm::quat ToGlm(const room::Quat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
// A null value (monostate) removes its key, other values overwrite, and keys the update doesn't
// mention stay. So {a:1, b:2} updated with {b:null, c:3} becomes {a:1, c:3}. Local writes and
// updates from the service both go through here, so they follow the same rule.
void Merge(Properties& into, const Properties& update) {
  for (auto& [k, v] : update) {
    if (std::holds_alternative<std::monostate>(v)) into.erase(k);
    else into[k] = v;
  }
}
}  // namespace

// Attaches the world on each call, so the client handed out already knows which world it works
// for.
NetClient& NetClientOf(World& world) {
  NetClient& c = world.Service<NetClient>();
  c.Attach(world);
  return c;
}

bool NetPlayer::IsMasterClient() const { return client_ && client_->InRoom() && client_->master_ == actor_; }
void NetPlayer::SetCustomProperties(const Properties& update) {
  if (client_) client_->SendPlayerProps(*this, update);
}
// Counts order_, which includes the local player and inactive players; others_ would miss the
// local one.
int NetRoom::PlayerCount() const { return client_ ? static_cast<int>(client_->order_.size()) : 0; }
void NetRoom::SetCustomProperties(const Properties& update) {
  if (client_) client_->SendRoomProps(update);
}

// The local player and the room live inside the client and point back at it, because their
// SetCustomProperties calls are passed on to it. The local_ flag is what CanWrite uses to tell
// this player from the rest.
NetClient::NetClient() {
  local_.client_ = this;
  local_.local_ = true;
  room_.client_ = this;
}
NetClient::NetClient(World& world) : NetClient() { world_ = &world; }
NetClient::~NetClient() = default;

// --- connection -------------------------------------------------------------------

bool NetClient::ConnectUsingSettings(const std::string& gameVersion) {
  // The first source that is set wins: a custom connect function, then a hub, then a socket to
  // serverUrl. The factory is kept so that ReconnectAndRejoin can open another connection of the
  // same kind. The hub is captured as a bare pointer and must outlive that use, while the URL is
  // copied.
  if (settings.connect) factory_ = settings.connect;
  else if (NetHub* hub = settings.hub) factory_ = [hub] { return hub->Connect(); };
  else factory_ = [url = settings.serverUrl] { return ConnectWebSocket(url); };
  return Start(factory_(), gameVersion, false);
}

bool NetClient::Connect(std::unique_ptr<Transport> transport, const std::string& gameVersion) {
  // A transport passed in can't be made again from here. Clearing the factory makes
  // ReconnectAndRejoin() without arguments return false instead of reopening some earlier kind of
  // connection.
  factory_ = nullptr;
  return Start(std::move(transport), gameVersion, false);
}

// Shared start of new connections and rejoins. True means only that the opening messages were
// handed to the transport; the outcome arrives later through OnNetwork, as a Welcome, a Refused or
// a closed transport.
bool NetClient::Start(std::unique_ptr<Transport> t, const std::string& gameVersion, bool rejoin) {
  if (IsConnected()) {
    if (world_) world_->log().Warn("net: already connected; connect ignored");
    return false;
  }
  if (!t) return false;
  transport_ = std::move(t);
  gameVersion_ = gameVersion;
  state_ = State::Connecting;
  rejoining_ = rejoin;
  clockKnown_ = false;
  // 1e9 stands for no round trip measured yet, so the first valid reply becomes the best one. The
  // time stamps far in the past make the first clock sample due at once.
  bestRtt_ = 1e9;
  lastSample_ = lastSampleBest_ = -1e9;
  // The hello goes first. A rejoin request follows directly behind it without waiting for the
  // Welcome, and the rejoining_ flag tells the Welcome handler that it is already on its way.
  transport_->Send(room::Hello{room::kProtocolVersion, gameVersion, local_.nick_});
  if (rejoin) transport_->Send(room::Rejoin{lastRoom_, lastActor_, rejoinToken_});
  return true;
}

// Closes only the transport. The state changes and OnDisconnected is called in a later OnNetwork
// step, once that sees the transport closed, so IsConnected() stays true until then.
void NetClient::Disconnect() {
  if (transport_ && transport_->state() != TransportState::Closed) transport_->Close();
}

bool NetClient::IsConnected() const { return state_ != State::Disconnected; }

// Leaves out the states that wait for an answer, such as Connecting, JoiningLobby, Joining and
// Leaving.
bool NetClient::IsConnectedAndReady() const {
  return state_ == State::ConnectedToMaster || state_ == State::InLobby || state_ == State::InRoom;
}

bool NetClient::ReconnectAndRejoin() {
  if (!factory_) return false;
  return ReconnectAndRejoin(nullptr);
}

bool NetClient::ReconnectAndRejoin(std::unique_ptr<Transport> transport) {
  // The room name and token are stored on joining and cleared when the service confirms leaving. A
  // dropped connection can therefore be resumed, but a room left on purpose can't.
  if (IsConnected() || lastRoom_.empty() || rejoinToken_.empty()) return false;
  if (!transport && factory_) transport = factory_();
  return Start(std::move(transport), gameVersion_, true);
}

void NetClient::SetNickName(const std::string& nick) {
  local_.nick_ = nick;
  // Before connecting the nickname goes with the hello; after, the service is told.
  if (transport_ && IsConnected()) transport_->Send(room::SetNickName{nick});
}

// --- lobby and rooms --------------------------------------------------------------

bool NetClient::JoinLobby() {
  if (state_ != State::ConnectedToMaster && state_ != State::InLobby) {
    if (world_) world_->log().Warn("net: JoinLobby needs a connection to the master server");
    return false;
  }
  // Until LobbyJoined arrives the state is neither master nor lobby, so the guards in the create
  // and join calls turn further requests away.
  state_ = State::JoiningLobby;
  transport_->Send(room::JoinLobby{});
  return true;
}

bool NetClient::CreateRoom(const std::string& name, const RoomOptions& o) {
  if (state_ != State::ConnectedToMaster && state_ != State::InLobby) {
    if (world_) world_->log().Warn("net: CreateRoom {} ignored: not on the master server", name);
    return false;
  }
  room::CreateRoom m{name, o.maxPlayers, o.isVisible, o.isOpen, net::ToProps(o.customRoomProperties),
                     o.customRoomPropertiesForLobby};
  transport_->Send(std::move(m));
  // Remembered for the failure handlers: a request made from the lobby that fails puts the client
  // back in the lobby, not just on the master server.
  stateBeforeJoin_ = state_;
  // Joining also blocks a second create or join request while this one is unanswered, since those
  // calls accept only the two states checked above.
  state_ = State::Joining;
  return true;
}

bool NetClient::JoinRoom(const std::string& name) {
  if (state_ != State::ConnectedToMaster && state_ != State::InLobby) {
    if (world_) world_->log().Warn("net: JoinRoom {} ignored: not on the master server", name);
    return false;
  }
  transport_->Send(room::JoinRoom{name});
  stateBeforeJoin_ = state_;
  state_ = State::Joining;
  return true;
}

bool NetClient::JoinRandomRoom() {
  if (state_ != State::ConnectedToMaster && state_ != State::InLobby) {
    if (world_) world_->log().Warn("net: JoinRandomRoom ignored: not on the master server");
    return false;
  }
  transport_->Send(room::JoinRandomRoom{});
  stateBeforeJoin_ = state_;
  state_ = State::Joining;
  return true;
}

// Only asks to leave. The players, properties and spawned objects stay until the Left reply, whose
// handler clears them.
bool NetClient::LeaveRoom() {
  if (!InRoom()) return false;
  transport_->Send(room::LeaveRoom{});
  state_ = State::Leaving;
  return true;
}

// --- players ----------------------------------------------------------------------

NetPlayer* NetClient::FindPlayer(int actor) const {
  // The local player is not in others_, so it is matched first. Outside a room its actor number is
  // -1, and the test for a positive number keeps a lookup of -1 from finding it. The const_cast
  // lets this const method hand out a player the caller can change.
  if (actor == local_.actor_ && actor > 0) return const_cast<NetPlayer*>(&local_);
  for (auto& p : others_)
    if (p->actor_ == actor) return p.get();
  return nullptr;
}

std::vector<NetPlayer*> NetClient::PlayerList() const {
  std::vector<NetPlayer*> out;
  if (!InRoom()) return out;
  // Follows order_: the order of the service's list at joining, with later arrivals added at the
  // end.
  for (int a : order_)
    if (NetPlayer* p = FindPlayer(a)) out.push_back(p);
  return out;
}

std::vector<NetPlayer*> NetClient::PlayerListOthers() const {
  std::vector<NetPlayer*> out;
  if (!InRoom()) return out;
  for (int a : order_)
    if (a != local_.actor_)
      if (NetPlayer* p = FindPlayer(a)) out.push_back(p);
  return out;
}

// A player may write its own properties, and the master client may write anyone's; both only while
// in a room.
bool NetClient::CanWrite(const NetPlayer& p) const { return InRoom() && (p.local_ || IsMasterClient()); }

void NetClient::SendPlayerProps(NetPlayer& p, const Properties& update) {
  if (!CanWrite(p)) {
    if (world_)
      world_->log().Warn("net: properties of player {} not written: {}", p.actor_,
                         InRoom() ? "only the player itself or the master client writes them" : "not in a room");
    return;
  }
  // Applied here before the service answers, so the caller reads its new values back at once. If
  // the same values come back as a change message, merging them again gives the same result.
  Merge(p.props_, update);
  transport_->Send(room::SetPlayerProps{p.actor_, net::ToProps(update)});
}

void NetClient::SendRoomProps(const Properties& update) {
  if (!InRoom()) {
    if (world_) world_->log().Warn("net: room properties not written: not in a room");
    return;
  }
  Merge(room_.props_, update);
  transport_->Send(room::SetRoomProps{net::ToProps(update)});
}

// --- time -------------------------------------------------------------------------

double NetClient::Time() const {
  // Zero means the server time is not known yet, which is the case from Start until the Welcome.
  if (!clockKnown_ || !transport_) return 0;
  return transport_->Now() + clockOffset_;
}

void NetClient::SampleClock() {
  // While no reply has come, or the best sample is under 2 seconds old, requests go out 0.5
  // seconds apart. Each time a better sample is taken, this short run of quick requests therefore
  // starts again.
  const double now = transport_->Now();
  // A few quick samples after connecting, then one every timeSyncInterval seconds.
  const double gap = bestRtt_ > 1e8 || now - lastSampleBest_ < 2 ? 0.5 : settings.timeSyncInterval;
  if (now - lastSample_ < gap) return;
  lastSample_ = now;
  // The local send time travels with the request and is read back from the reply, so no list of
  // open requests is needed.
  transport_->Send(room::TimeRequest{now});
}

// --- callbacks --------------------------------------------------------------------

void NetClient::AddCallbackTarget(NetCallbacks* t) {
  // Null and repeated targets are ignored, so a target gets each event once from this list. The
  // list holds bare pointers: a target must be removed before it is destroyed.
  if (t && std::find(targets_.begin(), targets_.end(), t) == targets_.end()) targets_.push_back(t);
}
void NetClient::RemoveCallbackTarget(NetCallbacks* t) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), t), targets_.end());
}

// Calls f on the registered targets first, then on the world's network behaviours. Callbacks may
// add or remove targets or destroy objects, so it walks copies and checks each entry again just
// before its call. A target added during an event first hears the next one.
template <class F> void NetClient::Emit(F&& f) {
  std::vector<NetCallbacks*> all = targets_;
  std::vector<Ref<Behaviour>> behaviours;
  if (world_)
    for (NetworkBehaviour* b : world_->FindObjectsOfType<NetworkBehaviour>()) behaviours.emplace_back(b);
  for (NetCallbacks* t : all)
    if (std::find(targets_.begin(), targets_.end(), t) != targets_.end()) f(*t);
  for (auto& r : behaviours) {
    // The Ref gives null once its behaviour is gone, and the cast passes that null on to the check
    // below.
    auto* b = dynamic_cast<NetworkBehaviour*>(r.get());
    if (b && b->isActiveAndEnabled() && !b->pendingDestroy()) f(static_cast<NetCallbacks&>(*b));
  }
}

// --- the network step -------------------------------------------------------------

void NetClient::OnNetwork(World& world) {
  world_ = &world;
  if (!transport_ || state_ == State::Disconnected) return;
  inbox_.clear();
  transport_->Poll(inbox_);
  for (auto& m : inbox_) {
    // A message such as Refused can end the connection in the middle of a batch; the messages
    // behind it are then dropped.
    if (state_ == State::Disconnected) break;
    Handle(m);
  }
  inbox_.clear();
  if (state_ == State::Disconnected) return;
  // Tested after the inbox is handled, so messages that arrived just before the close still count.
  // A refusal thus reports its own reason, and the early return above keeps this general one from
  // following it.
  if (transport_->state() == TransportState::Closed) {
    OnClosed(transport_->closeReason().empty() ? "connection closed" : transport_->closeReason());
    return;
  }
  // Clock requests wait until the hello has been answered.
  if (state_ != State::Connecting) SampleClock();
  if (InRoom()) SendStreams();
}

void NetClient::OnClosed(const std::string& reason) {
  // Set before the callbacks run, because Start refuses any connection unless the state is
  // Disconnected. The room and the spawned objects are left in place here, so that a rejoin can
  // match them against the service's list.
  state_ = State::Disconnected;
  rejoining_ = false;
  if (transport_ && transport_->state() != TransportState::Closed) transport_->Close();
  Emit([&](NetCallbacks& c) { c.OnDisconnected(reason); });
}

// Picks the branch for the message's type at compile time; a type without a branch is ignored.
// State and lists are brought up to date before the matching callbacks run, so these see the new
// situation. A return inside the lambda ends only the current message.
void NetClient::Handle(room::ServerMessage& msg) {
  std::visit(
      [&](auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, room::Welcome>) {
          // A figure no service would keep a seat for is read as none.
          rejoinWindow_ = std::isfinite(m.rejoinWindow) && m.rejoinWindow > 0 ? std::min(m.rejoinWindow, 86400.0) : 0;
          // A first estimate that ignores the travel time of the Welcome. The first valid
          // TimeReply replaces it, since bestRtt_ is still 1e9.
          clockOffset_ = m.serverTime - transport_->Now();
          clockKnown_ = true;
          // The rejoin request was already sent with the hello, so the answer to wait for is
          // Joined or JoinFailed. OnConnectedToMaster is held back, as it would invite callbacks
          // to ask for another room meanwhile.
          if (rejoining_) {
            state_ = State::Joining;
          } else {
            state_ = State::ConnectedToMaster;
            Emit([](NetCallbacks& c) { c.OnConnectedToMaster(); });
          }
        } else if constexpr (std::is_same_v<T, room::Refused>) {
          transport_->Close();
          OnClosed(m.reason);
        } else if constexpr (std::is_same_v<T, room::LobbyJoined>) {
          state_ = State::InLobby;
          Emit([](NetCallbacks& c) { c.OnJoinedLobby(); });
        } else if constexpr (std::is_same_v<T, room::RoomList>) {
          // A full list replaces what is known; any other is a change to it. With rooms A and B
          // known, a partial list holding C and removing A leaves B and C.
          if (m.full) roomMap_.clear();
          for (auto& r : m.rooms)
            roomMap_[r.name] = RoomInfo{r.name, r.playerCount, r.maxPlayers, r.isOpen, net::FromProps(r.lobbyProps)};
          for (auto& n : m.removed) roomMap_.erase(n);
          roomList_.clear();
          for (auto& [_, r] : roomMap_) roomList_.push_back(r);
          // The lists are kept current in any state, but callbacks hear of them only in the lobby.
          if (state_ == State::InLobby) Emit([&](NetCallbacks& c) { c.OnRoomListUpdate(roomList_); });
        } else if constexpr (std::is_same_v<T, room::CreateFailed>) {
          state_ = stateBeforeJoin_;
          Emit([&](NetCallbacks& c) { c.OnCreateRoomFailed(m.reason); });
        } else if constexpr (std::is_same_v<T, room::JoinFailed>) {
          // A failed rejoin has no earlier state to return to, so the client lands on the master
          // server. The OnConnectedToMaster held back at the Welcome follows after the failure is
          // reported.
          if (rejoining_) {
            rejoining_ = false;
            state_ = State::ConnectedToMaster;
            Emit([&](NetCallbacks& c) { c.OnJoinRoomFailed(m.reason); });
            Emit([](NetCallbacks& c) { c.OnConnectedToMaster(); });
          } else {
            state_ = stateBeforeJoin_;
            Emit([&](NetCallbacks& c) { c.OnJoinRoomFailed(m.reason); });
          }
        } else if constexpr (std::is_same_v<T, room::JoinRandomFailed>) {
          state_ = stateBeforeJoin_;
          Emit([&](NetCallbacks& c) { c.OnJoinRandomFailed(m.reason); });
        } else if constexpr (std::is_same_v<T, room::Joined>) {
          OnJoined(m);
        } else if constexpr (std::is_same_v<T, room::Left>) {
          ClearRoom(true);
          // Forgetting the room and token makes a later ReconnectAndRejoin return false for a room
          // that was left on purpose.
          lastRoom_.clear();
          rejoinToken_.clear();
          state_ = State::ConnectedToMaster;
          Emit([](NetCallbacks& c) { c.OnLeftRoom(); });
          // An OnLeftRoom callback may already have asked for a lobby or another room; the state
          // has then moved on and this call is skipped.
          if (state_ == State::ConnectedToMaster) Emit([](NetCallbacks& c) { c.OnConnectedToMaster(); });
        } else if constexpr (std::is_same_v<T, room::PlayerEntered>) {
          // A player already known, the local one included, is not added twice.
          if (!InRoom() || FindPlayer(m.player.actor)) return;
          auto p = std::make_unique<NetPlayer>();
          p->client_ = this;
          p->actor_ = m.player.actor;
          p->nick_ = m.player.nickName;
          p->props_ = net::FromProps(m.player.props);
          p->inactive_ = m.player.inactive;
          // Taken before the pointer is moved into the list. The player itself stays where it is
          // on the heap, so the reference holds.
          NetPlayer& ref = *p;
          others_.push_back(std::move(p));
          order_.push_back(ref.actor_);
          Emit([&](NetCallbacks& c) { c.OnPlayerEnteredRoom(ref); });
        } else if constexpr (std::is_same_v<T, room::PlayerLeft>) {
          if (!InRoom()) return;
          auto it = std::find_if(others_.begin(), others_.end(), [&](auto& p) { return p->actor_ == m.actor; });
          if (it == others_.end()) return;
          // Moved out of the list rather than erased with it: lookups no longer find the player,
          // yet it lives until OnPlayerLeftRoom has returned.
          std::unique_ptr<NetPlayer> gone = std::move(*it);
          others_.erase(it);
          order_.erase(std::remove(order_.begin(), order_.end(), m.actor), order_.end());
          // A change of master is announced before the departure, so OnPlayerLeftRoom callbacks
          // already see the new master. If the new master is not known here, its number is stored
          // without a callback.
          if (m.master != master_) {
            master_ = m.master;
            if (NetPlayer* nm = FindPlayer(master_)) Emit([&](NetCallbacks& c) { c.OnMasterClientSwitched(*nm); });
          }
          Emit([&](NetCallbacks& c) { c.OnPlayerLeftRoom(*gone); });
        } else if constexpr (std::is_same_v<T, room::PlayerActivity>) {
          if (!InRoom()) return;
          NetPlayer* p = FindPlayer(m.actor);
          if (!p) return;
          // An inactive player keeps its place in the lists; only this flag changes, and perhaps
          // the master.
          p->inactive_ = m.inactive;
          if (m.master != master_) {
            master_ = m.master;
            if (NetPlayer* nm = FindPlayer(master_)) Emit([&](NetCallbacks& c) { c.OnMasterClientSwitched(*nm); });
          }
          Emit([&](NetCallbacks& c) { c.OnPlayerActivityChanged(*p); });
        } else if constexpr (std::is_same_v<T, room::NickChanged>) {
          if (NetPlayer* p = InRoom() ? FindPlayer(m.actor) : nullptr) p->nick_ = m.nickName;
        } else if constexpr (std::is_same_v<T, room::PlayerPropsChanged>) {
          NetPlayer* p = InRoom() ? FindPlayer(m.actor) : nullptr;
          if (!p) return;
          Properties changed = net::FromProps(m.props);
          Merge(p->props_, changed);
          // Callbacks get just the update, while the player already holds the merged set.
          Emit([&](NetCallbacks& c) { c.OnPlayerPropertiesUpdate(*p, changed); });
        } else if constexpr (std::is_same_v<T, room::RoomPropsChanged>) {
          if (!InRoom()) return;
          Properties changed = net::FromProps(m.props);
          Merge(room_.props_, changed);
          Emit([&](NetCallbacks& c) { c.OnRoomPropertiesUpdate(changed); });
        } else if constexpr (std::is_same_v<T, room::RpcEvent>) {
          if (!InRoom()) return;
          // A call the filter picks is queued with its sender for ReleaseHeldCalls. Calls it
          // doesn't pick run at once and so can overtake held ones.
          if (hold_ && hold_(m.sender, m.method)) held_.push_back({m.viewId, m.method, net::FromProps(m.args), m.sender});
          else DispatchRpc(m.viewId, m.method, net::FromProps(m.args), m.sender);
        } else if constexpr (std::is_same_v<T, room::InstantiateEvent>) {
          if (InRoom()) Spawn(m.object, m.owner);
        } else if constexpr (std::is_same_v<T, room::DestroyEvent>) {
          for (int id : m.viewIds) {
            // spawned_ is keyed by the first view id of each object, so the ids of views further
            // down in an object are not found and are skipped.
            auto it = spawned_.find(id);
            if (it == spawned_.end()) continue;
            if (GameObject* g = it->second.get(); g && world_) world_->Destroy(g);
            spawned_.erase(it);
          }
        } else if constexpr (std::is_same_v<T, room::StreamEvent>) {
          if (!InRoom()) return;
          NetworkView* v = FindView(m.viewId);
          // Only the owner's values are taken; for a view without an owner that is the master
          // client. Other streams are counted as dropped.
          if (!v || v->OwnerActorNr() != m.sender) {
            ++dropped_;
            return;
          }
          // All observed components read from this one stream, so they must read in the order the
          // sender wrote: the same components in the same order, with the same number of values.
          NetStream s(false, net::FromProps(m.values));
          for (auto& r : v->ObservedComponents)
            if (auto* o = dynamic_cast<NetObserved*>(r.get())) o->OnSerializeView(s, false);
        } else if constexpr (std::is_same_v<T, room::TimeReply>) {
          const double now = transport_->Now();
          const double rtt = now - m.clientTime;
          // A negative round trip can't be a real measurement.
          if (rtt < 0) return;
          // The shortest round trip gives the best estimate; an old best is replaced.
          if (rtt <= bestRtt_ || now - lastSampleBest_ > 60) {
            bestRtt_ = rtt;
            lastSampleBest_ = now;
            // Assumes the reply took half the round trip. Sent at 10.0 and received at 10.2 with
            // server time 500.0, the round trip is 0.2 and the offset 500.0 + 0.1 - 10.2 = 489.9,
            // so Time() gives 500.1 at that moment.
            clockOffset_ = m.serverTime + rtt / 2 - now;
            clockKnown_ = true;
          }
        } else if constexpr (std::is_same_v<T, room::Denied>) {
          // The request changed nothing at the service (a property write past its size cap,
          // say); the room goes on.
          if (world_) world_->log().Warn("net: the room service refused {}: {}", m.request, m.reason);
        }
      },
      msg);
}

// Takes over the service's picture of the room, for a first join as well as a rejoin: room data
// and players, then the next free view id, then callbacks, and last the objects.
void NetClient::OnJoined(room::Joined& j) {
  const bool rejoined = j.rejoined;
  // The other players are built anew even on a rejoin, so NetPlayer pointers kept from before are
  // no longer valid.
  others_.clear();
  order_.clear();
  room_.name_ = j.name;
  room_.maxPlayers_ = j.maxPlayers;
  room_.open_ = j.isOpen;
  room_.visible_ = j.isVisible;
  room_.props_ = net::FromProps(j.props);
  room_.lobbyKeys_ = j.lobbyKeys;
  local_.actor_ = j.actor;
  for (auto& p : j.players) {
    order_.push_back(p.actor);
    // The local player's data goes into local_ and not into others_, so it appears once in the
    // lists and its address never changes.
    if (p.actor == j.actor) {
      local_.nick_ = p.nickName;
      local_.props_ = net::FromProps(p.props);
      local_.inactive_ = false;
      continue;
    }
    auto np = std::make_unique<NetPlayer>();
    np->client_ = this;
    np->actor_ = p.actor;
    np->nick_ = p.nickName;
    np->props_ = net::FromProps(p.props);
    np->inactive_ = p.inactive;
    others_.push_back(std::move(np));
  }
  master_ = j.master;
  // Kept through a dropped connection; ReconnectAndRejoin sends these three back.
  lastRoom_ = j.name;
  lastActor_ = j.actor;
  rejoinToken_ = j.rejoinToken;
  rejoining_ = false;
  rejoined_ = rejoined;
  state_ = State::InRoom;
  if (!rejoined) {
    // Calls held for a room this client did not come back to are nobody's business now.
    hold_ = nullptr;
    held_.clear();
  }

  // Our own next instantiation id continues after the ones already in the room.
  nextViewSeq_ = 1;
  // Finds the first number in this player's block behind its objects in the room. An own object
  // starting at blockStart + 4 with 3 views uses 4, 5 and 6, so the next is 7. Starting again at 1
  // would give out ids already in use.
  const int blockStart = j.actor * room::kViewBlock;
  for (auto& e : j.objects)
    if (e.owner == j.actor)
      nextViewSeq_ = std::max(nextViewSeq_, e.object.viewId + e.object.viewCount - blockStart);
  if (rejoined) {
    // Objects that went while we were away.
    for (auto it = spawned_.begin(); it != spawned_.end();) {
      bool still = std::any_of(j.objects.begin(), j.objects.end(),
                               [&](auto& e) { return e.object.viewId == it->first; });
      if (!still) {
        if (GameObject* g = it->second.get(); g && world_) world_->Destroy(g);
        it = spawned_.erase(it);
      } else {
        ++it;
      }
    }
  }

  if (j.created) Emit([](NetCallbacks& c) { c.OnCreatedRoom(); });
  // An OnCreatedRoom callback may have left the room already, so the state is tested again.
  if (state_ == State::InRoom) Emit([](NetCallbacks& c) { c.OnJoinedRoom(); });
  for (auto& e : j.objects) {
    if (!InRoom()) break;
    auto it = spawned_.find(e.object.viewId);
    // After a rejoin, objects still alive here are kept. One whose Ref has gone empty is spawned
    // again, since the service still lists it.
    if (it != spawned_.end() && it->second) continue;
    Spawn(e.object, e.owner);
  }
}

// Applies to calls arriving from now on. An empty filter ends the holding but leaves queued calls
// waiting for ReleaseHeldCalls.
void NetClient::HoldRemoteCalls(CallFilter hold) { hold_ = std::move(hold); }

void NetClient::ReleaseHeldCalls(const CallFilter& keep) {
  hold_ = nullptr;
  std::vector<HeldCall> calls;
  // The queue is emptied before any call runs, so a call that starts holding again fills a fresh
  // queue and doesn't disturb this loop. Calls that keep rejects are dropped, not queued again;
  // without keep, all run in order of arrival, as long as the client stays in the room.
  calls.swap(held_);
  for (auto& c : calls)
    if (InRoom() && (!keep || keep(c.sender, c.method))) DispatchRpc(c.viewId, c.method, c.args, c.sender);
}

void NetClient::ClearRoom(bool destroyObjects) {
  hold_ = nullptr;
  held_.clear();
  others_.clear();
  order_.clear();
  master_ = 0;
  room_.name_.clear();
  room_.props_.clear();
  room_.lobbyKeys_.clear();
  room_.maxPlayers_ = 0;
  // No player in a room has this number, so lookups for the local player fail until the next join.
  local_.actor_ = -1;
  local_.props_.clear();
  if (destroyObjects && world_)
    for (auto& [_, r] : spawned_)
      if (GameObject* g = r.get()) world_->Destroy(g);
  // Forgotten in either case: without destroyObjects the objects stay in the world but the client
  // no longer tracks them.
  spawned_.clear();
}

// --- remote calls -----------------------------------------------------------------

void NetClient::RPC(NetworkView& view, const std::string& method, Target target, const Args& args) {
  if (!InRoom()) {
    if (world_) world_->log().Warn("net: RPC {} not sent: not in a room", method);
    return;
  }
  if (view.viewID <= 0) {
    if (world_) world_->log().Warn("net: RPC {} not sent: the view on {} has no id", method, view.objectName());
    return;
  }
  const int id = view.viewID;
  room::RpcTarget t = target == Target::All ? room::RpcTarget::All
                      : target == Target::Others ? room::RpcTarget::Others
                                                 : room::RpcTarget::MasterClient;
  // Sent before the local run below, so calls made by the handlers go out after this one. A
  // MasterClient call is only sent, even when this client is the master.
  transport_->Send(room::RpcCall{t, id, method, net::ToProps(args)});
  // A call to all runs here at once, before the others get it.
  if (target == Target::All) DispatchRpc(id, method, args, local_.actor_);
}

void NetClient::DispatchRpc(int viewId, const std::string& method, const Args& args, int sender) {
  NetworkView* v = FindView(viewId);
  if (!v) {
    ++dropped_;
    if (world_) world_->log().Warn("net: RPC {} for view {}: no such view here; dropped", method, viewId);
    return;
  }
  // The receivers are collected before any is called, because a handler may add or destroy
  // components. A Ref whose behaviour has gone by its turn is skipped.
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : v->gameObject().components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || !b->HasMethod(method)) continue;
    // Only network behaviours take remote calls, and only those they accept: a plain
    // behaviour's exposed operations are for buttons and schedules, not for peers.
    auto* nb = dynamic_cast<NetworkBehaviour*>(b);
    if (!nb || !nb->AcceptsRemoteCall(method)) continue;
    targets.emplace_back(b);
  }
  if (targets.empty()) {
    ++dropped_;
    if (world_) world_->log().Warn("net: RPC {} on {}: no behaviour there has it; dropped", method, v->objectName());
    return;
  }
  // Handlers can send calls to all, which come back into this method at once. If a call from
  // player 2 makes player 1 do so, the sender is 1 inside the inner call and must be 2 again
  // afterwards.
  const int saved = rpcSender_;
  rpcSender_ = sender;
  for (auto& r : targets)
    if (Behaviour* b = r.get()) b->CallByName(method, args);
  rpcSender_ = saved;
}

// --- views and objects ------------------------------------------------------------

void NetClient::RegisterView(NetworkView& view) {
  views_.emplace_back(&view);
  // A view without an id goes only into the list; FindView finds it there once it has one.
  if (view.viewID > 0) viewCache_[view.viewID] = Ref<NetworkView>(&view);
}

// Looks in the cache, then in the registered views, then through the whole world, and remembers
// what it finds so the next lookup is short.
NetworkView* NetClient::FindView(int viewId) {
  if (viewId <= 0) return nullptr;
  if (auto it = viewCache_.find(viewId); it != viewCache_.end()) {
    NetworkView* v = it->second.get();
    // A cached entry can be out of date: the view may be gone, about to be destroyed or carrying
    // another id.
    if (v && v->viewID == viewId && !v->pendingDestroy()) return v;
    viewCache_.erase(it);
  }
  // Empty Refs must go first, as the loop below uses each entry without a null check.
  views_.erase(std::remove_if(views_.begin(), views_.end(), [](auto& r) { return !r; }), views_.end());
  for (auto& r : views_)
    if (r->viewID == viewId && !r->pendingDestroy()) {
      viewCache_[viewId] = r;
      return r.get();
    }
  // Views on objects that were never active have not registered: look for them too.
  if (world_)
    for (NetworkView* v : world_->FindObjectsOfType<NetworkView>(true))
      if (v->viewID == viewId && !v->pendingDestroy()) {
        RegisterView(*v);
        return v;
      }
  return nullptr;
}

GameObject* NetClient::Spawn(const room::Instantiate& inst, int owner) {
  if (!world_) return nullptr;
  if (!world_->resources().FindPrefab(inst.resource)) {
    world_->log().Warn("net: instantiate {}: no such prefab here; skipped", inst.resource);
    return nullptr;
  }
  // Present only while the clone is made, so that NetworkView::Awake can take its id, owner and
  // data from it before other code uses the view.
  spawning_ = std::make_unique<Spawning>(Spawning{owner, inst.viewId, net::FromProps(inst.data), inst.group, nullptr});
  GameObject* root = world_->Instantiate(inst.resource, ToGlm(inst.position), ToGlm(inst.rotation));
  spawning_.reset();
  if (!root) return nullptr;
  // Includes inactive objects, whose views may not have run Awake yet; these get their ids below.
  // Both places number views by the same search, so with first id 41 three views get 41, 42 and
  // 43.
  auto views = root->GetComponentsInChildren<NetworkView>(true);
  for (size_t i = 0; i < views.size(); ++i) {
    NetworkView* v = views[i];
    if (v->viewID != inst.viewId + static_cast<int>(i)) {
      v->viewID = inst.viewId + static_cast<int>(i);
      v->owner_ = owner;
      v->group_ = inst.group;
      v->data_ = net::FromProps(inst.data);
      RegisterView(*v);
    }
  }
  // A count of 0 means our own object, whose views are not counted yet. A mismatch is only logged
  // and the object stays.
  if (inst.viewCount > 0 && static_cast<int>(views.size()) != inst.viewCount)
    world_->log().Warn("net: instantiate {}: {} views here, {} at the sender", inst.resource, views.size(),
                       inst.viewCount);
  spawned_[inst.viewId] = Ref<GameObject>(root);
  return root;
}

GameObject* NetClient::Instantiate(const std::string& resourceName, glm::vec3 position, glm::quat rotation,
                                   int group, const Args& data) {
  if (!InRoom() || !world_) {
    if (world_) world_->log().Warn("net: instantiate {} ignored: not in a room", resourceName);
    return nullptr;
  }
  if (!world_->resources().FindPrefab(resourceName)) {
    world_->log().Warn("net: instantiate {}: no such prefab", resourceName);
    return nullptr;
  }
  room::Instantiate inst;
  // Each player numbers views within its own block, so clients can give out ids without asking the
  // service and still not clash.
  inst.viewId = local_.actor_ * room::kViewBlock + nextViewSeq_;
  inst.resource = resourceName;
  inst.position = {position.x, position.y, position.z};
  inst.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
  inst.group = group;
  inst.data = net::ToProps(data);
  inst.viewCount = 0;  // known once the clone exists
  // Made here before it is announced, because the message must carry the number of views in the
  // clone.
  GameObject* root = Spawn(inst, local_.actor_);
  if (!root) return nullptr;
  // At least one id is used even for an object without views, so that its key in spawned_ stays
  // its own.
  const int count = std::max<int>(1, static_cast<int>(root->GetComponentsInChildren<NetworkView>(true).size()));
  // Keeps ids out of the next player's block, which would also make Destroy compute the wrong
  // owner. With the next number 5 and 3 views the ids end at 7, and 8 must still be below
  // kViewBlock. Nothing has been sent yet, so removing the clone here is enough.
  if (nextViewSeq_ + count >= room::kViewBlock) {
    world_->log().Warn("net: instantiate {}: this player's view ids are used up", resourceName);
    spawned_.erase(inst.viewId);
    world_->Destroy(root);
    return nullptr;
  }
  inst.viewCount = count;
  nextViewSeq_ += count;
  transport_->Send(std::move(inst));
  return root;
}

bool NetClient::Destroy(GameObject* obj) {
  if (!obj || !InRoom()) return false;
  for (auto it = spawned_.begin(); it != spawned_.end(); ++it) {
    if (it->second.get() != obj) continue;
    // Whole division undoes the id formula: the number within the block is less than kViewBlock,
    // so what remains is the actor who created the object.
    const int owner = it->first / room::kViewBlock;
    if (owner != local_.actor_ && !IsMasterClient()) {
      if (world_) world_->log().Warn("net: destroy {}: not this player's object", obj->name);
      return false;
    }
    transport_->Send(room::DestroyObject{it->first});
    if (world_) world_->Destroy(obj);
    // With the entry gone, a DestroyEvent for the same id finds nothing and does nothing.
    spawned_.erase(it);
    return true;
  }
  return false;
}

void NetClient::SendStreams() {
  if (!world_ || settings.serializationRate <= 0) return;
  const double now = world_->time().realtimeSinceStartup;
  // The small allowance lets a step that falls short by rounding still count: at 10 per second,
  // 0.0999995 seconds since the last one is enough. Late steps are not made up for, since the next
  // interval starts from now.
  if (now - lastStream_ + 1e-6 < 1.0 / settings.serializationRate) return;
  lastStream_ = now;
  views_.erase(std::remove_if(views_.begin(), views_.end(), [](auto& r) { return !r; }), views_.end());
  for (auto& r : views_) {
    NetworkView* v = r.get();
    // Only the owner sends, so receivers don't get values from two sides. Views without an id
    // can't be addressed and are passed over.
    if (!v || v->viewID <= 0 || v->ObservedComponents.empty() || !v->IsMine() || v->pendingDestroy()) continue;
    NetStream s(true);
    for (auto& o : v->ObservedComponents)
      if (auto* obs = dynamic_cast<NetObserved*>(o.get())) obs->OnSerializeView(s, true);
    // Components that have nothing new can write nothing, and then no message is sent.
    if (s.Count() > 0) transport_->Send(room::StreamData{v->viewID, net::ToProps(s.values())});
  }
}

// --- NetworkView ------------------------------------------------------------------

int NetworkView::OwnerActorNr() const {
  // Owner 0 means no player instantiated the view. It belongs to whoever is master at the moment
  // and changes hands with that role.
  if (owner_ != 0) return owner_;
  return NetClientOf(world()).MasterClientActor();
}

bool NetworkView::IsMine() const {
  NetClient& c = NetClientOf(world());
  return c.InRoom() && OwnerActorNr() == c.LocalPlayer().ActorNumber();
}

void NetworkView::RPC(const std::string& method, Target target, const Args& args) {
  NetClientOf(world()).RPC(*this, method, target, args);
}

void NetworkView::Awake() {
  NetClient& c = NetClientOf(world());
  // Set only while Spawn is cloning. Other views keep the id they already have and are just
  // registered.
  if (const NetClient::Spawning* s = c.spawning()) {
    // Part of an object being instantiated: its id follows its place in the clone.
    Transform* top = &transform();
    while (top->parent()) top = top->parent();
    auto all = top->gameObject().GetComponentsInChildren<NetworkView>(true);
    auto it = std::find(all.begin(), all.end(), this);
    // Counts from the topmost parent with inactive views included, as Spawn does, so both arrive
    // at the same id and Spawn need not number this view again.
    viewID = s->firstViewId + static_cast<int>(it - all.begin());
    owner_ = s->owner;
    group_ = s->group;
    data_ = s->data;
  }
  c.RegisterView(*this);
}

}  // namespace ys
