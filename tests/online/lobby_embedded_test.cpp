// lobby_embedded_test.cpp - the embedded room service over real loopback sockets: the first
// game window serves the rooms from its own frame loop, a second one finds the port taken and
// plays through the first; when the first closes, the second says so and serves them itself.
#include <chrono>
#include <thread>

#include "lobby_fixture.h"
#include "online/ConnectionWatch.h"
#include "platform/net/local_host.h"
#include "scenes/connection_overlay.h"
#include "platform/net/ws_server.h"

namespace ys::lobbytest {
namespace {

int FreeLoopbackPort() {
  RoomServer probe;
  EXPECT_TRUE(probe.Listen("127.0.0.1:0"));
  return probe.port();
}

// Steps the devices until `done` holds, for at most 20 s of real time (sockets and the
// service's list updates run on real time).
bool StepUntil(std::vector<LobbyDevice*> devs, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    for (LobbyDevice* d : devs) d->world.Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(LobbyEmbedded, TheFirstWindowServesTheSecondPlaysThroughItAndTakesOverWhenItCloses) {
  const std::string port = std::to_string(FreeLoopbackPort());
  const auto configure = [port](World& w) {
    auto* host = w.AddService(std::make_unique<LocalRoomHost>("127.0.0.1:" + port));
    NetClient& net = NetClientOf(w);
    net.settings.serverUrl = "ws://127.0.0.1:" + port + "/";
    net.settings.connect = host->Connector(net.settings.serverUrl);
  };
  auto a = std::make_unique<LobbyDevice>(1, nullptr, 500, configure);
  LobbyDevice b(2, nullptr, 500, configure);
  EXPECT_FALSE(a->world.GetService<LocalRoomHost>()->Serving()) << "nothing listens before an online mode is chosen";

  a->Enter(kOnlineMode, "Ann");
  ASSERT_TRUE(StepUntil({a.get(), &b}, [&] { return a->net().InLobby(); })) << a->Status();
  EXPECT_TRUE(a->world.GetService<LocalRoomHost>()->Serving());
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(StepUntil({a.get(), &b}, [&] { return b.net().InLobby(); })) << b.Status();
  EXPECT_FALSE(b.world.GetService<LocalRoomHost>()->Serving()) << "the port was taken: the first window serves";

  a->gm().NumberofplayerSelected("2");
  a->gm().SelectedMode();
  ASSERT_TRUE(StepUntil({a.get(), &b}, [&] { return a->net().InRoom() && !b.net().GetRoomList().empty(); }));
  b.gm().NumberofplayerSelected("2");
  b.gm().SelectedMode();
  ASSERT_TRUE(StepUntil({a.get(), &b}, [&] { return a->net().PlayerList().size() == 2; }));
  EXPECT_EQ(b.net().CurrentRoom()->Name(), a->net().CurrentRoom()->Name());
  a->lobby().CallLoadRace();
  ASSERT_TRUE(StepUntil({a.get(), &b}, [&] { return b.lobby().MatchStarted(); }));

  // The serving window closes: the other one is told, and serves the rooms itself next time.
  a.reset();
  ASSERT_TRUE(StepUntil({&b}, [&] { return !b.net().IsConnected(); }));
  b.world.Step(1.0f / 60);
  // (During a match the lobby's line waits under the match screens.)
  EXPECT_EQ(b.lobby().messages->text.rfind("Lost the connection to the room service", 0), 0u)
      << b.lobby().messages->text;
  // The game tries to come back: the port is free now, so this window serves a fresh service,
  // which has no such room; the player is told at once instead of after the whole window.
  ConnectionWatch* watch = ConnectionWatchOf(b.world);
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(StepUntil({&b}, [&] { return watch->state() == ConnectionWatch::State::Over; })) << watch->line();
  EXPECT_NE(watch->reason().find("window that served the room was closed"), std::string::npos) << watch->reason();
  EXPECT_EQ(watch->backLabel->text, "Back to the lobby");
  b.world.Find(scene::kConnectionBack)->GetComponent<Button>()->onClick.Invoke();
  ASSERT_TRUE(StepUntil({&b}, [&] { return b.net().InLobby() && b.lobby().Mode() == kOnlineMode; })) << b.Status();
  EXPECT_TRUE(b.world.GetService<LocalRoomHost>()->Serving());
}

// A window asked to host for the local network finds another window serving this machine's
// port for this machine only: it plays through that one, and its lobby says the network
// cannot come in and what to do. (The other window's lobby says nothing.)
TEST(LobbyEmbedded, HostingForTheNetworkBehindALoopbackOnlyWindowSaysSo) {
  const std::string port = std::to_string(FreeLoopbackPort());
  const auto configure = [port](const std::string& listen) {
    return [port, listen](World& w) {
      auto* host = w.AddService(std::make_unique<LocalRoomHost>(listen + ":" + port));
      NetClient& net = NetClientOf(w);
      net.settings.serverUrl = "ws://127.0.0.1:" + port + "/";
      net.settings.connect = host->Connector(net.settings.serverUrl);
    };
  };
  LobbyDevice a(1, nullptr, 500, configure("127.0.0.1"));
  a.Enter(kOnlineMode, "Ann");
  ASSERT_TRUE(StepUntil({&a}, [&] { return a.net().InLobby(); })) << a.Status();
  // (It never listens on every interface: the port is taken on 127.0.0.1 first.)
  LobbyDevice b(2, nullptr, 500, configure("0.0.0.0"));
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(StepUntil({&a, &b}, [&] { return b.net().InLobby(); })) << b.Status();
  const LocalRoomHost& host = *b.world.GetService<LocalRoomHost>();
  EXPECT_FALSE(host.Serving());
  EXPECT_EQ(host.reach(), LocalRoomHost::Reach::ThisMachine);
  ASSERT_TRUE(b.Shown("HostNotice"));
  const std::string& notice = b.lobby().hostNotice->text;
  EXPECT_NE(notice.find("for this machine only"), std::string::npos) << notice;
  EXPECT_NE(notice.find("start this one again with --host-lan"), std::string::npos) << notice;
  EXPECT_FALSE(a.Shown("HostNotice"));
  // It still plays: the two meet at a table.
  a.gm().NumberofplayerSelected("2");
  a.gm().SelectedMode();
  ASSERT_TRUE(StepUntil({&a, &b}, [&] { return a.net().InRoom() && !b.net().GetRoomList().empty(); }));
  b.gm().NumberofplayerSelected("2");
  b.gm().SelectedMode();
  ASSERT_TRUE(StepUntil({&a, &b}, [&] { return a.net().PlayerList().size() == 2; }));
}

TEST(LobbyEmbedded, TheProbeTellsALoopbackOnlyListenerFromNone) {
  RoomServer server;
  ASSERT_TRUE(server.Listen("127.0.0.1:0"));
  EXPECT_EQ(ProbeLocalListener(server.port()), LocalRoomHost::Reach::ThisMachine);
  EXPECT_EQ(ProbeLocalListener(0), LocalRoomHost::Reach::Unknown);
  // A listener that holds the second loopback address as well is one the network reaches
  // the same way (the probe cannot tell the two apart, and need not).
  RoomServer both;
  ASSERT_TRUE(both.Listen("127.0.0.2:0"));
  EXPECT_EQ(ProbeLocalListener(both.port()), LocalRoomHost::Reach::LocalNetwork);
}

}  // namespace
}  // namespace ys::lobbytest
