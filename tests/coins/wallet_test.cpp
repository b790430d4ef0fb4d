// The balance when the store is shared or in trouble: two windows on one data folder, a
// full disk, a store that can be read but not changed. No coin is lost, coins that exist
// are never shown as 0, and the screen says when changes are not saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "coins/Wallet.h"
#include "coins_fixture.h"
#include "support/full_store.h"

namespace ys::test {
namespace {

const DateTime kNow = At(2026, 3, 7, 18, 15, 2, 60);

// The wheel's settlement of slot 1 (200 coins), as its animation ends a spin.
void WinTwoHundred(CoinsDevice& d) {
  d.wheel().WinNo = 1;
  d.wheel().isTriggerSet = true;
  d.wheel().ResetAll();
}

void Seed(CoinsDevice& d, int coins) { d.prefs->SetInt("coins", coins); }

// Both windows earn 200 from 1,000: 1,400 is stored, and each window shows it the next
// time it draws its balance.
TEST(SharedWallet, TwoWindowsEarningKeepBothAmounts) {
  StoreDir dir;
  CoinsDevice a(dir.path(), kNow, [](CoinsDevice& d) { Seed(d, 1000); });
  CoinsDevice b(dir.path(), kNow);
  ASSERT_EQ(b.gm->mycoins, 1000);
  WinTwoHundred(a);
  EXPECT_EQ(a.gm->mycoins, 1200);
  WinTwoHundred(b);
  EXPECT_EQ(b.gm->mycoins, 1400);
  EXPECT_EQ(b.menuCoins->text, "1400");
  a.Step();
  EXPECT_EQ(a.gm->mycoins, 1400);
  EXPECT_EQ(a.menuCoins->text, "1400");
  a.gm->openspinnerpnl();
  a.Step(2);
  EXPECT_EQ(a.wheel().cointxt->text, "1400");
  EXPECT_EQ(a.prefs->GetInt("coins"), 1400);
}

// The calendar in two windows: the day claimed in one is not paid again in the other, whose
// panel still offered it.
TEST(SharedWallet, ADayClaimedInOneWindowIsNotPaidAgainInTheOther) {
  StoreDir dir;
  CoinsDevice a(dir.path(), kNow, [](CoinsDevice& d) { Seed(d, 1000); });
  CoinsDevice b(dir.path(), kNow);
  ASSERT_EQ(a.calendar().availableReward, 1);
  ASSERT_EQ(b.calendar().availableReward, 1);
  const int day1 = a.calendar().GetReward(1).reward;
  a.calendar().ClaimPrize();
  b.calendar().ClaimPrize();
  EXPECT_EQ(b.prefs->GetInt("coins"), 1000 + day1);
  EXPECT_EQ(b.prefs->GetInt("MY_REWARD_KEY"), day1);
  EXPECT_EQ(b.prefs->GetInt("LastReward"), 1);
  b.Step();
  EXPECT_EQ(b.gm->mycoins, 1000 + day1);
}

// A full disk: the screen says so, the window goes on with the balance it has earned, and
// the coins reach the file once there is room (added to what another window stored meanwhile).
TEST(SharedWallet, AFullDiskIsShownAndTheCoinsAreWrittenWhenThereIsRoom) {
  StoreDir dir;
  FullStore full;
  CoinsDevice a(dir.path(), kNow);
  ASSERT_EQ(a.prefs->GetInt("coins", -1), 0);
  a.Step();
  EXPECT_EQ(a.StoreLine(), "");
  full.Fill();
  CoinsDevice b(dir.path(), kNow);

  WinTwoHundred(a);
  a.Step();
  EXPECT_EQ(a.StoreLine(), "Cannot save: the disk is full");
  EXPECT_EQ(a.gm->mycoins, 200);
  EXPECT_EQ(a.menuCoins->text, "200");
  EXPECT_EQ(b.prefs->GetInt("coins", -1), 0);
  WinTwoHundred(b);  // the other window's disk is not full
  a.Step();
  EXPECT_EQ(a.gm->mycoins, 400);

  full.Free();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!a.StoreLine().empty() && std::chrono::steady_clock::now() < until) {
    a.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(a.StoreLine(), "");
  EXPECT_EQ(b.prefs->GetInt("coins"), 400);
  b.Step();
  EXPECT_EQ(b.gm->mycoins, 400);
}

// A window whose first write of the missing balance cannot be made yet (its disk is full for
// the moment) while another window earns: writing it later keeps the other's coins.
TEST(SharedWallet, AStartOnAnEmptyStoreNeverOverwritesCoinsEarnedMeanwhile) {
  StoreDir dir;
  FullStore full;
  CoinsDevice late(dir.path(), kNow, [&](CoinsDevice&) { full.Fill(); });
  ASSERT_EQ(late.prefs->status().state, Prefs::State::Holding) << "the start's write was made at once";
  CoinsDevice other(dir.path(), kNow);
  WinTwoHundred(other);
  ASSERT_EQ(other.prefs->GetInt("coins", -1), 200);

  full.Free();
  ASSERT_TRUE(late.prefs->WriteHeld());
  EXPECT_EQ(other.prefs->GetInt("coins", -1), 200);
  late.Step();
  EXPECT_EQ(late.gm->mycoins, 200);
  EXPECT_EQ(late.menuCoins->text, "200");
}

// A store made by another program (here a view over its own table): the coins in it are
// shown, the screen says changes will not be kept and why, and the file stays as it was.
TEST(SharedWallet, AStoreThatCannotBeChangedShowsItsCoinsAndSaysSo) {
  StoreDir dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/" + Prefs::kFileName).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value);"
                           "INSERT INTO kv VALUES('coins', 0, 1500);"
                           "CREATE VIEW prefs AS SELECT key, type, value FROM kv;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  CoinsDevice a(dir.path(), kNow);
  a.Step();
  EXPECT_EQ(a.gm->mycoins, 1500);
  EXPECT_EQ(a.menuCoins->text, "1500");
  EXPECT_EQ(a.panel().cointtxt->text, "1500");
  EXPECT_EQ(a.StoreLine(), "Changes will not be kept: the saved data was made by another program or version");
  WinTwoHundred(a);
  EXPECT_EQ(a.gm->mycoins, 1700);  // this run goes on with what it earns

  auto again = Prefs::Open(dir.path());
  ASSERT_TRUE(again.prefs);
  EXPECT_EQ(again.prefs->GetInt("coins"), 1500);
}

}  // namespace
}  // namespace ys::test
