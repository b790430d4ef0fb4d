// pace.h - the pace of slow animations: a timer ring draining, the pulse of a movable token's
// cue. They change only when SlowTick changes, fifteen times a second of the World's real
// time, so a window in which nothing else moves steps and draws at each tick and sleeps in
// between, instead of drawing sixty frames a second of changes nobody can see.
// Depends on: engine (Time).
#pragma once
#include <cmath>
#include <cstdint>

namespace ys::pace {

inline constexpr double kSlowTicksPerSecond = 15;

// The slow tick of a moment of the World's real time (Time::realtimeSinceStartup).
[[nodiscard]] inline int64_t SlowTick(double realtime) {
  return static_cast<int64_t>(std::floor(realtime * kSlowTicksPerSecond));
}
// Seconds from `realtime` to the start of the next slow tick.
[[nodiscard]] inline double UntilNextTick(double realtime) {
  return static_cast<double>(SlowTick(realtime) + 1) / kSlowTicksPerSecond - realtime;
}

}  // namespace ys::pace
