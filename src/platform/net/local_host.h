// local_host.h - the room service inside the game's own process: a RoomServer listening on a
// fixed port and served from the World's network step (no threads). The game asks for it just
// before each connection; when another program already listens on the port (another game
// window, a yardstar-roomd) that one is used instead, and the host finds out whether that one
// can be reached from the local network or from this machine only.
// Depends on: engine (WorldService), ws_server.h, transport.h; Boost.Asio (the port probe).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/service.h"
#include "platform/net/transport.h"

namespace ys {

class RoomServer;

// The embedded default's address: what it listens on and what the game connects to.
inline constexpr int kLocalRoomPort = 7350;

class LocalRoomHost final : public WorldService {
 public:
  // Who can reach the rooms this game plays in.
  enum class Reach {
    Unknown,       // nothing was tried yet, or another program holds the port and the probe failed
    ThisMachine,   // a listener on a loopback address only
    LocalNetwork,  // a listener on every interface
  };

  // `listenAddress` is "host:port": 127.0.0.1 for this machine, 0.0.0.0 for a local network.
  explicit LocalRoomHost(std::string listenAddress);
  ~LocalRoomHost() override;

  // Listens unless this process or another already does. True while this process serves.
  bool EnsureListening();
  [[nodiscard]] bool Serving() const { return server_ != nullptr; }
  [[nodiscard]] const std::string& listenAddress() const { return address_; }
  // The player asked for rooms the local network can reach (the address is every interface).
  [[nodiscard]] bool ForLocalNetwork() const;
  // Who can reach the service on the port, as found by the last EnsureListening: this
  // process's own listener by its address; another program's (asked only when this host is
  // for the network) by whether a second loopback address (127.0.0.2) can take the port: a
  // listener on every interface holds it there too, one on 127.0.0.1 alone does not.
  [[nodiscard]] Reach reach() const { return reach_; }
  // The last reason listening failed ("" when it did not).
  [[nodiscard]] const std::string& lastError() const { return error_; }
  // A connection maker for NetClient::Settings::connect: makes sure something listens on the
  // port, then connects to `url` (the same port on this machine).
  [[nodiscard]] std::function<std::unique_ptr<Transport>()> Connector(std::string url);

  void OnNetwork(World& world) override;

 private:
  std::string address_;
  std::unique_ptr<RoomServer> server_;
  std::string error_;
  Reach reach_ = Reach::Unknown;
};

// Who holds `port` on this machine, seen from a second loopback address (see reach()).
[[nodiscard]] LocalRoomHost::Reach ProbeLocalListener(int port);

}  // namespace ys
