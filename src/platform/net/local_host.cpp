// local_host.cpp - LocalRoomHost: listening on demand, the per-frame poll, a goodbye to every
// client when the game closes, and the probe of another program's listener. See local_host.h.
#include "platform/net/local_host.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <thread>

#include "platform/engine/world.h"
#include "platform/net/ws_client.h"
#include "platform/net/ws_server.h"

namespace ys {

namespace {

// The host part of "host:port" ("" when there is no colon).
std::string HostOf(const std::string& hostPort) {
  const size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) return "";
  std::string h = hostPort.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return h;
}

int PortOf(const std::string& hostPort) {
  const size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) return 0;
  try {
    return std::stoi(hostPort.substr(colon + 1));
  } catch (...) {
    return 0;
  }
}

bool EveryInterface(const std::string& host) { return host == "0.0.0.0" || host == "::" || host.empty(); }

}  // namespace

LocalRoomHost::Reach ProbeLocalListener(int port) {
  namespace asio = boost::asio;
  if (port <= 0 || port > 65535) return LocalRoomHost::Reach::Unknown;
  asio::io_context io;
  asio::ip::tcp::acceptor probe(io);
  boost::system::error_code ec;
  probe.open(asio::ip::tcp::v4(), ec);
  if (ec) return LocalRoomHost::Reach::Unknown;
  // No address reuse: a listener on every interface must refuse this bind.
  probe.bind({asio::ip::make_address_v4("127.0.0.2"), static_cast<unsigned short>(port)}, ec);
  if (ec == asio::error::address_in_use) return LocalRoomHost::Reach::LocalNetwork;
  if (ec) return LocalRoomHost::Reach::Unknown;
  return LocalRoomHost::Reach::ThisMachine;  // bound, and closed again at once
}

LocalRoomHost::LocalRoomHost(std::string listenAddress) : address_(std::move(listenAddress)) {}

LocalRoomHost::~LocalRoomHost() {
  if (!server_) return;
  // Tell the other windows' players, then give the goodbyes a moment to leave.
  server_->Stop("the game that served the rooms was closed");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (server_->Poll() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool LocalRoomHost::ForLocalNetwork() const { return EveryInterface(HostOf(address_)); }

bool LocalRoomHost::EnsureListening() {
  if (server_) return true;
  auto s = std::make_unique<RoomServer>();
  std::string err;
  if (!s->Listen(address_, &err)) {
    error_ = err;  // usually: another window or a yardstar-roomd has the port
    // Only a window asked to host for the network needs to know (the probe holds the port on
    // the second address for an instant).
    reach_ = ForLocalNetwork() ? ProbeLocalListener(PortOf(address_)) : Reach::Unknown;
    return false;
  }
  error_.clear();
  server_ = std::move(s);
  reach_ = ForLocalNetwork() ? Reach::LocalNetwork : Reach::ThisMachine;
  return true;
}

std::function<std::unique_ptr<Transport>()> LocalRoomHost::Connector(std::string url) {
  return [this, url = std::move(url)] {
    EnsureListening();
    return ConnectWebSocket(url);
  };
}

void LocalRoomHost::OnNetwork(World&) {
  if (server_ && !server_->Poll()) server_.reset();
}

}  // namespace ys
