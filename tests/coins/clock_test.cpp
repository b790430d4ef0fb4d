// The device clock and the two stored date-time forms: the packed 64-bit local time (known
// values worked out by hand from the tick count) and the round-trip text with its offset.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "coins/DailyRewards.h"
#include "coins_fixture.h"
#include "platform/app/clock.h"

namespace ys::test {
namespace {

// 2026-03-07 17:15:02 UTC is 639085005020000000 ticks after 0001-01-01.
constexpr int64_t kTicks2026 = 639085005020000000;

TEST(PackedDateTime, KnownValuesAreBitExact) {
  // Local 18:15:02 at +01:00 is 17:15:02 UTC; bit 63 set, bit 62 clear.
  const DateTime t = At(2026, 3, 7, 18, 15, 2, 60);
  EXPECT_EQ(t.utcTicks(), kTicks2026);
  EXPECT_EQ(ToPacked(t), -8584287031834775808LL);
  EXPECT_EQ(static_cast<uint64_t>(ToPacked(t)) >> 62, 2u);
  // The Unix epoch in a zone at UTC.
  EXPECT_EQ(ToPacked(At(1970, 1, 1, 0, 0, 0, 0)), -8602016068854775808LL);
  // The same instant written from another zone packs the same.
  EXPECT_EQ(ToPacked(At(2026, 3, 7, 12, 15, 2, -300)), ToPacked(t));
}

TEST(PackedDateTime, ReadsBackAsLocalTimeWithTheCurrentOffset) {
  const int64_t packed = ToPacked(At(2026, 3, 7, 18, 15, 2, 60));
  struct Case { int offset; int hour; int day; };
  for (Case c : {Case{60, 18, 7}, Case{0, 17, 7}, Case{-300, 12, 7}, Case{420, 0, 8}, Case{345, 23, 7}}) {
    auto back = FromPacked(packed, c.offset);
    ASSERT_TRUE(back) << c.offset;
    EXPECT_EQ(back->utcTicks(), kTicks2026) << c.offset;
    EXPECT_EQ(back->offsetMinutes, c.offset);
    EXPECT_EQ(back->civil().hour, c.hour) << c.offset;
    EXPECT_EQ(back->civil().day, c.day) << c.offset;
  }
  // The decimal text a store holds reads back to the same value.
  EXPECT_EQ(ParseInt64(std::to_string(packed)), packed);
}

TEST(PackedDateTime, TimesBeforeTheFirstUtcInstantWrapAndComeBack) {
  const DateTime early = At(1, 1, 1, 0, 30, 0, 60);  // 23:30 the "day before" in UTC
  ASSERT_LT(early.utcTicks(), 0);
  const int64_t packed = ToPacked(early);
  EXPECT_LT(packed, 0);
  auto back = FromPacked(packed, 60);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ticks, early.ticks);
}

TEST(PackedDateTime, OtherKindsAndBadValues) {
  // UTC kind (bit 62) and no kind read too; both bits, or ticks past the last date, do not.
  const int64_t utcKind = kTicks2026 | (int64_t{1} << 62);
  ASSERT_TRUE(FromPacked(utcKind, 60));
  EXPECT_EQ(FromPacked(utcKind, 60)->utcTicks(), kTicks2026);
  ASSERT_TRUE(FromPacked(kTicks2026, 60));
  EXPECT_EQ(FromPacked(kTicks2026, 60)->ticks, kTicks2026);
  EXPECT_FALSE(FromPacked(static_cast<int64_t>(0xC000000000000000ULL) | kTicks2026, 0));
  EXPECT_FALSE(FromPacked(kMaxDateTimeTicks + 1, 0));
}

TEST(PackedDateTime, DecimalTextIsStrict) {
  EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseInt64("+42"), 42);
  for (const char* bad : {"", "-", "+", " 1", "1 ", "12a", "0x10", "9223372036854775808", "-9223372036854775809",
                          "1.5", "--1"})
    EXPECT_FALSE(ParseInt64(bad)) << '"' << bad << '"';
}

TEST(RoundTripText, FormatsSevenDigitsAndTheOffset) {
  EXPECT_EQ(FormatRoundTrip(At(2026, 3, 7, 18, 15, 2, 60)), "2026-03-07T18:15:02.0000000+01:00");
  EXPECT_EQ(FormatRoundTrip(At(2026, 3, 7, 18, 15, 2, 0)), "2026-03-07T18:15:02.0000000+00:00");
  EXPECT_EQ(FormatRoundTrip(At(999, 12, 31, 23, 59, 59, -210) + TimeSpan::FromTicks(1234567)),
            "0999-12-31T23:59:59.1234567-03:30");
  EXPECT_EQ(FormatRoundTrip(At(2024, 2, 29, 5, 4, 3, 345)), "2024-02-29T05:04:03.0000000+05:45");
}

TEST(RoundTripText, ParsesBackTheSameInstantInTheDevicesZone) {
  const DateTime written = At(2026, 3, 7, 18, 15, 2, 60) + TimeSpan::FromTicks(7654321);
  const std::string text = FormatRoundTrip(written);
  for (int deviceOffset : {60, 0, -480, 330}) {
    auto back = ParseRoundTrip(text, deviceOffset);
    ASSERT_TRUE(back) << deviceOffset;
    EXPECT_EQ(back->utcTicks(), written.utcTicks()) << deviceOffset;
    EXPECT_EQ(back->offsetMinutes, deviceOffset);
  }
  EXPECT_EQ(FormatRoundTrip(*ParseRoundTrip(text, 60)), text);
  // "Z" is UTC; no zone at all is local wall-clock time as written.
  EXPECT_EQ(ParseRoundTrip("2026-03-07T17:15:02.0000000Z", 60)->utcTicks(), kTicks2026);
  EXPECT_EQ(ParseRoundTrip("2026-03-07T18:15:02.0000000", 60)->utcTicks(), kTicks2026);
}

TEST(RoundTripText, RejectsAnythingElse) {
  for (const char* bad : {"", "yesterday", "2026-03-07T18:15:02+01:00", "2026-03-07T18:15:02.000000+01:00",
                          "2026-03-07 18:15:02.0000000+01:00", "2026-02-30T18:15:02.0000000+01:00",
                          "2026-13-07T18:15:02.0000000+01:00", "2026-03-07T24:00:00.0000000+01:00",
                          "2026-03-07T18:15:02.0000000+1:00", "2026-03-07T18:15:02.0000000+01:60",
                          "2026-03-07T18:15:02.0000000+01:00 ", "2026-03-07T18:15:02.0000000+15:00",
                          "-026-03-07T18:15:02.0000000+01:00", "0000-01-01T00:00:00.0000000Z"})
    EXPECT_FALSE(ParseRoundTrip(bad, 0)) << '"' << bad << '"';
}

TEST(TimeSpanText, ComponentsAndTheCountdownForm) {
  const TimeSpan s = TimeSpan::FromHours(5) + TimeSpan::FromMinutes(3) + TimeSpan::FromSeconds(9.4);
  EXPECT_EQ(DailyRewards::GetFormattedTime(s), "05:03:09");
  EXPECT_EQ(DailyRewards::GetFormattedTime(TimeSpan::FromHours(24) - TimeSpan::FromSeconds(1)), "23:59:59");
  EXPECT_EQ(DailyRewards::GetFormattedTime(TimeSpan::FromSeconds(-65)), "00:-01:-05");
  EXPECT_EQ(s.Hours(), 5);
  EXPECT_DOUBLE_EQ(TimeSpan::FromDays(2).TotalHours(), 48.0);
}

TEST(DeviceClock, FixedClockMovesOnlyWhenToldAndKeepsItsZone) {
  Clock clock(At(2026, 3, 7, 10, 0, 0, 60));
  EXPECT_TRUE(clock.isFixed());
  EXPECT_EQ(clock.Now(), At(2026, 3, 7, 10, 0, 0, 60));
  clock.Advance(TimeSpan::FromHours(-25));
  EXPECT_EQ(clock.Now(), At(2026, 3, 6, 9, 0, 0, 60));
  clock.SetOffsetMinutes(-300);  // the device travels: same instant, another wall clock
  EXPECT_EQ(clock.Now().utcTicks(), At(2026, 3, 6, 9, 0, 0, 60).utcTicks());
  EXPECT_EQ(clock.Now().civil().hour, 3);
  EXPECT_EQ(clock.CurrentOffsetMinutes(), -300);
}

TEST(DeviceClock, SystemClockReadsTheSystemZone) {
  const char* old = getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "XYZ-5:30", 1);  // POSIX form: five and a half hours east of UTC
  tzset();
  Clock clock;
  const int64_t before = Clock::SystemUtcTicks();
  const DateTime now = clock.Now();
  const int64_t after = Clock::SystemUtcTicks();
  EXPECT_FALSE(clock.isFixed());
  EXPECT_EQ(now.offsetMinutes, 330);
  EXPECT_GE(now.utcTicks(), before);
  EXPECT_LE(now.utcTicks(), after);
  // And the system's "now" agrees with the C library's within a second.
  EXPECT_NEAR(static_cast<double>((now.utcTicks() - kUnixEpochTicks) / kTicksPerSecond),
              static_cast<double>(::time(nullptr)), 1.0);
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace ys::test
