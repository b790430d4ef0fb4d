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

// Puts load on a room server over real WebSocket connections and measures how long remote calls
// take to arrive. RunLoad spreads rooms over workers, each with one thread and one io_context; a
// client's chain of handlers connects, says hello, creates or joins its room and then sends timed
// calls. The calling thread steers the workers through the atomic flags in Shared and gathers
// their counters after joining them. IdleConnections instead opens connections that only say hello
// and keep reading, driven by the constructing thread. Send and receive times come from one steady
// clock in this process, so they can be subtracted.
double Seconds(Clock::time_point t) {
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration<double>(t - origin).count();
}
double NowS() { return Seconds(Clock::now()); }

// The state that crosses threads: workers raise the counters while RunLoad polls them, and RunLoad
// sets sending, then measuring, then stopping for the workers to read.
struct Shared {
  std::atomic<int> connected{0}, inRooms{0};
  std::atomic<uint64_t> errors{0}, joinRetries{0};
  std::atomic<bool> measuring{false}, sending{false}, stopping{false};
  std::mutex refusalMutex;
  std::string firstRefusal;

  void Refusal(const std::string& why) {
    std::lock_guard<std::mutex> lock(refusalMutex);
    if (firstRefusal.empty()) firstRefusal = why;
  }
};

// The loopback address of client `index` when clients come from addresses of their own:
// 127.1.0.0 onwards (the whole of 127.0.0.0/8 is this machine's).
asio::ip::address_v4 ClientAddress(int index) {
  // Index 300 is 0x12C, which gives 127.1.1.44.
  return asio::ip::address_v4(0x7F010000u + static_cast<uint32_t>(index));
}

// Opens `sock` and binds it to `from` (port chosen by the system) before it connects.
bool BindFrom(tcp::socket& sock, const asio::ip::address_v4& from) {
  error_code e;
  sock.open(tcp::v4(), e);
  if (!e) sock.bind(tcp::endpoint(from, 0), e);
  return !e;
}

struct Worker;

// One simulated player. Once the threads run, its worker's thread alone drives it, so its fields
// need no lock. Handlers capture it by reference, which is why it is held by unique_ptr and stays
// at one address.
struct Client {
  Client(Worker& w, int room, int seat, int index);
  Worker& w;
  websocket::stream<tcp::socket, false> ws;
  beast::flat_buffer rbuf;
  asio::steady_timer timer;
  std::string pending, writing;
  bool writeBusy = false, open = false, welcomed = false, joining = false, inRoom = false;
  int room, seat, index;
  int32_t seq = 0;
  double retryDelay = 0.2;  // before the next join after a JoinFailed; doubles up to 5 s
  Client* creator = nullptr;       // seat 0 of the room (itself for seat 0)
  std::vector<Client*> joiners;    // seat 0 only: the other seats of its room
  std::vector<room::ServerMessage> msgs;
};

struct Worker {
  // Declared before clients so that it is destroyed after them: their sockets and timers must not
  // outlive the context they were made with.
  asio::io_context ioc{1};
  Shared& shared;
  const LoadOptions& opt;
  tcp::endpoint ep;
  std::vector<std::unique_ptr<Client>> clients;
  room::LatencyHistogram hist;
  uint64_t sent = 0, delivered = 0;
  std::mt19937 rng;

  // Each worker gets its own fixed seed, so start delays differ between workers while each
  // generator's sequence repeats from run to run.
  Worker(Shared& s, const LoadOptions& o, int index) : shared(s), opt(o), rng(static_cast<unsigned>(index + 1)) {
    ep = tcp::endpoint(asio::ip::make_address(o.host), static_cast<unsigned short>(o.port));
  }

  void Start(Client& c) {
    if (opt.spreadAddresses && !BindFrom(c.ws.next_layer(), ClientAddress(c.index))) return Fail(c);
    c.ws.next_layer().async_connect(ep, [this, &c](error_code ec) {
      if (ec) return Fail(c);
      error_code e;
      // Without this, small frames could be held back to be merged with later ones, and that wait
      // would show up as latency.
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
    // This counts failures, not clients: closing the socket makes a pending read end with an
    // error, which leads here again.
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
    // A stream allows one write at a time. While it runs, its buffer must stay untouched, so new
    // messages go to pending and the completion handler calls Flush again for them.
    if (c.writeBusy || c.pending.empty() || !c.open) return;
    // writing is empty at this point, so the swap leaves pending empty and lets both strings reuse
    // their memory.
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
      // Taken before decoding, so that the client's own decoding time is not counted as latency.
      const double now = NowS();
      auto d = c.rbuf.data();
      c.msgs.clear();
      if (net::DecodeServerFrame(static_cast<const char*>(d.data()), d.size(), c.msgs))
        for (auto& m : c.msgs) Handle(c, m, now);
      // async_read appends to the buffer, so without this the next frame would be decoded together
      // with the old one.
      c.rbuf.consume(c.rbuf.size());
      Read(c);
    });
  }

  void Handle(Client& c, room::ServerMessage& m, double now) {
    if (auto* rpc = std::get_if<room::RpcEvent>(&m)) {
      // The window is judged on arrival: a call sent just before it still counts as delivered, and
      // one still on its way at its end does not. The second argument is the sender's time stamp,
      // so a call stamped 12.000 and read at 12.004 adds 0.004 s.
      if (shared.measuring && rpc->args.size() == 2)
        if (auto* t = std::get_if<double>(&rpc->args[1])) {
          hist.Add(now - *t);
          ++delivered;
        }
    } else if (std::holds_alternative<room::Welcome>(m)) {
      c.welcomed = true;
      if (c.seat == 0)
        Send(c, room::CreateRoom{fmt::format("load-{}", c.room), opt.clientsPerRoom, false, true, {}, {}});
      else if (c.creator->inRoom)
        Join(c);  // otherwise the creator sends it in once it has the room
    } else if (auto* jf = std::get_if<room::JoinFailed>(&m)) {
      // Not expected once the room exists; tried again later, less often each time, so a
      // limit on failed joins is not run into.
      ++shared.joinRetries;
      shared.Refusal("JoinFailed: " + jf->reason);
      JoinLater(c, c.retryDelay);
      // The waits run 0.2, 0.4, 0.8, 1.6, 3.2 and then 5 s.
      c.retryDelay = std::min(c.retryDelay * 2, 5.0);
    } else if (std::holds_alternative<room::Joined>(m)) {
      c.inRoom = true;
      ++shared.inRooms;
      // A random first delay keeps the clients from sending in step: with intervalMs at 100 they
      // start anywhere within 0.1 s.
      Tick(c, std::uniform_real_distribution<double>(0, opt.intervalMs / 1000)(rng));
      for (Client* j : c.joiners)
        if (j->welcomed && !j->joining) Join(*j);
    } else if (auto* cf = std::get_if<room::CreateFailed>(&m)) {
      shared.Refusal("CreateFailed: " + cf->reason);
      Fail(c);
    } else if (auto* rf = std::get_if<room::Refused>(&m)) {
      shared.Refusal("Refused: " + rf->reason);
      Fail(c);
    }
  }

  void Join(Client& c) {
    c.joining = true;
    Send(c, room::JoinRoom{fmt::format("load-{}", c.room)});
  }

  void JoinLater(Client& c, double s) {
    // The timer is shared with Tick. The two do not collide, because ticking starts once the
    // client has joined and retries happen before that.
    c.timer.expires_after(std::chrono::microseconds(static_cast<int64_t>(s * 1e6)));
    c.timer.async_wait([this, &c](error_code ec) {
      if (ec || !c.open) return;
      Join(c);
    });
  }

  void Tick(Client& c, double delay) {
    c.timer.expires_after(std::chrono::microseconds(static_cast<int64_t>(delay * 1e6)));
    c.timer.async_wait([this, &c](error_code ec) {
      if (ec || !c.open || shared.stopping) return;
      // The timer keeps going while sending is off, so calls begin within one interval of the flag
      // being set, still spread out.
      if (shared.sending) {
        Send(c, room::RpcCall{room::RpcTarget::All, 1, "Hit", {c.seq++, NowS()}});
        if (shared.measuring) ++sent;
      }
      // The next wait counts from now rather than from the previous deadline, so a late handler
      // lowers the rate slightly instead of causing a burst.
      Tick(c, opt.intervalMs / 1000);
    });
  }
};

Client::Client(Worker& wk, int r, int s, int i) : w(wk), ws(wk.ioc), timer(wk.ioc), room(r), seat(s), index(i) {}

}  // namespace

// Works in phases: build all clients, start the threads, wait until every seat is in its room,
// warm up, measure, stop, and add up. If setup falls short, failure is filled in and the measuring
// phase is skipped.
LoadReport RunLoad(const LoadOptions& opt) {
  LoadReport rep;
  Shared shared;
  const int threads = std::max(1, opt.threads);
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < threads; ++i) workers.push_back(std::make_unique<Worker>(shared, opt, i));
  // A room's clients share a worker, so a room's traffic stays on one client thread.
  for (int r = 0; r < opt.rooms; ++r) {
    Worker& w = *workers[static_cast<size_t>(r % threads)];
    Client* creator = nullptr;
    for (int s = 0; s < opt.clientsPerRoom; ++s) {
      // The index is unique over all workers, as client addresses need: with 4 clients per room,
      // room 2 seat 3 is number 11.
      w.clients.push_back(std::make_unique<Client>(w, r, s, r * opt.clientsPerRoom + s));
      Client* c = w.clients.back().get();
      if (s == 0) creator = c;
      else creator->joiners.push_back(c);
      c->creator = creator;
    }
  }
  std::vector<std::thread> pool;
  const double t0 = NowS();
  for (auto& w : workers)
    pool.emplace_back([&w] {
      // Held from the start: an io_context that runs out of work stops, and a stopped one
      // runs nothing more.
      auto guard = asio::make_work_guard(w->ioc);
      // Connections open in small batches so the server's accept queue keeps up.
      for (size_t i = 0; i < w->clients.size(); ++i) {
        w->Start(*w->clients[i]);
        if (i % 50 == 49) w->ioc.run_for(std::chrono::milliseconds(2));
      }
      // Returns when RunLoad stops the context, and at once if that already happened during the
      // batches above.
      w->ioc.run();
    });

  const int total = opt.rooms * opt.clientsPerRoom;
  // The first error ends the wait early. A failed join is not an error here, since it is retried
  // until the timeout.
  while (shared.inRooms < total && NowS() - t0 < opt.setupTimeout && shared.errors == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rep.setupSeconds = NowS() - t0;
  rep.connected = shared.connected;
  rep.inRooms = shared.inRooms;
  if (shared.inRooms < total) {
    rep.failure = fmt::format("only {} of {} clients reached their rooms in {:.0f} s ({} errors, {} joins retried{})",
                              shared.inRooms.load(), total, rep.setupSeconds, shared.errors.load(),
                              shared.joinRetries.load(),
                              shared.firstRefusal.empty() ? "" : "; first refusal: " + shared.firstRefusal);
  } else {
    // Calls flow during the warm-up but are not counted, so the window opens on steady traffic.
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
  // The workers' counters and histograms are plain members, so they may be read only after their
  // threads have ended.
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
  rep.joinRetries = shared.joinRetries;
  rep.firstRefusal = shared.firstRefusal;
  return rep;
}

// --- idle connections ---------------------------------------------------------------

struct IdleConnections::Impl {
  struct Conn {
    explicit Conn(asio::io_context& ioc) : ws(ioc) {}
    websocket::stream<tcp::socket, false> ws;
    beast::flat_buffer buf;
    bool welcomed = false, done = false;
  };
  asio::io_context ioc{1};
  std::vector<std::unique_ptr<Conn>> conns;
  // Every connection's write points into this one string, so it is filled before the first Start
  // and must not change afterwards.
  std::string hello;
  tcp::endpoint ep;
  int open = 0, failed = 0;

  void Start(Conn& c, int index, bool spread) {
    if (spread && !BindFrom(c.ws.next_layer(), ClientAddress(index))) return Fail(c);
    c.ws.next_layer().async_connect(ep, [this, &c](error_code ec) {
      if (ec) return Fail(c);
      c.ws.binary(true);
      c.ws.async_handshake("127.0.0.1", "/", [this, &c](error_code e2) {
        if (e2) return Fail(c);
        c.ws.async_write(asio::buffer(hello), [this, &c](error_code e3, size_t) {
          if (e3) return Fail(c);
          Read(c);
        });
      });
    });
  }

  // Reads for as long as the connection lives: the first message must be the Welcome, and
  // a pending read is what answers the server's keep-alive pings.
  void Read(Conn& c) {
    c.ws.async_read(c.buf, [this, &c](error_code ec, size_t) {
      if (ec) return Fail(c);
      if (!c.welcomed) {
        std::vector<room::ServerMessage> msgs;
        auto d = c.buf.data();
        const bool ok = net::DecodeServerFrame(static_cast<const char*>(d.data()), d.size(), msgs);
        if (!ok || msgs.empty() || !std::holds_alternative<room::Welcome>(msgs.front())) return Fail(c);
        c.welcomed = true;
        ++open;
      }
      c.buf.consume(c.buf.size());
      Read(c);
    });
  }

  void Fail(Conn& c) {
    // A connection can fail more than once, for instance when closing it ends a pending read.
    // Counting it once keeps open plus failed from passing the number of connections, which the
    // constructor's wait relies on.
    if (c.done) return;
    c.done = true;
    if (c.welcomed) --open;
    ++failed;
    error_code e;
    c.ws.next_layer().close(e);
  }
};

IdleConnections::IdleConnections(const std::string& host, int port, int count, double timeout, bool spread)
    : impl_(std::make_unique<Impl>()) {
  impl_->ep = tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port));
  net::EncodeClient(room::Hello{room::kProtocolVersion, "v1.0", "idle"}, impl_->hello);
  // The loop below runs the context in slices; without work of its own it would stop for
  // good the first time every pending operation had finished.
  auto guard = asio::make_work_guard(impl_->ioc);
  for (int i = 0; i < count; ++i) {
    impl_->conns.push_back(std::make_unique<Impl::Conn>(impl_->ioc));
    impl_->Start(*impl_->conns.back(), i, spread);
    if (i % 50 == 49) impl_->ioc.run_for(std::chrono::milliseconds(2));
  }
  const auto end = Clock::now() + std::chrono::duration<double>(timeout);
  // Ends once each connection is either welcomed or failed, or when the timeout runs out with some
  // still undecided.
  while (impl_->open + impl_->failed < count && Clock::now() < end)
    impl_->ioc.run_for(std::chrono::milliseconds(10));
}

IdleConnections::~IdleConnections() {
  for (auto& c : impl_->conns) {
    error_code e;
    c->ws.next_layer().close(e);
  }
  // Lets the handlers of the operations just cancelled run while the connections they refer to
  // still exist; poll runs what is ready and does not wait.
  impl_->ioc.poll();
}

int IdleConnections::open() const { return impl_->open; }
int IdleConnections::failed() const { return impl_->failed; }

}  // namespace ys
