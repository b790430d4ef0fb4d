// Two windows on one data folder claiming the same thing: the day of the calendar and the
// day's spin of the wheel are paid once, whichever window claims first and however the
// claims fall together; a spin whose window never brought it to rest is still paid, once.
#include <gtest/gtest.h>

#include <thread>

#include "coins/Wallet.h"
#include "coins_fixture.h"
#include "support/statement_watch.h"

namespace ys::test {
namespace {

const DateTime kNow = At(2026, 3, 7, 18, 15, 2, 60);

// One window's claim is held open (inside its own claim, before it commits) until the other
// window's claim has begun its transaction: the second must wait and then find the day taken.
TEST(SharedClaims, TwoWindowsClaimingTheSameDayAtOnceArePaidOnce) {
  StoreDir dir;
  CoinsDevice a(dir.path(), kNow, [](CoinsDevice& d) { d.prefs->SetInt("coins", 1000); });
  StatementWatch otherBegins("BEGIN");
  CoinsDevice b(dir.path(), kNow);
  ASSERT_EQ(a.calendar().availableReward, 1);
  ASSERT_EQ(b.calendar().availableReward, 1);
  const int day1 = a.calendar().GetReward(1).reward;

  std::thread other;
  bool reached = false;
  a.calendar().onClaimPrize.AddListener([&](int32_t) {
    if (other.joinable()) return;
    otherBegins.Reset();
    other = std::thread([&] { b.calendar().ClaimPrize(); });
    reached = otherBegins.Wait();
  });
  a.calendar().ClaimPrize();
  other.join();
  EXPECT_TRUE(reached) << "the other window's claim never reached the store";
  EXPECT_EQ(a.prefs->GetInt("coins"), 1000 + day1);
  EXPECT_EQ(a.prefs->GetInt("MY_REWARD_KEY"), day1);
  EXPECT_EQ(a.prefs->GetInt("LastReward"), 1);
  EXPECT_EQ(b.calendar().availableReward, 0);
  b.Step();
  EXPECT_EQ(b.gm->mycoins, 1000 + day1);
}

struct SharedWheel : ::testing::Test {
  StoreDir dir;
  static void Yesterday(CoinsDevice& d) {
    d.prefs->SetString("sysString", std::to_string(ToPacked(kNow + TimeSpan::FromHours(-25))));
    d.prefs->SetInt("coins", 40);
  }
  static void Open(CoinsDevice& d) {
    d.gm->openspinnerpnl();
    d.Step(3);
  }
  // Steps the windows until `d` has been paid (or 20 s of frames), then 3 s more.
  static void UntilPaid(CoinsDevice& d, std::initializer_list<CoinsDevice*> all) {
    const int before = d.gm->mycoins;
    for (int f = 0; f < 60 * 20 && d.gm->mycoins == before; ++f)
      for (CoinsDevice* w : all) w->Step();
    for (int f = 0; f < 60 * 3; ++f)
      for (CoinsDevice* w : all) w->Step();
  }
};

// The other window's button is still open (its once-a-second check has not run since): its
// press finds the day's spin taken, shuts the button and spins nothing.
TEST_F(SharedWheel, ASecondWindowsSpinTheSameDayIsRefused) {
  CoinsDevice a(dir.path(), kNow, Yesterday);
  CoinsDevice b(dir.path(), kNow);
  Open(a);
  Open(b);
  ASSERT_TRUE(a.spinButton().interactable);
  ASSERT_TRUE(b.spinButton().interactable);
  a.spinButton().Press();
  const int prize = a.wheel().chipsvalues[static_cast<size_t>(a.wheel().WinNo)];
  b.spinButton().Press();
  EXPECT_FALSE(b.spinButton().interactable);
  UntilPaid(a, {&a, &b});
  EXPECT_EQ(a.prefs->GetInt("coins"), 40 + prize);
  EXPECT_EQ(a.gm->mycoins, 40 + prize);
  EXPECT_EQ(b.gm->mycoins, 40 + prize);
  EXPECT_FALSE(a.spinButton().interactable);
  EXPECT_FALSE(b.spinButton().interactable);
  EXPECT_FALSE(a.prefs->HasKey(WheelControl::kPendingKey));
}

// A spin claimed but not brought to rest (its window killed, or asleep mid-spin): another
// wheel leaves it alone while it may still be turning, pays its drawn prize once it is
// clearly abandoned, and the first wheel coming to rest after all pays nothing more.
TEST_F(SharedWheel, ASpinNotBroughtToRestIsPaidOnce) {
  CoinsDevice a(dir.path(), kNow, Yesterday);
  Open(a);
  a.spinButton().Press();
  const int prize = a.wheel().chipsvalues[static_cast<size_t>(a.wheel().WinNo)];
  ASSERT_TRUE(a.prefs->HasKey(WheelControl::kPendingKey));

  CoinsDevice b(dir.path(), kNow + TimeSpan::FromSeconds(30));
  Open(b);
  EXPECT_EQ(b.gm->mycoins, 40) << "a spin that may still be turning was paid";
  EXPECT_FALSE(b.spinButton().interactable) << "the day's spin is used";

  b.clock->Advance(TimeSpan::FromMinutes(3));
  b.Run(1.1f);  // the panel's check
  EXPECT_EQ(b.gm->mycoins, 40 + prize);
  EXPECT_FALSE(b.prefs->HasKey(WheelControl::kPendingKey));
  b.Run(2.1f);
  EXPECT_EQ(b.gm->mycoins, 40 + prize);

  a.Run(20);  // the first wheel comes to rest
  EXPECT_EQ(a.prefs->GetInt("coins"), 40 + prize);
  EXPECT_EQ(a.gm->mycoins, 40 + prize);
  EXPECT_FALSE(b.spinButton().interactable);
}

}  // namespace
}  // namespace ys::test
