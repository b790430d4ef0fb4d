// ws_server_impl.h - the room server's insides, shared by ws_server.cpp (accepting,
// housekeeping, statistics, shutdown), ws_session.cpp (reading and writing frames) and
// ws_metrics.cpp (the figures over HTTP). Private to those files: Boost is included here.
// Depends on: Boost.Asio and Beast, roomservice, send_pool.h, ws_frame.h, wire.h.
#pragma once
#include "platform/net/ws_server.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/net/id_table.h"
#include "platform/net/send_pool.h"
#include "platform/net/wire.h"
#include "platform/net/ws_frame.h"

namespace ys {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

inline constexpr double kTick = 0.25;          // keep-alive and housekeeping step, seconds
inline constexpr double kCloseGrace = 5;       // seconds a closing handshake may take
inline constexpr size_t kKeepCapacity = 16 * 1024;  // buffers above this are given back when idle
inline constexpr size_t kHeaderRoom = 10;      // room kept before a turn's payload for its frame header
inline constexpr size_t kReadChunk = 64 * 1024;  // one read off a socket after the first

// One client connection. Beast answers the opening handshake; from then on the session
// reads and writes its frames itself on the non-blocking socket: everything sent to it in
// one turn of the loop becomes one binary frame and, usually, one send() call.
struct Session : std::enable_shared_from_this<Session> {
  explicit Session(tcp::socket sock)
      : hs(std::make_unique<websocket::stream<tcp::socket, false>>(std::move(sock))), sock(hs->get_executor()) {}
  tcp::socket& Socket() { return hs ? hs->next_layer() : sock; }
  // Starts the closing grace period; false when it had started already.
  bool MarkClosing(double now) {
    if (closing) return false;
    closing = true;
    closingSince = now;
    return true;
  }

  std::unique_ptr<websocket::stream<tcp::socket, false>> hs;  // only until the handshake is done
  tcp::socket sock;
  std::array<char, 256> first;  // each wait for input reads into this first
  std::string in;             // bytes of a frame not yet whole
  std::string message;        // a fragmented message being put together
  bool inMessage = false, messageBinary = false;
  std::string out;            // this turn's payload, after kHeaderRoom bytes of space
  std::vector<double> outOrigins;
  std::string pend;           // whole frames not yet accepted by the socket
  size_t pendAt = 0;
  std::vector<double> pendOrigins;
  room::ConnId id = 0;
  double opened = 0, lastHeard = 0, closingSince = 0;
  bool open = false, flushPosted = false, closing = false, writeWaiting = false;
  bool forgotten = false, dead = false, closeSent = false, closeReceived = false;
  bool broken = false, finSent = false;  // broken: the stream cannot be read as frames any more
  bool sending = false;       // a send thread holds the pending bytes
  bool overflowed = false;    // cut off for its backlog: nothing more is queued for it
  size_t flightBytes = 0;
  std::string closeReason;
  std::string address;        // what limits per address count against
  double inTokens = 0, inLast = 0;  // bytes it may still send (a token bucket)
  double partialSince = 0;    // when bytes of an unfinished message were first held; 0: none
  size_t heldPartial = 0;     // those bytes, as counted in the server's total
  // Bytes of the backlog each other sender put there (drained in proportion as it is written).
  std::vector<std::pair<room::ConnId, size_t>> shares;

  [[nodiscard]] size_t Backlog() const { return out.size() + pend.size() - pendAt + flightBytes; }
};

struct RoomServer::Impl : room::ServiceHost {
  // --- the service's host and sessions (ws_server.cpp) -----------------------
  explicit Impl(ServerOptions o);
  static std::string& Payload(Session& s);
  void Send(room::ConnId to, const room::ServerMessage& m) override;
  void SendMany(const std::vector<room::ConnId>& to, const room::ServerMessage& m) override;
  void Close(room::ConnId c, std::string_view reason) override;
  // Whether `n` more bytes may be queued for `s`: a receiver over its backlog limit is cut
  // off; a relay that would let the sender being handled fill more than its share of the
  // receiver's backlog cuts off that sender instead. Counts the bytes against the share.
  // `queued`: the bytes are in the session's payload already.
  [[nodiscard]] bool Admit(const std::shared_ptr<Session>& s, size_t n, bool queued = false);
  // The receiver stops reading: it is cut off and nothing more is queued for it.
  void Overflow(const std::shared_ptr<Session>& s);
  // The sender being handled fills others' backlogs faster than they drain: it goes.
  void CutSender(room::ConnId sender);
  [[nodiscard]] size_t ShareCap(const Session& receiver) const;
  // Bytes have left `s`'s backlog: the senders' shares shrink with it.
  static void Drained(Session& s);
  // Closes a connection that broke a limit of the transport; the service forgets it.
  void PolicyClose(const std::shared_ptr<Session>& s, uint16_t code, std::string_view reason);
  // Keeps the count of unfinished-message bytes the session holds; false when it was closed.
  bool HoldPartial(const std::shared_ptr<Session>& s, double now);
  void Accept();
  void Open(tcp::socket sock);
  void Repeat(asio::steady_timer& timer, double seconds, void (Impl::*step)());
  void OnTick();
  void TakeStats();
  void DoStop(const std::string& reason);
  void Finish();

  // --- reading, frames and writing (ws_session.cpp) --------------------------
  // Waits for bytes with a read into the session's small buffer: a read that finds the socket
  // empty just waits for the next arrival, with no extra system call to re-arm the wait.
  void WaitRead(const std::shared_ptr<Session>& s);
  // Reads the rest of what the socket holds; false when the session ended.
  bool ReadRest(const std::shared_ptr<Session>& s);
  // Handles every whole frame in the bytes that arrived, keeping a partial one for later.
  void OnBytes(const std::shared_ptr<Session>& s, char* data, size_t len, double now);
  // Handles the whole frames at the start of [data, data+len); returns the bytes used.
  size_t Frames(const std::shared_ptr<Session>& s, char* data, size_t len, double now);
  // One whole message from the client.
  void Deliver(const std::shared_ptr<Session>& s, const char* data, size_t n, bool binary, double now);
  // A frame no WebSocket client may send: the connection is closed with status 1002.
  void ProtocolError(const std::shared_ptr<Session>& s);
  void StartClose(const std::shared_ptr<Session>& s, uint16_t code, std::string_view reason);
  void ScheduleFlush(const std::shared_ptr<Session>& s);
  // Turns this turn's payload into one binary frame at the end of the pending bytes.
  static void FrameOut(Session& s);
  // Queues the session's one close frame with this payload, after this turn's messages.
  static void QueueClose(Session& s, std::string_view body);
  void Flush(const std::shared_ptr<Session>& s);
  // Gives the pending bytes to a send thread; the session's lane is fixed by its id so that
  // its frames leave in order.
  void Hand(const std::shared_ptr<Session>& s);
  // Back on the loop thread: what each send thread managed to write.
  void OnSent(std::vector<net::SendJob>& jobs);
  // Hands the pending bytes to the socket; what it cannot take now waits for it to drain.
  void Write(const std::shared_ptr<Session>& s);
  // One frame batch written whole: its messages' relay times are counted.
  void Delivered(std::vector<double>& origins);
  // Both sides have said goodbye: the socket can go. A stream that no longer parses cannot
  // carry the peer's answer, so the server ends its side and waits for the peer's end.
  void AfterWrite(const std::shared_ptr<Session>& s);
  // Drops the socket at once; the service hears of it unless it closed the session itself.
  void Gone(const std::shared_ptr<Session>& s);

  // --- metrics over HTTP (ws_metrics.cpp) ------------------------------------
  std::string MetricsText() const;
  void AcceptMetrics();
  void ServeMetrics(std::shared_ptr<tcp::socket> sock);

  double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  asio::io_context ioc{1};
  ServerOptions opt;
  room::RoomService service;
  tcp::acceptor acceptor, metricsAcceptor;
  asio::steady_timer acceptRetry, tick, statsTimer, stopTimer;
  std::optional<asio::signal_set> signals;
  net::IdTable<Session> sessions;  // ids are the service's connection ids
  std::chrono::steady_clock::time_point start;
  double origin = 0;  // arrival time of the input being handled
  room::ConnId current = 0;  // the connection whose input is being handled, 0 for housekeeping
  size_t partialTotal = 0;   // bytes of unfinished messages held by all connections
  uint64_t floodClosed = 0, partialClosed = 0;
  std::string scratch;
  std::unique_ptr<char[]> readBuf;  // every socket is read into this one buffer
  std::vector<std::vector<net::SendJob>> laneBatches;  // this turn's writes, one list per send thread
  std::vector<std::shared_ptr<Session>> dirty, flushing;  // sessions with output this turn
  bool flushAllPosted = false;
  std::vector<room::ClientMessage> msgs;
  uint64_t tickCount = 0, framesIn = 0, framesOut = 0, slowClosed = 0;
  std::atomic<uint64_t> acceptErrors{0};  // read by other threads
  room::LatencyHistogram period;
  double periodStart = 0;
  uint64_t lastIn = 0, lastOut = 0;
  double statsEvery = 10;
  std::function<void(const ServerStats&)> statsFn;
  mutable std::mutex statsMutex;
  ServerStats last;
  bool stopping = false, finished = false, statsStarted = false;
  std::unique_ptr<net::SendPool> pool;  // last: its threads stop before anything else goes
};

}  // namespace ys
