// transport.h - how the client API reaches a room service: the in-process hub or a
// WebSocket connection. The caller polls it from its own loop; it has no threads.
// Depends on: roomservice/messages.h.
#pragma once
#include <string>
#include <vector>

#include "roomservice/messages.h"

namespace ys {

enum class TransportState { Connecting, Open, Closed };

class Transport {
 public:
  virtual ~Transport() = default;
  // Queues a message; it leaves at the next Poll (one write for all queued messages).
  virtual void Send(room::ClientMessage m) = 0;
  // Sends what was queued and appends what has arrived, in arrival order.
  virtual void Poll(std::vector<room::ServerMessage>& received) = 0;
  [[nodiscard]] virtual TransportState state() const = 0;
  // Why the transport closed ("" while it is not closed).
  [[nodiscard]] virtual const std::string& closeReason() const = 0;
  // Closes at once; nothing more is sent or received.
  virtual void Close() = 0;
  // The local clock (seconds) that server-time estimates are made against.
  [[nodiscard]] virtual double Now() const = 0;
  // Undecodable frames dropped so far.
  [[nodiscard]] virtual uint64_t badFrames() const { return 0; }
};

}  // namespace ys
