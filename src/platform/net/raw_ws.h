// raw_ws.h - a blocking WebSocket client that sends whatever bytes it is given: for tests
// that feed the server random, truncated, oversized or forged frames, and for tools.
// Depends on: nothing public (Boost stays inside raw_ws.cpp).
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace ys {

class RawWsClient {
 public:
  RawWsClient();
  ~RawWsClient();
  // Connects and completes the WebSocket handshake; false on failure.
  bool Connect(const std::string& host, int port, double timeoutSeconds = 5);
  // A small receive buffer (SO_RCVBUF) for the next connection: for tests of slow readers.
  void SetReceiveBuffer(int bytes);
  // Connects the TCP socket only (no handshake).
  bool ConnectTcp(const std::string& host, int port);
  bool SendBinary(const std::string& bytes);
  bool SendText(const std::string& text);
  // Writes raw bytes on the socket (after ConnectTcp: not WebSocket at all).
  bool SendRaw(const std::string& bytes);
  // The next binary or text frame within the timeout; none on timeout or close.
  std::optional<std::string> Read(double timeoutSeconds);
  // True when the server closes the connection within the timeout (frames are skipped).
  bool WaitClosed(double timeoutSeconds);
  // Pongs seen by Read or WaitClosed so far.
  [[nodiscard]] int pongs() const;
  // The status code of the server's close frame once one came (0 before, or none given).
  [[nodiscard]] int closeCode() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
