// A daily reward claim killed at a random moment: the store holds whole claims only (the
// day, its coins, the time of the claim and the running total agree), never a day skipped
// or paid twice.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include "coins_fixture.h"

namespace ys::test {
namespace {

const DateTime kStart = At(2026, 3, 7, 10, 0, 0, 60);

// Child: claims one day after another (a day later each time, through the calendar's own
// time offset), reporting the number of claims made on `fd` after each.
[[noreturn]] void ClaimForever(const std::string& dir, int fd) {
  CoinsDevice d(dir, kStart);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
    d.calendar().debugTime = TimeSpan::FromDays(n);
    d.calendar().ClaimPrize();
    if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
  _exit(5);
}

// The last report available within `ms` (or `last`).
int LastReport(int fd, int last, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return last;
    int v = 0;
    const ssize_t n = read(fd, &v, sizeof v);
    if (n == 0) return last;
    if (n == static_cast<ssize_t>(sizeof v)) last = v;
  }
}

}  // namespace

TEST(ClaimKill, AKilledClaimIsWholeOrAbsent) {
  std::vector<Reward> rewards;
  {
    StoreDir scratch;
    CoinsDevice d(scratch.path(), kStart);
    rewards = d.calendar().rewards;
  }
  ASSERT_FALSE(rewards.empty());
  std::mt19937 gen(std::random_device{}());
  for (int round = 0; round < 6; ++round) {
    const int delayMs = std::uniform_int_distribution<int>(1, 120)(gen);
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(delayMs) + " ms");
    StoreDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      ClaimForever(dir.path(), fds[1]);
    }
    close(fds[1]);
    int reported = 0;
    for (int waited = 0; reported < 1 && waited < 600; ++waited) reported = LastReport(fds[0], reported, 50);
    ASSERT_GE(reported, 1) << "the child never claimed";
    reported = LastReport(fds[0], reported, delayMs);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited by itself: " << status;
    reported = LastReport(fds[0], reported, 0);
    close(fds[0]);

    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs) << r.error;
    // The claims the store holds, by the time of the last one: claim n was made n days on.
    const int claims = r.prefs->GetInt("DebugTime", 0) / 24;
    EXPECT_GE(claims, reported);
    EXPECT_LE(claims, reported + 1);
    int64_t coins = 0;
    for (int n = 0; n < claims; ++n) coins += rewards[static_cast<size_t>(n) % rewards.size()].reward;
    const int day = claims == 0 ? 0 : (claims - 1) % static_cast<int>(rewards.size()) + 1;
    EXPECT_EQ(r.prefs->GetInt("LastReward", 0), day) << claims << " claims";
    EXPECT_EQ(r.prefs->GetInt("coins", 0), coins) << claims << " claims";
    EXPECT_EQ(r.prefs->GetInt("MY_REWARD_KEY", 0), coins) << claims << " claims";
    EXPECT_EQ(r.prefs->GetString("LastRewardTime", ""),
              claims == 0 ? "" : FormatRoundTrip(kStart + TimeSpan::FromDays(claims)))
        << claims << " claims";
  }
}

}  // namespace ys::test
