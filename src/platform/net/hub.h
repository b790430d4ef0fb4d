// hub.h - the in-process room service: several Worlds of one process connect to one NetHub
// and play together without sockets. What a client sends leaves at its next network step
// and reaches the others at their network step of the next frame.
// Depends on: transport.h, roomservice/room_service.h.
//
// For tests the hub can add latency (each way) and drop streamed values (the unreliable
// part of the protocol; everything else is ordered and reliable as over WebSocket).
#pragma once
#include <functional>
#include <memory>

#include "platform/net/transport.h"
#include "roomservice/room_service.h"

namespace ys {

struct HubOptions {
  double latency = 0;   // seconds added in each direction
  double lossRate = 0;  // share of streamed-value messages dropped (0..1)
  uint64_t seed = 1;
  room::ServiceOptions service;
};

class HubTransport;

class NetHub {
 public:
  explicit NetHub(HubOptions options = {});
  ~NetHub();
  NetHub(const NetHub&) = delete;
  NetHub& operator=(const NetHub&) = delete;

  // A new connection to the hub's service.
  [[nodiscard]] std::unique_ptr<Transport> Connect();
  // The clock the service and its clients use; a steady clock from construction by
  // default. Tests pass the time of one of their Worlds.
  void SetClock(std::function<double()> clock);
  [[nodiscard]] double Now() const;
  [[nodiscard]] room::RoomService& service();
  // Cuts a connection as a network failure would (no goodbye to either side).
  static void Drop(Transport& t);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace ys
