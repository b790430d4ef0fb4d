// The daily spin wheel in the real panel: the 24-hour rule on the packed stamp, the spin
// through the wheel's own animation, settlement exactly once, the deceleration steps, the
// draw that never lands on slot 9, and stamps that do not parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "coins/Wallet.h"
#include "coins_fixture.h"
#include "platform/media/animator.h"

namespace ys::test {
namespace {

const DateTime kNow = At(2026, 3, 7, 18, 15, 2, 60);

struct Wheel : ::testing::Test {
  StoreDir dir;
  std::unique_ptr<CoinsDevice> dev;

  void Boot(DateTime now, const std::function<void(CoinsDevice&)>& before = {}, uint64_t seed = 1) {
    dev.reset();
    dev = std::make_unique<CoinsDevice>(dir.path(), now, before, seed);
  }
  // Opens the panel from the menu and lets the wheel start up and run its first check.
  void OpenPanel() {
    dev->gm->openspinnerpnl();
    dev->Step(3);
  }
  [[nodiscard]] std::string Stamp() const { return dev->prefs->GetString("sysString", ""); }
};

TEST_F(Wheel, FirstShowingStampsNowAndKeepsTheButtonShutFor24Hours) {
  Boot(kNow);
  EXPECT_FALSE(dev->prefs->HasKey("sysString")) << "the wheel starts up when first shown";
  OpenPanel();
  EXPECT_EQ(Stamp(), std::to_string(ToPacked(kNow)));
  EXPECT_FALSE(dev->spinButton().interactable);
  // The open panel re-checks once a second: the button opens when the day is over.
  dev->clock->Advance(TimeSpan::FromHours(24));
  dev->Run(1.1f);
  EXPECT_TRUE(dev->spinButton().interactable);
}

TEST_F(Wheel, TwentyFourHourBoundariesInBothDirections) {
  Boot(kNow);
  OpenPanel();
  const DateTime stamp = kNow;
  struct Case { TimeSpan from; bool open; };
  const TimeSpan minute = TimeSpan::FromMinutes(1), tick = TimeSpan::FromTicks(1);
  for (Case c : {Case{TimeSpan::FromHours(23) + TimeSpan::FromMinutes(59), false},
                 Case{TimeSpan::FromHours(24) - tick, false}, Case{TimeSpan::FromHours(24), true},
                 Case{TimeSpan::FromHours(47), true}, Case{TimeSpan{}, false},
                 Case{TimeSpan::FromHours(-24) + minute, false}, Case{TimeSpan::FromHours(-24), true},
                 Case{TimeSpan::FromDays(-3), true}}) {
    dev->clock->SetNow(stamp + c.from);
    dev->wheel().CheckTime();
    EXPECT_EQ(dev->spinButton().interactable, c.open) << c.from.TotalHours() << " h";
  }
  // The rule counts real time: a device now in another zone sees the same 24 hours.
  dev->clock->SetNow(stamp + TimeSpan::FromHours(24));
  dev->clock->SetOffsetMinutes(-480);
  dev->wheel().CheckTime();
  EXPECT_TRUE(dev->spinButton().interactable);
  dev->clock->SetNow(stamp + TimeSpan::FromHours(23));
  dev->clock->SetOffsetMinutes(600);
  dev->wheel().CheckTime();
  EXPECT_FALSE(dev->spinButton().interactable);
}

TEST_F(Wheel, ASpinStopsOnTheDrawnSlotAndPaysItOnce) {
  // A stamp from yesterday and 40 coins in the store.
  Boot(kNow, [](CoinsDevice& d) {
    d.prefs->SetString("sysString", std::to_string(ToPacked(kNow + TimeSpan::FromHours(-25))));
    d.prefs->SetInt("coins", 40);
  });
  OpenPanel();
  ASSERT_TRUE(dev->spinButton().interactable);
  EXPECT_EQ(dev->wheel().cointxt->text, "40");

  const std::string yesterday = Stamp();
  dev->spinButton().Press();
  EXPECT_FALSE(dev->spinButton().interactable);
  WheelControl& wheel = dev->wheel();
  // The spin claims the day in the store as it starts.
  EXPECT_EQ(ToPacked(*wheel.StoredStamp()), ToPacked(kNow));
  EXPECT_NE(Stamp(), yesterday);
  EXPECT_TRUE(dev->prefs->HasKey(WheelControl::kPendingKey));
  wheel.CheckTime();
  EXPECT_FALSE(dev->spinButton().interactable) << "no second spin while one turns";
  const int win = wheel.WinNo;
  ASSERT_GE(win, 0);
  ASSERT_LE(win, 8);
  const int prize = wheel.chipsvalues[static_cast<size_t>(win)];

  // Play the animation until it has settled: the prize is credited when the wheel rests.
  int frames = 0;
  while (dev->gm->mycoins == 40 && frames < 60 * 20) {
    dev->Step();
    ++frames;
  }
  ASSERT_EQ(dev->gm->mycoins, 40 + prize) << "settled after " << frames << " frames";
  EXPECT_GT(frames, 60) << "the wheel turns for a while first";
  EXPECT_EQ(dev->prefs->GetInt("coins", -1), 40 + prize);
  EXPECT_EQ(Stamp(), std::to_string(ToPacked(kNow)));
  EXPECT_EQ(wheel.cointxt->text, std::to_string(40 + prize));
  EXPECT_EQ(dev->menuCoins->text, std::to_string(40 + prize));
  EXPECT_FALSE(wheel.isTriggerSet);
  EXPECT_EQ(wheel.animator->GetInteger("WinNumber"), 10);
  EXPECT_FLOAT_EQ(wheel.animator->speed, 10.5f);

  // The wheel rests with the drawn slot under the pointer: its angle, and the painted label
  // highest on screen carries the prize.
  const float z = wheel.transform().localEulerAngles().z;
  const float want = std::fmod(win * kWheelSlotDegrees, 360.0f);
  EXPECT_NEAR(std::remainder(z - want, 360.0f), 0.0f, 0.5f) << "z " << z << " slot " << win;
  Text* top = nullptr;
  for (int i = 0; i < 10; ++i) {
    Text* t = wheel.transform().Find("Slot" + std::to_string(i))->gameObject().GetComponent<Text>();
    if (!top || t->transform().position().y > top->transform().position().y) top = t;
  }
  EXPECT_EQ(top->text, std::to_string(prize));

  // More frames and another settlement pay nothing further.
  dev->Run(3);
  wheel.ResetAll();
  EXPECT_EQ(dev->gm->mycoins, 40 + prize);
}

TEST_F(Wheel, EverySlotCanStopUnderThePointer) {
  // Drive the animation for each slot and check the resting angle.
  Boot(kNow);
  OpenPanel();
  WheelControl& wheel = dev->wheel();
  for (int slot = 0; slot < 10; ++slot) {
    dev->clock->Advance(TimeSpan::FromDays(1));
    wheel.StartGame();
    wheel.WinNo = slot;  // the drawn slot is all the animation follows
    const int before = dev->gm->mycoins;
    for (int f = 0; f < 60 * 20 && dev->gm->mycoins == before; ++f) dev->Step();
    ASSERT_EQ(dev->gm->mycoins, before + wheel.chipsvalues[static_cast<size_t>(slot)]) << slot;
    const float z = wheel.transform().localEulerAngles().z;
    EXPECT_NEAR(std::remainder(z - slot * kWheelSlotDegrees, 360.0f), 0.0f, 0.5f) << slot;
  }
}

TEST_F(Wheel, DecelerationStepsFollowTheCount) {
  Boot(kNow);
  OpenPanel();
  WheelControl& wheel = dev->wheel();
  Animator& anim = *wheel.animator;
  wheel.WinNo = 4;
  std::vector<float> speeds;
  for (int step = 1; step <= 27; ++step) {
    wheel.AdjustSpeed();
    speeds.push_back(anim.speed);
    if (step < 27) {
      EXPECT_FALSE(wheel.isTriggerSet) << step;
    }
  }
  EXPECT_FLOAT_EQ(speeds[0], 10.5f);  // 20.33 is not below 20
  EXPECT_NEAR(speeds[1], 19.67f, 0.01f);
  EXPECT_NEAR(speeds[2], 19.00f, 0.01f);
  EXPECT_NEAR(speeds[25], 3.67f, 0.01f);
  EXPECT_NEAR(speeds[26], 2.33f, 0.01f);
  EXPECT_TRUE(wheel.isTriggerSet);
  EXPECT_EQ(anim.GetInteger("WinNumber"), 4);
  // Once the result is handed over, further steps change nothing.
  const float count = wheel.wheelRotationCount;
  wheel.AdjustSpeed();
  EXPECT_EQ(wheel.wheelRotationCount, count);
  EXPECT_NEAR(anim.speed, 2.33f, 0.01f);
  // Settling pays slot 4 (500) once.
  const int coins = dev->gm->mycoins;
  wheel.ResetAll();
  wheel.ResetAll();
  EXPECT_EQ(dev->gm->mycoins, coins + 500);
  EXPECT_FLOAT_EQ(wheel.wheelRotationCount, 21.0f);
}

TEST_F(Wheel, SlotNineIsNeverDrawn) {
  for (uint64_t seed : {1u, 7u, 20260307u}) {
    Boot(kNow, {}, seed);
    OpenPanel();
    std::array<int, 10> hits{};
    for (int i = 0; i < 900; ++i) {
      dev->clock->Advance(TimeSpan::FromDays(1));
      dev->wheel().StartGame();
      ++hits[static_cast<size_t>(dev->wheel().WinNo)];
    }
    for (int s = 0; s < 9; ++s) EXPECT_GT(hits[static_cast<size_t>(s)], 50) << "slot " << s << " seed " << seed;
    EXPECT_EQ(hits[9], 0) << "seed " << seed;
  }
}

TEST_F(Wheel, AStampThatDoesNotParseLeavesTheButtonAsItIs) {
  Boot(kNow);
  OpenPanel();
  const std::string unreadable[] = {"", "not a number", "12 34", "-4611686018427387904" /* both kind bits */,
                                    "99999999999999999999"};
  for (bool was : {false, true}) {
    for (const std::string& s : unreadable) {
      dev->prefs->SetString("sysString", s);
      dev->spinButton().interactable = was;
      dev->w.log().ClearCaptured();
      dev->wheel().CheckTime();
      EXPECT_EQ(dev->spinButton().interactable, was) << '"' << s << '"';
      EXPECT_TRUE(dev->w.log().Contains("sysString") || dev->w.log().Contains("stored spin time")) << s;
    }
  }
  // A stamp of the wrong type (an integer) reads as missing text, and spinning still works.
  dev->prefs->SetInt("sysString", 5);
  dev->wheel().CheckTime();
  dev->wheel().StartGame();
  for (int f = 0; f < 60 * 20 && Stamp() != std::to_string(ToPacked(kNow)); ++f) dev->Step();
  EXPECT_EQ(Stamp(), std::to_string(ToPacked(kNow))) << "stored as the spin starts";
}

// Found unreadable when the wheel starts up, the stamp would keep the button shut for good:
// it is replaced by the present time, so the wheel opens 24 hours later.
TEST_F(Wheel, AnUnreadableStampAtStartUpStartsAFreshDay) {
  for (const std::string s : {"not a number", "-4611686018427387904"}) {
    Boot(kNow, [&](CoinsDevice& d) { d.prefs->SetString("sysString", s); });
    OpenPanel();
    EXPECT_EQ(Stamp(), std::to_string(ToPacked(kNow))) << s;
    EXPECT_FALSE(dev->spinButton().interactable) << s;
    dev->clock->Advance(TimeSpan::FromHours(24));
    dev->Run(1.1f);
    EXPECT_TRUE(dev->spinButton().interactable) << s;
  }
}

TEST_F(Wheel, CoinsOfTheWrongTypeReadAsZeroAndAreLogged) {
  Boot(kNow, [](CoinsDevice& d) { d.prefs->SetString("coins", "lots"); });
  EXPECT_EQ(dev->gm->mycoins, 0);
  EXPECT_EQ(dev->panel().cointtxt->text, "0");
  EXPECT_TRUE(dev->w.log().Contains("coins"));
  // The next change writes a proper integer over it.
  dev->wheel().WinNo = 1;
  dev->wheel().isTriggerSet = true;
  dev->wheel().ResetAll();
  EXPECT_EQ(dev->prefs->GetInt("coins", -1), 200);
}

TEST(WalletSum, SaturatesInsteadOfWrapping) {
  EXPECT_EQ(SaturatingAdd(INT32_MAX - 10, 500), INT32_MAX);
  EXPECT_EQ(SaturatingAdd(INT32_MIN + 10, -500), INT32_MIN);
  EXPECT_EQ(SaturatingAdd(-50, 200), 150);
}

}  // namespace
}  // namespace ys::test
