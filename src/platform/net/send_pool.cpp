// send_pool.cpp - SendPool: one inbox per thread, writes until done or the socket is full.
#include "platform/net/send_pool.h"

#include <sys/socket.h>

#include <cerrno>

namespace ys::net {

// Each lane is a thread with its own locked inbox: Submit adds jobs, and Run takes the whole
// inbox, writes it unlocked and passes the results to done_. The offset lets a partial write
// resume: if 600 of 1000 bytes fit, at is 600 and EAGAIN comes back.
int SendPending(int fd, const std::string& bytes, size_t& at) {
  while (at < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return EAGAIN;
    } else {
      // A return of 0 sets no errno, so EPIPE stands in to keep the result nonzero.
      return n < 0 ? errno : EPIPE;
    }
  }
  return 0;
}

SendPool::SendPool(int threads, std::function<void(std::vector<SendJob>&&)> done) : done_(std::move(done)) {
  for (int i = 0; i < threads; ++i) lanes_.push_back(std::make_unique<Lane>());
  for (auto& l : lanes_) l->thread = std::thread([this, lane = l.get()] { Run(*lane); });
}

SendPool::~SendPool() {
  // Every lane is told to stop before the first join, so they wind down together. A lane in
  // mid-batch still finishes it and calls done_.
  for (auto& l : lanes_) {
    std::lock_guard<std::mutex> lock(l->m);
    l->stop = true;
    l->cv.notify_one();
  }
  for (auto& l : lanes_) l->thread.join();
}

void SendPool::Submit(size_t lane, std::vector<SendJob>&& batch) {
  if (batch.empty() || lanes_.empty()) return;
  Lane& l = *lanes_[lane % lanes_.size()];
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(l.m);
    // A nonempty inbox was already signalled, and the thread rechecks it before sleeping.
    wake = l.inbox.empty();
    if (wake) {
      l.inbox = std::move(batch);
    } else {
      for (auto& j : batch) l.inbox.push_back(std::move(j));
    }
  }
  batch.clear();  // the caller's list is empty again either way
  if (wake) l.cv.notify_one();
}

void SendPool::Run(Lane& l) {
  std::vector<SendJob> work;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(l.m);
      l.cv.wait(lock, [&] { return l.stop || !l.inbox.empty(); });
      if (l.stop) return;
      work.swap(l.inbox);
    }
    for (SendJob& j : work) j.error = SendPending(j.fd, j.bytes, j.at);
    done_(std::move(work));
    // Guarantees that the next swap leaves an empty inbox, whatever done_ did with the vector.
    work.clear();
  }
}

}  // namespace ys::net
