// One whole online match through a real yardstar-roomd process on an ephemeral loopback port:
// the same referee as through the hub (every frame, every move), over WebSocket.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "online/DiceRollMultiplayer.h"
#include "scenes/online_runner.h"

extern char** environ;

namespace {

using namespace ys;

// yardstar-roomd listening on 127.0.0.1 with a port the system picks; stopped at the end.
struct Roomd {
  pid_t pid = 0;
  int out = -1;
  std::string text;

  int Start() {
    const std::string exe = std::string(YS_BINARY_DIR) + "/apps/yardstar-roomd";
    // The runner plays faster than people do: the per-connection message limits are raised.
    std::vector<std::string> args = {exe, "--listen", "127.0.0.1:0", "--rate", "100000", "--burst", "100000"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int p[2];
    if (pipe(p) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    out = p[0];
    fcntl(out, F_SETFL, O_NONBLOCK);
    if (rc != 0) return -1;
    // The port it listens on, from its start-up line.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find("(game version") == std::string::npos && std::chrono::steady_clock::now() < end) {
      char buf[512];
      const ssize_t n = read(out, buf, sizeof buf);
      if (n > 0) text.append(buf, static_cast<size_t>(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto at = text.find("127.0.0.1:");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 10));
  }
  ~Roomd() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

std::string Problems(const OnlineMatchResult& r) {
  std::string out;
  for (const auto& p : r.problems) out += p + "\n";
  return out;
}

// Runner options for `devices` devices through the service on `port`.
OnlineOptions Through(int port, int devices, uint64_t seed) {
  OnlineOptions o;
  o.devices = devices;
  o.seed = seed;
  o.serverUrl = "ws://127.0.0.1:" + std::to_string(port) + "/";
  return o;
}

TEST(OnlineRoomd, AWholeMatchThroughTheRoomServiceProcess) {
  Roomd roomd;
  const int port = roomd.Start();
  ASSERT_GT(port, 0) << roomd.text;
  OnlineOptions o = Through(port, 2, 2);
  o.pace = 0.001;  // a millisecond a frame: the service's answers arrive within a frame or two
  OnlineRunner runner(o);
  const OnlineMatchResult r = runner.RunMatch();
  ASSERT_TRUE(r.finished) << Problems(r);
  EXPECT_TRUE(r.problems.empty()) << Problems(r);
  EXPECT_GT(r.moves, 40);
  for (int d = 0; d < 2; ++d) EXPECT_EQ(OnlineDiceOf(runner.device(d))->WinnerText(), r.winnerText);
}

// Tables set up one after the other as fast as the frames run, with the lobby of the later
// devices already open from the match before: each finds the first device's table in its list
// and sits there, so every set-up fills one table.
TEST(OnlineRoomd, SetUpsOneAfterAnotherEachFillOneTable) {
  Roomd roomd;
  const int port = roomd.Start();
  ASSERT_GT(port, 0) << roomd.text;
  OnlineOptions o = Through(port, 4, 1);
  o.maxFrames = 120;  // the set-up is what counts here, and a few turns after it
  OnlineRunner runner(o);
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const OnlineMatchResult r = runner.RunMatch();
    EXPECT_TRUE(r.problems.empty()) << Problems(r);
    EXPECT_EQ(r.frames, o.maxFrames);
  }
}

}  // namespace
