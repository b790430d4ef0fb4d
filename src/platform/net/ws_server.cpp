// ws_server.cpp - RoomServer: accepting connections, the service's host, housekeeping,
// statistics and shutdown, all on one io_context thread. See ws_server.h for what it
// promises and ws_server_impl.h for how it is put together.
#include <fmt/format.h>

#include "platform/net/ws_server_impl.h"

namespace ys {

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

// The key limits per address count against: an IPv4 address as it is, an IPv6 address by
// its /64, which one subscriber usually holds whole.
static std::string AddressKey(const asio::ip::address& a) {
  if (a.is_v4()) return a.to_string();
  const auto v6 = a.to_v6();
  if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
  const auto b = v6.to_bytes();
  return fmt::format("{:02x}{:02x}:{:02x}{:02x}:{:02x}{:02x}:{:02x}{:02x}::/64", b[0], b[1], b[2], b[3], b[4], b[5],
                     b[6], b[7]);
}

RoomServer::Impl::Impl(ServerOptions o)
    : opt(std::move(o)), service(opt.service, *this), acceptor(ioc), metricsAcceptor(ioc), acceptRetry(ioc), tick(ioc),
      statsTimer(ioc), stopTimer(ioc), start(std::chrono::steady_clock::now()),
      readBuf(std::make_unique<char[]>(kReadChunk)) {
  if (opt.sendThreads > 0) {
    laneBatches.resize(static_cast<size_t>(opt.sendThreads));
    pool = std::make_unique<net::SendPool>(opt.sendThreads, [this](std::vector<net::SendJob>&& done) {
      asio::post(ioc, [this, batch = std::move(done)]() mutable { OnSent(batch); });
    });
  }
}

std::string& RoomServer::Impl::Payload(Session& s) {
  if (s.out.empty()) s.out.assign(kHeaderRoom, '\0');
  return s.out;
}

void RoomServer::Impl::Send(room::ConnId to, const room::ServerMessage& m) {
  const auto* found = sessions.Find(to);
  // A session the service has let go (or is about to) gets nothing more: its close frame
  // may be queued already.
  if (!found || (*found)->dead || (*found)->overflowed || (*found)->forgotten) return;
  std::shared_ptr<Session> s = *found;
  std::string& out = Payload(*s);
  const size_t before = out.size();
  net::EncodeServer(m, out);
  if (!Admit(s, out.size() - before, true)) {
    out.resize(before);  // one message at most, and gone at once: past the limit nothing stays queued
    return;
  }
  s->outOrigins.push_back(origin);
  ScheduleFlush(s);
}

void RoomServer::Impl::SendMany(const std::vector<room::ConnId>& to, const room::ServerMessage& m) {
  scratch.clear();
  net::EncodeServer(m, scratch);  // encoded once, copied to each receiver
  const size_t n = scratch.size();
  if (current) {
    // A relay that would let its sender fill more than its share of any receiver's backlog
    // reaches no one: the sender goes, and every receiver has seen the same messages.
    for (room::ConnId c : to) {
      if (c == current) continue;
      const auto* found = sessions.Find(c);
      if (!found || (*found)->Backlog() + n > opt.maxBacklogBytes) continue;  // the receiver's own limit first
      const size_t cap = ShareCap(**found);
      for (const auto& [who, bytes] : (*found)->shares)
        if (who == current && bytes + n > cap) return CutSender(current);
    }
  }
  for (room::ConnId c : to) {
    const auto* found = sessions.Find(c);
    if (!found || (*found)->dead || (*found)->overflowed || (*found)->forgotten) continue;
    if (!Admit(*found, n)) continue;
    Payload(**found).append(scratch);
    (*found)->outOrigins.push_back(origin);
    ScheduleFlush(*found);
  }
}

bool RoomServer::Impl::Admit(const std::shared_ptr<Session>& s, size_t n, bool queued) {
  if (s->Backlog() + (queued ? 0 : n) > opt.maxBacklogBytes) {
    Overflow(s);
    return false;
  }
  if (current && current != s->id) {
    const size_t cap = ShareCap(*s);
    auto it = std::find_if(s->shares.begin(), s->shares.end(), [&](const auto& e) { return e.first == current; });
    if (it == s->shares.end()) {
      s->shares.emplace_back(current, 0);
      it = s->shares.end() - 1;
    }
    if (it->second + n > cap) {
      CutSender(current);
      return false;
    }
    it->second += n;
  }
  return true;
}

// A client that stops reading must not make the server hold its traffic forever.
void RoomServer::Impl::Overflow(const std::shared_ptr<Session>& s) {
  if (s->overflowed) return;
  s->overflowed = true;
  ++slowClosed;
  s->MarkClosing(Now());
  // Posted: the service is in the middle of sending and hears of the loss afterwards.
  asio::post(ioc, [this, s] { Gone(s); });
}

void RoomServer::Impl::CutSender(room::ConnId sender) {
  const auto* found = sessions.Find(sender);
  if (!found || (*found)->dead || (*found)->forgotten) return;
  std::shared_ptr<Session> s = *found;
  ++floodClosed;
  std::string& out = Payload(*s);
  net::EncodeServer(room::Refused{"you are sending more than your room can receive"}, out);
  s->outOrigins.push_back(origin);
  PolicyClose(s, 1008, "sending more than the room can receive");
}

void RoomServer::Impl::PolicyClose(const std::shared_ptr<Session>& s, uint16_t code, std::string_view reason) {
  if (s->dead) return;
  StartClose(s, code, reason);
  if (s->heldPartial) {
    partialTotal -= s->heldPartial;
    s->heldPartial = 0;
  }
  std::string().swap(s->message);
  s->inMessage = false;
  s->partialSince = 0;
  if (!s->forgotten) {
    s->forgotten = true;
    // Posted: the service may be in the middle of handling this sender's message.
    asio::post(ioc, [this, s] { service.OnDisconnect(s->id, Now()); });
  }
}

size_t RoomServer::Impl::ShareCap(const Session& r) const {
  if (opt.senderShareBytes) return opt.senderShareBytes;
  // The backlog limit split among the senders with bytes in it (the one being handled
  // included): a receiver that reads nothing is cut off by its own limit, but one sender
  // that fills more than its part is cut off before the receiver is.
  size_t senders = r.shares.size();
  if (std::none_of(r.shares.begin(), r.shares.end(), [&](const auto& e) { return e.first == current; })) ++senders;
  return opt.maxBacklogBytes / std::max<size_t>(1, senders);
}

void RoomServer::Impl::Drained(Session& s) {
  if (s.shares.empty()) return;
  const size_t left = s.Backlog();
  if (left == 0) {
    s.shares.clear();
    return;
  }
  size_t total = 0;
  for (const auto& e : s.shares) total += e.second;
  if (total <= left) return;
  for (auto& e : s.shares) e.second = static_cast<size_t>(static_cast<double>(e.second) * left / total);
}

void RoomServer::Impl::Close(room::ConnId c, std::string_view reason) {
  const auto* found = sessions.Find(c);
  if (!found) return;
  Session& s = **found;
  s.forgotten = true;
  if (s.MarkClosing(Now())) s.closeReason = std::string(reason.substr(0, 120));
  ScheduleFlush(*found);
}

void RoomServer::Impl::Accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket sock) {
    if (stopping || !acceptor.is_open()) return;
    if (!ec) {
      Open(std::move(sock));
    } else {
      acceptErrors.fetch_add(1, std::memory_order_relaxed);
      // Out of descriptors or memory: the waiting connection stays in the queue and the
      // listening socket stays readable, so accepting again at once would spin the loop.
      if (ec == asio::error::no_descriptors || ec.value() == ENFILE || ec == asio::error::no_buffer_space ||
          ec == asio::error::no_memory) {
        acceptRetry.expires_after(std::chrono::milliseconds(100));
        acceptRetry.async_wait([this](error_code e) {
          if (!e && !stopping) Accept();
        });
        return;
      }
    }
    Accept();
  });
}

void RoomServer::Impl::Open(tcp::socket sock) {
  error_code ec;
  sock.set_option(tcp::no_delay(true), ec);
  if (opt.socketSendBuffer > 0) sock.set_option(asio::socket_base::send_buffer_size(opt.socketSendBuffer), ec);
  auto s = std::make_shared<Session>(std::move(sock));
  s->address = AddressKey(s->Socket().remote_endpoint(ec).address());
  s->opened = s->lastHeard = Now();
  s->inTokens = opt.inBytesBurst;
  s->inLast = s->opened;
  s->id = sessions.Insert(s);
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
    service.OnConnect(s->id, s->lastHeard, s->address);
    WaitRead(s);
  });
}

// Runs `step` every `seconds` on `timer` until the server finishes.
void RoomServer::Impl::Repeat(asio::steady_timer& timer, double seconds, void (Impl::*step)()) {
  timer.expires_after(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
  timer.async_wait([this, &timer, seconds, step](error_code ec) {
    if (ec || finished) return;
    (this->*step)();
    Repeat(timer, seconds, step);
  });
}

void RoomServer::Impl::OnTick() {
  const double now = Now();
  origin = now;
  service.Tick(now);
  ++tickCount;
  const uint64_t slots = std::max<uint64_t>(1, static_cast<uint64_t>(opt.pingInterval / kTick));
  std::vector<std::shared_ptr<Session>> kill;
  std::vector<std::shared_ptr<Session>> slow;
  sessions.ForEach([&](room::ConnId id, const std::shared_ptr<Session>& s) {
    if (!s->open) {
      if (now - s->opened > opt.handshakeTimeout) kill.push_back(s);
      return;
    }
    if (s->partialSince > 0 && now - s->partialSince > opt.messageTimeout && !s->closing) slow.push_back(s);
    if (s->closing) {
      if (now - s->closingSince > kCloseGrace) kill.push_back(s);
      return;
    }
    // Each connection is looked at in its own slot, so pings are spread over the interval.
    if ((id & 0xFFFFFFFFu) % slots != tickCount % slots) return;
    const double silent = now - s->lastHeard;
    if (silent > opt.idleTimeout) {
      kill.push_back(s);
    } else if (silent > opt.pingInterval) {
      net::AppendWsControl(net::WsOp::Ping, {}, s->pend);
      ScheduleFlush(s);
    }
  });
  for (auto& s : kill) Gone(s);
  for (auto& s : slow) {
    ++partialClosed;
    PolicyClose(s, 1008, "message not finished in time");
  }
}

void RoomServer::Impl::TakeStats() {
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
  st.acceptErrors = acceptErrors.load(std::memory_order_relaxed);
  st.slowClosed = slowClosed;
  st.floodClosed = floodClosed;
  st.partialClosed = partialClosed;
  st.partialBytes = partialTotal;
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

void RoomServer::Impl::DoStop(const std::string& reason) {
  if (stopping) return;
  stopping = true;
  error_code ec;
  acceptor.close(ec);  // a pending retry sees `stopping` and accepts no more
  metricsAcceptor.close(ec);
  if (signals) signals->cancel(ec);
  origin = Now();
  service.Shutdown(reason);  // every client is told, then each session closes
  std::vector<std::shared_ptr<Session>> unopened;
  sessions.ForEach([&](room::ConnId, const std::shared_ptr<Session>& s) {
    if (!s->open) unopened.push_back(s);
  });
  for (auto& s : unopened) Gone(s);
  if (sessions.empty()) return Finish();
  stopTimer.expires_after(std::chrono::seconds(3));
  stopTimer.async_wait([this](error_code e) {
    if (e) return;
    std::vector<std::shared_ptr<Session>> all;
    sessions.ForEach([&](room::ConnId, const std::shared_ptr<Session>& s) { all.push_back(s); });
    for (auto& s : all) Gone(s);
    Finish();
  });
}

void RoomServer::Impl::Finish() {
  if (finished) return;
  finished = true;
  tick.cancel();
  statsTimer.cancel();
  stopTimer.cancel();
  acceptRetry.cancel();
  ioc.stop();
}

RoomServer::RoomServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RoomServer::~RoomServer() {
  // Sessions hold the io_context's handlers; let them go before the Impl.
  impl_->sessions.Clear();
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

void RoomServer::StartTimers() {
  if (timersStarted_) return;
  timersStarted_ = true;
  impl_->Repeat(impl_->tick, kTick, &Impl::OnTick);
  impl_->periodStart = impl_->Now();
  impl_->Repeat(impl_->statsTimer, impl_->statsEvery, &Impl::TakeStats);
}

void RoomServer::Run() {
  StartTimers();
  impl_->ioc.run();
}

bool RoomServer::Poll() {
  StartTimers();
  if (impl_->finished) return false;
  if (impl_->ioc.stopped()) impl_->ioc.restart();
  impl_->ioc.poll();
  return !impl_->finished;
}

void RoomServer::Stop(const std::string& reason) {
  asio::post(impl_->ioc, [this, reason] { impl_->DoStop(reason); });
}

uint64_t RoomServer::AcceptErrors() const { return impl_->acceptErrors.load(std::memory_order_relaxed); }

ServerStats RoomServer::LastStats() const {
  std::lock_guard<std::mutex> lock(impl_->statsMutex);
  return impl_->last;
}

}  // namespace ys
