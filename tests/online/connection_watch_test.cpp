// connection_watch_test.cpp - a connection dropped during an online match, as the player meets
// it: the line over the board with the window's seconds, the return to the player's own seat
// with the board everyone else has, and the card when the seat is lost (a service that no
// longer has the room, or no service within the window) with its way back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "lobby_fixture.h"
#include "online/ConnectionWatch.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "scenes/connection_overlay.h"
#include "scenes/lobby_panels.h"
#include "scenes/online_runner.h"

namespace ys::lobbytest {
namespace {

constexpr const char* kReconnecting = "Connection lost — reconnecting… ";

bool Shown(World& w, const char* name) {
  GameObject* g = w.Find(name);
  return g && g->activeInHierarchy();
}

// The runner referees the match and compares every device's board after the returning
// device gets it and after every move that follows.
TEST(ConnectionWatch, ADroppedDeviceSeesTheLineComesBackToItsSeatAndAgreesWithTheOthers) {
  OnlineOptions o;
  o.devices = 2;
  o.seed = 21;
  o.drops = {{1, 2500}};
  int shownFrames = 0, lastSeconds = 99, clearedAt = -1;
  o.onFrame = [&](OnlineRunner& r) {
    ConnectionWatch* watch = ConnectionWatchOf(r.device(1));
    ASSERT_NE(watch, nullptr);
    const int64_t f = r.frame();
    if (f > 2502 && f < 2500 + o.rejoinAfterFrames) {
      ASSERT_EQ(watch->line().rfind(kReconnecting, 0), 0u) << "frame " << f << ": " << watch->line();
      EXPECT_TRUE(Shown(r.device(1), scene::kConnectionLine));
      const int seconds = std::stoi(watch->line().substr(std::string(kReconnecting).size()));
      EXPECT_LE(seconds, lastSeconds);
      EXPECT_GE(seconds, 24);  // 5 s away out of 30
      lastSeconds = seconds;
      ++shownFrames;
    }
    if (f > 2500 && clearedAt < 0 && watch->state() == ConnectionWatch::State::Quiet && !watch->line().empty())
      ADD_FAILURE() << "quiet with a line: " << watch->line();
    if (f > 2500 + o.rejoinAfterFrames && clearedAt < 0 && watch->state() == ConnectionWatch::State::Quiet) {
      clearedAt = static_cast<int>(f);
      EXPECT_FALSE(Shown(r.device(1), scene::kConnectionLine));
      EXPECT_FALSE(OnlineDiceOf(r.device(1))->AwaitingBoard());
      EXPECT_TRUE(NetClientOf(r.device(1)).Rejoined());
    }
    // The other device never sees a line: its connection stayed up.
    EXPECT_EQ(ConnectionWatchOf(r.device(0))->state(), ConnectionWatch::State::Quiet);
  };
  OnlineRunner runner(o);
  const OnlineMatchResult r = runner.RunMatch();
  std::string problems;
  for (const auto& p : r.problems) problems += p + "\n";
  ASSERT_TRUE(r.finished) << problems;
  EXPECT_TRUE(r.problems.empty()) << problems;
  EXPECT_GT(shownFrames, 250);
  ASSERT_GT(clearedAt, 0) << "the line never went";
  EXPECT_LT(clearedAt, 2500 + 30 * 60) << "the board came within the window";
  // Back in its own seat: the same actor number as before the drop.
  EXPECT_FALSE(OnlineDiceOf(runner.device(0))->SeatLeft(2));
}

// The seat is lost: into a service that has no such room the answer comes at once; with no
// service at all the window runs out. Either way the card says so and its control works.
struct Lost : LobbyNet {
  NetHub fresh;          // a room service that knows nothing of the match
  bool reachable = true; // false: no service answers
  NetHub* current = &hub;

  Lost() { fresh.SetClock([this] { return now; }); }

  void StartMatch() {
    LobbyDevice& a = Add();
    devices.push_back(std::make_unique<LobbyDevice>(99, nullptr, 500, [this](World& w) {
      NetClientOf(w).settings.connect = [this]() -> std::unique_ptr<Transport> {
        return reachable ? current->Connect() : nullptr;
      };
    }));
    LobbyDevice& b = *devices.back();
    FindTable(a, "Ann", 2);
    FindTable(b, "Bob", 2);
    ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 2; }));
    a.lobby().CallLoadRace();
    ASSERT_TRUE(Until([&] {
      return OnlineDiceOf(a.world)->isGameStart && OnlineDiceOf(b.world)->isGameStart;
    }));
    Rounds(30);
  }
};

TEST_F(Lost, TheCardSaysWhyAndLeadsBack) {
  struct Case {
    const char* what;
    bool reachable;
    double atLeast, atMost;  // seconds from the drop to the card
    const char* reason;
    const char* control;
  };
  for (const Case& c : {Case{"a fresh service without the room", true, 0, 3, "no longer holds your seat", "Back to the lobby"},
                        Case{"no service within the window", false, 29.9, 31, "within 30 seconds", "Start screen"}}) {
    SCOPED_TRACE(c.what);
    devices.clear();
    current = &hub;
    reachable = true;
    StartMatch();
    LobbyDevice& a = *devices[0];
    LobbyDevice& b = *devices[1];
    ConnectionWatch* watch = ConnectionWatchOf(b.world);
    current = &fresh;
    reachable = c.reachable;
    NetHub::Drop(*b.net().transport());
    const double dropped = now;
    ASSERT_TRUE(Until([&] { return watch->state() != ConnectionWatch::State::Quiet; }, 5));
    Round();
    EXPECT_EQ(watch->line().rfind(kReconnecting, 0), 0u) << watch->line();
    EXPECT_FALSE(Shown(b.world, scene::kConnectionCard));
    ASSERT_TRUE(Until([&] { return watch->state() == ConnectionWatch::State::Over; }, 2400));
    const double took = now - dropped;
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
    // Tries back off: a handful over the window, not one a frame.
    EXPECT_GE(watch->tries(), 1);
    EXPECT_LE(watch->tries(), 12);
    EXPECT_NE(watch->reason().find(c.reason), std::string::npos) << watch->reason();
    EXPECT_TRUE(Shown(b.world, scene::kConnectionCard));
    EXPECT_FALSE(Shown(b.world, scene::kConnectionLine));
    EXPECT_EQ(watch->backLabel->text, c.control);
    // No lobby panel opened under the card, and no later try brings the device back.
    EXPECT_FALSE(b.Shown(scene::kRoomsPanel));
    Rounds(300);
    EXPECT_FALSE(b.net().InRoom());
    EXPECT_EQ(watch->state(), ConnectionWatch::State::Over);
    if (!c.reachable) {
      // The service's own window has passed too: the others count the player as left.
      EXPECT_TRUE(OnlineDiceOf(a.world)->SeatLeft(b.net().LocalPlayer().ActorNumber()) ||
                  OnlineDiceOf(a.world)->GameIsOver());
    }

    Button* back = b.world.Find(scene::kConnectionBack)->GetComponent<Button>();
    back->onClick.Invoke();
    Rounds(3);
    EXPECT_FALSE(Shown(b.world, scene::kConnectionCard)) << "the scene was built again";
    ASSERT_NE(ConnectionWatchOf(b.world), nullptr);
    EXPECT_EQ(ConnectionWatchOf(b.world)->state(), ConnectionWatch::State::Quiet);
    if (c.reachable) {
      ASSERT_TRUE(Until([&] { return b.net().InLobby(); }));
      EXPECT_EQ(b.lobby().Mode(), kOnlineMode) << "the lobby of the mode just played";
    } else {
      EXPECT_FALSE(b.net().IsConnected());
      EXPECT_TRUE(b.Shown("StartScreen"));
    }
  }
}

// The countdown is the service's own window, as it announces it: an operator who gives dropped
// players 12 seconds has the line count from 12 and the card come after 12.
TEST(ConnectionWatchWindow, TheCountdownIsTheWindowTheServiceAnnounces) {
  double now = 1;
  HubOptions ho;
  ho.service.limits.rejoinWindow = 12;
  NetHub hub(ho);
  hub.SetClock([&] { return now; });
  bool reachable = true;
  LobbyDevice a(11, &hub, 500);
  LobbyDevice b(12, nullptr, 500, [&](World& w) {
    NetClientOf(w).settings.connect = [&]() -> std::unique_ptr<Transport> { return reachable ? hub.Connect() : nullptr; };
  });
  auto round = [&] {
    now += 1.0 / 60;
    a.world.Step(1.0f / 60);
    b.world.Step(1.0f / 60);
  };
  auto until = [&](const std::function<bool()>& done, int rounds) {
    for (int i = 0; i < rounds && !done(); ++i) round();
    return done();
  };
  for (auto [d, nick] : {std::pair<LobbyDevice*, const char*>{&a, "Ann"}, {&b, "Bob"}}) {
    d->Enter(kOnlineMode, nick);
    ASSERT_TRUE(until([&] { return d->net().InLobby(); }, 600));
    d->gm().NumberofplayerSelected("2");
    d->gm().SelectedMode();
    ASSERT_TRUE(until([&] { return d->net().InRoom(); }, 600));
  }
  ASSERT_TRUE(until([&] { return a.net().PlayerList().size() == 2; }, 600));
  EXPECT_EQ(b.net().RejoinWindow(), 12);
  a.lobby().CallLoadRace();
  ASSERT_TRUE(until([&] { return OnlineDiceOf(b.world)->isGameStart; }, 600));
  for (int i = 0; i < 30; ++i) round();

  ConnectionWatch* watch = ConnectionWatchOf(b.world);
  reachable = false;
  NetHub::Drop(*b.net().transport());
  const double dropped = now;
  ASSERT_TRUE(until([&] { return !watch->line().empty(); }, 10));
  EXPECT_EQ(watch->window(), 12);
  EXPECT_EQ(watch->line(), std::string(kReconnecting) + "12 s left");
  ASSERT_TRUE(until([&] { return watch->state() == ConnectionWatch::State::Over; }, 60 * 20));
  EXPECT_NEAR(now - dropped, 12, 0.2);
  EXPECT_NE(watch->reason().find("within 12 seconds"), std::string::npos) << watch->reason();
}

}  // namespace
}  // namespace ys::lobbytest
