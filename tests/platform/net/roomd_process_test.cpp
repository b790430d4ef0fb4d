// roomd_process_test.cpp - the yardstar-roomd program itself: one-line errors for bad
// options, and a clean stop on SIGTERM that tells connected clients why.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "net_harness.h"

// Runs the server program as a real child process and judges it from outside, by its exit status,
// its combined output and what a connected client hears. Child starts the program with both output
// streams on one pipe, gathers that text while polling against deadlines, and kills and reaps a
// process that is still running when the test ends. One test feeds it bad options; the other reads
// the chosen port from its output, puts a client in a room, then sends SIGTERM and follows the
// shutdown from both sides.
extern char** environ;

namespace nettest {
namespace {

const std::string kRoomd = std::string(YS_BINARY_DIR) + "/apps/yardstar-roomd";

struct Child {
  pid_t pid = 0;
  int out = -1;  // the child's stdout and stderr
  std::string text;

  bool Start(std::vector<std::string> args) {
    args.insert(args.begin(), kRoomd);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so the program name has to be inserted first:
    // a later insert could move the strings and leave them dangling.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int p[2];
    if (pipe(p) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    const int rc = posix_spawn(&pid, kRoomd.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    out = p[0];
    // With a blocking read, WaitFor would hang on a quiet child and never get to check its
    // deadline.
    fcntl(out, F_SETFL, O_NONBLOCK);
    return rc == 0;
  }
  // Reads what the child wrote until `needle` shows up or the time is over.
  bool WaitFor(const std::string& needle, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (text.find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      char buf[512];
      ssize_t n = read(out, buf, sizeof buf);
      // End of file gives 0 and an empty pipe gives -1; both just sleep and retry, so a child that
      // has exited without the needle still costs the full wait.
      if (n > 0) text.append(buf, static_cast<size_t>(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // The exit status, waiting at most `seconds`; -1 when it is still running.
  int Wait(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The process is reaped and its number may be reused, so the destructor must not signal it.
    pid = 0;
    // Death by signal maps above 128, as shells do: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

TEST(Roomd, BadOptionsGetOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--max-rooms", "-3"}, 2, "--max-rooms"},
      {{"--frobnicate"}, 2, "--frobnicate"},
      {{"--rate", "lots"}, 2, "--rate"},
      {{"--send-threads", "17"}, 2, "--send-threads"},
      {{"--ping-interval", "10", "--idle-timeout", "5"}, 2, "--idle-timeout"},
      {{"--listen", "nowhere"}, 1, "bad address"},
      {{"--listen", "127.0.0.1:0", "--metrics", "300.1.1.1:5"}, 1, "metrics"},
  };
  for (auto& c : cases) {
    Child ch;
    ASSERT_TRUE(ch.Start(c.args));
    EXPECT_EQ(ch.Wait(10), c.status) << c.args[0];
    // The pipe keeps its text after the child exits, so output is collected here, after Wait.
    ch.WaitFor("\n", 1);
    EXPECT_EQ(ch.text.rfind("yardstar-roomd: ", 0), 0u) << ch.text;
    EXPECT_NE(ch.text.find(c.says), std::string::npos) << ch.text;
    EXPECT_EQ(std::count(ch.text.begin(), ch.text.end(), '\n'), 1) << ch.text;
  }
}

TEST(Roomd, SigtermClosesRoomsAndTellsClients) {
  Child ch;
  ASSERT_TRUE(ch.Start({"--listen", "127.0.0.1:0"}));
  ASSERT_TRUE(ch.WaitFor("(game version", 10)) << ch.text;
  const auto at = ch.text.find("127.0.0.1:");
  ASSERT_NE(at, std::string::npos);
  // The prefix is 10 characters long, and stoi stops at the first non-digit after the port.
  const int port = std::stoi(ch.text.substr(at + 10));
  Device d(1);
  Stepper st;
  st.devices = {&d};
  // The server runs in real time, so each round sleeps; 4000 rounds allow at least 2 seconds.
  st.tick = [] { std::this_thread::sleep_for(std::chrono::microseconds(500)); };
  d.net->settings.serverUrl = "ws://127.0.0.1:" + std::to_string(port) + "/";
  d.net->ConnectUsingSettings("v1.0");
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("connected"); }, 4000));
  d.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return d.net->InRoom(); }, 4000));
  kill(ch.pid, SIGTERM);
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("disconnected"); }, 8000));
  EXPECT_NE(d.probe->lastReason.find("shutting down"), std::string::npos);
  EXPECT_EQ(ch.Wait(10), 0);
  EXPECT_TRUE(ch.WaitFor("stopped", 1));
}

}  // namespace
}  // namespace nettest
