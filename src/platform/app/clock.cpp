// clock.cpp - calendar arithmetic, the packed and round-trip forms, and the system clock.
// Depends on: clock.h, the C++ calendar types of <chrono>, localtime_r for the system zone.
#include "platform/app/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include <fmt/format.h>

namespace ys {

namespace {

// Converts between tick counts, calendar fields, a packed 64-bit number and a text form, and
// supplies the current time. A DateTime holds wall-clock ticks of 100 nanoseconds since 0001-01-01
// together with its offset from UTC. Conversions between zones pass through UTC ticks and end in
// FromUtc, while calendar input is checked in FromCivil. Clock produces UTC ticks, either fixed or
// from the system, and LocalAt turns them into local time with a fixed or cached offset.
constexpr int64_t kDaysTo1970 = kUnixEpochTicks / kTicksPerDay;  // 719162
// In the packed form bit 63 marks local time, bit 62 marks UTC and the low 62 bits hold the ticks.
constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr uint64_t kUtcBit = uint64_t{1} << 62;
constexpr uint64_t kTickBits = kUtcBit - 1;
// The same value as kUtcBit, but signed: it is the modulus by which negative tick counts wrap.
constexpr int64_t kTickCeiling = int64_t{1} << 62;
constexpr int kMaxOffsetMinutes = 14 * 60;  // the widest offsets in use are +14:00 / -12:00

int64_t ClampTicks(int64_t t) { return t < 0 ? 0 : (t > kMaxDateTimeTicks ? kMaxDateTimeTicks : t); }

// Days since 0001-01-01 of a calendar date (valid dates only).
int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  // The calendar types count from 1970, so the shift makes 0001-01-01 day 0 and 1970-01-01 day
  // 719162.
  const sys_days sd{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return sd.time_since_epoch().count() + kDaysTo1970;
}

// Reads exactly `n` decimal digits at `pos`; -1 when any is not a digit.
int Digits(std::string_view s, size_t pos, size_t n) {
  // Text that is too short also gives -1. Signs and spaces are refused, so a result of 0 or more
  // means n real digits.
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double s) {
  const double t = std::round(s * kTicksPerSecond);
  // A NaN or infinite product gives an empty span. The limits of 9.2e18 lie just inside the int64
  // range, so the final cast cannot overflow; 1.5 seconds becomes 15,000,000 ticks.
  if (!std::isfinite(t)) return {};
  if (t >= 9.2e18) return {std::numeric_limits<int64_t>::max()};
  if (t <= -9.2e18) return {std::numeric_limits<int64_t>::min()};
  return {static_cast<int64_t>(t)};
}

// Adds the offset to get wall-clock ticks: 12:00 UTC with 120 minutes is stored as 14:00. Results
// beyond either end of the range stop at that end.
DateTime DateTime::FromUtc(int64_t utcTicks, int offsetMinutes) {
  return {ClampTicks(utcTicks + int64_t{offsetMinutes} * kTicksPerMinute), offsetMinutes};
}

std::optional<DateTime> DateTime::FromCivil(const CivilTime& c, int offsetMinutes) {
  using namespace std::chrono;
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1) return std::nullopt;
  const year_month_day ymd{year{c.year} / month{static_cast<unsigned>(c.month)} / day{static_cast<unsigned>(c.day)}};
  // Catches days the month does not have, such as 31 April or 29 February outside a leap year.
  if (!ymd.ok()) return std::nullopt;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) return std::nullopt;
  if (c.fraction < 0 || c.fraction >= kTicksPerSecond) return std::nullopt;
  if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes) return std::nullopt;
  const int64_t t = DaysFromCivil(c.year, c.month, c.day) * kTicksPerDay + c.hour * kTicksPerHour +
                    c.minute * kTicksPerMinute + c.second * kTicksPerSecond + c.fraction;
  return DateTime{t, offsetMinutes};
}

CivilTime DateTime::civil() const {
  using namespace std::chrono;
  // Clamping first means ticks out of range yield the first or last valid date, not a year the
  // calendar type cannot hold.
  const int64_t t = ClampTicks(ticks);
  const int64_t dayCount = t / kTicksPerDay;
  int64_t rest = t % kTicksPerDay;
  const year_month_day ymd{sys_days{days{dayCount - kDaysTo1970}}};
  CivilTime c;
  c.year = static_cast<int>(ymd.year());
  c.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  c.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  c.hour = static_cast<int>(rest / kTicksPerHour);
  rest %= kTicksPerHour;
  c.minute = static_cast<int>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  c.second = static_cast<int>(rest / kTicksPerSecond);
  c.fraction = rest % kTicksPerSecond;
  return c;
}

// Moves the wall-clock ticks and keeps the offset. A negative span that would pass the first
// instant stops at 0.
DateTime operator+(DateTime t, TimeSpan s) {
  // Saturate instead of overflowing: both operands are far inside int64 in practice.
  const int64_t room = std::numeric_limits<int64_t>::max() - t.ticks;
  if (s.ticks > 0 && s.ticks > room) t.ticks = kMaxDateTimeTicks;
  else t.ticks = ClampTicks(t.ticks + s.ticks);
  return t;
}

// --- packed form ---------------------------------------------------------------------------

int64_t ToPacked(const DateTime& t) {
  // Only the UTC instant is stored, not the offset, so the reader has to supply one. With bit 63
  // set the packed number is negative.
  int64_t utc = t.utcTicks();
  // A local time just after the first instant can lie before it in UTC: it wraps below
  // the ceiling of the tick bits, and reading it back undoes the wrap.
  if (utc < 0) utc += kTickCeiling;
  const uint64_t bits = (static_cast<uint64_t>(utc) & kTickBits) | kLocalBit;
  return static_cast<int64_t>(bits);
}

// Local and UTC values are both instants and get shifted to the given offset; a value with neither
// bit is wall-clock time and only has the offset attached. Both bits together are refused.
std::optional<DateTime> FromPacked(int64_t packed, int offsetMinutes) {
  const uint64_t bits = static_cast<uint64_t>(packed);
  const bool local = (bits & kLocalBit) != 0;
  const bool utcKind = (bits & kUtcBit) != 0;
  if (local && utcKind) return std::nullopt;
  int64_t ticks = static_cast<int64_t>(bits & kTickBits);
  if (local) {
    // For example, 00:30 on the first day at +01:00 is 30 minutes before zero in UTC and is stored
    // as the ceiling minus 30 minutes. That lies within a day of the ceiling, so subtracting
    // restores -30 minutes and the offset gives 00:30 again.
    if (ticks > kTickCeiling - kTicksPerDay) ticks -= kTickCeiling;  // the wrap of ToPacked
    if (ticks < -kTicksPerDay || ticks > kMaxDateTimeTicks) return std::nullopt;
    return DateTime::FromUtc(ticks, offsetMinutes);
  }
  if (ticks > kMaxDateTimeTicks) return std::nullopt;
  if (utcKind) return DateTime::FromUtc(ticks, offsetMinutes);
  return DateTime{ticks, offsetMinutes};
}

std::optional<int64_t> ParseInt64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool neg = false;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum fits.
  int64_t v = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    // Tests before multiplying, since signed overflow is undefined. Division rounds toward zero,
    // so the limit is exact: with v at -922337203685477580 a next digit 8 still fits and gives the
    // minimum, while 9 is refused.
    if (v < (kMin + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!neg) {
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
    // refused.
    if (v == kMin) return std::nullopt;
    v = -v;
  }
  return v;
}

// --- round-trip form -----------------------------------------------------------------------

std::string FormatRoundTrip(const DateTime& t) {
  const CivilTime c = t.civil();
  const int off = t.offsetMinutes;
  // The sign is printed separately, so the hours and minutes come from the absolute value: -90
  // becomes -01:30.
  const int a = off < 0 ? -off : off;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second, c.fraction, off < 0 ? '-' : '+', a / 60, a % 60);
}

// Text without a zone is wall-clock time in the caller's offset. With a zone, the instant is kept
// and shown in the caller's offset: 12:00 written with +02:00 and read with 60 minutes becomes
// 11:00.
std::optional<DateTime> ParseRoundTrip(std::string_view s, int offsetMinutes) {
  // 0123456789012345678901234567
  // yyyy-MM-ddTHH:mm:ss.fffffff[Z|+hh:mm]
  constexpr size_t kBody = 27;
  if (s.size() < kBody) return std::nullopt;
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != '.')
    return std::nullopt;
  CivilTime c;
  c.year = Digits(s, 0, 4);
  c.month = Digits(s, 5, 2);
  c.day = Digits(s, 8, 2);
  c.hour = Digits(s, 11, 2);
  c.minute = Digits(s, 14, 2);
  c.second = Digits(s, 17, 2);
  const int fracHigh = Digits(s, 20, 4), fracLow = Digits(s, 24, 3);
  if (c.year < 0 || c.month < 0 || c.day < 0 || c.hour < 0 || c.minute < 0 || c.second < 0 || fracHigh < 0 ||
      fracLow < 0)
    return std::nullopt;
  // Seven decimals are exactly one tick each, so the digits 1234 and 567 join to 1234567 ticks.
  c.fraction = int64_t{fracHigh} * 1000 + fracLow;

  const std::string_view zone = s.substr(kBody);
  if (zone.empty()) return DateTime::FromCivil(c, offsetMinutes);  // wall-clock time as it is
  int zoneOffset = 0;
  if (zone == "Z") {
    zoneOffset = 0;
  } else {
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
    const int hh = Digits(zone, 1, 2), mm = Digits(zone, 4, 2);
    // The hours need no limit here, because FromCivil refuses any offset beyond 14 hours.
    if (hh < 0 || mm < 0 || mm > 59) return std::nullopt;
    zoneOffset = (hh * 60 + mm) * (zone[0] == '-' ? -1 : 1);
  }
  const auto written = DateTime::FromCivil(c, zoneOffset);
  if (!written) return std::nullopt;
  return DateTime::FromUtc(written->utcTicks(), offsetMinutes);
}

// --- the device clock ----------------------------------------------------------------------

int64_t Clock::SystemUtcTicks() {
  using namespace std::chrono;
  const auto since = duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(
      system_clock::now().time_since_epoch());
  return since.count() + kUnixEpochTicks;
}

int Clock::SystemOffsetMinutesAt(int64_t utcTicks) {
  const std::time_t secs = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  // If the system cannot convert the time, local time falls back to UTC.
  if (!localtime_r(&secs, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

int64_t Clock::SystemUtcTicksCoarse() {
  timespec ts{};
  // Reads a cheaper, less finely stepped system clock and falls back to the normal one on failure.
  // Dividing nanoseconds by 100 gives ticks.
  if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0) return SystemUtcTicks();
  return static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 + kUnixEpochTicks;
}

DateTime Clock::Now() const { return LocalAt(fixed_ ? fixedUtc_ : SystemUtcTicks()); }

DateTime Clock::NowCoarse() const { return LocalAt(fixed_ ? fixedUtc_ : SystemUtcTicksCoarse()); }

DateTime Clock::LocalAt(int64_t utc) const {
  if (zoneFixed_) return DateTime::FromUtc(utc, zoneOffset_);
  // The zone's offset is a function of the whole second (the system is asked by seconds), and
  // asking costs far more than reading the clock: it is asked once per second the clock shows.
  const int64_t second = (utc - kUnixEpochTicks) / kTicksPerSecond;
  // The known flag is needed because no value of the stored second could by itself mean that
  // nothing is cached yet.
  if (!systemOffsetKnown_ || second != systemOffsetSecond_) {
    systemOffset_ = SystemOffsetMinutesAt(utc);
    systemOffsetSecond_ = second;
    systemOffsetKnown_ = true;
  }
  return DateTime::FromUtc(utc, systemOffset_);
}

int Clock::CurrentOffsetMinutes() const { return Now().offsetMinutes; }

// Fixes the zone as well as the time, so Now returns the same wall-clock reading and offset until
// either is changed.
void Clock::SetNow(DateTime now) {
  fixed_ = true;
  fixedUtc_ = now.utcTicks();
  zoneFixed_ = true;
  zoneOffset_ = now.offsetMinutes;
}

void Clock::Advance(TimeSpan by) {
  // Advancing a running clock first freezes it at the present system time; it then moves only
  // through Advance or SetNow until UseSystemClock. The zone setting is left alone.
  if (!fixed_) {
    fixedUtc_ = SystemUtcTicks();
    fixed_ = true;
  }
  // The offset of 0 lets UTC ticks pass through the DateTime addition unshifted, which brings its
  // range limits along.
  fixedUtc_ = (DateTime{fixedUtc_, 0} + by).ticks;
}

// Pins only the zone; the time itself keeps running unless it was fixed.
void Clock::SetOffsetMinutes(int minutes) {
  zoneFixed_ = true;
  zoneOffset_ = minutes;
}

void Clock::UseSystemClock() {
  fixed_ = false;
  zoneFixed_ = false;
}

}  // namespace ys
