// Two windows on one data folder claiming the same thing: the day of the calendar is paid
// once, whichever window claims first and however the claims fall together.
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

}  // namespace
}  // namespace ys::test
