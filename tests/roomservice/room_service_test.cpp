// room_service_test.cpp - the room rules on their own, with a recording host: master
// client succession, authority, sender stamping, view-id blocks, limits and windows.
#include <gtest/gtest.h>

#include "roomservice/room_service.h"

namespace {

using namespace ys::room;

struct Recorder : ServiceHost {
  std::vector<std::pair<ConnId, ServerMessage>> sent;
  std::vector<ConnId> closed;
  void Send(ConnId to, const ServerMessage& m) override { sent.emplace_back(to, m); }
  void Close(ConnId c, std::string_view) override { closed.push_back(c); }
  template <class T> std::vector<T> To(ConnId c) const {
    std::vector<T> out;
    for (auto& [to, m] : sent)
      if (to == c)
        if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }
  bool Closed(ConnId c) const { return std::find(closed.begin(), closed.end(), c) != closed.end(); }
};

struct Fixture : ::testing::Test {
  Recorder host;
  ServiceOptions opt = [] {
    ServiceOptions o;
    o.seed = 5;
    o.limits.strikesToClose = 10;
    o.limits.rejoinWindow = 30;
    return o;
  }();
  std::unique_ptr<RoomService> svc;
  double now = 100;

  void SetUp() override { svc = std::make_unique<RoomService>(opt, host); }
  void Reset(ServiceOptions o) {
    opt = o;
    svc = std::make_unique<RoomService>(opt, host);
  }
  void Msg(ConnId c, ClientMessage m) { svc->OnMessage(c, std::move(m), now); }
  void Hello(ConnId c) {
    svc->OnConnect(c, now);
    Msg(c, ys::room::Hello{kProtocolVersion, "v1.0", "p" + std::to_string(c)});
  }
  // Connections 1..n in room "r", joined in that order (actors 1..n).
  void Room(int n, int maxPlayers = 8) {
    for (int i = 1; i <= n; ++i) Hello(i);
    Msg(1, CreateRoom{"r", maxPlayers, true, true, {}, {}});
    for (int i = 2; i <= n; ++i) Msg(i, JoinRoom{"r"});
  }
};

TEST_F(Fixture, MasterClientPassesInJoinOrder) {
  Room(3);
  EXPECT_EQ(host.To<Joined>(3).at(0).master, 1);
  Msg(1, LeaveRoom{});
  ASSERT_EQ(host.To<PlayerLeft>(3).size(), 1u);
  EXPECT_EQ(host.To<PlayerLeft>(3)[0].master, 2);
  Msg(2, LeaveRoom{});
  EXPECT_EQ(host.To<PlayerLeft>(3).at(1).master, 3);
  // A newcomer joins after the earliest remaining member: it is not master.
  Hello(4);
  Msg(4, JoinRoom{"r"});
  EXPECT_EQ(host.To<Joined>(4).at(0).actor, 4);  // actor numbers are never reused
  EXPECT_EQ(host.To<Joined>(4).at(0).master, 3);
}

TEST_F(Fixture, PropertyWritesNeedTheirAuthority) {
  Room(3);
  host.sent.clear();
  Msg(3, SetPlayerProps{2, {{"car", int32_t{1}}}});  // neither the player nor the master
  EXPECT_TRUE(host.To<PlayerPropsChanged>(2).empty());
  EXPECT_EQ(svc->counters().denied, 1u);
  Msg(1, SetPlayerProps{2, {{"car", int32_t{1}}}});  // the master client
  Msg(2, SetPlayerProps{2, {{"spawn", int32_t{0}}}});  // the player itself
  Msg(2, SetPlayerProps{9, {{"spawn", int32_t{0}}}});  // nobody of that number
  auto seen = host.To<PlayerPropsChanged>(3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].by, 1);
  EXPECT_EQ(seen[1].by, 2);
  Msg(3, SetRoomProps{{{"st", 5.0}}});  // any member writes the room's
  EXPECT_EQ(host.To<RoomPropsChanged>(1).size(), 1u);
  // A later joiner sees the properties as they stand.
  Hello(4);
  Msg(4, JoinRoom{"r"});
  auto j = host.To<Joined>(4).at(0);
  EXPECT_EQ(j.players[1].props.size(), 2u);
  EXPECT_EQ(std::get<double>(j.props.at("st")), 5.0);
}

TEST_F(Fixture, RelaysCarryTheTrueSenderAndRespectOwnership) {
  Room(3);
  host.sent.clear();
  Msg(2, RpcCall{RpcTarget::All, 1, "Hit", {int32_t{1}}});
  ASSERT_EQ(host.To<RpcEvent>(1).size(), 1u);
  EXPECT_EQ(host.To<RpcEvent>(1)[0].sender, 2);
  EXPECT_TRUE(host.To<RpcEvent>(2).empty());  // the sender ran it already
  Msg(3, RpcCall{RpcTarget::MasterClient, 1, "ResetTimer", {}});
  EXPECT_EQ(host.To<RpcEvent>(1).size(), 2u);
  EXPECT_TRUE(host.To<RpcEvent>(2).empty());  // to the master client only

  // Scene views stream from the master client only; an instantiated view from its owner.
  Msg(2, StreamData{1, {1.0f}});
  EXPECT_TRUE(host.To<StreamEvent>(3).empty());
  Msg(1, StreamData{1, {1.0f}});
  EXPECT_EQ(host.To<StreamEvent>(3).size(), 1u);

  // Instantiation ids must lie in the sender's own block and be unused.
  Msg(2, Instantiate{10001, 1, "Token", {}, {}, 0, {}});  // actor 1's block
  Msg(2, Instantiate{20000, 1, "Token", {}, {}, 0, {}});  // the block's first id is kept free
  EXPECT_TRUE(host.To<InstantiateEvent>(1).empty());
  Msg(2, Instantiate{20001, 2, "Token", {}, {}, 0, {}});
  Msg(2, Instantiate{20002, 1, "Token", {}, {}, 0, {}});  // overlaps the first
  ASSERT_EQ(host.To<InstantiateEvent>(1).size(), 1u);
  EXPECT_EQ(host.To<InstantiateEvent>(1)[0].owner, 2);
  Msg(3, StreamData{20001, {}});  // not the owner
  Msg(3, DestroyObject{20001});   // not the owner, not the master
  EXPECT_TRUE(host.To<DestroyEvent>(1).empty());
  EXPECT_TRUE(host.To<StreamEvent>(1).empty());

  // The leaver's objects go on the others, before they hear it left.
  Msg(2, LeaveRoom{});
  auto seen = host.To<DestroyEvent>(3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].viewIds, std::vector<int32_t>{20001});
  Hello(5);
  Msg(5, JoinRoom{"r"});
  EXPECT_TRUE(host.To<Joined>(5).at(0).objects.empty());
}

TEST_F(Fixture, NothingButHelloBeforeTheHandshakeAndBadInputStrikes) {
  ServiceOptions o = opt;
  o.limits.strikesToClose = 3;
  Reset(o);
  svc->OnConnect(1, now);
  Msg(1, JoinLobby{});
  EXPECT_TRUE(host.To<LobbyJoined>(1).empty());
  svc->OnBadInput(1, BadInput::Malformed, now);
  EXPECT_FALSE(host.Closed(1));
  svc->OnBadInput(1, BadInput::Oversized, now);
  EXPECT_TRUE(host.Closed(1));  // three strikes within the minute
  EXPECT_EQ(svc->counters().closedForAbuse, 1u);
  // Strikes a minute apart never add up.
  svc->OnConnect(2, now);
  for (int i = 0; i < 5; ++i) {
    now += 31;
    svc->OnBadInput(2, BadInput::Malformed, now);
  }
  EXPECT_FALSE(host.Closed(2));
}

TEST_F(Fixture, CreateAndJoinLimits) {
  ServiceOptions o = opt;
  o.limits.maxRooms = 1;
  o.limits.maxPlayersPerRoom = 4;
  o.limits.failedJoinsPerMinute = 2;
  Reset(o);
  Hello(1);
  Hello(2);
  Msg(1, CreateRoom{"a", 5, true, true, {}, {}});
  EXPECT_EQ(host.To<CreateFailed>(1).size(), 1u);
  Msg(1, CreateRoom{"", 0, true, true, {}, {}});  // no name: one is made up; 0: the limit
  auto j = host.To<Joined>(1).at(0);
  EXPECT_FALSE(j.name.empty());
  EXPECT_EQ(j.maxPlayers, 4);
  Msg(2, CreateRoom{"b", 2, true, true, {}, {}});
  EXPECT_NE(host.To<CreateFailed>(2).at(0).reason.find("no room for more rooms"), std::string::npos);
  Msg(2, JoinRoom{"x"});
  Msg(2, JoinRoom{"y"});
  Msg(2, JoinRoom{j.name});  // right name, but two failures this minute already
  EXPECT_EQ(host.To<JoinFailed>(2).size(), 3u);
  now += 61;
  Msg(2, JoinRoom{j.name});
  EXPECT_EQ(host.To<Joined>(2).size(), 1u);
}

TEST_F(Fixture, ClosedAndHiddenRoomsAreNotListedClosedOnesNotJoinable) {
  Hello(1);
  Hello(2);
  Hello(3);
  Msg(3, JoinLobby{});
  Msg(1, CreateRoom{"hidden", 2, false, true, {}, {}});
  Msg(2, CreateRoom{"closed", 2, true, false, {{"chips", int32_t{50}}}, {"chips"}});
  svc->Tick(now);
  for (auto& l : host.To<RoomList>(3)) EXPECT_TRUE(l.rooms.empty());
  Hello(4);
  Msg(4, JoinRoom{"closed"});
  EXPECT_NE(host.To<JoinFailed>(4).at(0).reason.find("closed"), std::string::npos);
  Msg(4, JoinRoom{"hidden"});
  EXPECT_EQ(host.To<Joined>(4).size(), 1u);
}

TEST_F(Fixture, LobbyKeysInRoomPropertiesReachTheList) {
  Hello(1);
  Hello(2);
  Msg(2, JoinLobby{});
  Msg(1, CreateRoom{"t", 2, true, true, {{"chips", int32_t{50}}, {"x", int32_t{1}}}, {"chips"}});
  svc->Tick(now);
  auto lists = host.To<RoomList>(2);
  ASSERT_EQ(lists.size(), 2u);  // the full list on entering, then a change
  ASSERT_EQ(lists[1].rooms.size(), 1u);
  EXPECT_EQ(lists[1].rooms[0].lobbyProps.size(), 1u);
  Msg(1, SetRoomProps{{{"chips", int32_t{100}}}});
  Msg(1, SetRoomProps{{{"x", int32_t{2}}}});  // not listed: no list change
  svc->Tick(now);
  lists = host.To<RoomList>(2);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(std::get<int32_t>(lists[2].rooms[0].lobbyProps.at("chips")), 100);
  svc->Tick(now);
  EXPECT_EQ(host.To<RoomList>(2).size(), 3u);  // nothing changed, nothing sent
}

// A table opened, filled or closed reaches the lobby with the message that changed it, not a
// housekeeping tick later: a player who looks for a table just after another opened one finds it.
TEST_F(Fixture, TheLobbyHearsOfARoomChangeWithoutATick) {
  Hello(1);
  Hello(2);
  Hello(3);
  Msg(3, JoinLobby{});
  Msg(1, CreateRoom{"t", 2, true, true, {}, {}});
  auto lists = host.To<RoomList>(3);
  ASSERT_EQ(lists.size(), 2u);  // the full list on entering, then the new table
  ASSERT_EQ(lists[1].rooms.size(), 1u);
  EXPECT_EQ(lists[1].rooms[0].name, "t");
  EXPECT_EQ(lists[1].rooms[0].playerCount, 1);
  Msg(2, JoinRoom{"t"});
  lists = host.To<RoomList>(3);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[2].rooms.at(0).playerCount, 2);
  // A dropped member's room goes when nobody can come back to it.
  svc->OnDisconnect(1, now);
  svc->OnDisconnect(2, now);
  lists = host.To<RoomList>(3);
  ASSERT_FALSE(lists.empty());
  bool gone = false;
  for (const auto& l : lists) gone = gone || std::find(l.removed.begin(), l.removed.end(), "t") != l.removed.end();
  EXPECT_TRUE(gone);
}

TEST_F(Fixture, RejoinNeedsTheTokenAndTheWindow) {
  Room(2);
  const std::string token = host.To<Joined>(2).at(0).rejoinToken;
  EXPECT_EQ(token.size(), 32u);
  svc->OnDisconnect(2, now);
  EXPECT_TRUE(host.To<PlayerActivity>(1).at(0).inactive);
  Hello(3);
  Msg(3, Rejoin{"r", 2, std::string(32, '0')});
  EXPECT_EQ(host.To<JoinFailed>(3).size(), 1u);
  Msg(3, JoinRoom{"r"});  // the inactive player's seat counts: 2 of 8, so this works
  EXPECT_EQ(host.To<Joined>(3).at(0).actor, 3);
  Hello(4);
  now += 29;
  Msg(4, Rejoin{"r", 2, token});
  auto j = host.To<Joined>(4);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_TRUE(j[0].rejoined);
  EXPECT_EQ(j[0].actor, 2);
  EXPECT_FALSE(host.To<PlayerActivity>(1).back().inactive);

  // The master client dropping passes the role on; after the window it has left.
  svc->OnDisconnect(1, now);
  EXPECT_EQ(host.To<PlayerActivity>(4).back().master, 2);
  now += 30;
  svc->Tick(now);
  EXPECT_EQ(host.To<PlayerLeft>(4).back().actor, 1);
}

TEST_F(Fixture, NamesInARoomStayDistinctAndARejoinKeepsItsSeatsName) {
  for (ConnId c : {1, 2, 3}) {
    svc->OnConnect(c, now);
    Msg(c, ys::room::Hello{kProtocolVersion, "v1.0", "Ann"});
  }
  Msg(1, CreateRoom{"r", 4, true, true, {}, {}});
  Msg(2, JoinRoom{"r"});
  // The newcomer is told the name it goes by, and so is everyone already there.
  auto joined = host.To<Joined>(2).at(0);
  ASSERT_EQ(joined.players.size(), 2u);
  EXPECT_EQ(joined.players[0].nickName, "Ann");
  EXPECT_EQ(joined.players[1].nickName, "Ann-2");
  EXPECT_EQ(host.To<PlayerEntered>(1).at(0).player.nickName, "Ann-2");
  Msg(3, JoinRoom{"r"});
  EXPECT_EQ(host.To<Joined>(3).at(0).players.back().nickName, "Ann-2-2");
  // Renaming into a taken name inside the room: the sender hears the name it goes by too.
  Msg(2, SetNickName{"Ann"});
  EXPECT_EQ(host.To<NickChanged>(2).back().nickName, "Ann-2");
  EXPECT_EQ(host.To<NickChanged>(1).back().nickName, "Ann-2");

  // Back within the window on a fresh connection that says another name: the seat's name stays.
  const std::string token = host.To<Joined>(2).at(0).rejoinToken;
  svc->OnDisconnect(2, now);
  svc->OnConnect(4, now);
  Msg(4, ys::room::Hello{kProtocolVersion, "v1.0", "Zed"});
  Msg(4, Rejoin{"r", 2, token});
  auto back = host.To<Joined>(4).at(0);
  EXPECT_EQ(back.players.at(1).nickName, "Ann-2");
}

TEST_F(Fixture, ShutdownTellsEveryoneAndClosesAll) {
  Room(2);
  Hello(3);
  svc->Shutdown("bye");
  for (ConnId c : {1, 2, 3}) {
    EXPECT_EQ(host.To<Refused>(c).back().reason, "bye");
    EXPECT_TRUE(host.Closed(c));
  }
  EXPECT_EQ(svc->roomCount(), 0u);
}

TEST(Limits, RateLimiterAndWindowCounter) {
  RateLimiter r(10, 20);
  int taken = 0;
  for (int i = 0; i < 100; ++i) taken += r.Take(1.0);
  EXPECT_EQ(taken, 20);  // the burst
  EXPECT_FALSE(r.Take(1.05));
  EXPECT_TRUE(r.Take(1.1));  // one token a tenth of a second
  WindowCounter w(60);
  w.Add(0);
  w.Add(30);
  EXPECT_EQ(w.Count(59), 2u);
  EXPECT_EQ(w.Count(60), 1u);
  EXPECT_EQ(w.Count(200), 0u);
}

TEST(Limits, LatencyQuantilesLandInTheRightBucket) {
  LatencyHistogram h;
  EXPECT_EQ(h.Quantile(0.5), 0);
  for (int i = 1; i <= 1000; ++i) h.Add(i * 1e-6);  // 1..1000 us
  struct Case {
    double q, expectUs;
  };
  for (auto c : {Case{0.5, 500}, Case{0.99, 990}, Case{0.0, 1}, Case{1.0, 1000}}) {
    const double got = h.Quantile(c.q) * 1e6;
    EXPECT_GE(got, c.expectUs) << c.q;
    EXPECT_LE(got, c.expectUs * 1.07 + 1) << c.q;  // 16 buckets per power of two
  }
  LatencyHistogram slow;
  slow.Add(5.0);
  h.Merge(slow);
  EXPECT_GE(h.Quantile(1.0), 5.0);
}

}  // namespace

// Guessing four-digit private names from one address: however the guesses are paced, a
// full sweep of the 10,000 names takes more than a day, while a player who mistypes a few
// times gets on at once and is forgiven once the bucket has filled again.
TEST(GuessGuardTest, ASweepOfFourDigitNamesTakesMoreThanADay) {
  const ServiceLimits lim;
  auto guard = [&] { return GuessGuard(lim.guessesPerMinute, lim.guessBurst, lim.guessPause, lim.guessPauseMax); };
  {
    GuessGuard g = guard();  // as fast as it is let in
    double now = 1000;
    for (int i = 0; i < 10000; ++i) {
      now += g.Wait(now);
      ASSERT_TRUE(g.Allowed(now)) << i;
      g.Missed(now);
    }
    EXPECT_GT(now - 1000, 86400);
  }
  {
    GuessGuard g = guard();  // paced at the refill rate so that no pause ever starts
    double now = 1000;
    int refused = 0;
    for (int i = 0; i < 10000; ++i) {
      now += 60 / lim.guessesPerMinute;
      if (!g.Allowed(now)) ++refused;
      else g.Missed(now);
    }
    EXPECT_EQ(refused, 0);
    EXPECT_GT(now - 1000, 86400);
  }
  {
    GuessGuard g = guard();  // a player: a few misses, then the right name
    double now = 1000;
    for (int i = 0; i < 3; ++i) g.Missed(now);
    EXPECT_TRUE(g.Allowed(now));
    for (int i = 0; i < 10; ++i)
      if (g.Allowed(now)) g.Missed(now);  // the service looks at no guess while paused
    EXPECT_FALSE(g.Allowed(now));
    EXPECT_NEAR(g.Wait(now), lim.guessPause + 60 / lim.guessesPerMinute, 1e-6);
    now += g.Wait(now) + 60 * lim.guessBurst / lim.guessesPerMinute;
    EXPECT_TRUE(g.Idle(now));  // all forgiven: the next pause is the first again
  }
}
