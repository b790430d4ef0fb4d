// limits.h - what one connection and one remote address may do: frame size, message rate,
// failed joins by name, rooms, the bytes of room state, and how many bad messages close a
// connection. Token bucket, back-off and sliding-window counters.
// Depends on: the standard library only. Times are seconds on the caller's clock.
#pragma once
#include <algorithm>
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

  // Per remote address (connections of the in-process hub have none and are not limited).
  // 0 turns the room limits off (load tests open thousands of rooms from one address).
  int32_t maxRoomsPerAddress = 8;       // rooms created from one address that exist now
  int32_t roomCreationsPerMinute = 30;  // per address, and per connection
  // Failed joins by name, rejoins with a wrong token and names already taken, per address:
  // a token bucket, and once it is empty a pause that doubles each time it empties again.
  double guessBurst = 10;
  double guessesPerMinute = 4;
  double guessPause = 60;               // first pause, seconds; doubles up to guessPauseMax
  double guessPauseMax = 3600;

  // Bytes of state one room keeps (keys and values; see PropsBytes): what a newcomer's
  // Joined message carries is bounded by these.
  size_t maxRoomPropsBytes = 16 * 1024;
  size_t maxPlayerPropsBytes = 4 * 1024;   // per player
  size_t maxLobbyPropsBytes = 512;         // the listed keys and their values, per room
  size_t maxObjectBytesPerPlayer = 32 * 1024;  // instantiated objects, their data included
  size_t maxObjectBytesPerRoom = 128 * 1024;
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

// Guessing names from one address: a token bucket whose emptying starts a pause that doubles
// each time (up to a maximum) and is forgotten once the bucket has filled up again.
class GuessGuard {
 public:
  GuessGuard(double perMinute, double burst, double pause, double pauseMax)
      : rate_(perMinute / 60), burst_(burst), pause_(pause), pauseMax_(pauseMax), tokens_(burst) {}
  // True when a guess may be looked at now.
  [[nodiscard]] bool Allowed(double now) {
    Refill(now);
    return now >= blockedUntil_ && tokens_ >= 1;
  }
  // A guess that missed.
  void Missed(double now) {
    Refill(now);
    tokens_ = tokens_ >= 1 ? tokens_ - 1 : 0;
    if (tokens_ < 1) {
      nextPause_ = nextPause_ == 0 ? pause_ : std::min(nextPause_ * 2, pauseMax_);
      blockedUntil_ = now + nextPause_;
    }
  }
  // Seconds until the next guess is looked at.
  [[nodiscard]] double Wait(double now) const {
    // The bucket does not fill during a pause: the refill comes after it.
    const double paused = std::max(blockedUntil_ - now, 0.0);
    return paused + (tokens_ < 1 ? (1 - tokens_) / rate_ : 0.0);
  }
  // Back to its starting state: nothing to remember about this address.
  [[nodiscard]] bool Idle(double now) {
    Refill(now);
    return tokens_ >= burst_ && nextPause_ == 0;
  }

 private:
  void Refill(double now) {
    if (now < blockedUntil_) {
      last_ = std::max(last_, now);
      return;
    }
    const double from = std::max(last_, blockedUntil_);
    if (now > from) tokens_ = std::min(burst_, tokens_ + (now - from) * rate_);
    last_ = std::max(last_, now);
    if (tokens_ >= burst_) nextPause_ = 0;  // behaved for a whole bucket: the pause starts over
  }
  double rate_, burst_, pause_, pauseMax_, tokens_;
  double last_ = 0, blockedUntil_ = 0, nextPause_ = 0;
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
