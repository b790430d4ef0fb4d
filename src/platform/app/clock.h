// clock.h - the device's wall clock and time zone, and the date-time values built on it.
// Depends on: engine (WorldService). Every "now" of the game comes from the World's Clock,
// so tests can fix it, move it and give it any UTC offset; the default reads the system
// clock and the system time zone.
//
// Times are counted in ticks of 100 ns since 0001-01-01 00:00:00 (proleptic Gregorian
// calendar). A DateTime holds the local wall-clock ticks together with the UTC offset that
// was in force, so it can be stored in either of the two text forms the game keeps:
//   - the packed 64-bit form: bits 0-61 the UTC ticks, bit 63 set and bit 62 clear for a
//     local time (so the number is negative), written as decimal text;
//   - the round-trip text form "2026-03-07T18:15:02.0000000+01:00" (seven fractional digits
//     and the UTC offset).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/service.h"

namespace ys {

inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// 9999-12-31 23:59:59.9999999
inline constexpr int64_t kMaxDateTimeTicks = 3'155'378'975'999'999'999;
// 1970-01-01 00:00:00
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// A signed length of time in ticks.
struct TimeSpan {
  int64_t ticks = 0;

  static constexpr TimeSpan FromTicks(int64_t t) { return {t}; }
  static TimeSpan FromSeconds(double s);
  static constexpr TimeSpan FromMinutes(int64_t m) { return {m * kTicksPerMinute}; }
  static constexpr TimeSpan FromHours(int64_t h) { return {h * kTicksPerHour}; }
  static constexpr TimeSpan FromDays(int64_t d) { return {d * kTicksPerDay}; }

  [[nodiscard]] double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
  [[nodiscard]] double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  // Components, truncated toward zero (negative spans give negative components).
  [[nodiscard]] int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
  [[nodiscard]] int Hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
  [[nodiscard]] int Minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
  [[nodiscard]] int Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }

  friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
  friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
  TimeSpan& operator+=(TimeSpan o) { ticks += o.ticks; return *this; }
  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

// Calendar fields of a wall-clock time.
struct CivilTime {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int64_t fraction = 0;  // ticks within the second, 0..9999999
};

// A local date-time: wall-clock ticks plus the UTC offset they were read with.
struct DateTime {
  int64_t ticks = 0;          // local wall-clock ticks since 0001-01-01 00:00
  int32_t offsetMinutes = 0;  // local time minus UTC

  // The smallest date-time (0001-01-01 00:00, offset 0).
  static constexpr DateTime MinValue() { return {}; }
  // The local time `offsetMinutes` away from the UTC instant.
  static DateTime FromUtc(int64_t utcTicks, int offsetMinutes);
  // From calendar fields of local time; nullopt when a field is out of range.
  static std::optional<DateTime> FromCivil(const CivilTime& c, int offsetMinutes);

  [[nodiscard]] int64_t utcTicks() const { return ticks - int64_t{offsetMinutes} * kTicksPerMinute; }
  [[nodiscard]] CivilTime civil() const;

  // Moves the time by a span, clamped to the representable range.
  friend DateTime operator+(DateTime t, TimeSpan s);
  // The real time between two instants (their UTC difference).
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.utcTicks() - b.utcTicks()}; }
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// --- the packed 64-bit form ----------------------------------------------------------------
// The packed value of a local time (negative: bit 63 set, bit 62 clear, bits 0-61 UTC ticks).
[[nodiscard]] int64_t ToPacked(const DateTime& t);
// Reads a packed value back as local time with `offsetMinutes` (the device's offset now).
// Local values (bit 63) hold UTC ticks, UTC values (bit 62 only) too, and values with
// neither bit hold wall-clock ticks. nullopt when both bits are set or the ticks are out of
// range.
[[nodiscard]] std::optional<DateTime> FromPacked(int64_t packed, int offsetMinutes);
// Decimal text of a signed 64-bit integer (optional leading '-' or '+', digits only, no
// blanks); nullopt otherwise or on overflow.
[[nodiscard]] std::optional<int64_t> ParseInt64(std::string_view text);

// --- the round-trip text form ----------------------------------------------------------------
// "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" of the local time and its offset.
[[nodiscard]] std::string FormatRoundTrip(const DateTime& t);
// Reads the round-trip form: with an offset ("+01:00") or "Z" the instant is converted to
// local time with `offsetMinutes`; with neither the text is taken as local wall-clock time.
// Exactly seven fractional digits. nullopt for any other text.
[[nodiscard]] std::optional<DateTime> ParseRoundTrip(std::string_view text, int offsetMinutes);

// --- the device clock ------------------------------------------------------------------------
class Clock : public WorldService {
 public:
  // Reads the system clock and the system time zone.
  Clock() = default;
  // A fixed clock showing `now` (its offset becomes the zone's offset).
  explicit Clock(DateTime now) { SetNow(now); }

  // The current local time with the zone's offset in force.
  [[nodiscard]] DateTime Now() const;
  // Now to within a few milliseconds (the system's coarse clock), for a caller that looks
  // every frame: far cheaper to read than Now. A fixed clock gives the same as Now.
  [[nodiscard]] DateTime NowCoarse() const;
  // The zone's UTC offset now, in minutes.
  [[nodiscard]] int CurrentOffsetMinutes() const;

  // Fixes the clock at `now`, in the zone of `now`'s offset; it then moves only by Advance.
  void SetNow(DateTime now);
  // Moves a fixed clock (forward or back); a system clock is fixed at its current reading first.
  void Advance(TimeSpan by);
  // Keeps the instant and shows it in a zone of this fixed offset.
  void SetOffsetMinutes(int minutes);
  // Returns to the system clock and zone.
  void UseSystemClock();
  [[nodiscard]] bool isFixed() const { return fixed_; }

  // The system's reading: UTC ticks now, and the system zone's offset for an instant.
  [[nodiscard]] static int64_t SystemUtcTicks();
  [[nodiscard]] static int64_t SystemUtcTicksCoarse();
  [[nodiscard]] static int SystemOffsetMinutesAt(int64_t utcTicks);

 private:
  [[nodiscard]] DateTime LocalAt(int64_t utc) const;
  bool fixed_ = false;
  int64_t fixedUtc_ = 0;
  bool zoneFixed_ = false;
  int zoneOffset_ = 0;
  // The system zone's offset as last asked, and the second it was asked for.
  mutable bool systemOffsetKnown_ = false;
  mutable int64_t systemOffsetSecond_ = 0;
  mutable int systemOffset_ = 0;
};

}  // namespace ys
