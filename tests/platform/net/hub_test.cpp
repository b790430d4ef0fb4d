// hub_test.cpp - the client API through the in-process hub: the full scenario, failures,
// reconnection, and delivery timing with simulated latency and loss.
#include "net_harness.h"
#include "platform/net/hub.h"

namespace nettest {
namespace {

// Runs several clients against one in-process hub on a clock that moves only when a test moves it.
// The stepper's tick adds a sixtieth of a second, and tests that need a long wait add seconds to
// the clock directly. MakeHub has to come before Add, because Add hands the hub's address to the
// new device. A typical test connects its devices, brings them into one room, acts on one client
// and steps until another's probe has recorded the resulting event or call.
struct HubFixture : ::testing::Test {
  double now = 1;
  // Declared before the devices so that it is destroyed after them; their settings point at it
  // without owning it.
  std::unique_ptr<NetHub> hub;
  // Held by pointer so that the references Add returns, and the addresses kept in the stepper,
  // survive the vector growing.
  std::vector<std::unique_ptr<Device>> devs;
  Stepper st;

  void MakeHub(HubOptions o = {}) {
    hub = std::make_unique<NetHub>(o);
    // Both lambdas capture the fixture, so the hub's time and the tick share the one counter.
    hub->SetClock([this] { return now; });
    st.tick = [this] { now += 1.0 / 60; };
  }
  // Devices are numbered from 1 in the order they are added, which is also their order in the
  // stepper.
  Device& Add() {
    devs.push_back(std::make_unique<Device>(devs.size() + 1));
    Device& d = *devs.back();
    d.net->settings.hub = hub.get();
    st.devices.push_back(&d);
    return d;
  }
  void Configure(NetClient& n) { n.settings.hub = hub.get(); }
  // Connects and waits for the master server.
  void Connect(Device& d, const std::string& nick) {
    d.net->SetNickName(nick);
    // The version must be one the hub serves; "v0.9" is turned away in a later test.
    ASSERT_TRUE(d.net->ConnectUsingSettings("v1.0"));
    ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("connected"); }));
  }
};

TEST_F(HubFixture, EveryOperationAndCallbackWithFourWorlds) {
  MakeHub();
  for (int i = 0; i < 4; ++i) Add();
  // The scenario gets a callback that points a client at this hub, so it needs no knowledge of the
  // transport itself.
  RunRoomScenario([this](NetClient& n) { Configure(n); }, st,
                  {devs[0].get(), devs[1].get(), devs[2].get(), devs[3].get()});
}

TEST_F(HubFixture, DeliveryWaitsForTheNextFrame) {
  MakeHub();
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  a.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && a.net->PlayerList().size() == 2; }));
  // Sent during A's frame: it leaves at A's next network step and B, stepped after A,
  // runs it in that same round, not before.
  a.view->RPC("Ping", Target::Others);
  // Nothing has been stepped since the call, so an entry here would mean the call ran straight
  // through into the other world.
  EXPECT_TRUE(b.probe->calls.empty());
  st.Round();
  EXPECT_EQ(b.probe->calls.size(), 1u);
}

TEST_F(HubFixture, LatencyDelaysDeliveryAndLossDropsOnlyStreams) {
  HubOptions o;
  o.latency = 0.1;
  // Half of the stream updates may vanish, but room requests and calls must not, or the joins and
  // the count of 20 below would fail.
  o.lossRate = 0.5;
  MakeHub(o);
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  a.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && a.net->PlayerList().size() == 2; }));
  // The running number in each call lets the check below notice a lost, repeated or reordered one.
  for (int i = 0; i < 20; ++i) a.view->RPC("Hit", Target::Others, {Value{int32_t{i}}, Value{std::string("s")}});
  st.Rounds(6);  // 0.1 s each way is more than these frames
  EXPECT_TRUE(b.probe->calls.empty());
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->calls.size() == 20; }, 60));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b.probe->calls[i], fmt::format("Hit {} s from 1", i));  // all, in order
  a.probe->streamed = 1;
  st.Rounds(600);  // 10 s at 10 updates a second
  // Losing updates does no lasting harm, because the value is sent again and again and any later
  // update that gets through carries it.
  EXPECT_EQ(b.probe->streamed, 1.0f);
  // Loss is random, so the limits lie far from the expected 50 (100 updates at a rate of 0.5) to
  // keep the test from failing by chance.
  EXPECT_GT(b.probe->streamsRead, 20);
  EXPECT_LT(b.probe->streamsRead, 80);  // about half of ~100 were lost
}

TEST_F(HubFixture, FailuresAreReportedWithReasons) {
  MakeHub();
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  b.net->JoinRoom("nowhere");
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }));
  EXPECT_NE(b.probe->lastReason.find("no such room"), std::string::npos);
  // No room exists yet, so a random join has nothing to pick.
  b.net->JoinRandomRoom();
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("random failed"); }));

  RoomOptions solo;
  // The creator takes the only seat, so the next player to join finds the room full.
  solo.maxPlayers = 1;
  a.net->CreateRoom("solo", solo);
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  // The first failed join left the same event behind; without clearing, the wait below would end
  // at once and check the old reason.
  b.probe->events.clear();
  b.net->JoinRoom("solo");
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }));
  EXPECT_NE(b.probe->lastReason.find("full"), std::string::npos);
  EXPECT_FALSE(b.net->InRoom());
  // The name is still held by the first device's room, so creating it again must fail.
  b.net->CreateRoom("solo");
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("create failed"); }));
  // Still on the master server: it can try again at once.
  EXPECT_TRUE(b.net->IsConnectedAndReady());
  EXPECT_TRUE(b.net->CreateRoom("other"));
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom(); }));
}

TEST_F(HubFixture, AnotherGameVersionIsRefused) {
  MakeHub();
  Device& a = Add();
  // The Connect helper is not used here because it waits for "connected", which must never come.
  a.net->ConnectUsingSettings("v0.9");
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("disconnected"); }));
  EXPECT_FALSE(a.probe->Has("connected"));
  EXPECT_NE(a.probe->lastReason.find("game version \"v0.9\" is not served"), std::string::npos);
  EXPECT_FALSE(a.net->IsConnected());
}

TEST_F(HubFixture, PrivateRoomIsUnlistedButJoinableByName) {
  MakeHub();
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  b.net->JoinLobby();
  RoomOptions hidden;
  // Invisible only keeps the room out of the list and out of random joins; joining by exact name
  // still works.
  hidden.isVisible = false;
  hidden.maxPlayers = 2;
  a.net->CreateRoom("Private42", hidden);
  RoomOptions open;
  open.maxPlayers = 2;
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom() && b.probe->Has("lobby"); }));
  // A listing that must not appear gives no event to wait for, so a few rounds give it time to
  // arrive by mistake.
  st.Rounds(5);
  EXPECT_TRUE(b.net->GetRoomList().empty());
  b.net->JoinRandomRoom();  // random joins never pick an unlisted room
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("random failed"); }));
  b.net->JoinRoom("Private42");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom(); }));
  EXPECT_EQ(b.net->CurrentRoom()->Name(), "Private42");
}

TEST_F(HubFixture, RoomListFollowsCountsAndRemovals) {
  MakeHub();
  Device& a = Add();
  Device& b = Add();
  Device& c = Add();
  Connect(a, "A");
  Connect(b, "B");
  Connect(c, "C");
  // The third client stays in the lobby and never enters the room, so what it knows of the room
  // comes from list updates alone.
  c.net->JoinLobby();
  RoomOptions two;
  two.maxPlayers = 2;
  a.net->CreateRoom("t", two);
  ASSERT_TRUE(st.StepUntil([&] { return c.net->GetRoomList().size() == 1; }));
  b.net->JoinRoom("t");
  // The emptiness check has to come first, as indexing an empty list is undefined. The count of 2
  // also shows that a full room stays listed.
  ASSERT_TRUE(st.StepUntil([&] { return !c.net->GetRoomList().empty() && c.net->GetRoomList()[0].PlayerCount == 2; }));
  a.net->LeaveRoom();
  b.net->LeaveRoom();
  ASSERT_TRUE(st.StepUntil([&] { return c.net->GetRoomList().empty(); }));
}

TEST_F(HubFixture, ReconnectionWithinTheWindowKeepsActorAndProperties) {
  HubOptions o;
  o.service.limits.rejoinWindow = 30;
  MakeHub(o);
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  a.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && a.net->PlayerList().size() == 2; }));
  b.net->LocalPlayer().SetCustomProperties({{"car", Value{int32_t{3}}}});
  // Wait until the other client has seen the property, so that the drop below cannot overtake the
  // write.
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("props 2"); }));

  // Cutting the connection, unlike LeaveRoom, makes the player inactive instead of removing it at
  // once.
  NetHub::Drop(*b.net->transport());
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("disconnected") && a.probe->Has("activity 2 inactive"); }));
  EXPECT_TRUE(a.net->FindPlayer(2)->IsInactive());
  EXPECT_EQ(a.net->PlayerList().size(), 2u);  // the seat is kept
  // Ten seconds is well inside the window of 30, so the seat is still there to return to.
  now += 10;
  ASSERT_TRUE(b.net->ReconnectAndRejoin());
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && a.probe->Has("activity 2 active"); }));
  // The old number 2 shows that the seat was resumed; a newcomer would have been given another.
  EXPECT_EQ(b.net->LocalPlayer().ActorNumber(), 2);
  EXPECT_EQ(std::get<int32_t>(b.net->LocalPlayer().CustomProperties().at("car")), 3);
  EXPECT_FALSE(a.net->FindPlayer(2)->IsInactive());
  // A call after the return shows that traffic flows again, not just that the room state was
  // restored.
  b.view->RPC("Ping", Target::Others);
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->calls.size() == 1; }));
}

TEST_F(HubFixture, ReconnectionAfterTheWindowFailsAndThePlayerHasLeft) {
  HubOptions o;
  o.service.limits.rejoinWindow = 5;
  MakeHub(o);
  Device& a = Add();
  Device& b = Add();
  Connect(a, "A");
  Connect(b, "B");
  a.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && a.net->PlayerList().size() == 2; }));
  // An object owned by the player who will drop, used to see when the room cleans up after its
  // owner.
  b.net->Instantiate("Token", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(st.StepUntil([&] { return a.FindToken() != nullptr; }));
  NetHub::Drop(*b.net->transport());
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("activity 2 inactive"); }));
  EXPECT_NE(a.FindToken(), nullptr);  // kept while the player may come back
  // Six seconds passes the window of 5 in one jump; the hub acts on it during the rounds that
  // follow.
  now += 6;
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("left 2 master true"); }));
  // The object goes together with its owner once the seat is given up.
  EXPECT_EQ(a.FindToken(), nullptr);
  // Clears the first connection's "connected" too, so the last check can only be met by the new
  // connection.
  b.probe->events.clear();
  // True means only that the attempt has started; the refusal to rejoin arrives later as an event.
  ASSERT_TRUE(b.net->ReconnectAndRejoin());
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }));
  EXPECT_FALSE(b.net->InRoom());
  EXPECT_TRUE(b.probe->Has("connected"));  // on the master server again, free to join anew
}

TEST_F(HubFixture, MasterClientWritesEveryonesPropertiesOthersOnlyTheirOwn) {
  MakeHub();
  Device& a = Add();
  Device& b = Add();
  Device& c = Add();
  Connect(a, "A");
  Connect(b, "B");
  Connect(c, "C");
  a.net->CreateRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->InRoom(); }));
  b.net->JoinRoom("r");
  c.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && c.net->InRoom() && a.net->PlayerList().size() == 3; }));
  // The third client is neither player 1 nor the room's creator, so it may not write these
  // properties.
  c.net->FindPlayer(1)->SetCustomProperties({{"x", Value{int32_t{1}}}});  // refused here
  // Checked without stepping: the client itself refuses and logs it, before anything could come
  // back from the hub.
  EXPECT_TRUE(c.world->log().Contains("only the player itself or the master client"));
  // The creator is the master client, so it may write to player 3, and the second client must see
  // the result.
  a.net->FindPlayer(3)->SetCustomProperties({{"x", Value{int32_t{2}}}});
  ASSERT_TRUE(st.StepUntil([&] { return b.net->FindPlayer(3)->CustomProperties().count("x") == 1; }));
  // The refused write must not have reached the others either.
  EXPECT_EQ(b.net->FindPlayer(1)->CustomProperties().count("x"), 0u);
  // A none value deletes the key.
  c.net->LocalPlayer().SetCustomProperties({{"x", Value{}}});
  // "x" was the only key, so deleting it leaves the whole set empty rather than a key with no
  // value.
  ASSERT_TRUE(st.StepUntil([&] { return b.net->FindPlayer(3)->CustomProperties().empty(); }));
}

}  // namespace
}  // namespace nettest
