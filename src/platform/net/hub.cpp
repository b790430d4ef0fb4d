// hub.cpp - the in-process hub: a RoomService whose connections are message queues.
#include "platform/net/hub.h"

#include <chrono>
#include <deque>
#include <random>
#include <unordered_map>

namespace ys {

namespace {
// Runs a RoomService inside the process and carries its messages through queues stamped with the
// time they fall due. A client's messages wait in its transport's outbox, and the service's
// replies wait in the endpoint's inbox in the shared Core. Both move only when a transport is
// polled: Poll ticks the service, hands it the due outbox messages, then collects the due inbox.
// There are no locks, so all transports of one hub belong on one thread.
struct Timed {
  double at;
  room::ServerMessage m;
};
struct TimedIn {
  double at;
  room::ClientMessage m;
};
}  // namespace

struct NetHub::Core : room::ServiceHost {
  struct Endpoint {
    std::deque<Timed> inbox;
    bool closing = false;   // the service closed it: deliver what is queued, then close
    std::string reason;
  };

  // rng and service are initialised from opt, which works because opt is declared before them.
  explicit Core(HubOptions o) : opt(std::move(o)), rng(opt.seed), service(opt.service, *this) {
    const auto start = std::chrono::steady_clock::now();
    clock = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  }

  void Send(room::ConnId to, const room::ServerMessage& m) override {
    auto it = endpoints.find(to);
    if (it == endpoints.end()) return;
    if (opt.lossRate > 0 && std::holds_alternative<room::StreamEvent>(m) &&
        std::uniform_real_distribution<double>(0, 1)(rng) < opt.lossRate)
      return;
    // With a latency of 0.05, a message sent at 1.00 is collected by the first Poll from 1.05 on.
    it->second.inbox.push_back({clock() + opt.latency, m});
  }
  void Close(room::ConnId c, std::string_view reason) override {
    auto it = endpoints.find(c);
    if (it == endpoints.end()) return;
    // The endpoint is only marked, not erased, so that messages queued before the close still
    // reach the client through Poll.
    it->second.closing = true;
    it->second.reason = std::string(reason);
  }

  HubOptions opt;
  std::mt19937_64 rng;
  std::function<double()> clock;
  std::unordered_map<room::ConnId, Endpoint> endpoints;
  room::ConnId nextId = 1;
  room::RoomService service;
};

class HubTransport final : public Transport {
 public:
  HubTransport(std::shared_ptr<NetHub::Core> core) : core_(std::move(core)) {
    id_ = core_->nextId++;
    // The endpoint has to exist before OnConnect, because Send drops whatever is meant for an
    // unknown connection.
    core_->endpoints[id_];
    core_->service.OnConnect(id_, core_->clock());
  }
  ~HubTransport() override { Close(); }

  void Send(room::ClientMessage m) override {
    if (state_ == TransportState::Closed) return;
    outbox_.push_back({core_->clock() + core_->opt.latency, std::move(m)});
  }

  void Poll(std::vector<room::ServerMessage>& received) override {
    if (state_ == TransportState::Closed) return;
    const double now = core_->clock();
    core_->service.Tick(now);
    while (!outbox_.empty() && outbox_.front().at <= now + 1e-9) {
      auto m = std::move(outbox_.front().m);
      outbox_.pop_front();
      core_->service.OnMessage(id_, std::move(m), now);
      if (!core_->endpoints.count(id_)) break;
    }
    auto it = core_->endpoints.find(id_);
    if (it == core_->endpoints.end()) {
      Closed("connection closed");
      return;
    }
    auto& ep = it->second;
    while (!ep.inbox.empty() && ep.inbox.front().at <= now + 1e-9) {
      received.push_back(std::move(ep.inbox.front().m));
      ep.inbox.pop_front();
    }
    if (ep.closing && ep.inbox.empty()) {
      std::string why = ep.reason;
      // The service ended this connection itself, so it gets no OnDisconnect. The reason was
      // copied first because erasing destroys the endpoint that holds it.
      core_->endpoints.erase(it);
      Closed(why);
    }
  }

  [[nodiscard]] TransportState state() const override { return state_; }
  [[nodiscard]] const std::string& closeReason() const override { return reason_; }
  void Close() override {
    if (state_ == TransportState::Closed) return;
    Forget();
    Closed("closed by the client");
  }
  [[nodiscard]] double Now() const override { return core_->clock(); }

  // A network failure: the service sees the connection drop, the client sees it closed.
  void Drop() {
    if (state_ == TransportState::Closed) return;
    Forget();
    Closed("connection lost");
  }

 private:
  void Forget() {
    // Erasing first means that whatever the service sends to this id while handling the disconnect
    // is dropped. The result of erase keeps an endpoint that is already gone from being reported.
    if (core_->endpoints.erase(id_)) core_->service.OnDisconnect(id_, core_->clock());
  }
  void Closed(std::string why) {
    state_ = TransportState::Closed;
    reason_ = std::move(why);
    outbox_.clear();
  }

  // Shared ownership keeps the service alive for transports that outlive their NetHub.
  std::shared_ptr<NetHub::Core> core_;
  room::ConnId id_ = 0;
  TransportState state_ = TransportState::Open;
  std::string reason_;
  std::deque<TimedIn> outbox_;
};

NetHub::NetHub(HubOptions options) : core_(std::make_shared<Core>(std::move(options))) {}
NetHub::~NetHub() = default;

std::unique_ptr<Transport> NetHub::Connect() { return std::make_unique<HubTransport>(core_); }
// Messages already queued keep due times from the old clock, so switch clocks before there is
// traffic.
void NetHub::SetClock(std::function<double()> clock) { core_->clock = std::move(clock); }
double NetHub::Now() const { return core_->clock(); }
room::RoomService& NetHub::service() { return core_->service; }

void NetHub::Drop(Transport& t) {
  if (auto* h = dynamic_cast<HubTransport*>(&t)) h->Drop();
}

}  // namespace ys
