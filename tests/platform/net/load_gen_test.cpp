// load_gen_test.cpp - the load generator against a real room server on a loopback port:
// rooms set up with no failed join (so a strict limit on failed joins is never met), and
// idle connections counted only once the server has welcomed them.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/net/load_gen.h"
#include "platform/net/ws_server.h"

namespace ys {
namespace {

struct Server {
  explicit Server(ServerOptions o = {}) : server(o) {
    std::string err;
    EXPECT_TRUE(server.Listen("127.0.0.1:0", &err)) << err;
    loop = std::thread([this] { server.Run(); });
  }
  ~Server() {
    server.Stop();
    loop.join();
  }
  RoomServer server;
  std::thread loop;
};

// Joiners wait for their room: with one failed join allowed per minute every client still
// gets in, none is retried, and the calls flow. From one address the server's rooms-per-
// address cap must be lifted on purpose; left on, the refusal is what the run reports.
TEST(LoadGen, RoomsAreSetUpWithoutAFailedJoin) {
  struct Case {
    const char* name;
    bool spread;
    int roomsPerAddress;  // -1: the server's default
    bool works;
  };
  for (const Case c : {Case{"own addresses", true, -1, true}, Case{"one address, cap off", false, 0, true},
                       Case{"one address, default cap", false, -1, false}}) {
    SCOPED_TRACE(c.name);
    ServerOptions o;
    o.service.limits.failedJoinsPerMinute = 1;
    if (c.roomsPerAddress >= 0) o.service.limits.maxRoomsPerAddress = c.roomsPerAddress;
    Server s(o);
    LoadOptions opt;
    opt.port = s.server.port();
    opt.rooms = 60;
    opt.clientsPerRoom = 4;
    opt.threads = 2;
    opt.warmupSeconds = 0.2;
    opt.seconds = 1;
    opt.setupTimeout = c.works ? 30 : 3;
    opt.spreadAddresses = c.spread;
    const LoadReport r = RunLoad(opt);
    if (!c.works) {
      EXPECT_NE(r.failure.find("CreateFailed"), std::string::npos) << r.failure;
      continue;
    }
    EXPECT_EQ(r.failure, "");
    EXPECT_EQ(r.inRooms, 240);
    EXPECT_EQ(r.joinRetries, 0u) << r.firstRefusal;
    EXPECT_EQ(r.errors, 0u);
    EXPECT_GT(r.deliveries, 0u);
  }
}

TEST(LoadGen, IdleConnectionsCountOnlyWelcomedOnes) {
  Server s;
  {
    IdleConnections idle("127.0.0.1", s.server.port(), 1500, 30);
    EXPECT_EQ(idle.open(), 1500);
    EXPECT_EQ(idle.failed(), 0);
  }
  // A listener that accepts and never answers the upgrade: nothing counts as open.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 64), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  {
    IdleConnections silent("127.0.0.1", ntohs(a.sin_port), 20, 0.5);
    EXPECT_EQ(silent.open(), 0);
  }
  close(fd);
}

}  // namespace
}  // namespace ys
