// limits.h - what one connection may do: frame size, message rate, failed joins by name,
// and how many bad messages close it. Token bucket and sliding-window counters.
// Depends on: the standard library only. Times are seconds on the caller's clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace ys::room {

struct ServiceLimits {
  int32_t maxRooms = 10000;
  int32_t maxPlayersPerRoom = 16;
  size_t maxFrameBytes = 64 * 1024;     // one WebSocket frame (several messages)
  double messagesPerSecond = 100;       // per connection, sustained
  double messageBurst = 200;            // per connection, short bursts
  int32_t failedJoinsPerMinute = 10;    // join by name of a missing or full room
  int32_t strikesToClose = 20;          // bad messages within a minute before closing
  size_t maxNameLength = 64;            // room names and nicknames
  double rejoinWindow = 30;             // seconds a dropped player may come back
};

// Token bucket: `rate` tokens a second, at most `burst` saved up.
class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
  // Takes one token; false when the bucket is empty.
  bool Take(double now) {
    if (now > last_) {
      tokens_ += (now - last_) * rate_;
      if (tokens_ > burst_) tokens_ = burst_;
      last_ = now;
    }
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double rate_, burst_, tokens_;
  double last_ = 0;
};

// Counts events in the last `window` seconds.
class WindowCounter {
 public:
  explicit WindowCounter(double window) : window_(window) {}
  void Add(double now) {
    Expire(now);
    times_.push_back(now);
  }
  [[nodiscard]] size_t Count(double now) {
    Expire(now);
    return times_.size();
  }

 private:
  void Expire(double now) {
    while (!times_.empty() && times_.front() <= now - window_) times_.pop_front();
  }
  double window_;
  std::deque<double> times_;
};

}  // namespace ys::room
