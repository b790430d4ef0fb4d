// local_host.cpp - LocalRoomHost: listening on demand, the per-frame poll, a goodbye to every
// client when the game closes. See local_host.h.
#include "platform/net/local_host.h"

#include <chrono>
#include <thread>

#include "platform/engine/world.h"
#include "platform/net/ws_client.h"
#include "platform/net/ws_server.h"

namespace ys {

LocalRoomHost::LocalRoomHost(std::string listenAddress) : address_(std::move(listenAddress)) {}

LocalRoomHost::~LocalRoomHost() {
  if (!server_) return;
  // Tell the other windows' players, then give the goodbyes a moment to leave.
  server_->Stop("the game that served the rooms was closed");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (server_->Poll() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool LocalRoomHost::EnsureListening() {
  if (server_) return true;
  auto s = std::make_unique<RoomServer>();
  std::string err;
  if (!s->Listen(address_, &err)) {
    error_ = err;  // usually: another window or a yardstar-roomd has the port
    return false;
  }
  error_.clear();
  server_ = std::move(s);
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
