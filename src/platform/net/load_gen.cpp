// load_gen.cpp - RunLoad and IdleConnections on Boost.Beast, several client threads each
// with its own io_context.
#include "platform/net/load_gen.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/format.h>

#include "platform/net/wire.h"

namespace ys {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point t) {
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration<double>(t - origin).count();
}
double NowS() { return Seconds(Clock::now()); }

struct Shared {
  std::atomic<int> connected{0}, inRooms{0};
  std::atomic<uint64_t> errors{0};
  std::atomic<bool> measuring{false}, sending{false}, stopping{false};
};

struct Worker;

struct Client {
  Client(Worker& w, int room, int seat);
  Worker& w;
  websocket::stream<tcp::socket, false> ws;
  beast::flat_buffer rbuf;
  asio::steady_timer timer;
  std::string pending, writing;
  bool writeBusy = false, open = false, inRoom = false;
  int room, seat;
  int32_t seq = 0;
  std::vector<room::ServerMessage> msgs;
};

struct Worker {
  asio::io_context ioc{1};
  Shared& shared;
  const LoadOptions& opt;
  tcp::endpoint ep;
  std::vector<std::unique_ptr<Client>> clients;
  room::LatencyHistogram hist;
  uint64_t sent = 0, delivered = 0;
  std::mt19937 rng;

  Worker(Shared& s, const LoadOptions& o, int index) : shared(s), opt(o), rng(static_cast<unsigned>(index + 1)) {
    ep = tcp::endpoint(asio::ip::make_address(o.host), static_cast<unsigned short>(o.port));
  }

  void Start(Client& c) {
    c.ws.next_layer().async_connect(ep, [this, &c](error_code ec) {
      if (ec) return Fail(c);
      error_code e;
      c.ws.next_layer().set_option(tcp::no_delay(true), e);
      c.ws.binary(true);
      c.ws.async_handshake(opt.host, "/", [this, &c](error_code ec2) {
        if (ec2) return Fail(c);
        c.open = true;
        ++shared.connected;
        Send(c, room::Hello{room::kProtocolVersion, "v1.0", fmt::format("load{}-{}", c.room, c.seat)});
        Read(c);
      });
    });
  }

  void Fail(Client& c) {
    if (!shared.stopping) ++shared.errors;
    c.open = false;
    error_code e;
    c.ws.next_layer().close(e);
  }

  void Send(Client& c, const room::ClientMessage& m) {
    net::EncodeClient(m, c.pending);
    Flush(c);
  }

  void Flush(Client& c) {
    if (c.writeBusy || c.pending.empty() || !c.open) return;
    c.writing.swap(c.pending);
    c.writeBusy = true;
    c.ws.async_write(asio::buffer(c.writing), [this, &c](error_code ec, size_t) {
      c.writeBusy = false;
      c.writing.clear();
      if (ec) return Fail(c);
      Flush(c);
    });
  }

  void Read(Client& c) {
    c.ws.async_read(c.rbuf, [this, &c](error_code ec, size_t) {
      if (ec) return Fail(c);
      const double now = NowS();
      auto d = c.rbuf.data();
      c.msgs.clear();
      if (net::DecodeServerFrame(static_cast<const char*>(d.data()), d.size(), c.msgs))
        for (auto& m : c.msgs) Handle(c, m, now);
      c.rbuf.consume(c.rbuf.size());
      Read(c);
    });
  }

  void Handle(Client& c, room::ServerMessage& m, double now) {
    if (auto* rpc = std::get_if<room::RpcEvent>(&m)) {
      if (shared.measuring && rpc->args.size() == 2)
        if (auto* t = std::get_if<double>(&rpc->args[1])) {
          hist.Add(now - *t);
          ++delivered;
        }
    } else if (std::holds_alternative<room::Welcome>(m)) {
      if (c.seat == 0)
        Send(c, room::CreateRoom{fmt::format("load-{}", c.room), opt.clientsPerRoom, false, true, {}, {}});
      else JoinLater(c, 0.05);
    } else if (std::holds_alternative<room::JoinFailed>(m)) {
      JoinLater(c, 0.05);  // the creator is not there yet
    } else if (std::holds_alternative<room::Joined>(m)) {
      c.inRoom = true;
      ++shared.inRooms;
      Tick(c, std::uniform_real_distribution<double>(0, opt.intervalMs / 1000)(rng));
    } else if (std::holds_alternative<room::Refused>(m)) {
      Fail(c);
    }
  }

  void JoinLater(Client& c, double s) {
    c.timer.expires_after(std::chrono::microseconds(static_cast<int64_t>(s * 1e6)));
    c.timer.async_wait([this, &c](error_code ec) {
      if (ec || !c.open) return;
      Send(c, room::JoinRoom{fmt::format("load-{}", c.room)});
    });
  }

  void Tick(Client& c, double delay) {
    c.timer.expires_after(std::chrono::microseconds(static_cast<int64_t>(delay * 1e6)));
    c.timer.async_wait([this, &c](error_code ec) {
      if (ec || !c.open || shared.stopping) return;
      if (shared.sending) {
        Send(c, room::RpcCall{room::RpcTarget::All, 1, "Hit", {c.seq++, NowS()}});
        if (shared.measuring) ++sent;
      }
      Tick(c, opt.intervalMs / 1000);
    });
  }
};

Client::Client(Worker& wk, int r, int s) : w(wk), ws(wk.ioc), timer(wk.ioc), room(r), seat(s) {}

}  // namespace

LoadReport RunLoad(const LoadOptions& opt) {
  LoadReport rep;
  Shared shared;
  const int threads = std::max(1, opt.threads);
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < threads; ++i) workers.push_back(std::make_unique<Worker>(shared, opt, i));
  // A room's clients share a worker, so a room's traffic stays on one client thread.
  for (int r = 0; r < opt.rooms; ++r)
    for (int s = 0; s < opt.clientsPerRoom; ++s) {
      Worker& w = *workers[static_cast<size_t>(r % threads)];
      w.clients.push_back(std::make_unique<Client>(w, r, s));
    }
  std::vector<std::thread> pool;
  const double t0 = NowS();
  for (auto& w : workers)
    pool.emplace_back([&w] {
      // Connections open in small batches so the server's accept queue keeps up.
      for (size_t i = 0; i < w->clients.size(); ++i) {
        w->Start(*w->clients[i]);
        if (i % 50 == 49) w->ioc.run_for(std::chrono::milliseconds(2));
      }
      auto guard = asio::make_work_guard(w->ioc);
      w->ioc.run();
    });

  const int total = opt.rooms * opt.clientsPerRoom;
  while (shared.inRooms < total && NowS() - t0 < opt.setupTimeout && shared.errors == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rep.setupSeconds = NowS() - t0;
  rep.connected = shared.connected;
  rep.inRooms = shared.inRooms;
  if (shared.inRooms < total) {
    rep.failure = fmt::format("only {} of {} clients reached their rooms in {:.0f} s ({} errors)",
                              shared.inRooms.load(), total, rep.setupSeconds, shared.errors.load());
  } else {
    shared.sending = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.warmupSeconds));
    if (opt.onMeasureStart) opt.onMeasureStart();
    const double m0 = NowS();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.seconds));
    shared.measuring = false;
    rep.measuredSeconds = NowS() - m0;
    if (opt.onMeasureEnd) opt.onMeasureEnd();
  }
  shared.stopping = true;
  for (auto& w : workers) w->ioc.stop();
  for (auto& t : pool) t.join();
  for (auto& w : workers) {
    rep.callsSent += w->sent;
    rep.deliveries += w->delivered;
    rep.latency.Merge(w->hist);
    for (auto& c : w->clients) {
      error_code e;
      c->ws.next_layer().close(e);
    }
  }
  rep.errors = shared.errors;
  return rep;
}

// --- idle connections ---------------------------------------------------------------

struct IdleConnections::Impl {
  asio::io_context ioc{1};
  std::vector<std::unique_ptr<websocket::stream<tcp::socket, false>>> socks;
  std::vector<std::unique_ptr<beast::flat_buffer>> bufs;
  int open = 0;
};

IdleConnections::IdleConnections(const std::string& host, int port, int count, double timeout)
    : impl_(std::make_unique<Impl>()) {
  tcp::endpoint ep(asio::ip::make_address(host), static_cast<unsigned short>(port));
  std::string hello;
  net::EncodeClient(room::Hello{room::kProtocolVersion, "v1.0", "idle"}, hello);
  for (int i = 0; i < count; ++i) {
    impl_->socks.push_back(std::make_unique<websocket::stream<tcp::socket, false>>(impl_->ioc));
    impl_->bufs.push_back(std::make_unique<beast::flat_buffer>());
    auto* ws = impl_->socks.back().get();
    auto* buf = impl_->bufs.back().get();
    ws->next_layer().async_connect(ep, [this, ws, buf, hello](error_code ec) {
      if (ec) return;
      ws->binary(true);
      ws->async_handshake("127.0.0.1", "/", [this, ws, buf, hello](error_code e2) {
        if (e2) return;
        ws->write(asio::buffer(hello), e2);
        // Welcome back: the connection is in the server's books now.
        ws->async_read(*buf, [this](error_code e3, size_t) {
          if (!e3) ++impl_->open;
        });
      });
    });
    if (i % 50 == 49) impl_->ioc.run_for(std::chrono::milliseconds(2));
  }
  const auto end = Clock::now() + std::chrono::duration<double>(timeout);
  while (impl_->open < count && Clock::now() < end) impl_->ioc.run_for(std::chrono::milliseconds(10));
}

IdleConnections::~IdleConnections() {
  for (auto& s : impl_->socks) {
    error_code e;
    s->next_layer().close(e);
  }
  impl_->ioc.poll();
}

int IdleConnections::open() const { return impl_->open; }

}  // namespace ys
