// room_service_fuzz.cpp - fuzz target: the room rules driven by untrusted input. The input is
// a script of steps for four connections (connect, a client frame, drop, time passing);
// frames go through the wire decoder as on the server. The service must never crash, and
// what it sends in answer must stay in proportion to what it was sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/wire.h"
#include "roomservice/room_service.h"

using namespace ys;

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}

struct CountingHost : room::ServiceHost {
  size_t bytes = 0;
  std::string scratch;
  void Send(room::ConnId, const room::ServerMessage& m) override {
    scratch.clear();
    net::EncodeServer(m, scratch);
    bytes += scratch.size();
  }
  void Close(room::ConnId, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CountingHost host;
  room::ServiceOptions opt;
  opt.seed = 1;
  opt.limits.maxRooms = 64;
  room::RoomService svc(opt, host);
  double now = 1;
  bool connected[5] = {};
  const char* addrs[] = {"", "10.0.0.1", "10.0.0.1", "10.0.0.2", ""};
  std::vector<room::ClientMessage> msgs;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t op = data[at];
    const size_t len = data[at + 1];
    at += 2;
    const room::ConnId c = 1 + (op & 3);
    switch ((op >> 2) & 3) {
      case 0:  // a frame from connection c
        if (!connected[c]) {
          svc.OnConnect(c, now, addrs[c]);
          connected[c] = true;
        }
        if (len > size - at) return 0;
        msgs.clear();
        if (net::DecodeClientFrame(reinterpret_cast<const char*>(data + at), len, msgs)) {
          for (auto& m : msgs) svc.OnMessage(c, std::move(m), now);
        } else {
          svc.OnBadInput(c, room::BadInput::Malformed, now);
        }
        at += len;
        break;
      case 1:  // the connection drops (and comes back on its next frame)
        if (connected[c]) svc.OnDisconnect(c, now);
        connected[c] = false;
        break;
      default:  // time passes: up to about a minute
        now += static_cast<double>(len) / 4;
        svc.Tick(now);
        break;
    }
    // Room state is capped, so no answer, however many, can be large: what the service sends
    // stays within a fixed multiple of the input (plus one room's state per step).
    Require(host.bytes <= 64 * 1024 * (at + 1));
  }
  svc.Shutdown("end");
  return 0;
}
