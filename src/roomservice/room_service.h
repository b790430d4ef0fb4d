// room_service.h - the room service itself: connections, the lobby and its room list,
// rooms, actors, the master client, property authority, routing of remote calls,
// instantiation, streams, the reconnection window and the abuse limits.
// Depends on: messages.h, limits.h, stats.h. Pure logic: no sockets, no clocks, no threads;
// a transport feeds it connections, messages and the time, and gets back what to send.
//
// Rules kept here (both transports drive this one class, so they behave alike):
// - actors are numbered from 1 within a room and never reused there;
// - the master client is the earliest active member; it passes on when it leaves;
// - a player's properties are written by itself or by the master client, the room's by
//   any member;
// - the service stamps the sender of every relayed message; clients cannot name one;
// - a leaving player's instantiated objects are destroyed on the others.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "roomservice/limits.h"
#include "roomservice/messages.h"
#include "roomservice/stats.h"

namespace ys::room {

using ConnId = uint64_t;

// What the service asks of the transport that drives it.
class ServiceHost {
 public:
  virtual ~ServiceHost() = default;
  virtual void Send(ConnId to, const ServerMessage& m) = 0;
  // One message to several connections (encoded once by transports that can).
  virtual void SendMany(const std::vector<ConnId>& to, const ServerMessage& m) {
    for (ConnId c : to) Send(c, m);
  }
  // Closes the connection after what was sent to it; the service has forgotten it already.
  virtual void Close(ConnId c, std::string_view reason) = 0;
};

// Why the transport could not hand over a message.
enum class BadInput : uint8_t { Malformed, Oversized, OverRate };

struct ServiceOptions {
  ServiceLimits limits;
  std::string gameVersion = "v1.0";  // the only game version served
  uint64_t seed = 0;                 // 0: from the system's random device
};

class RoomService {
 public:
  RoomService(ServiceOptions options, ServiceHost& host);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // `address` is the remote address the limits per address count against (IPv6 grouped by
  // its /64 by the transport); empty for in-process connections, which are not limited.
  void OnConnect(ConnId c, double now, std::string_view address = {});
  // The connection dropped: a room member becomes inactive for the reconnection window.
  void OnDisconnect(ConnId c, double now);
  void OnMessage(ConnId c, ClientMessage&& m, double now);
  // A frame the transport could not decode or that was too large: counted, and repeated
  // abuse closes the connection.
  void OnBadInput(ConnId c, BadInput kind, double now);
  // Expires reconnection windows (room-list changes go to the lobby as they happen).
  void Tick(double now);
  // Tells every client `reason` and closes every connection.
  void Shutdown(std::string_view reason);

  [[nodiscard]] const ServiceCounters& counters() const { return counters_; }
  [[nodiscard]] size_t roomCount() const { return rooms_.size(); }
  [[nodiscard]] size_t connectionCount() const { return conns_.size(); }
  [[nodiscard]] size_t playerCount() const;  // room members, inactive ones included
  [[nodiscard]] const ServiceOptions& options() const { return opt_; }

 private:
  struct Member {
    int32_t actor = 0;
    std::string nick;
    Props props;
    ConnId conn = 0;  // 0 while inactive
    bool inactive = false;
    double inactiveSince = 0;
    std::string token;
  };
  struct Room {
    std::string name;
    int32_t maxPlayers = 0;
    bool isOpen = true, isVisible = true;
    Props props;
    std::vector<std::string> lobbyKeys;
    std::vector<Member> members;  // join order
    int32_t nextActor = 1;
    int32_t master = 0;
    std::vector<InstantiateEvent> objects;
    size_t objectBytes = 0;
    ConnId creator = 0;        // the connection that created it, while it lasts
    std::string creatorAddr;   // the address its creation counts against
  };
  // What one remote address has done lately.
  struct Address {
    int32_t conns = 0;
    int32_t rooms = 0;  // rooms created from here that exist now
    RateLimiter creations;
    GuessGuard guesses;
    Address(const ServiceLimits& l)
        : creations(l.roomCreationsPerMinute / 60.0, std::max(1, l.roomCreationsPerMinute / 3)),
          guesses(l.guessesPerMinute, l.guessBurst, l.guessPause, l.guessPauseMax) {}
  };
  struct Conn {
    enum class State : uint8_t { New, Ready, InLobby, InRoom } state = State::New;
    std::string nick;
    Room* room = nullptr;
    int32_t actor = 0;
    RateLimiter rate;
    WindowCounter failedJoins{60};
    WindowCounter strikes{60};
    WindowCounter creations{60};
    Address* addr = nullptr;  // none for in-process connections
    std::string addrKey;
    std::string createdRoom;  // the last room this connection created
    Conn(double r, double b) : rate(r, b) {}
  };

  void Handle(ConnId id, Conn& c, Hello& m, double now);
  void Handle(ConnId id, Conn& c, SetNickName& m, double now);
  void Handle(ConnId id, Conn& c, JoinLobby& m, double now);
  void Handle(ConnId id, Conn& c, CreateRoom& m, double now);
  void Handle(ConnId id, Conn& c, JoinRoom& m, double now);
  void Handle(ConnId id, Conn& c, JoinRandomRoom& m, double now);
  void Handle(ConnId id, Conn& c, LeaveRoom& m, double now);
  void Handle(ConnId id, Conn& c, Rejoin& m, double now);
  void Handle(ConnId id, Conn& c, SetPlayerProps& m, double now);
  void Handle(ConnId id, Conn& c, SetRoomProps& m, double now);
  void Handle(ConnId id, Conn& c, RpcCall& m, double now);
  void Handle(ConnId id, Conn& c, Instantiate& m, double now);
  void Handle(ConnId id, Conn& c, DestroyObject& m, double now);
  void Handle(ConnId id, Conn& c, StreamData& m, double now);
  void Handle(ConnId id, Conn& c, TimeRequest& m, double now);

  void Strike(ConnId id, Conn& c, double now);
  // False (and the sender told) when name guesses from this connection or its address are
  // paused; a miss is charged with Missed.
  [[nodiscard]] bool MayGuess(ConnId id, Conn& c, double now, bool creating);
  void Missed(Conn& c, double now);
  void Deny(ConnId id, const char* request, std::string reason);
  void SendRoomList(ConnId id);
  void ForgetRoom(Room& r);
  [[nodiscard]] size_t ObjectBytesOf(const Room& r, int32_t owner) const;
  void CloseConn(ConnId id, std::string_view reason);
  void EnterRoom(ConnId id, Conn& c, Room& r, bool created);
  // Removes the member for good: objects destroyed, the others told, master passed on.
  void RemoveMember(Room& r, int32_t actor);
  void PickMaster(Room& r);
  void DropRoomIfEmpty(Room& r);
  void MarkListDirty(const Room& r);
  void SendListChanges();
  [[nodiscard]] bool Listed(const Room& r) const { return r.isVisible && r.isOpen; }
  [[nodiscard]] RoomInfo InfoOf(const Room& r) const;
  [[nodiscard]] Joined JoinedOf(const Room& r, int32_t actor) const;
  // Active members' connections but `except`'s; valid until the next call.
  [[nodiscard]] const std::vector<ConnId>& Others(const Room& r, int32_t except);
  [[nodiscard]] Member* FindMember(Room& r, int32_t actor);
  // `nick` as member `self` of `r` goes by it: with "-2" appended (again if need be) while
  // another member has it, so two players never share a name however their joins and
  // renames interleave.
  [[nodiscard]] static std::string DistinctNick(const Room& r, std::string nick, int32_t self);
  [[nodiscard]] bool InRoom(const Conn& c) const { return c.state == Conn::State::InRoom && c.room; }
  void Send(ConnId to, ServerMessage&& m);
  void SendMany(const std::vector<ConnId>& to, ServerMessage&& m);
  std::string NewToken();

  ServiceOptions opt_;
  ServiceHost& host_;
  std::unordered_map<ConnId, std::unique_ptr<Conn>> conns_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::vector<ConnId> lobby_;
  std::map<std::string, bool> listDirty_;  // rooms whose list entry may have changed
  std::set<std::string> shown_;  // rooms the lobby was last told about: only these are ever "removed"
  std::unordered_map<std::string, Address> addrs_;
  double lastSweep_ = 0;
  std::mt19937_64 rng_;
  std::vector<ConnId> others_;
  uint64_t nameCounter_ = 0;
  ServiceCounters counters_;
  double now_ = 0;
};

}  // namespace ys::room
