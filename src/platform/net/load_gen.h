// load_gen.h - a load generator for the room server: N rooms of M WebSocket clients on
// loopback, each client sending a remote call to all every T ms, with latency measured
// from send to delivery. Also holds idle connections open for memory figures. A room's
// creator creates it first; the others join once the creator has it, so no join fails.
// Depends on: roomservice/stats.h (Boost stays inside load_gen.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "roomservice/stats.h"

namespace ys {

struct LoadOptions {
  std::string host = "127.0.0.1";
  int port = 7350;
  int rooms = 1000;
  int clientsPerRoom = 4;
  double intervalMs = 100;  // between one client's calls
  double warmupSeconds = 2; // running but not measured
  double seconds = 10;      // measured
  double setupTimeout = 60; // connecting and joining must finish within this
  int threads = 4;          // client threads (the server is another process)
  // Each client connects from a loopback address of its own (127.1.0.0 onwards), as the
  // clients of a real deployment come from addresses of their own, so limits kept per
  // remote address meet one client each; false: every client comes from 127.0.0.1.
  bool spreadAddresses = true;
  std::function<void()> onMeasureStart, onMeasureEnd;  // for the server's CPU figures
};

struct LoadReport {
  int connected = 0;
  int inRooms = 0;
  double setupSeconds = 0;
  double measuredSeconds = 0;
  uint64_t callsSent = 0;       // in the measured window
  uint64_t deliveries = 0;      // in the measured window
  uint64_t errors = 0;          // connections lost or refused
  uint64_t joinRetries = 0;     // joins tried again after a JoinFailed (0 in a sound run)
  std::string firstRefusal;     // the first reason the server gave for refusing anything
  room::LatencyHistogram latency;  // send to delivery
  std::string failure;          // set when the run could not be done
};

// Runs the load and stops by itself after setup, warm-up and the measured window.
LoadReport RunLoad(const LoadOptions& options);

// Idle connections (handshake and hello only), kept open until destroyed. The constructor
// returns when every connection has had its Welcome, or has failed, or at the timeout;
// only connections that had their Welcome count as open.
class IdleConnections {
 public:
  IdleConnections(const std::string& host, int port, int count, double timeoutSeconds = 30,
                  bool spreadAddresses = true);
  ~IdleConnections();
  [[nodiscard]] int open() const;    // welcomed and still connected
  [[nodiscard]] int failed() const;  // refused, closed or never connected

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
