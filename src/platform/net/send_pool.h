// send_pool.h - threads that hand the room server's outgoing bytes to the kernel. On loopback
// and on small virtual machines one send() costs several microseconds, most of it the
// kernel's TCP work, so at a hundred thousand deliveries a second the system calls alone
// fill a core. The event loop keeps every decision (framing, limits, closing); the pool only
// writes prepared bytes to sockets and reports how far each write got.
// Depends on: the standard library and POSIX sockets.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ys::net {

struct SendJob {
  int fd = -1;
  std::string bytes;
  size_t at = 0;                 // bytes already written
  int error = 0;                 // 0, EAGAIN (the socket is full) or the send error
  std::shared_ptr<void> owner;   // keeps the caller's connection alive; never touched here
  std::vector<double> origins;   // the caller's bookkeeping, carried along
};

// Writes bytes[at..] to a non-blocking socket, advancing `at`: 0 when all is written,
// EAGAIN when the socket is full, or the error that ended the connection.
[[nodiscard]] int SendPending(int fd, const std::string& bytes, size_t& at);

class SendPool {
 public:
  // `done` is called on a pool thread with each finished batch; it must hand the batch back
  // to the caller's own thread.
  SendPool(int threads, std::function<void(std::vector<SendJob>&&)> done);
  ~SendPool();  // joins the threads; batches not yet written are dropped
  SendPool(const SendPool&) = delete;
  SendPool& operator=(const SendPool&) = delete;

  [[nodiscard]] int threads() const { return static_cast<int>(lanes_.size()); }
  // Queues a batch on lane `lane % threads()` and leaves `batch` empty. Jobs for one socket
  // must always use one lane.
  void Submit(size_t lane, std::vector<SendJob>&& batch);

 private:
  struct Lane {
    std::mutex m;
    std::condition_variable cv;
    std::vector<SendJob> inbox;
    bool stop = false;
    std::thread thread;
  };
  void Run(Lane& lane);

  std::function<void(std::vector<SendJob>&&)> done_;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace ys::net
