// The store survives a SIGKILL of the writing process at a random moment.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "platform/prefs/prefs.h"
#include "temp_dir.h"

using namespace ys;

namespace {

// Child: counts up from `start`, committing each value and then reporting it on `fd`.
[[noreturn]] void WriteCounterForever(const std::string& dir, int start, int fd) {
  auto r = Prefs::Open(dir);
  if (!r.prefs) _exit(3);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int i = start; std::chrono::steady_clock::now() < until; ++i) {
    r.prefs->SetInt("counter", i);
    r.prefs->SetString("label", "value " + std::to_string(i));
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
  _exit(5);  // never killed: the parent notices
}

// Reads every whole report available within `ms`; returns the last one (or `last`).
int DrainReports(int fd, int last, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return last;
    int v = 0;
    ssize_t n = read(fd, &v, sizeof v);
    if (n == 0) return last;  // writer gone
    if (n == static_cast<ssize_t>(sizeof v)) last = v;
  }
}

}  // namespace

TEST(PrefsKill, KilledWriterLeavesALastCommittedValue) {
  TempDir dir;
  std::random_device rd;
  std::mt19937 gen(rd());
  int next = 1;
  for (int round = 0; round < 4; ++round) {
    const int delayMs = std::uniform_int_distribution<int>(5, 200)(gen);
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(delayMs) + " ms");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriteCounterForever(dir.path(), next, fds[1]);
    }
    close(fds[1]);
    // Wait for the first commit so the kill lands in the middle of the writes.
    int reported = DrainReports(fds[0], next - 1, 1);
    for (int waited = 0; reported < next && waited < 200; ++waited) reported = DrainReports(fds[0], reported, 50);
    ASSERT_GE(reported, next) << "the writer never committed";
    reported = DrainReports(fds[0], reported, delayMs);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited by itself: " << status;
    reported = DrainReports(fds[0], reported, 0);
    close(fds[0]);

    auto r = Prefs::Open(dir.path());
    ASSERT_TRUE(r.prefs) << r.error;
    EXPECT_TRUE(r.notice.empty()) << r.notice;
    EXPECT_TRUE(r.prefs->CheckIntegrity());
    // Every reported value was committed; at most one more may have committed unreported.
    const int stored = r.prefs->GetInt("counter", -1);
    EXPECT_GE(stored, reported);
    EXPECT_LE(stored, reported + 1);
    // The two keys are separate commits: the label is the counter's or the one before.
    const std::string label = r.prefs->GetString("label");
    EXPECT_TRUE(label == "value " + std::to_string(stored) || label == "value " + std::to_string(stored - 1))
        << label << " vs " << stored;
    next = stored + 1;
  }
}
