// ws_server.h - the room service over WebSocket: one event-loop thread that decides
// everything (optionally with threads that only write to sockets), binary frames of
// msgpack messages, limits enforced, keep-alive pings spread over time, Prometheus-style
// metrics over HTTP, and a clean shutdown that tells every client.
// Depends on: roomservice/room_service.h (Boost stays in the private ws_server_impl.h).
//
// What the server does with each connection:
// - every byte a client makes the server hold or send is bounded: its unsent backlog, its
//   share of another client's backlog, the bytes it sends per second, and the unfinished
//   messages it keeps (in time and in bytes, also across all connections);
// - limits per remote address (rooms, guessing names) are the service's; the server tells
//   it each connection's address (IPv6 grouped by its /64);
// - every frame is checked: over the size limit or undecodable, it is dropped and counted
//   (frames over four times the limit close the connection at once); a frame no WebSocket
//   client may send (unmasked, reserved bits, unknown opcode, broken fragmentation) closes
//   the connection with status 1002;
// - messages over the rate limit are dropped and counted; repeated abuse closes;
// - what is sent to one connection during one turn of the loop leaves in one write;
// - a connection that says nothing is pinged once per ping interval, at a moment spread
//   over that interval by its id, and closed when it stays silent past the idle timeout.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "roomservice/room_service.h"

namespace ys {

struct ServerOptions {
  room::ServiceOptions service;
  double pingInterval = 15;     // seconds of silence before a ping
  double idleTimeout = 45;      // seconds of silence before the connection is closed
  double handshakeTimeout = 10; // seconds to complete the WebSocket handshake
  // Threads that write to the sockets while the loop thread does everything else; 0: the
  // loop thread writes too. Writing is most of the server's work under load (see
  // docs/operator.md), so this is what lets it use more than one core.
  int sendThreads = 0;
  size_t maxBacklogBytes = 8 * 1024 * 1024;  // unsent bytes held for one client before it is cut off
  int socketSendBuffer = 0;  // SO_SNDBUF of each client socket; 0: the system's own sizing
  // Bytes one connection may send, sustained and in a burst; frames past it are dropped
  // and count as bad messages. Each receiver gets at most this much from one sender.
  double inBytesPerSecond = 256 * 1024;
  double inBytesBurst = 1024 * 1024;
  // The most of one receiver's backlog that relays from one other sender may fill; a sender
  // that would pass it is cut off, not the receiver. 0: maxBacklogBytes split evenly among
  // the senders with bytes in that backlog.
  size_t senderShareBytes = 0;
  // A message (all of its fragments, or one frame) must arrive whole within this many
  // seconds once its first bytes are held, and all connections together may hold at most
  // maxPartialBytes of unfinished messages.
  double messageTimeout = 10;
  size_t maxPartialBytes = 64 * 1024 * 1024;
};

// One period's figures (see RoomServer::SetStatsCallback).
struct ServerStats {
  double period = 0;         // seconds covered by the rates and percentiles
  size_t rooms = 0;
  size_t players = 0;        // room members, inactive included
  size_t connections = 0;
  double messagesInPerSecond = 0;
  double messagesOutPerSecond = 0;
  double relayP50 = 0, relayP99 = 0, relayP999 = 0;  // seconds from arrival to written
  room::ServiceCounters totals;
  uint64_t framesIn = 0, framesOut = 0;  // totals
  uint64_t acceptErrors = 0;             // total; a burst means the server is out of descriptors
  uint64_t slowClosed = 0;     // receivers cut off because their backlog passed the limit
  uint64_t floodClosed = 0;    // senders cut off for filling another client's backlog
  uint64_t partialClosed = 0;  // connections closed for a message too slow or too much held
  size_t partialBytes = 0;     // bytes of unfinished messages held now
};

class RoomServer {
 public:
  explicit RoomServer(ServerOptions options = {});
  // Run() must have returned (or never started) by now.
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Listens on "host:port" (port 0: any free port). False with `err` set on failure.
  bool Listen(const std::string& hostPort, std::string* err = nullptr);
  // The port actually listened on (after Listen).
  [[nodiscard]] int port() const;
  // Serves the figures in the Prometheus text format at http://host:port/metrics.
  bool ListenMetrics(const std::string& hostPort, std::string* err = nullptr);
  [[nodiscard]] int metricsPort() const;
  // Calls `fn` every `seconds` with that period's figures (on the loop thread).
  void SetStatsCallback(double seconds, std::function<void(const ServerStats&)> fn);
  // Stops on SIGINT or SIGTERM (clients are told, rooms closed).
  void StopOnSignals();

  // Runs the event loop on the calling thread until Stop() has finished.
  void Run();
  // Runs what is ready without waiting, on the calling thread: a game serves rooms from its
  // own frame loop this way instead of calling Run(). False once Stop() has finished.
  bool Poll();
  // Thread-safe: tells every client `reason`, closes every connection and ends Run().
  void Stop(const std::string& reason = "the server is shutting down");

  // The latest period's figures (thread-safe copy).
  [[nodiscard]] ServerStats LastStats() const;
  // Connections that could not be accepted so far (thread-safe).
  [[nodiscard]] uint64_t AcceptErrors() const;

  struct Impl;

 private:
  void StartTimers();
  std::unique_ptr<Impl> impl_;
  bool timersStarted_ = false;
};

// Parses "host:port"; false when malformed.
bool ParseHostPort(const std::string& s, std::string& host, int& port);

}  // namespace ys
