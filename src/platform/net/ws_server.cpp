// ws_server.cpp - RoomServer: accepting connections, the service's host, housekeeping,
// statistics and shutdown, all on one io_context thread. See ws_server.h for what it
// promises and ws_server_impl.h for how it is put together.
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
  if (!found || (*found)->dead) return;
  Session& s = **found;
  net::EncodeServer(m, Payload(s));
  s.outOrigins.push_back(origin);
  Queued(*found);
}

void RoomServer::Impl::SendMany(const std::vector<room::ConnId>& to, const room::ServerMessage& m) {
  scratch.clear();
  net::EncodeServer(m, scratch);  // encoded once, copied to each receiver
  for (room::ConnId c : to) {
    const auto* found = sessions.Find(c);
    if (!found || (*found)->dead) continue;
    Payload(**found).append(scratch);
    (*found)->outOrigins.push_back(origin);
    Queued(*found);
  }
}

void RoomServer::Impl::Close(room::ConnId c, std::string_view reason) {
  const auto* found = sessions.Find(c);
  if (!found) return;
  Session& s = **found;
  s.forgotten = true;
  if (s.MarkClosing(Now())) s.closeReason = std::string(reason.substr(0, 120));
  ScheduleFlush(*found);
}

// A client that stops reading must not make the server hold its traffic forever.
void RoomServer::Impl::Queued(const std::shared_ptr<Session>& s) {
  if (s->out.size() + s->pend.size() - s->pendAt + s->flightBytes > opt.maxBacklogBytes) {
    // Posted: the service is in the middle of sending and hears of the loss afterwards.
    ++slowClosed;
    s->MarkClosing(Now());
    asio::post(ioc, [this, s] { Gone(s); });
    return;
  }
  ScheduleFlush(s);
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
  s->opened = s->lastHeard = Now();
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
    service.OnConnect(s->id, s->lastHeard);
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
  sessions.ForEach([&](room::ConnId id, const std::shared_ptr<Session>& s) {
    if (!s->open) {
      if (now - s->opened > opt.handshakeTimeout) kill.push_back(s);
      return;
    }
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
