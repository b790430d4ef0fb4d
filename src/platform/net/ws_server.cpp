// ws_server.cpp - RoomServer: Boost.Beast WebSocket sessions around one RoomService, all on
// one io_context thread. See ws_server.h for what it promises.
#include "platform/net/ws_server.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/format.h>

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

bool ParseHostPort(const std::string& s, std::string& host, int& port) {
  size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon + 1 >= s.size()) return false;
  host = s.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string p = s.substr(colon + 1);
  if (host.empty() || p.size() > 5) return false;
  for (char c : p)
    if (c < '0' || c > '9') return false;
  port = std::stoi(p);
  if (port > 65535) return false;
  error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

namespace {
constexpr double kTick = 0.25;          // keep-alive and housekeeping step, seconds
constexpr double kCloseGrace = 5;       // seconds a closing handshake may take
constexpr size_t kKeepCapacity = 16 * 1024;  // buffers above this are given back when idle
constexpr size_t kHeaderRoom = 10;      // room kept before a turn's payload for its frame header
constexpr size_t kReadChunk = 64 * 1024;  // one read off a socket after the first
}  // namespace

// One client connection. Beast answers the opening handshake; from then on the session
// reads and writes its frames itself on the non-blocking socket: everything sent to it in
// one turn of the loop becomes one binary frame and, usually, one send() call.
struct Session : std::enable_shared_from_this<Session> {
  Session(RoomServer::Impl& s, tcp::socket sock, room::ConnId i)
      : srv(s), hs(std::make_unique<websocket::stream<tcp::socket, false>>(std::move(sock))),
        sock(hs->get_executor()), id(i) {}
  tcp::socket& Socket() { return hs ? hs->next_layer() : sock; }

  RoomServer::Impl& srv;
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
  room::ConnId id;
  double opened = 0, lastHeard = 0, closingSince = 0;
  bool open = false, flushPosted = false, closing = false, writeWaiting = false;
  bool forgotten = false, dead = false, closeSent = false, closeReceived = false;
  bool broken = false, finSent = false;  // broken: the stream cannot be read as frames any more
  bool sending = false;       // a send thread holds the pending bytes
  size_t flightBytes = 0;
  std::string closeReason;
};

struct RoomServer::Impl : room::ServiceHost {
  explicit Impl(ServerOptions o)
      : opt(std::move(o)), service(opt.service, *this), acceptor(ioc), metricsAcceptor(ioc), tick(ioc),
        statsTimer(ioc), stopTimer(ioc), start(std::chrono::steady_clock::now()),
        readBuf(std::make_unique<char[]>(kReadChunk)) {
    if (opt.sendThreads > 0) {
      laneBatches.resize(static_cast<size_t>(opt.sendThreads));
      pool = std::make_unique<net::SendPool>(opt.sendThreads, [this](std::vector<net::SendJob>&& done) {
        asio::post(ioc, [this, batch = std::move(done)]() mutable { OnSent(batch); });
      });
    }
  }

  double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

  // --- the service's host -----------------------------------------------------------
  static std::string& Payload(Session& s) {
    if (s.out.empty()) s.out.assign(kHeaderRoom, '\0');
    return s.out;
  }
  void Send(room::ConnId to, const room::ServerMessage& m) override {
    auto it = sessions.find(to);
    if (it == sessions.end() || it->second->dead) return;
    Session& s = *it->second;
    net::EncodeServer(m, Payload(s));
    s.outOrigins.push_back(origin);
    Queued(it->second);
  }
  void SendMany(const std::vector<room::ConnId>& to, const room::ServerMessage& m) override {
    scratch.clear();
    net::EncodeServer(m, scratch);  // encoded once, copied to each receiver
    for (room::ConnId c : to) {
      auto it = sessions.find(c);
      if (it == sessions.end() || it->second->dead) continue;
      Payload(*it->second).append(scratch);
      it->second->outOrigins.push_back(origin);
      Queued(it->second);
    }
  }
  void Close(room::ConnId c, std::string_view reason) override {
    auto it = sessions.find(c);
    if (it == sessions.end()) return;
    Session& s = *it->second;
    s.forgotten = true;
    if (!s.closing) {
      s.closing = true;
      s.closingSince = Now();
      s.closeReason = std::string(reason.substr(0, 120));
    }
    ScheduleFlush(it->second);
  }

  // A client that stops reading must not make the server hold its traffic forever.
  void Queued(const std::shared_ptr<Session>& s) {
    if (s->out.size() + s->pend.size() - s->pendAt + s->flightBytes > opt.maxBacklogBytes) {
      // Posted: the service is in the middle of sending and hears of the loss afterwards.
      ++slowClosed;
      s->closing = true;
      s->closingSince = Now();
      asio::post(ioc, [this, s] { Kill(s); });
      return;
    }
    ScheduleFlush(s);
  }

  // --- sessions ---------------------------------------------------------------------
  void Accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket sock) {
      if (stopping) return;
      if (!ec) Open(std::move(sock));
      if (acceptor.is_open()) Accept();
    });
  }

  void Open(tcp::socket sock) {
    error_code ec;
    sock.set_option(tcp::no_delay(true), ec);
    if (opt.socketSendBuffer > 0) sock.set_option(asio::socket_base::send_buffer_size(opt.socketSendBuffer), ec);
    auto s = std::make_shared<Session>(*this, std::move(sock), nextId++);
    s->opened = s->lastHeard = Now();
    sessions[s->id] = s;
    s->hs->async_accept([this, s](error_code e) {
      if (e || s->dead) return Gone(s);
      // The handshake is done: the socket leaves Beast's stream and its buffers go with it.
      // A client may not send frames before it has the server's answer, so nothing is lost.
      s->sock = std::move(s->hs->next_layer());
      s->hs.reset();
      error_code nb;
      s->sock.non_blocking(true, nb);
      if (nb) return Gone(s);
      s->open = true;
      s->lastHeard = Now();
      service.OnConnect(s->id, Now());
      WaitRead(s);
    });
  }

  // Waits for bytes with a read into the session's small buffer: a read that finds the socket
  // empty just waits for the next arrival, with no extra system call to re-arm the wait.
  void WaitRead(const std::shared_ptr<Session>& s) {
    s->sock.async_read_some(asio::buffer(s->first), [this, s](error_code ec, size_t n) {
      if (s->dead) return;
      if (ec) return Gone(s);  // end of stream or a socket error
      OnBytes(s, s->first.data(), n);
      if (s->dead) return;
      // A full small buffer may mean more is waiting: read it all now.
      if (n == s->first.size() && !ReadRest(s)) return;
      WaitRead(s);
    });
  }

  // Reads the rest of what the socket holds; false when the session ended.
  bool ReadRest(const std::shared_ptr<Session>& s) {
    const int fd = s->sock.native_handle();
    for (;;) {
      const ssize_t n = ::recv(fd, readBuf.get(), kReadChunk, 0);
      if (n == 0) {
        Gone(s);  // the peer went away
        return false;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        Gone(s);
        return false;
      }
      OnBytes(s, readBuf.get(), static_cast<size_t>(n));
      if (s->dead) return false;
      // A short read emptied the socket; the next arrival wakes the wait.
      if (static_cast<size_t>(n) < kReadChunk) return true;
    }
  }

  // Handles every whole frame in the bytes that arrived, keeping a partial one for later.
  void OnBytes(const std::shared_ptr<Session>& s, char* data, size_t len) {
    if (s->broken) return;  // only the end of the stream matters now
    if (s->in.empty()) {
      const size_t used = Frames(s, data, len);
      if (!s->dead && used < len) s->in.assign(data + used, len - used);
      return;
    }
    s->in.append(data, len);
    const size_t used = Frames(s, s->in.data(), s->in.size());
    if (s->dead) return;
    s->in.erase(0, used);
    if (s->in.empty() && s->in.capacity() > kKeepCapacity) std::string().swap(s->in);
  }

  // Handles the whole frames at the start of [data, data+len); returns the bytes used.
  size_t Frames(const std::shared_ptr<Session>& s, char* data, size_t len) {
    const size_t limit = opt.service.limits.maxFrameBytes;
    size_t at = 0;
    while (at < len && !s->dead && !s->broken) {
      net::WsFrameHeader h;
      const net::WsParse r = net::ParseWsHeader(data + at, len - at, h);
      if (r == net::WsParse::Incomplete) break;
      if (r == net::WsParse::Bad || !net::ValidClientHeader(h)) {
        ProtocolError(s);
        break;
      }
      // Far over the frame limit: counted, and the connection goes at once.
      if (h.length > 4 * limit || s->message.size() + h.length > 4 * limit) {
        if (!s->forgotten) service.OnBadInput(s->id, room::BadInput::Oversized, Now());
        Kill(s);
        break;
      }
      if (len - at - h.headerBytes < h.length) break;
      char* payload = data + at + h.headerBytes;
      const size_t plen = static_cast<size_t>(h.length);
      net::ApplyWsMask(payload, plen, h.mask);
      at += h.headerBytes + plen;
      s->lastHeard = Now();
      switch (static_cast<net::WsOp>(h.opcode)) {
        case net::WsOp::Text:
        case net::WsOp::Binary:
          if (s->inMessage) {
            ProtocolError(s);
            break;
          }
          if (h.fin) {
            Deliver(s, payload, plen, h.opcode == static_cast<uint8_t>(net::WsOp::Binary));
          } else {
            s->inMessage = true;
            s->messageBinary = h.opcode == static_cast<uint8_t>(net::WsOp::Binary);
            s->message.assign(payload, plen);
          }
          break;
        case net::WsOp::Continuation:
          if (!s->inMessage) {
            ProtocolError(s);
            break;
          }
          s->message.append(payload, plen);
          if (h.fin) {
            s->inMessage = false;
            Deliver(s, s->message.data(), s->message.size(), s->messageBinary);
            s->message.clear();
            if (s->message.capacity() > kKeepCapacity) std::string().swap(s->message);
          }
          break;
        case net::WsOp::Ping:
          net::AppendWsControl(net::WsOp::Pong, std::string_view(payload, plen), s->pend);
          ScheduleFlush(s);
          break;
        case net::WsOp::Pong:
          break;
        case net::WsOp::Close:
          s->closeReceived = true;
          if (!s->closeSent) {
            // Answer with the peer's own status code, as the closing handshake asks.
            FrameOut(*s);
            net::AppendWsControl(net::WsOp::Close, std::string_view(payload, std::min<size_t>(plen, 2)), s->pend);
            s->closeSent = true;
          }
          if (!s->closing) {
            s->closing = true;
            s->closingSince = Now();
          }
          ScheduleFlush(s);
          return at;  // nothing after a close frame counts
      }
    }
    return at;
  }

  // One whole message from the client.
  void Deliver(const std::shared_ptr<Session>& s, const char* data, size_t n, bool binary) {
    if (s->forgotten || s->closing) return;
    const double now = Now();
    origin = now;
    ++framesIn;
    if (!binary) {
      service.OnBadInput(s->id, room::BadInput::Malformed, now);
    } else if (n > opt.service.limits.maxFrameBytes) {
      service.OnBadInput(s->id, room::BadInput::Oversized, now);
    } else {
      msgs.clear();
      if (!net::DecodeClientFrame(data, n, msgs)) {
        service.OnBadInput(s->id, room::BadInput::Malformed, now);
      } else {
        for (auto& m : msgs) {
          if (s->forgotten) break;
          service.OnMessage(s->id, std::move(m), now);
        }
      }
    }
  }

  // A frame no WebSocket client may send: the connection is closed with status 1002.
  void ProtocolError(const std::shared_ptr<Session>& s) {
    if (!s->forgotten) service.OnBadInput(s->id, room::BadInput::Malformed, Now());
    if (s->dead) return;
    s->broken = true;
    s->in.clear();
    s->message.clear();
    s->inMessage = false;
    if (!s->forgotten) {
      s->forgotten = true;
      service.OnDisconnect(s->id, Now());
    }
    StartClose(s, 1002, "protocol error");
  }

  void StartClose(const std::shared_ptr<Session>& s, uint16_t code, std::string_view reason) {
    if (!s->closing) {
      s->closing = true;
      s->closingSince = Now();
    }
    if (!s->closeSent) {
      FrameOut(*s);
      net::AppendWsClose(code, reason, s->pend);
      s->closeSent = true;
    }
    ScheduleFlush(s);
  }

  void ScheduleFlush(const std::shared_ptr<Session>& s) {
    if (s->flushPosted || s->dead) return;
    s->flushPosted = true;
    dirty.push_back(s);
    if (flushAllPosted) return;
    flushAllPosted = true;
    // One handler for every session written to in this turn; it runs after the handlers
    // already queued, so each session gets one write for everything of the turn.
    asio::post(ioc, [this] {
      flushAllPosted = false;
      flushing.swap(dirty);
      for (auto& d : flushing) {
        d->flushPosted = false;
        Flush(d);
      }
      flushing.clear();
      if (pool)
        for (size_t lane = 0; lane < laneBatches.size(); ++lane) pool->Submit(lane, std::move(laneBatches[lane]));
    });
  }

  // Turns this turn's payload into one binary frame at the end of the pending bytes.
  static void FrameOut(Session& s) {
    if (s.out.size() <= kHeaderRoom) return;
    char h[10];
    const size_t hl = net::WriteWsHeader(net::WsOp::Binary, s.out.size() - kHeaderRoom, h);
    std::memcpy(s.out.data() + kHeaderRoom - hl, h, hl);
    if (s.pendAt == s.pend.size()) {
      // Nothing waiting: the payload buffer itself is sent, with no copy.
      s.pend.swap(s.out);
      s.pendAt = kHeaderRoom - hl;
    } else {
      s.pend.append(s.out, kHeaderRoom - hl);
    }
    s.out.clear();
    if (s.pendOrigins.empty()) s.pendOrigins.swap(s.outOrigins);
    else s.pendOrigins.insert(s.pendOrigins.end(), s.outOrigins.begin(), s.outOrigins.end());
    s.outOrigins.clear();
  }

  void Flush(const std::shared_ptr<Session>& s) {
    if (s->dead || s->sending) return;  // a write in flight flushes again when it is back
    if (!s->open) {
      if (s->closing) Kill(s);
      return;
    }
    FrameOut(*s);
    if (s->closing && !s->closeSent) {
      net::AppendWsClose(1000, s->closeReason, s->pend);
      s->closeSent = true;
    }
    if (pool && !s->writeWaiting && s->pendAt < s->pend.size()) return Hand(s);
    Write(s);
  }

  // Gives the pending bytes to a send thread; the session's lane is fixed by its id so that
  // its frames leave in order.
  void Hand(const std::shared_ptr<Session>& s) {
    net::SendJob j;
    j.fd = s->sock.native_handle();
    j.at = s->pendAt;
    j.bytes.swap(s->pend);
    j.origins.swap(s->pendOrigins);
    j.owner = s;
    s->pendAt = 0;
    s->sending = true;
    s->flightBytes = j.bytes.size() - j.at;
    laneBatches[s->id % laneBatches.size()].push_back(std::move(j));
  }

  // Back on the loop thread: what each send thread managed to write.
  void OnSent(std::vector<net::SendJob>& jobs) {
    for (net::SendJob& j : jobs) {
      auto s = std::static_pointer_cast<Session>(j.owner);
      s->sending = false;
      s->flightBytes = 0;
      if (s->dead) {
        error_code ec;
        s->Socket().close(ec);  // held open while the send thread used it
        continue;
      }
      if (j.error != 0 && j.error != EAGAIN) {
        Gone(s);
        continue;
      }
      if (j.at < j.bytes.size()) {
        // The socket is full: the rest waits here for it to drain, ahead of any control
        // frame queued while it was away.
        j.bytes.append(s->pend, s->pendAt);
        s->pend.swap(j.bytes);
        s->pendAt = j.at;
        j.origins.insert(j.origins.end(), s->pendOrigins.begin(), s->pendOrigins.end());
        s->pendOrigins.swap(j.origins);
        Write(s);
      } else {
        Delivered(j.origins);
        if (s->pend.empty() && j.bytes.capacity() <= kKeepCapacity) {
          j.bytes.clear();
          s->pend.swap(j.bytes);  // keep the buffer for the next turn
        }
        AfterWrite(s);
      }
      if (!s->dead && (s->out.size() > kHeaderRoom || s->pendAt < s->pend.size() || (s->closing && !s->closeSent)))
        ScheduleFlush(s);
    }
  }

  // Hands the pending bytes to the socket; what it cannot take now waits for it to drain.
  void Write(const std::shared_ptr<Session>& s) {
    if (s->dead || s->writeWaiting) return;
    const int fd = s->sock.native_handle();
    while (s->pendAt < s->pend.size()) {
      const ssize_t n = ::send(fd, s->pend.data() + s->pendAt, s->pend.size() - s->pendAt, MSG_NOSIGNAL);
      if (n > 0) {
        s->pendAt += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        s->writeWaiting = true;
        s->sock.async_wait(tcp::socket::wait_write, [this, s](error_code ec) {
          s->writeWaiting = false;
          if (s->dead) return;
          if (ec) return Gone(s);
          Write(s);
        });
        return;
      }
      return Gone(s);
    }
    if (!s->pend.empty()) {
      Delivered(s->pendOrigins);
      s->pend.clear();
      s->pendAt = 0;
      if (s->pend.capacity() > kKeepCapacity) std::string().swap(s->pend);
    }
    AfterWrite(s);
  }

  // One frame batch written whole: its messages' relay times are counted.
  void Delivered(std::vector<double>& origins) {
    ++framesOut;
    const double now = Now();
    for (double o : origins) period.Add(now - o);
    origins.clear();
  }

  // Both sides have said goodbye: the socket can go. A stream that no longer parses cannot
  // carry the peer's answer, so the server ends its side and waits for the peer's end.
  void AfterWrite(const std::shared_ptr<Session>& s) {
    if (s->closeSent && s->closeReceived) {
      Kill(s);
    } else if (s->closeSent && s->broken && !s->finSent) {
      s->finSent = true;
      ::shutdown(s->sock.native_handle(), SHUT_WR);
    }
  }

  // Drops the socket at once; the service hears of it unless it closed the session itself.
  void Kill(const std::shared_ptr<Session>& s) { Gone(s); }

  void Gone(const std::shared_ptr<Session>& s) {
    if (s->dead) return;
    s->dead = true;
    error_code ec;
    // A send thread may be writing to the socket: it is closed when that write is back.
    if (!s->sending) s->Socket().close(ec);
    if (s->open && !s->forgotten) {
      s->forgotten = true;
      service.OnDisconnect(s->id, Now());
    }
    sessions.erase(s->id);
    if (stopping && sessions.empty()) Finish();
  }

  // --- housekeeping -----------------------------------------------------------------
  void StartTick() {
    tick.expires_after(std::chrono::milliseconds(static_cast<int>(kTick * 1000)));
    tick.async_wait([this](error_code ec) {
      if (ec || finished) return;
      OnTick();
      StartTick();
    });
  }

  void OnTick() {
    const double now = Now();
    origin = now;
    service.Tick(now);
    ++tickCount;
    const uint64_t slots = std::max<uint64_t>(1, static_cast<uint64_t>(opt.pingInterval / kTick));
    std::vector<std::shared_ptr<Session>> kill;
    for (auto& [id, s] : sessions) {
      if (!s->open) {
        if (now - s->opened > opt.handshakeTimeout) kill.push_back(s);
        continue;
      }
      if (s->closing) {
        if (now - s->closingSince > kCloseGrace) kill.push_back(s);
        continue;
      }
      // Each connection is looked at in its own slot, so pings are spread over the interval.
      if (id % slots != tickCount % slots) continue;
      const double silent = now - s->lastHeard;
      if (silent > opt.idleTimeout) {
        kill.push_back(s);
      } else if (silent > opt.pingInterval) {
        net::AppendWsControl(net::WsOp::Ping, {}, s->pend);
        ScheduleFlush(s);
      }
    }
    for (auto& s : kill) Kill(s);
  }

  void StartStats() {
    statsTimer.expires_after(std::chrono::milliseconds(static_cast<int>(statsEvery * 1000)));
    statsTimer.async_wait([this](error_code ec) {
      if (ec || finished) return;
      TakeStats();
      StartStats();
    });
  }

  void TakeStats() {
    const double now = Now();
    ServerStats st;
    st.period = now - periodStart;
    st.rooms = service.roomCount();
    st.players = service.playerCount();
    st.connections = sessions.size();
    const auto& c = service.counters();
    if (st.period > 0) {
      st.messagesInPerSecond = static_cast<double>(c.messagesIn - lastIn) / st.period;
      st.messagesOutPerSecond = static_cast<double>(c.messagesOut - lastOut) / st.period;
    }
    st.relayP50 = period.Quantile(0.5);
    st.relayP99 = period.Quantile(0.99);
    st.relayP999 = period.Quantile(0.999);
    st.totals = c;
    st.framesIn = framesIn;
    st.framesOut = framesOut;
    lastIn = c.messagesIn;
    lastOut = c.messagesOut;
    period.Reset();
    periodStart = now;
    {
      std::lock_guard<std::mutex> lock(statsMutex);
      last = st;
    }
    if (statsFn) statsFn(st);
  }

  // --- metrics ----------------------------------------------------------------------
  std::string MetricsText() const {
    ServerStats st;
    {
      std::lock_guard<std::mutex> lock(statsMutex);
      st = last;
    }
    std::string o;
    auto gauge = [&](const char* name, const char* help, double v) {
      o += fmt::format("# HELP {0} {1}\n# TYPE {0} gauge\n{0} {2}\n", name, help, v);
    };
    auto counter = [&](const char* name, const char* help, uint64_t v) {
      o += fmt::format("# HELP {0} {1}\n# TYPE {0} counter\n{0} {2}\n", name, help, v);
    };
    gauge("yardstar_rooms", "Rooms open now.", static_cast<double>(service.roomCount()));
    gauge("yardstar_players", "Room members now, inactive ones included.", static_cast<double>(service.playerCount()));
    gauge("yardstar_connections", "Open connections.", static_cast<double>(sessions.size()));
    gauge("yardstar_messages_in_per_second", "Messages received per second over the last period.",
          st.messagesInPerSecond);
    gauge("yardstar_messages_out_per_second", "Messages sent per second (one per receiver) over the last period.",
          st.messagesOutPerSecond);
    o += "# HELP yardstar_relay_latency_seconds Time from a message's arrival to its relays being written, last period.\n"
         "# TYPE yardstar_relay_latency_seconds summary\n";
    o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.5\"}} {}\n", st.relayP50);
    o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.99\"}} {}\n", st.relayP99);
    o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.999\"}} {}\n", st.relayP999);
    const auto& c = service.counters();
    counter("yardstar_messages_in_total", "Messages received.", c.messagesIn);
    counter("yardstar_messages_out_total", "Messages sent, one per receiver.", c.messagesOut);
    counter("yardstar_connections_total", "Connections accepted.", c.connections);
    o += "# HELP yardstar_dropped_total Messages or frames dropped, by reason.\n# TYPE yardstar_dropped_total counter\n";
    o += fmt::format("yardstar_dropped_total{{reason=\"malformed\"}} {}\n", c.malformed);
    o += fmt::format("yardstar_dropped_total{{reason=\"oversized\"}} {}\n", c.oversized);
    o += fmt::format("yardstar_dropped_total{{reason=\"rate\"}} {}\n", c.rateLimited);
    o += fmt::format("yardstar_dropped_total{{reason=\"not_member\"}} {}\n", c.notMember);
    o += fmt::format("yardstar_dropped_total{{reason=\"denied\"}} {}\n", c.denied);
    counter("yardstar_closed_for_abuse_total", "Connections closed after repeated bad messages.", c.closedForAbuse);
    return o;
  }

  void AcceptMetrics() {
    metricsAcceptor.async_accept([this](error_code ec, tcp::socket sock) {
      if (stopping) return;
      if (!ec) ServeMetrics(std::make_shared<tcp::socket>(std::move(sock)));
      if (metricsAcceptor.is_open()) AcceptMetrics();
    });
  }

  void ServeMetrics(std::shared_ptr<tcp::socket> sock) {
    struct HttpConn {
      beast::flat_buffer buf;
      http::request_parser<http::empty_body> parser;
      http::response<http::string_body> res;
      std::unique_ptr<asio::steady_timer> deadline;
    };
    auto c = std::make_shared<HttpConn>();
    c->parser.header_limit(8 * 1024);
    c->deadline = std::make_unique<asio::steady_timer>(ioc, std::chrono::seconds(5));
    c->deadline->async_wait([sock](error_code ec) {
      if (!ec) sock->close(ec);  // a client that never finishes its request
    });
    http::async_read(*sock, c->buf, c->parser, [this, sock, c](error_code ec, size_t) {
      if (ec) {
        c->deadline->cancel();
        return;
      }
      const auto& req = c->parser.get();
      c->res.version(req.version());
      c->res.keep_alive(false);
      if (req.method() == http::verb::get && (req.target() == "/metrics" || req.target() == "/")) {
        c->res.result(http::status::ok);
        c->res.set(http::field::content_type, "text/plain; version=0.0.4");
        c->res.body() = MetricsText();
      } else {
        c->res.result(http::status::not_found);
        c->res.set(http::field::content_type, "text/plain");
        c->res.body() = "not found\n";
      }
      c->res.prepare_payload();
      http::async_write(*sock, c->res, [sock, c](error_code e, size_t) {
        sock->shutdown(tcp::socket::shutdown_both, e);
        sock->close(e);
        c->deadline->cancel();
      });
    });
  }

  // --- shutdown ---------------------------------------------------------------------
  void DoStop(const std::string& reason) {
    if (stopping) return;
    stopping = true;
    error_code ec;
    acceptor.close(ec);
    metricsAcceptor.close(ec);
    if (signals) signals->cancel(ec);
    origin = Now();
    service.Shutdown(reason);  // every client is told, then each session closes
    std::vector<std::shared_ptr<Session>> unopened;
    for (auto& [_, s] : sessions)
      if (!s->open) unopened.push_back(s);
    for (auto& s : unopened) Kill(s);
    if (sessions.empty()) return Finish();
    stopTimer.expires_after(std::chrono::seconds(3));
    stopTimer.async_wait([this](error_code e) {
      if (e) return;
      std::vector<std::shared_ptr<Session>> all;
      for (auto& [_, s] : sessions) all.push_back(s);
      for (auto& s : all) Kill(s);
      Finish();
    });
  }

  void Finish() {
    if (finished) return;
    finished = true;
    error_code ec;
    tick.cancel();
    statsTimer.cancel();
    stopTimer.cancel();
    ioc.stop();
  }

  asio::io_context ioc{1};
  ServerOptions opt;
  room::RoomService service;
  tcp::acceptor acceptor, metricsAcceptor;
  asio::steady_timer tick, statsTimer, stopTimer;
  std::optional<asio::signal_set> signals;
  std::unordered_map<room::ConnId, std::shared_ptr<Session>> sessions;
  room::ConnId nextId = 1;
  std::chrono::steady_clock::time_point start;
  double origin = 0;  // arrival time of the input being handled
  std::string scratch;
  std::unique_ptr<char[]> readBuf;  // every socket is read into this one buffer
  std::vector<std::vector<net::SendJob>> laneBatches;  // this turn's writes, one list per send thread
  std::vector<std::shared_ptr<Session>> dirty, flushing;  // sessions with output this turn
  bool flushAllPosted = false;
  std::vector<room::ClientMessage> msgs;
  uint64_t tickCount = 0, framesIn = 0, framesOut = 0, slowClosed = 0;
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

RoomServer::RoomServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RoomServer::~RoomServer() {
  // Sessions hold the io_context's handlers; let them go before the Impl.
  impl_->sessions.clear();
}

static bool Bind(tcp::acceptor& a, const std::string& hostPort, std::string* err) {
  std::string host;
  int port = 0;
  if (!ParseHostPort(hostPort, host, port)) {
    if (err) *err = "bad address \"" + hostPort + "\" (expected host:port, for example 127.0.0.1:7350)";
    return false;
  }
  error_code ec;
  tcp::endpoint ep(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (err) *err = "cannot listen on " + hostPort + ": " + ec.message();
    error_code ignored;
    a.close(ignored);
    return false;
  }
  return true;
}

bool RoomServer::Listen(const std::string& hostPort, std::string* err) {
  if (!Bind(impl_->acceptor, hostPort, err)) return false;
  impl_->Accept();
  return true;
}

int RoomServer::port() const {
  error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

bool RoomServer::ListenMetrics(const std::string& hostPort, std::string* err) {
  if (!Bind(impl_->metricsAcceptor, hostPort, err)) return false;
  impl_->AcceptMetrics();
  return true;
}

int RoomServer::metricsPort() const {
  error_code ec;
  auto ep = impl_->metricsAcceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

void RoomServer::SetStatsCallback(double seconds, std::function<void(const ServerStats&)> fn) {
  impl_->statsEvery = seconds > 0 ? seconds : 10;
  impl_->statsFn = std::move(fn);
}

void RoomServer::StopOnSignals() {
  impl_->signals.emplace(impl_->ioc, SIGINT, SIGTERM);
  impl_->signals->async_wait([this](error_code ec, int sig) {
    if (ec) return;
    impl_->DoStop(sig == SIGINT ? "the server is shutting down (interrupted)" : "the server is shutting down");
  });
}

void RoomServer::Run() {
  impl_->StartTick();
  impl_->periodStart = impl_->Now();
  impl_->StartStats();
  impl_->ioc.run();
}

void RoomServer::Stop(const std::string& reason) {
  asio::post(impl_->ioc, [this, reason] { impl_->DoStop(reason); });
}

ServerStats RoomServer::LastStats() const {
  std::lock_guard<std::mutex> lock(impl_->statsMutex);
  return impl_->last;
}

}  // namespace ys
