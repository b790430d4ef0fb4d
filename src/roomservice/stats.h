// stats.h - the service's counters and a latency histogram with percentiles.
// Depends on: the standard library only.
#pragma once
#include <array>
#include <cstdint>

namespace ys::room {

struct ServiceCounters {
  uint64_t messagesIn = 0;
  uint64_t messagesOut = 0;     // one per receiver
  uint64_t malformed = 0;       // undecodable frames or messages
  uint64_t oversized = 0;       // frames over the size limit
  uint64_t rateLimited = 0;     // messages over the rate limit
  uint64_t notMember = 0;       // room messages from clients not in a room (or not allowed)
  uint64_t denied = 0;          // writes or relays refused for want of authority
  uint64_t closedForAbuse = 0;  // connections closed after repeated bad messages
  uint64_t connections = 0;     // accepted so far
  uint64_t failedJoins = 0;     // joins by name of a missing, closed or full room, and bad rejoins
  uint64_t nameCollisions = 0;  // rooms asked for under a name that is taken
  uint64_t guessesPaused = 0;   // joins and creations refused while guessing is paused
  uint64_t roomsRefused = 0;    // creations over the limits per connection or address
  uint64_t stateRefused = 0;    // property writes and objects past their byte caps
  uint64_t duplicateRequests = 0;  // requests for a state the client already has
};

// Log-linear buckets over microseconds: 16 sub-buckets per power of two, up to ~1 hour.
class LatencyHistogram {
 public:
  void Add(double seconds) {
    double us = seconds * 1e6;
    if (us < 0) us = 0;
    buckets_[Index(static_cast<uint64_t>(us))]++;
    ++count_;
  }
  [[nodiscard]] uint64_t count() const { return count_; }
  // Upper edge of the bucket holding quantile q (0..1), in seconds; 0 when empty.
  [[nodiscard]] double Quantile(double q) const {
    if (count_ == 0) return 0;
    uint64_t rank = static_cast<uint64_t>(q * static_cast<double>(count_ - 1)) + 1;
    uint64_t seen = 0;
    for (size_t i = 0; i < buckets_.size(); ++i) {
      seen += buckets_[i];
      if (seen >= rank) return static_cast<double>(UpperEdge(i)) / 1e6;
    }
    return static_cast<double>(UpperEdge(buckets_.size() - 1)) / 1e6;
  }
  void Merge(const LatencyHistogram& o) {
    for (size_t i = 0; i < buckets_.size(); ++i) buckets_[i] += o.buckets_[i];
    count_ += o.count_;
  }
  void Reset() { *this = LatencyHistogram{}; }

 private:
  static constexpr int kSub = 16;
  static size_t Index(uint64_t us) {
    if (us < kSub) return static_cast<size_t>(us);
    int msb = 63 - __builtin_clzll(us);  // >= 4
    uint64_t sub = (us >> (msb - 4)) & (kSub - 1);
    size_t i = static_cast<size_t>((msb - 3) * kSub) + static_cast<size_t>(sub);
    return i < kBuckets ? i : kBuckets - 1;
  }
  static uint64_t UpperEdge(size_t i) {
    if (i < kSub) return i + 1;
    int msb = static_cast<int>(i / kSub) + 3;
    uint64_t sub = i % kSub;
    return ((kSub + sub + 1) << (msb - 4));
  }
  static constexpr size_t kBuckets = 16 * 30;
  std::array<uint64_t, kBuckets> buckets_{};
  uint64_t count_ = 0;
};

}  // namespace ys::room
