// abuse_test.cpp - attacks on the room server by clients that break no single limit, each
// through the real server on a loopback port with raw WebSocket clients: leaks of private
// rooms, requests that multiply the server's output, floods that would cut off a sender's
// room, rooms that fill the service, guessing private names, room state without bound, a
// lobby list too large to send, unfinished messages, and malformed close and fragment frames.
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/raw_ws.h"
#include "platform/net/wire.h"
#include "platform/net/ws_frame.h"
#include "platform/net/ws_server.h"

namespace {

using namespace ys;
using Clock = std::chrono::steady_clock;

std::string Frame(const room::ClientMessage& m) {
  std::string f;
  net::EncodeClient(m, f);
  return f;
}

// A client frame written by hand: masked with a fixed key, any opcode and final bit.
std::string ClientFrame(uint8_t opcode, bool fin, const std::string& payload) {
  std::string f;
  f.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  const size_t n = payload.size();
  if (n < 126) {
    f.push_back(static_cast<char>(0x80 | n));
  } else if (n <= 0xFFFF) {
    f.push_back(static_cast<char>(0x80 | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xFF));
  } else {
    f.push_back(static_cast<char>(0x80 | 127));
    for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  f.append(key, 4);
  for (size_t i = 0; i < n; ++i) f.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  return f;
}

struct Abuse : ::testing::Test {
  std::unique_ptr<RoomServer> server;
  std::thread loop;
  int port = 0;

  static ServerOptions Defaults() {
    ServerOptions o;
    o.handshakeTimeout = 2;
    return o;
  }
  void Start(ServerOptions o = Defaults()) {
    server = std::make_unique<RoomServer>(o);
    std::string err;
    ASSERT_TRUE(server->Listen("127.0.0.1:0", &err)) << err;
    port = server->port();
    server->SetStatsCallback(0.1, nullptr);
    loop = std::thread([this] { server->Run(); });
  }
  void TearDown() override {
    if (server) {
      server->Stop();
      loop.join();
    }
  }
  // A raw client that has said hello.
  std::unique_ptr<RawWsClient> Raw(const std::string& nick = "raw") {
    auto r = std::make_unique<RawWsClient>();
    EXPECT_TRUE(r->Connect("127.0.0.1", port));
    r->SendBinary(Frame(room::Hello{room::kProtocolVersion, "v1.0", nick}));
    EXPECT_TRUE(ReadUntil<room::Welcome>(*r).has_value());
    return r;
  }
  // Every message of the next frames, until `done` holds for one or the time is up.
  static void ReadMessages(RawWsClient& r, double timeout, const std::function<bool(room::ServerMessage&)>& done) {
    const auto end = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < end) {
      auto f = r.Read(std::chrono::duration<double>(end - Clock::now()).count());
      if (!f) return;
      std::vector<room::ServerMessage> msgs;
      if (!net::DecodeServerFrame(f->data(), f->size(), msgs)) continue;
      for (auto& m : msgs)
        if (done(m)) return;
    }
  }
  template <class T> static std::optional<T> ReadUntil(RawWsClient& r, double timeout = 5) {
    std::optional<T> got;
    ReadMessages(r, timeout, [&](room::ServerMessage& m) {
      if (auto* t = std::get_if<T>(&m)) got = *t;
      return got.has_value();
    });
    return got;
  }
  // A raw client in room `name` (created when `create`).
  std::unique_ptr<RawWsClient> InRoom(const std::string& name, bool create, bool visible = true) {
    auto r = Raw();
    if (create) r->SendBinary(Frame(room::CreateRoom{name, 16, visible, true, {}, {}}));
    else r->SendBinary(Frame(room::JoinRoom{name}));
    EXPECT_TRUE(ReadUntil<room::Joined>(*r).has_value()) << name;
    return r;
  }
  // Waits for the server's figures to satisfy `ok`.
  bool WaitStats(const std::function<bool(const ServerStats&)>& ok) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      if (ok(server->LastStats())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

// Nothing about a room that is not listed reaches a lobby member: not when it is made, not
// when it changes, not when it goes.
TEST_F(Abuse, PrivateRoomsNeverReachTheLobby) {
  Start();
  auto lobby = Raw();
  lobby->SendBinary(Frame(room::JoinLobby{}));
  ASSERT_TRUE(ReadUntil<room::LobbyJoined>(*lobby).has_value());
  std::vector<std::string> names;
  // Reads the lobby's list changes until `room` is added (or removed).
  auto until = [&](const std::string& room, bool removed) {
    bool seen = false;
    ReadMessages(*lobby, 5, [&](room::ServerMessage& m) {
      if (auto* l = std::get_if<room::RoomList>(&m)) {
        for (auto& r : l->rooms) names.push_back(r.name), seen |= !removed && r.name == room;
        for (auto& n : l->removed) names.push_back(n), seen |= removed && n == room;
      }
      return seen;
    });
    return seen;
  };
  auto priv = InRoom("Private4711", true, false);
  priv->SendBinary(Frame(room::SetRoomProps{{{"Two", room::PropValue{std::string("Private4711")}}}}));
  auto joiner = InRoom("Private4711", false);
  joiner.reset();
  // A public room's arrival and removal show that the lobby is being told of changes.
  auto pub = InRoom("Public1", true, true);
  EXPECT_TRUE(until("Public1", false));
  priv.reset();
  pub.reset();
  EXPECT_TRUE(until("Public1", true));
  for (auto& n : names) EXPECT_NE(n, "Private4711");
}

// One frame asking for the lobby 190 times gets one answer, not 190 copies of the list.
TEST_F(Abuse, ARepeatedJoinLobbyIsAnsweredOnce) {
  ServerOptions o = Defaults();
  o.maxBacklogBytes = 64 * 1024;
  Start(o);
  std::vector<std::unique_ptr<RawWsClient>> rooms;
  for (int i = 0; i < 8; ++i) {
    auto r = Raw();
    r->SendBinary(Frame(room::CreateRoom{"listed-" + std::to_string(i), 4, true, true,
                                         {{"k", room::PropValue{std::string(400, 'x')}}}, {"k"}}));
    ASSERT_TRUE(ReadUntil<room::Joined>(*r).has_value());
    rooms.push_back(std::move(r));
  }
  auto a = Raw();
  std::string many;
  for (int i = 0; i < 190; ++i) net::EncodeClient(room::JoinLobby{}, many);
  net::EncodeClient(room::TimeRequest{3}, many);  // answered after everything before it
  a->SendBinary(many);
  int joined = 0, lists = 0;
  bool answered = false;
  ReadMessages(*a, 5, [&](room::ServerMessage& m) {
    joined += std::holds_alternative<room::LobbyJoined>(m);
    if (auto* l = std::get_if<room::RoomList>(&m)) lists += l->full;
    answered = std::holds_alternative<room::TimeReply>(m);
    return answered;
  });
  EXPECT_TRUE(answered);  // still connected
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(lists, 1);
}

// One member's burst of large calls, each inside the frame, rate and burst limits, must not
// get the other members of its room cut off; the sender is slowed or dropped instead.
TEST_F(Abuse, OneSendersBurstDoesNotCutOffItsRoom) {
  Start();
  auto sender = InRoom("burst", true);
  std::vector<std::unique_ptr<RawWsClient>> receivers;
  for (int i = 0; i < 3; ++i) receivers.push_back(InRoom("burst", false));
  // Each receiver reads everything, as a healthy client does, until it sees the marker.
  std::atomic<int> marked{0};
  std::vector<std::thread> readers;
  for (auto& r : receivers)
    readers.emplace_back([&, c = r.get()] {
      ReadMessages(*c, 30, [&](room::ServerMessage& m) {
        auto* e = std::get_if<room::RpcEvent>(&m);
        if (e && e->method == "Mark") {
          ++marked;
          return true;
        }
        return false;
      });
    });
  const std::string big = Frame(room::RpcCall{room::RpcTarget::Others, 1, "Hit", {std::string(65000, 'b')}});
  for (int i = 0; i < 190; ++i)
    if (!sender->SendBinary(big)) break;
  // The marker comes from the first receiver, after the burst: every receiver must still be
  // there to see it (the one that sends it sees the others' copies are fine by its own read).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto marker = InRoom("burst", false);
  marker->SendBinary(Frame(room::RpcCall{room::RpcTarget::Others, 1, "Mark", {}}));
  for (auto& t : readers) t.join();
  EXPECT_EQ(marked.load(), 3);
}

// Connect, create, drop, again and again: the rooms must not pile up until the service is
// full, and one address may not hold more than its share of rooms.
TEST_F(Abuse, ConnectCreateDropCannotFillTheService) {
  ServerOptions o = Defaults();
  o.service.limits.maxRooms = 40;
  o.service.limits.roomCreationsPerMinute = 1000;  // this test is about rooms held
  Start(o);
  for (int i = 0; i < 60; ++i) {
    auto r = Raw();
    r->SendBinary(Frame(room::CreateRoom{"drop-" + std::to_string(i), 4, false, true, {}, {}}));
    auto j = ReadUntil<room::Joined>(*r);
    ASSERT_TRUE(j.has_value()) << i;
  }
  // Rooms held by connections that stay: up to the limit per address, then refused.
  std::vector<std::unique_ptr<RawWsClient>> held;
  for (int i = 0; i < o.service.limits.maxRoomsPerAddress; ++i)
    held.push_back(InRoom("held-" + std::to_string(i), true));
  auto more = Raw();
  more->SendBinary(Frame(room::CreateRoom{"one-too-many", 4, true, true, {}, {}}));
  auto failed = ReadUntil<room::CreateFailed>(*more);
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->reason.find("from your address"), std::string::npos) << failed->reason;
  // The creators go, and with them their rooms: the address may create again.
  held.clear();
  EXPECT_TRUE(WaitStats([](const ServerStats& s) { return s.rooms == 0; }));
  more->SendBinary(Frame(room::CreateRoom{"now-there-is-room", 4, true, true, {}, {}}));
  EXPECT_TRUE(ReadUntil<room::Joined>(*more).has_value());
}

// Creating rooms is limited per address in time too.
TEST_F(Abuse, RoomCreationsPerAddressAreLimitedInTime) {
  ServerOptions o = Defaults();
  o.service.limits.roomCreationsPerMinute = 8;  // a burst of 2
  Start(o);
  int made = 0, refused = 0;
  for (int i = 0; i < 6; ++i) {
    auto r = Raw();
    r->SendBinary(Frame(room::CreateRoom{"t-" + std::to_string(i), 4, false, true, {}, {}}));
    bool done = false;
    ReadMessages(*r, 5, [&](room::ServerMessage& m) {
      if (std::holds_alternative<room::Joined>(m)) ++made, done = true;
      if (auto* f = std::get_if<room::CreateFailed>(&m)) {
        EXPECT_NE(f->reason.find("too many rooms created"), std::string::npos) << f->reason;
        ++refused, done = true;
      }
      return done;
    });
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(refused, 4);
}

// Guessing private names: reconnecting does not reset the count, a taken name in CreateRoom
// counts like a failed join, and both show in the figures.
TEST_F(Abuse, GuessingNamesIsLimitedPerAddressAcrossConnections) {
  Start();
  auto owner = InRoom("Private0042", true, false);
  int failed = 0, paused = 0;
  auto tryJoin = [&](RawWsClient& r, const std::string& name) {
    r.SendBinary(Frame(room::JoinRoom{name}));
    auto f = ReadUntil<room::JoinFailed>(r);
    ASSERT_TRUE(f.has_value());
    if (f->reason.find("too many failed join attempts") != std::string::npos) ++paused;
    else ++failed;
  };
  // Three guesses a connection, well under the limit per connection.
  for (int c = 0; c < 4; ++c) {
    auto r = Raw();
    for (int g = 0; g < 3; ++g) tryJoin(*r, "Private" + std::to_string(1000 + 3 * c + g));
  }
  EXPECT_EQ(failed, 10);  // the address's bucket
  EXPECT_EQ(paused, 2);
  // A new connection finds even the right name refused for now.
  auto late = Raw();
  late->SendBinary(Frame(room::JoinRoom{"Private0042"}));
  auto f = ReadUntil<room::JoinFailed>(*late);
  ASSERT_TRUE(f.has_value());
  EXPECT_NE(f->reason.find("too many failed join attempts"), std::string::npos);
  // And creating under a taken name is refused the same way, telling nothing.
  late->SendBinary(Frame(room::CreateRoom{"Private0042", 2, false, true, {}, {}}));
  auto cf = ReadUntil<room::CreateFailed>(*late);
  ASSERT_TRUE(cf.has_value());
  EXPECT_NE(cf->reason.find("too many failed join attempts"), std::string::npos) << cf->reason;
  EXPECT_TRUE(WaitStats([](const ServerStats& s) { return s.totals.failedJoins == 10 && s.totals.guessesPaused >= 4; }));
}

TEST_F(Abuse, TakenNamesCountAsFailedJoins) {
  Start();
  auto owner = InRoom("Private0001", true, false);
  auto prober = Raw();
  for (int i = 0; i < 10; ++i) {
    prober->SendBinary(Frame(room::CreateRoom{"Private0001", 2, false, true, {}, {}}));
    auto cf = ReadUntil<room::CreateFailed>(*prober);
    ASSERT_TRUE(cf.has_value());
    EXPECT_NE(cf->reason.find("exists"), std::string::npos);
  }
  prober->SendBinary(Frame(room::JoinRoom{"Private9999"}));
  auto f = ReadUntil<room::JoinFailed>(*prober);
  ASSERT_TRUE(f.has_value());
  EXPECT_NE(f->reason.find("too many failed join attempts"), std::string::npos);
  EXPECT_TRUE(WaitStats([](const ServerStats& s) { return s.totals.nameCollisions == 10; }));
}

// Room state is capped: a write past a cap is refused with a reason to the writer, nothing
// of it reaches the others, and a newcomer's Joined stays small.
TEST_F(Abuse, RoomStateIsCappedAndNewcomersStillJoin) {
  Start();
  const room::ServiceLimits lim;
  auto a = InRoom("state", true);
  const std::string chunk(6000, 's');
  struct Case {
    const char* what;
    std::function<room::ClientMessage(int)> write;
    const char* request;
  };
  const Case cases[] = {
      {"room properties", [&](int i) { return room::ClientMessage{room::SetRoomProps{{{"k" + std::to_string(i), room::PropValue{chunk}}}}}; }, "SetRoomProps"},
      {"player properties", [&](int i) { return room::ClientMessage{room::SetPlayerProps{1, {{"p" + std::to_string(i), room::PropValue{chunk}}}}}; }, "SetPlayerProps"},
      {"objects", [&](int i) { return room::ClientMessage{room::Instantiate{10001 + i, 1, "Token", {}, {}, 0, {chunk}}}; }, "Instantiate"},
  };
  for (const Case& c : cases) {
    int denied = 0;
    for (int i = 0; i < 40 && denied == 0; ++i) {
      a->SendBinary(Frame(c.write(i)));
      a->SendBinary(Frame(room::TimeRequest{double(i)}));
      ReadMessages(*a, 5, [&](room::ServerMessage& m) {
        if (auto* d = std::get_if<room::Denied>(&m)) {
          EXPECT_EQ(d->request, c.request) << c.what;
          EXPECT_NE(d->reason.find("bytes"), std::string::npos) << d->reason;
          ++denied;
        }
        return std::holds_alternative<room::TimeReply>(m);
      });
    }
    EXPECT_EQ(denied, 1) << c.what;
  }
  // The listed keys are capped at creation.
  auto b = Raw();
  b->SendBinary(Frame(room::CreateRoom{"listed", 4, true, true, {{"big", room::PropValue{std::string(600, 'l')}}}, {"big"}}));
  auto cf = ReadUntil<room::CreateFailed>(*b);
  ASSERT_TRUE(cf.has_value());
  EXPECT_NE(cf->reason.find("listed in the lobby"), std::string::npos);
  // A newcomer gets the whole room in one small message.
  auto n = Raw();
  n->SendBinary(Frame(room::JoinRoom{"state"}));
  auto f = n->Read(5);
  ASSERT_TRUE(f.has_value());
  EXPECT_LT(f->size(), lim.maxRoomPropsBytes + 16 * lim.maxPlayerPropsBytes + lim.maxObjectBytesPerRoom);
  std::vector<room::ServerMessage> msgs;
  ASSERT_TRUE(net::DecodeServerFrame(f->data(), f->size(), msgs));
  ASSERT_TRUE(std::holds_alternative<room::Joined>(msgs.at(0)));
}

// A long room list comes in pages, none of them large; together they are the whole list.
TEST_F(Abuse, TheLobbyListComesInSmallPages) {
  ServerOptions o = Defaults();
  o.service.limits.maxRoomsPerAddress = 0;  // many rooms from this one address
  Start(o);
  std::vector<std::unique_ptr<RawWsClient>> rooms;
  const int count = 120;
  for (int i = 0; i < count; ++i) {
    auto r = Raw();
    r->SendBinary(Frame(room::CreateRoom{"page-" + std::to_string(i), 4, true, true,
                                         {{"k", room::PropValue{std::string(450, 'p')}}}, {"k"}}));
    ASSERT_TRUE(ReadUntil<room::Joined>(*r).has_value());
    rooms.push_back(std::move(r));
  }
  auto lobby = Raw();
  lobby->SendBinary(Frame(room::JoinLobby{}));
  std::set<std::string> seen;
  int pages = 0;
  bool firstFull = false;
  ReadMessages(*lobby, 5, [&](room::ServerMessage& m) {
    if (auto* l = std::get_if<room::RoomList>(&m)) {
      if (pages++ == 0) firstFull = l->full;
      else EXPECT_FALSE(l->full);
      std::string bytes;
      net::EncodeServer(*l, bytes);
      EXPECT_LT(bytes.size(), 32u * 1024);
      for (auto& r : l->rooms) seen.insert(r.name);
    }
    return static_cast<int>(seen.size()) == count;
  });
  EXPECT_TRUE(firstFull);
  EXPECT_GT(pages, 1);
  EXPECT_EQ(static_cast<int>(seen.size()), count);
}

// Unfinished messages: held only for a while, and within a budget for the whole server.
TEST_F(Abuse, UnfinishedMessagesAreTimedOutAndBudgeted) {
  ServerOptions o = Defaults();
  o.messageTimeout = 1;
  o.maxPartialBytes = 100 * 1024;
  o.pingInterval = 100;
  o.idleTimeout = 200;
  Start(o);
  const std::string piece(60 * 1024, 'f');
  {
    // Fragments, then only pings: closed once the message has taken too long.
    auto r = Raw();
    ASSERT_TRUE(r->SendRaw(ClientFrame(2, false, piece.substr(0, 1000))));
    EXPECT_TRUE(WaitStats([](const ServerStats& s) { return s.partialBytes > 0; }));
    for (int i = 0; i < 10; ++i) {
      r->SendRaw(ClientFrame(9, true, "hi"));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(r->WaitClosed(6));
    EXPECT_EQ(r->closeCode(), 1008);
  }
  {
    // Two connections holding 60 KiB each: the second passes the server's budget.
    auto first = Raw();
    auto second = Raw();
    ASSERT_TRUE(first->SendRaw(ClientFrame(2, false, piece)));
    ASSERT_TRUE(WaitStats([](const ServerStats& s) { return s.partialBytes >= 60 * 1024; }));
    ASSERT_TRUE(second->SendRaw(ClientFrame(2, false, piece)));
    EXPECT_TRUE(second->WaitClosed(3));
    EXPECT_EQ(second->closeCode(), 1013);
  }
  EXPECT_TRUE(WaitStats([](const ServerStats& s) { return s.partialBytes == 0 && s.partialClosed >= 2; }));
}

// Pongs are output too: a client that pings without reading is cut off like any other
// client whose backlog passes the limit.
TEST_F(Abuse, PingingWithoutReadingIsCutOff) {
  ServerOptions o = Defaults();
  o.socketSendBuffer = 8192;
  o.maxBacklogBytes = 64 * 1024;
  Start(o);
  auto r = std::make_unique<RawWsClient>();
  r->SetReceiveBuffer(4096);
  ASSERT_TRUE(r->Connect("127.0.0.1", port));
  std::string pings;
  for (int i = 0; i < 4000; ++i) pings += ClientFrame(9, true, std::string(125, 'p'));  // 500 KB of pongs
  // The server may cut the connection off before all of it is written: a failed send is
  // the outcome this test looks for, not a fault of the test.
  r->SendRaw(pings);
  EXPECT_TRUE(r->WaitClosed(10));
  EXPECT_LT(r->pongs(), 4000);
}

// A close frame the server may not echo is answered with a protocol error.
TEST_F(Abuse, BadCloseFramesAreAnsweredWithAProtocolError) {
  Start();
  struct Case {
    const char* what;
    std::string body;
    int answer;
  };
  const Case cases[] = {
      {"one byte", std::string(1, '\x03'), 1002},
      {"status 0", std::string("\x00\x00", 2), 1002},
      {"status 1005", std::string("\x03\xED", 2), 1002},
      {"reason not UTF-8", std::string("\x03\xE8\xC3", 3), 1002},
      {"normal", std::string("\x03\xE8" "bye", 5), 1000},
      {"application status", std::string("\x0F\xA0", 2), 4000},
  };
  for (const Case& c : cases) {
    auto r = Raw();
    ASSERT_TRUE(r->SendRaw(ClientFrame(8, true, c.body))) << c.what;
    EXPECT_TRUE(r->WaitClosed(3)) << c.what;
    EXPECT_EQ(r->closeCode(), c.answer) << c.what;
  }
}

// A nickname longer than the limit is cut before a character, never inside one.
TEST_F(Abuse, LongNicknamesAreCutOnACharacterBoundary) {
  Start();
  auto host = InRoom("names", true);
  auto guest = std::make_unique<RawWsClient>();
  ASSERT_TRUE(guest->Connect("127.0.0.1", port));
  const std::string nick = std::string(63, 'n') + "\xC3\xA9";  // 65 bytes, the last character 2
  guest->SendBinary(Frame(room::Hello{room::kProtocolVersion, "v1.0", nick}));
  guest->SendBinary(Frame(room::JoinRoom{"names"}));
  auto entered = ReadUntil<room::PlayerEntered>(*host);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->player.nickName, std::string(63, 'n'));
  guest->SendBinary(Frame(room::SetNickName{std::string(62, 'm') + "\xE2\x82\xAC"}));  // 65 bytes again
  auto changed = ReadUntil<room::NickChanged>(*host);
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(changed->nickName, std::string(62, 'm'));
  EXPECT_TRUE(net::ValidUtf8(changed->nickName));
}

// A ping between the fragments of a message as large as a connection may send is no reason
// to close it: control frames are not part of the message.
TEST_F(Abuse, APingBetweenFragmentsOfTheLargestMessageIsServed) {
  ServerOptions o = Defaults();
  o.service.limits.maxFrameBytes = 4096;
  Start(o);
  auto r = Raw();
  const std::string quarter(4096, 'q');
  std::string bytes = ClientFrame(2, false, quarter);
  for (int i = 0; i < 3; ++i) bytes += ClientFrame(0, false, quarter);  // exactly four times the frame limit
  bytes += ClientFrame(9, true, "mid");
  bytes += ClientFrame(0, true, "");
  ASSERT_TRUE(r->SendRaw(bytes));
  r->SendBinary(Frame(room::TimeRequest{9}));
  auto reply = ReadUntil<room::TimeReply>(*r);
  ASSERT_TRUE(reply.has_value());  // the message itself is dropped as oversized; the connection stays
  EXPECT_EQ(reply->clientTime, 9);
  EXPECT_EQ(r->pongs(), 1);
}

}  // namespace
