// room_service.cpp - the room service's rules (see room_service.h).
#include "roomservice/room_service.h"

#include <algorithm>

#include <fmt/format.h>

namespace ys::room {

namespace {
// Owner of a view id: the actor whose block holds it, 0 for scene views (the master's).
int32_t BlockOwner(int32_t viewId) { return viewId >= kViewBlock ? viewId / kViewBlock : 0; }
}  // namespace

const char* MessageName(const ClientMessage& m) {
  static constexpr const char* kNames[] = {"Hello", "SetNickName", "JoinLobby", "CreateRoom", "JoinRoom",
                                           "JoinRandomRoom", "LeaveRoom", "Rejoin", "SetPlayerProps",
                                           "SetRoomProps", "RpcCall", "Instantiate", "DestroyObject",
                                           "StreamData", "TimeRequest"};
  return kNames[m.index()];
}

const char* MessageName(const ServerMessage& m) {
  static constexpr const char* kNames[] = {"Welcome", "Refused", "LobbyJoined", "RoomList", "CreateFailed",
                                           "JoinFailed", "JoinRandomFailed", "Joined", "Left", "PlayerEntered",
                                           "PlayerLeft", "PlayerActivity", "NickChanged", "PlayerPropsChanged",
                                           "RoomPropsChanged", "RpcEvent", "InstantiateEvent", "DestroyEvent",
                                           "StreamEvent", "TimeReply"};
  return kNames[m.index()];
}

RoomService::RoomService(ServiceOptions options, ServiceHost& host)
    : opt_(std::move(options)), host_(host), rng_(opt_.seed ? opt_.seed : std::random_device{}()) {}

RoomService::~RoomService() = default;

size_t RoomService::playerCount() const {
  size_t n = 0;
  for (auto& [_, r] : rooms_) n += r->members.size();
  return n;
}

void RoomService::Send(ConnId to, ServerMessage&& m) {
  ++counters_.messagesOut;
  host_.Send(to, m);
}

void RoomService::SendMany(const std::vector<ConnId>& to, ServerMessage&& m) {
  if (to.empty()) return;
  counters_.messagesOut += to.size();
  host_.SendMany(to, m);
}

std::string RoomService::NewToken() {
  // 128 random bits as hex: unguessable, so only the dropped client itself can come back.
  uint64_t a = rng_(), b = rng_();
  return fmt::format("{:016x}{:016x}", a, b);
}

// --- connections ------------------------------------------------------------------

void RoomService::OnConnect(ConnId c, double now) {
  now_ = now;
  ++counters_.connections;
  conns_[c] = std::make_unique<Conn>(opt_.limits.messagesPerSecond, opt_.limits.messageBurst);
}

void RoomService::OnDisconnect(ConnId id, double now) {
  now_ = now;
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  if (InRoom(c)) {
    Room& r = *c.room;
    if (Member* m = FindMember(r, c.actor)) {
      if (opt_.limits.rejoinWindow > 0) {
        // Kept for the reconnection window; the others see the player as inactive.
        m->conn = 0;
        m->inactive = true;
        m->inactiveSince = now;
        if (r.master == m->actor) PickMaster(r);
        SendMany(Others(r, m->actor), PlayerActivity{m->actor, true, r.master});
      } else {
        RemoveMember(r, c.actor);
        DropRoomIfEmpty(r);
      }
    }
  }
  conns_.erase(it);
}

void RoomService::CloseConn(ConnId id, std::string_view reason) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  if (InRoom(c)) {
    Room& r = *c.room;
    RemoveMember(r, c.actor);
    DropRoomIfEmpty(r);
  }
  conns_.erase(it);
  host_.Close(id, reason);
}

void RoomService::Strike(ConnId id, Conn& c, double now) {
  c.strikes.Add(now);
  if (static_cast<int32_t>(c.strikes.Count(now)) >= opt_.limits.strikesToClose) {
    ++counters_.closedForAbuse;
    Send(id, Refused{"too many bad messages"});
    CloseConn(id, "too many bad messages");
  }
}

void RoomService::OnBadInput(ConnId id, BadInput kind, double now) {
  now_ = now;
  if (kind == BadInput::Oversized) ++counters_.oversized;
  else ++counters_.malformed;
  auto it = conns_.find(id);
  if (it != conns_.end()) Strike(id, *it->second, now);
}

void RoomService::OnMessage(ConnId id, ClientMessage&& m, double now) {
  now_ = now;
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  ++counters_.messagesIn;
  if (!c.rate.Take(now)) {
    ++counters_.rateLimited;
    Strike(id, c, now);
    return;
  }
  if (c.state == Conn::State::New && !std::holds_alternative<Hello>(m)) {
    // Nothing but Hello before the handshake.
    ++counters_.notMember;
    Strike(id, c, now);
    return;
  }
  std::visit([&](auto& msg) { Handle(id, c, msg, now); }, m);
}

// --- handshake and lobby ----------------------------------------------------------

void RoomService::Handle(ConnId id, Conn& c, Hello& m, double now) {
  if (c.state != Conn::State::New) {
    ++counters_.notMember;
    Strike(id, c, now);
    return;
  }
  if (m.protocol != kProtocolVersion) {
    Send(id, Refused{fmt::format("protocol version {} is not spoken here (this service speaks {})", m.protocol,
                                 kProtocolVersion)});
    CloseConn(id, "protocol version mismatch");
    return;
  }
  if (m.gameVersion != opt_.gameVersion) {
    Send(id, Refused{fmt::format("game version \"{}\" is not served here (this service serves \"{}\")",
                                 m.gameVersion.substr(0, 32), opt_.gameVersion)});
    CloseConn(id, "game version mismatch");
    return;
  }
  c.state = Conn::State::Ready;
  c.nick = m.nickName.substr(0, opt_.limits.maxNameLength);
  Send(id, Welcome{kProtocolVersion, now});
}

void RoomService::Handle(ConnId, Conn& c, SetNickName& m, double) {
  c.nick = m.nickName.substr(0, opt_.limits.maxNameLength);
  if (!InRoom(c)) return;
  Room& r = *c.room;
  if (Member* mem = FindMember(r, c.actor)) mem->nick = c.nick;
  std::vector<ConnId> all = Others(r, 0);
  SendMany(all, NickChanged{c.actor, c.nick});
}

void RoomService::Handle(ConnId id, Conn& c, JoinLobby&, double) {
  if (c.state == Conn::State::InRoom) {
    ++counters_.notMember;  // one leaves the room first
    return;
  }
  if (c.state != Conn::State::InLobby) {
    c.state = Conn::State::InLobby;
    lobby_.push_back(id);
  }
  Send(id, LobbyJoined{});
  RoomList list;
  list.full = true;
  for (auto& [_, r] : rooms_)
    if (Listed(*r)) list.rooms.push_back(InfoOf(*r));
  Send(id, std::move(list));
}

RoomInfo RoomService::InfoOf(const Room& r) const {
  RoomInfo info{r.name, static_cast<int32_t>(r.members.size()), r.maxPlayers, r.isOpen, {}};
  for (const auto& k : r.lobbyKeys)
    if (auto it = r.props.find(k); it != r.props.end()) info.lobbyProps[k] = it->second;
  return info;
}

void RoomService::MarkListDirty(const Room& r) { listDirty_[r.name] = true; }

void RoomService::Tick(double now) {
  now_ = now;
  // Reconnection windows that have passed: the player leaves for good.
  std::vector<Room*> touched;
  for (auto& [_, r] : rooms_) {
    std::vector<int32_t> expired;
    for (auto& m : r->members)
      if (m.inactive && now - m.inactiveSince >= opt_.limits.rejoinWindow) expired.push_back(m.actor);
    for (int32_t a : expired) RemoveMember(*r, a);
    if (!expired.empty()) touched.push_back(r.get());
  }
  for (Room* r : touched) DropRoomIfEmpty(*r);

  if (listDirty_.empty()) return;
  RoomList delta;
  for (auto& [name, _] : listDirty_) {
    auto it = rooms_.find(name);
    if (it != rooms_.end() && Listed(*it->second)) delta.rooms.push_back(InfoOf(*it->second));
    else delta.removed.push_back(name);
  }
  listDirty_.clear();
  SendMany(lobby_, std::move(delta));
}

// --- rooms ------------------------------------------------------------------------

void RoomService::Handle(ConnId id, Conn& c, CreateRoom& m, double) {
  if (c.state == Conn::State::InRoom) {
    Send(id, CreateFailed{"already in a room"});
    return;
  }
  if (static_cast<int32_t>(rooms_.size()) >= opt_.limits.maxRooms) {
    Send(id, CreateFailed{"the service has no room for more rooms"});
    return;
  }
  if (m.maxPlayers < 0 || m.maxPlayers > opt_.limits.maxPlayersPerRoom) {
    Send(id, CreateFailed{fmt::format("maximum of {} players is outside 1..{}", m.maxPlayers,
                                      opt_.limits.maxPlayersPerRoom)});
    return;
  }
  if (m.name.size() > opt_.limits.maxNameLength) {
    Send(id, CreateFailed{"room name too long"});
    return;
  }
  std::string name = m.name;
  if (name.empty()) {
    do name = fmt::format("room-{:x}-{}", rng_() & 0xffffff, ++nameCounter_);
    while (rooms_.count(name));
  }
  if (rooms_.count(name)) {
    Send(id, CreateFailed{fmt::format("a room named \"{}\" exists", name)});
    return;
  }
  auto room = std::make_unique<Room>();
  room->name = name;
  room->maxPlayers = m.maxPlayers == 0 ? opt_.limits.maxPlayersPerRoom : m.maxPlayers;
  room->isOpen = m.isOpen;
  room->isVisible = m.isVisible;
  MergeProps(room->props, m.props);
  room->lobbyKeys = std::move(m.lobbyKeys);
  Room& r = *room;
  rooms_[name] = std::move(room);
  EnterRoom(id, c, r, true);
}

void RoomService::Handle(ConnId id, Conn& c, JoinRoom& m, double now) {
  if (c.state == Conn::State::InRoom) {
    Send(id, JoinFailed{"already in a room"});
    return;
  }
  // Failed joins by name are limited, so that short private names cannot be guessed.
  if (static_cast<int32_t>(c.failedJoins.Count(now)) >= opt_.limits.failedJoinsPerMinute) {
    ++counters_.denied;
    Send(id, JoinFailed{"too many failed join attempts; try again later"});
    return;
  }
  auto it = rooms_.find(m.name);
  const char* why = nullptr;
  if (it == rooms_.end()) why = "no such room";
  else if (!it->second->isOpen) why = "room is closed";
  else if (static_cast<int32_t>(it->second->members.size()) >= it->second->maxPlayers) why = "room is full";
  if (why) {
    c.failedJoins.Add(now);
    Send(id, JoinFailed{fmt::format("cannot join \"{}\": {}", m.name.substr(0, opt_.limits.maxNameLength), why)});
    return;
  }
  EnterRoom(id, c, *it->second, false);
}

void RoomService::Handle(ConnId id, Conn& c, JoinRandomRoom&, double) {
  if (c.state == Conn::State::InRoom) {
    Send(id, JoinRandomFailed{"already in a room"});
    return;
  }
  std::vector<Room*> candidates;
  for (auto& [_, r] : rooms_)
    if (Listed(*r) && static_cast<int32_t>(r->members.size()) < r->maxPlayers) candidates.push_back(r.get());
  if (candidates.empty()) {
    Send(id, JoinRandomFailed{"no open room"});
    return;
  }
  Room& r = *candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng_)];
  EnterRoom(id, c, r, false);
}

void RoomService::EnterRoom(ConnId id, Conn& c, Room& r, bool created) {
  if (c.state == Conn::State::InLobby) lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  Member m;
  m.actor = r.nextActor++;
  m.nick = c.nick;
  m.conn = id;
  m.token = NewToken();
  r.members.push_back(m);
  c.state = Conn::State::InRoom;
  c.room = &r;
  c.actor = m.actor;
  if (r.master == 0) r.master = m.actor;
  Joined j = JoinedOf(r, m.actor);
  j.created = created;
  Send(id, std::move(j));
  SendMany(Others(r, m.actor), PlayerEntered{PlayerInfo{m.actor, m.nick, {}, false}});
  MarkListDirty(r);
}

Joined RoomService::JoinedOf(const Room& r, int32_t actor) const {
  Joined j;
  j.name = r.name;
  j.maxPlayers = r.maxPlayers;
  j.isOpen = r.isOpen;
  j.isVisible = r.isVisible;
  j.props = r.props;
  j.lobbyKeys = r.lobbyKeys;
  j.actor = actor;
  j.master = r.master;
  for (const auto& m : r.members) {
    j.players.push_back({m.actor, m.nick, m.props, m.inactive});
    if (m.actor == actor) j.rejoinToken = m.token;
  }
  j.objects = r.objects;
  return j;
}

void RoomService::Handle(ConnId id, Conn& c, LeaveRoom&, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  RemoveMember(r, c.actor);
  c.state = Conn::State::Ready;
  c.room = nullptr;
  c.actor = 0;
  DropRoomIfEmpty(r);
  Send(id, Left{});
}

void RoomService::Handle(ConnId id, Conn& c, Rejoin& m, double now) {
  if (c.state == Conn::State::InRoom) {
    Send(id, JoinFailed{"already in a room"});
    return;
  }
  auto it = rooms_.find(m.room);
  Member* mem = it == rooms_.end() ? nullptr : FindMember(*it->second, m.actor);
  // Compares the whole token whatever its first difference, so timing tells nothing.
  bool tokenOk = mem && mem->token.size() == m.token.size();
  if (mem) {
    unsigned diff = 0;
    for (size_t i = 0; i < m.token.size() && i < mem->token.size(); ++i)
      diff |= static_cast<unsigned char>(m.token[i] ^ mem->token[i]);
    tokenOk = tokenOk && diff == 0;
  }
  if (!mem || !mem->inactive || !tokenOk || now - mem->inactiveSince >= opt_.limits.rejoinWindow) {
    c.failedJoins.Add(now);
    Send(id, JoinFailed{"cannot rejoin: the reconnection window has passed or the seat is not free"});
    return;
  }
  if (c.state == Conn::State::InLobby) lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  Room& r = *it->second;
  mem->inactive = false;
  mem->conn = id;
  if (!c.nick.empty()) mem->nick = c.nick;
  c.state = Conn::State::InRoom;
  c.room = &r;
  c.actor = mem->actor;
  c.nick = mem->nick;
  if (r.master == 0) r.master = mem->actor;
  Joined j = JoinedOf(r, mem->actor);
  j.rejoined = true;
  Send(id, std::move(j));
  SendMany(Others(r, mem->actor), PlayerActivity{mem->actor, false, r.master});
}

RoomService::Member* RoomService::FindMember(Room& r, int32_t actor) {
  for (auto& m : r.members)
    if (m.actor == actor) return &m;
  return nullptr;
}

const std::vector<ConnId>& RoomService::Others(const Room& r, int32_t except) {
  // One buffer reused for every relay: no allocation per message.
  std::vector<ConnId>& out = others_;
  out.clear();
  for (const auto& m : r.members)
    if (m.actor != except && m.conn) out.push_back(m.conn);
  return out;
}

void RoomService::PickMaster(Room& r) {
  r.master = 0;
  for (const auto& m : r.members)
    if (!m.inactive) {
      r.master = m.actor;
      return;
    }
}

void RoomService::RemoveMember(Room& r, int32_t actor) {
  auto it = std::find_if(r.members.begin(), r.members.end(), [&](const Member& m) { return m.actor == actor; });
  if (it == r.members.end()) return;
  r.members.erase(it);
  // The leaver's objects go with it.
  DestroyEvent gone;
  auto owned = [&](const InstantiateEvent& e) { return e.owner == actor; };
  for (const auto& e : r.objects)
    if (owned(e)) gone.viewIds.push_back(e.object.viewId);
  r.objects.erase(std::remove_if(r.objects.begin(), r.objects.end(), owned), r.objects.end());
  if (r.master == actor) PickMaster(r);
  std::vector<ConnId> rest = Others(r, 0);
  if (!gone.viewIds.empty()) SendMany(rest, std::move(gone));
  SendMany(rest, PlayerLeft{actor, r.master});
  MarkListDirty(r);
}

void RoomService::DropRoomIfEmpty(Room& r) {
  if (!r.members.empty()) return;
  MarkListDirty(r);
  const std::string name = r.name;
  rooms_.erase(name);
}

// --- properties -------------------------------------------------------------------

void RoomService::Handle(ConnId, Conn& c, SetPlayerProps& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  Member* target = FindMember(r, m.actor);
  // A player writes its own properties; the master client writes anyone's.
  if (!target || (m.actor != c.actor && r.master != c.actor)) {
    ++counters_.denied;
    return;
  }
  MergeProps(target->props, m.props);
  SendMany(Others(r, 0), PlayerPropsChanged{m.actor, c.actor, std::move(m.props)});
}

void RoomService::Handle(ConnId, Conn& c, SetRoomProps& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  MergeProps(r.props, m.props);
  for (const auto& [k, _] : m.props)
    if (std::find(r.lobbyKeys.begin(), r.lobbyKeys.end(), k) != r.lobbyKeys.end()) MarkListDirty(r);
  SendMany(Others(r, 0), RoomPropsChanged{c.actor, std::move(m.props)});
}

// --- relays -----------------------------------------------------------------------

void RoomService::Handle(ConnId, Conn& c, RpcCall& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  RpcEvent e{c.actor, m.viewId, std::move(m.method), std::move(m.args)};
  if (m.target == RpcTarget::MasterClient) {
    if (Member* master = FindMember(r, r.master); master && master->conn) Send(master->conn, std::move(e));
    return;
  }
  // "All" ran on the sender already; the others get it now.
  SendMany(Others(r, c.actor), std::move(e));
}

void RoomService::Handle(ConnId id, Conn& c, Instantiate& m, double now) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  const int64_t first = m.viewId, last = static_cast<int64_t>(m.viewId) + m.viewCount;
  const int64_t blockStart = static_cast<int64_t>(c.actor) * kViewBlock;
  bool inBlock = m.viewCount >= 1 && first >= blockStart && last <= blockStart + kViewBlock && first > blockStart;
  for (const auto& e : r.objects)
    if (e.object.viewId < last && m.viewId < e.object.viewId + e.object.viewCount) inBlock = false;
  if (!inBlock) {
    // Ids outside the sender's block or already used: someone else's objects.
    ++counters_.denied;
    Strike(id, c, now);
    return;
  }
  InstantiateEvent e{c.actor, std::move(m)};
  r.objects.push_back(e);
  SendMany(Others(r, c.actor), std::move(e));
}

void RoomService::Handle(ConnId, Conn& c, DestroyObject& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  auto it = std::find_if(r.objects.begin(), r.objects.end(),
                         [&](const InstantiateEvent& e) { return e.object.viewId == m.viewId; });
  if (it == r.objects.end() || (it->owner != c.actor && r.master != c.actor)) {
    ++counters_.denied;
    return;
  }
  r.objects.erase(it);
  SendMany(Others(r, c.actor), DestroyEvent{{m.viewId}});
}

void RoomService::Handle(ConnId, Conn& c, StreamData& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  // Only a view's owner streams it: scene views belong to the master client.
  const int32_t owner = BlockOwner(m.viewId);
  if ((owner == 0 && c.actor != r.master) || (owner != 0 && owner != c.actor)) {
    ++counters_.denied;
    return;
  }
  SendMany(Others(r, c.actor), StreamEvent{c.actor, m.viewId, std::move(m.values)});
}

void RoomService::Handle(ConnId id, Conn&, TimeRequest& m, double now) { Send(id, TimeReply{m.clientTime, now}); }

void RoomService::Shutdown(std::string_view reason) {
  std::vector<ConnId> ids;
  for (auto& [id, _] : conns_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (ConnId id : ids) Send(id, Refused{std::string(reason)});
  for (ConnId id : ids) {
    conns_.erase(id);
    host_.Close(id, reason);
  }
  lobby_.clear();
  rooms_.clear();
  listDirty_.clear();
}

}  // namespace ys::room
