// A whole duel through a real yardstar-roomd on a loopback port: the two devices meet in a
// room there, and the referee compares them every frame as through the hub.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/ws_server.h"
#include "scenes/duel_sim.h"

extern char** environ;

namespace ys {
namespace {

int FreeLoopbackPort() {
  RoomServer probe;
  EXPECT_TRUE(probe.Listen("127.0.0.1:0"));
  return probe.port();
}

TEST(DuelServer, AWholeDuelThroughARealRoomServerAgrees) {
  const std::string roomd = std::string(YS_BINARY_DIR) + "/apps/yardstar-roomd";
  const std::string listen = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
  std::vector<std::string> args{roomd, "--listen", listen};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, roomd.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // The server is up once a client can connect; the duel's own connect waits for that.
  DuelSimOptions o;
  o.seed = 5;
  o.serverUrl = "ws://" + listen + "/";
  DuelResult r;
  for (int attempt = 0; attempt < 50; ++attempt) {
    DuelSim sim(o);
    r = sim.Run();
    if (r.setupError.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(r.setupError, "");
  EXPECT_TRUE(r.agreed) << r.disagreement;
  EXPECT_TRUE(r.finished) << r.frames << " frames, " << r.placed << " placed";
  EXPECT_GT(r.placed, 0);
}

}  // namespace
}  // namespace ys
