// Two windows on one data folder: opening together, changing one number together, seeing
// each other's commits, and changes that must land together.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/prefs.h"
#include "temp_dir.h"

using namespace ys;

// Windows started at the same moment on an empty folder all get the file (none falls
// back to a store that is not kept), and every one's first change is there afterwards.
TEST(PrefsShared, WindowsStartedTogetherOnAnEmptyFolderAllOpenTheFile) {
  constexpr int kRounds = 30, kWindows = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    std::latch go(kWindows);
    std::vector<std::string> errors(kWindows);
    std::vector<std::thread> windows;
    for (int w = 0; w < kWindows; ++w) {
      windows.emplace_back([&, w] {
        go.arrive_and_wait();
        auto r = Prefs::Open(dir.path());
        if (!r.prefs) errors[w] = r.error;
        else if (r.prefs->status().state != Prefs::State::Saving) errors[w] = "state " + r.prefs->status().reason;
        else r.prefs->AddInt("coins", 1);
      });
    }
    for (auto& t : windows) t.join();
    for (int w = 0; w < kWindows; ++w) EXPECT_EQ(errors[w], "") << "window " << w;
    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs) << r.error;
    EXPECT_EQ(r.prefs->GetInt("coins"), kWindows);
  }
}

// Two windows adding to one balance at the same time: no addition is lost, and neither
// window gives up on a busy file.
TEST(PrefsShared, AdditionsFromTwoWindowsAtOnceAreAllKept) {
  TempDir dir;
  auto a = Prefs::Open(dir.path());
  auto b = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs && b.prefs);
  a.prefs->SetInt("coins", 1000);
  constexpr int kEach = 300;
  std::latch go(2);
  auto earn = [&](Prefs& p, int amount) {
    go.arrive_and_wait();
    for (int i = 0; i < kEach; ++i) p.AddInt("coins", amount);
  };
  std::thread ta(earn, std::ref(*a.prefs), 2);
  std::thread tb(earn, std::ref(*b.prefs), -1);
  ta.join();
  tb.join();
  EXPECT_EQ(a.prefs->GetInt("coins"), 1000 + kEach);
  EXPECT_EQ(b.prefs->GetInt("coins"), 1000 + kEach);
  EXPECT_EQ(a.prefs->status().state, Prefs::State::Saving) << a.prefs->status().reason;
  EXPECT_EQ(b.prefs->status().state, Prefs::State::Saving) << b.prefs->status().reason;
}

TEST(PrefsShared, OthersVersionMovesOnlyWhenAnotherWindowCommits) {
  TempDir dir;
  auto a = Prefs::Open(dir.path());
  auto b = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs && b.prefs);
  const uint64_t v0 = a.prefs->OthersVersion();
  a.prefs->SetInt("coins", 5);
  EXPECT_EQ(a.prefs->OthersVersion(), v0);  // its own commit
  EXPECT_EQ(a.prefs->OthersVersion(), v0);
  b.prefs->AddInt("coins", 7);
  const uint64_t v1 = a.prefs->OthersVersion();
  EXPECT_NE(v1, v0);
  EXPECT_EQ(a.prefs->OthersVersion(), v1);
  EXPECT_EQ(a.prefs->GetInt("coins"), 12);
}

// A group is seen at once by its own window, by the other only when the last group ends,
// and as a whole; an addition in it is made against the value stored at commit time.
TEST(PrefsShared, TogetherCommitsAsOneWhenTheOutermostGroupEnds) {
  TempDir dir;
  auto a = Prefs::Open(dir.path());
  auto b = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs && b.prefs);
  a.prefs->SetInt("coins", 100);
  {
    Prefs::Together outer(*a.prefs);
    a.prefs->SetInt("LastReward", 3);
    EXPECT_EQ(a.prefs->AddInt("coins", 25), 125);
    {
      Prefs::Together inner(*a.prefs);
      a.prefs->SetString("LastRewardTime", "t3");
      a.prefs->DeleteKey("DebugTime");
    }
    EXPECT_EQ(a.prefs->GetString("LastRewardTime"), "t3");
    EXPECT_FALSE(b.prefs->HasKey("LastReward"));
    EXPECT_FALSE(b.prefs->HasKey("LastRewardTime"));
    b.prefs->AddInt("coins", 1000);  // the other window earns meanwhile
  }
  EXPECT_EQ(b.prefs->GetInt("LastReward"), 3);
  EXPECT_EQ(b.prefs->GetString("LastRewardTime"), "t3");
  EXPECT_EQ(b.prefs->GetInt("coins"), 1125);
  EXPECT_EQ(a.prefs->GetInt("coins"), 1125);
}

// A check and the change it allows, made in two windows at once: inside a Transaction each
// window reads what the other committed last, so no count is lost and no limit is passed.
TEST(PrefsShared, TransactionsCheckAndChangeAsOne) {
  TempDir dir;
  auto a = Prefs::Open(dir.path());
  auto b = Prefs::Open(dir.path());
  ASSERT_TRUE(a.prefs && b.prefs);
  constexpr int kLimit = 150;
  std::latch go(2);
  std::vector<int> taken(2), unlocked(2);
  auto take = [&](Prefs& p, int w) {
    go.arrive_and_wait();
    for (int i = 0; i < 2 * kLimit; ++i) {
      Prefs::Transaction t(p);
      if (!t.locked()) ++unlocked[w];
      const int n = p.GetInt("taken", 0);
      if (n >= kLimit) continue;  // ends with nothing changed: the lock is let go
      p.SetInt("taken", n + 1);
      p.SetString("last", std::to_string(w));
      ++taken[w];
    }
  };
  std::thread ta(take, std::ref(*a.prefs), 0);
  std::thread tb(take, std::ref(*b.prefs), 1);
  ta.join();
  tb.join();
  EXPECT_EQ(unlocked, (std::vector<int>{0, 0}));
  EXPECT_EQ(taken[0] + taken[1], kLimit);
  EXPECT_EQ(a.prefs->GetInt("taken"), kLimit);
  // Neither window still holds the lock.
  b.prefs->SetInt("after", 1);
  a.prefs->AddInt("after", 1);
  EXPECT_EQ(b.prefs->GetInt("after"), 2);
  EXPECT_EQ(a.prefs->status().state, Prefs::State::Saving) << a.prefs->status().reason;
}
