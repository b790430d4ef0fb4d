// room_service.cpp - the room service's rules (see room_service.h).
#include "roomservice/room_service.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ys::room {

namespace {
// Owner of a view id: the actor whose block holds it, 0 for scene views (the master's).
int32_t BlockOwner(int32_t viewId) { return viewId >= kViewBlock ? viewId / kViewBlock : 0; }

// At most `n` bytes of `s`, cut before a character that would not fit whole.
std::string CutUtf8(std::string_view s, size_t n) {
  if (s.size() <= n) return std::string(s);
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

size_t ObjectBytes(const Instantiate& o) { return 40 + o.resource.size() + ValuesBytes(o.data); }

// A whole room list is sent in pages of about this many bytes, so that no single message
// grows with the number of rooms.
constexpr size_t kListPageBytes = 16 * 1024;
size_t InfoBytes(const RoomInfo& i) { return 24 + i.name.size() + PropsBytes(i.lobbyProps); }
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
                                           "StreamEvent", "TimeReply", "Denied"};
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

void RoomService::OnConnect(ConnId c, double now, std::string_view address) {
  now_ = now;
  ++counters_.connections;
  auto conn = std::make_unique<Conn>(opt_.limits.messagesPerSecond, opt_.limits.messageBurst);
  if (!address.empty()) {
    conn->addrKey = std::string(address);
    Address& a = addrs_.try_emplace(conn->addrKey, opt_.limits).first->second;
    ++a.conns;
    conn->addr = &a;
  }
  conns_[c] = std::move(conn);
}

void RoomService::OnDisconnect(ConnId id, double now) {
  now_ = now;
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  if (auto created = rooms_.find(c.createdRoom); created != rooms_.end() && created->second->creator == id)
    created->second->creator = 0;
  if (c.addr) --c.addr->conns;
  if (InRoom(c)) {
    Room& r = *c.room;
    if (Member* m = FindMember(r, c.actor)) {
      const bool anyoneLeft = std::any_of(r.members.begin(), r.members.end(),
                                          [&](const Member& o) { return o.actor != m->actor && !o.inactive; });
      if (!anyoneLeft && r.creator == 0) {
        // Nobody is left and the creator's connection is gone: nothing to come back to that
        // is worth holding a room (and a name) for the whole window.
        ForgetRoom(r);
      } else if (opt_.limits.rejoinWindow > 0) {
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
  SendListChanges();
}

void RoomService::CloseConn(ConnId id, std::string_view reason) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  if (auto created = rooms_.find(c.createdRoom); created != rooms_.end() && created->second->creator == id)
    created->second->creator = 0;
  if (c.addr) --c.addr->conns;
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
  else if (kind == BadInput::OverRate) ++counters_.rateLimited;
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
  SendListChanges();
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
                                 CutUtf8(m.gameVersion, 32), opt_.gameVersion)});
    CloseConn(id, "game version mismatch");
    return;
  }
  c.state = Conn::State::Ready;
  c.nick = CutUtf8(m.nickName, opt_.limits.maxNameLength);
  Send(id, Welcome{kProtocolVersion, now, opt_.limits.rejoinWindow});
}

void RoomService::Handle(ConnId, Conn& c, SetNickName& m, double) {
  c.nick = CutUtf8(m.nickName, opt_.limits.maxNameLength);
  if (!InRoom(c)) return;
  Room& r = *c.room;
  c.nick = DistinctNick(r, c.nick, c.actor);
  if (Member* mem = FindMember(r, c.actor)) mem->nick = c.nick;
  std::vector<ConnId> all = Others(r, 0);  // the sender too: it learns the name it goes by
  SendMany(all, NickChanged{c.actor, c.nick});
}

std::string RoomService::DistinctNick(const Room& r, std::string nick, int32_t self) {
  if (nick.empty()) return nick;  // a client that gave no name is told apart by its number
  auto taken = [&](const std::string& n) {
    return std::any_of(r.members.begin(), r.members.end(),
                       [&](const Member& m) { return m.actor != self && m.nick == n; });
  };
  // Ann, Ann-2, Ann-2-2... all differ and each member takes at most one of them, so one of
  // the first members + 1 is free.
  for (size_t i = 0; i <= r.members.size() && taken(nick); ++i) nick += "-2";
  return nick;
}

void RoomService::Handle(ConnId id, Conn& c, JoinLobby&, double) {
  if (c.state == Conn::State::InRoom) {
    ++counters_.notMember;  // one leaves the room first
    return;
  }
  if (c.state == Conn::State::InLobby) {
    // It has the list and its changes already: answering again would only repeat the list.
    ++counters_.duplicateRequests;
    return;
  }
  c.state = Conn::State::InLobby;
  lobby_.push_back(id);
  Send(id, LobbyJoined{});
  SendRoomList(id);
}

// The whole list in pages: the first replaces the client's list, the others add to it.
void RoomService::SendRoomList(ConnId id) {
  RoomList page;
  page.full = true;
  size_t bytes = 0;
  for (auto& [_, r] : rooms_) {
    if (!Listed(*r)) continue;
    page.rooms.push_back(InfoOf(*r));
    bytes += InfoBytes(page.rooms.back());
    if (bytes >= kListPageBytes) {
      Send(id, std::move(page));
      page = RoomList{};
      bytes = 0;
    }
  }
  if (page.full || !page.rooms.empty()) Send(id, std::move(page));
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

  // What an address remembers goes once it has nothing left to hold against it.
  if (now - lastSweep_ >= 10) {
    lastSweep_ = now;
    for (auto it = addrs_.begin(); it != addrs_.end();) {
      if (it->second.conns == 0 && it->second.rooms == 0 && it->second.guesses.Idle(now)) it = addrs_.erase(it);
      else ++it;
    }
  }

  SendListChanges();
}

// The lobby hears of a room's change in the same turn as the change: a player who looks for a
// table a moment after another opened one finds it in the list instead of opening a second.
void RoomService::SendListChanges() {
  if (listDirty_.empty()) return;
  // Only rooms the lobby has been shown are ever named as removed: a room that is not
  // listed (a private one) never reaches a client that did not name it.
  RoomList delta;
  size_t bytes = 0;
  for (auto& [name, _] : listDirty_) {
    auto it = rooms_.find(name);
    if (it != rooms_.end() && Listed(*it->second)) {
      delta.rooms.push_back(InfoOf(*it->second));
      bytes += InfoBytes(delta.rooms.back());
      shown_.insert(name);
    } else if (shown_.erase(name)) {
      delta.removed.push_back(name);
      bytes += 8 + name.size();
    }
    if (bytes >= kListPageBytes) {
      SendMany(lobby_, std::move(delta));
      delta = RoomList{};
      bytes = 0;
    }
  }
  listDirty_.clear();
  if (!delta.rooms.empty() || !delta.removed.empty()) SendMany(lobby_, std::move(delta));
}

// --- rooms ------------------------------------------------------------------------

void RoomService::Handle(ConnId id, Conn& c, CreateRoom& m, double now) {
  const ServiceLimits& lim = opt_.limits;
  if (c.state == Conn::State::InRoom) {
    Send(id, CreateFailed{"already in a room"});
    return;
  }
  // One client must not be able to fill the service: rooms held and rooms made, per
  // connection and per address.
  const bool perAddress = c.addr && lim.maxRoomsPerAddress > 0;
  if (perAddress && c.addr->rooms >= lim.maxRoomsPerAddress) {
    ++counters_.roomsRefused;
    Send(id, CreateFailed{fmt::format("{} rooms are open from your address already", c.addr->rooms)});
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
  if (PropsBytes(m.props) > lim.maxRoomPropsBytes) {
    ++counters_.stateRefused;
    Send(id, CreateFailed{fmt::format("room properties over {} bytes", lim.maxRoomPropsBytes)});
    return;
  }
  {
    Props listed;
    size_t keyBytes = 0;
    for (const auto& k : m.lobbyKeys) {
      keyBytes += 2 + k.size();
      if (auto it = m.props.find(k); it != m.props.end()) listed[k] = it->second;
    }
    if (keyBytes + PropsBytes(listed) > lim.maxLobbyPropsBytes) {
      ++counters_.stateRefused;
      Send(id, CreateFailed{fmt::format("properties listed in the lobby over {} bytes", lim.maxLobbyPropsBytes)});
      return;
    }
  }
  std::string name = m.name;
  if (name.empty()) {
    do name = fmt::format("room-{:x}-{}", rng_() & 0xffffff, ++nameCounter_);
    while (rooms_.count(name));
  } else if (!MayGuess(id, c, now, true)) {
    return;
  }
  if (rooms_.count(name)) {
    // A taken name tells that the room exists: it costs what a failed join by name costs.
    ++counters_.nameCollisions;
    Missed(c, now);
    Send(id, CreateFailed{fmt::format("a room named \"{}\" exists", name)});
    return;
  }
  if (lim.roomCreationsPerMinute > 0 &&
      (static_cast<int32_t>(c.creations.Count(now)) >= lim.roomCreationsPerMinute ||
       (perAddress && !c.addr->creations.Take(now)))) {
    ++counters_.roomsRefused;
    Send(id, CreateFailed{"too many rooms created; try again later"});
    return;
  }
  c.creations.Add(now);
  auto room = std::make_unique<Room>();
  room->name = name;
  room->maxPlayers = m.maxPlayers == 0 ? opt_.limits.maxPlayersPerRoom : m.maxPlayers;
  room->isOpen = m.isOpen;
  room->isVisible = m.isVisible;
  MergeProps(room->props, m.props);
  room->lobbyKeys = std::move(m.lobbyKeys);
  room->creator = id;
  if (c.addr) {
    room->creatorAddr = c.addrKey;
    ++c.addr->rooms;
  }
  c.createdRoom = name;
  Room& r = *room;
  rooms_[name] = std::move(room);
  EnterRoom(id, c, r, true);
}

bool RoomService::MayGuess(ConnId id, Conn& c, double now, bool creating) {
  const bool connOk = static_cast<int32_t>(c.failedJoins.Count(now)) < opt_.limits.failedJoinsPerMinute;
  if (connOk && (!c.addr || c.addr->guesses.Allowed(now))) return true;
  ++counters_.guessesPaused;
  ++counters_.denied;
  const double wait = c.addr && !c.addr->guesses.Allowed(now) ? c.addr->guesses.Wait(now) : 60;
  std::string why = fmt::format("too many failed join attempts; try again in {:.0f} s", std::ceil(wait));
  if (creating) Send(id, CreateFailed{std::move(why)});
  else Send(id, JoinFailed{std::move(why)});
  return false;
}

void RoomService::Missed(Conn& c, double now) {
  ++counters_.failedJoins;
  c.failedJoins.Add(now);
  if (c.addr) c.addr->guesses.Missed(now);
}

void RoomService::Deny(ConnId id, const char* request, std::string reason) {
  ++counters_.stateRefused;
  Send(id, Denied{request, std::move(reason)});
}

void RoomService::Handle(ConnId id, Conn& c, JoinRoom& m, double now) {
  if (c.state == Conn::State::InRoom) {
    Send(id, JoinFailed{"already in a room"});
    return;
  }
  // Failed joins by name are limited per connection and per address, so that short
  // private names cannot be found by trying them.
  if (!MayGuess(id, c, now, false)) return;
  auto it = rooms_.find(m.name);
  const char* why = nullptr;
  if (it == rooms_.end()) why = "no such room";
  else if (!it->second->isOpen) why = "room is closed";
  else if (static_cast<int32_t>(it->second->members.size()) >= it->second->maxPlayers) why = "room is full";
  if (why) {
    Missed(c, now);
    Send(id, JoinFailed{fmt::format("cannot join \"{}\": {}", CutUtf8(m.name, opt_.limits.maxNameLength), why)});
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
  // The newcomer takes its name as the room stands when it enters (it learns it from Joined).
  m.nick = c.nick = DistinctNick(r, c.nick, m.actor);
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
  if (!MayGuess(id, c, now, false)) return;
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
    Missed(c, now);
    Send(id, JoinFailed{"cannot rejoin: the reconnection window has passed or the seat is not free"});
    return;
  }
  if (c.state == Conn::State::InLobby) lobby_.erase(std::remove(lobby_.begin(), lobby_.end(), id), lobby_.end());
  Room& r = *it->second;
  mem->inactive = false;
  mem->conn = id;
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

size_t RoomService::ObjectBytesOf(const Room& r, int32_t owner) const {
  size_t n = 0;
  for (const auto& e : r.objects)
    if (e.owner == owner) n += ObjectBytes(e.object);
  return n;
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
    if (owned(e)) {
      gone.viewIds.push_back(e.object.viewId);
      r.objectBytes -= ObjectBytes(e.object);
    }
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
  if (!r.creatorAddr.empty())
    if (auto a = addrs_.find(r.creatorAddr); a != addrs_.end()) --a->second.rooms;
  const std::string name = r.name;
  rooms_.erase(name);
}

// Every member leaves for good and the room goes.
void RoomService::ForgetRoom(Room& r) {
  while (!r.members.empty()) {
    const Member& m = r.members.back();
    if (m.conn)
      if (auto it = conns_.find(m.conn); it != conns_.end()) {
        Conn& c = *it->second;
        c.state = Conn::State::Ready;
        c.room = nullptr;
        c.actor = 0;
      }
    RemoveMember(r, m.actor);
  }
  DropRoomIfEmpty(r);
}

// --- properties -------------------------------------------------------------------

void RoomService::Handle(ConnId id, Conn& c, SetPlayerProps& m, double) {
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
  Props merged = target->props;
  MergeProps(merged, m.props);
  if (PropsBytes(merged) > opt_.limits.maxPlayerPropsBytes) {
    Deny(id, "SetPlayerProps", fmt::format("player properties would pass {} bytes", opt_.limits.maxPlayerPropsBytes));
    return;
  }
  target->props = std::move(merged);
  SendMany(Others(r, 0), PlayerPropsChanged{m.actor, c.actor, std::move(m.props)});
}

void RoomService::Handle(ConnId id, Conn& c, SetRoomProps& m, double) {
  if (!InRoom(c)) {
    ++counters_.notMember;
    return;
  }
  Room& r = *c.room;
  Props merged = r.props;
  MergeProps(merged, m.props);
  if (PropsBytes(merged) > opt_.limits.maxRoomPropsBytes) {
    Deny(id, "SetRoomProps", fmt::format("room properties would pass {} bytes", opt_.limits.maxRoomPropsBytes));
    return;
  }
  if (!r.lobbyKeys.empty()) {
    Props listed;
    size_t keyBytes = 0;
    for (const auto& k : r.lobbyKeys) {
      keyBytes += 2 + k.size();
      if (auto it = merged.find(k); it != merged.end()) listed[k] = it->second;
    }
    if (keyBytes + PropsBytes(listed) > opt_.limits.maxLobbyPropsBytes) {
      Deny(id, "SetRoomProps",
           fmt::format("properties listed in the lobby would pass {} bytes", opt_.limits.maxLobbyPropsBytes));
      return;
    }
  }
  r.props = std::move(merged);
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
  const size_t bytes = ObjectBytes(m);
  if (r.objectBytes + bytes > opt_.limits.maxObjectBytesPerRoom) {
    Deny(id, "Instantiate", fmt::format("the room's objects would pass {} bytes", opt_.limits.maxObjectBytesPerRoom));
    return;
  }
  if (ObjectBytesOf(r, c.actor) + bytes > opt_.limits.maxObjectBytesPerPlayer) {
    Deny(id, "Instantiate",
         fmt::format("your objects would pass {} bytes", opt_.limits.maxObjectBytesPerPlayer));
    return;
  }
  r.objectBytes += bytes;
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
  r.objectBytes -= ObjectBytes(it->object);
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
  shown_.clear();
  addrs_.clear();
}

}  // namespace ys::room
