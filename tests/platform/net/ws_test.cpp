// ws_test.cpp - the client API and the room server over real WebSocket on a loopback port:
// the full scenario, and everything a hostile or broken client may send.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "net_harness.h"
#include "platform/net/raw_ws.h"
#include "platform/net/wire.h"
#include "platform/net/ws_client.h"
#include "platform/net/ws_server.h"

namespace nettest {
namespace {

struct WsFixture : ::testing::Test {
  std::unique_ptr<RoomServer> server;
  std::thread loop;
  int port = 0;
  std::vector<std::unique_ptr<Device>> devs;
  Stepper st;

  void StartServer(ServerOptions o = Defaults()) {
    server = std::make_unique<RoomServer>(o);
    std::string err;
    ASSERT_TRUE(server->Listen("127.0.0.1:0", &err)) << err;
    port = server->port();
    loop = std::thread([this] { server->Run(); });
    st.tick = [] { std::this_thread::sleep_for(std::chrono::microseconds(500)); };
  }
  static ServerOptions Defaults() {
    ServerOptions o;
    o.service.limits.maxFrameBytes = 4096;
    o.service.limits.strikesToClose = 5;
    // The tests step their Worlds many times faster than real time, so their clients send
    // far more per real second than a game would.
    o.service.limits.messagesPerSecond = 5000;
    o.service.limits.messageBurst = 10000;
    o.handshakeTimeout = 0.5;
    return o;
  }
  void TearDown() override {
    devs.clear();
    if (server) {
      server->Stop();
      loop.join();
    }
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
  Device& Add() {
    devs.push_back(std::make_unique<Device>(devs.size() + 1));
    devs.back()->net->settings.serverUrl = Url();
    st.devices.push_back(devs.back().get());
    return *devs.back();
  }
  void Connect(Device& d, const std::string& nick) {
    d.net->SetNickName(nick);
    ASSERT_TRUE(d.net->ConnectUsingSettings("v1.0"));
    ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("connected"); }, 4000));
  }
  // A raw client that has said hello (with a small receive buffer when one is given).
  std::unique_ptr<RawWsClient> Raw(int receiveBuffer = 0) {
    auto r = std::make_unique<RawWsClient>();
    if (receiveBuffer > 0) r->SetReceiveBuffer(receiveBuffer);
    EXPECT_TRUE(r->Connect("127.0.0.1", port));
    std::string f;
    net::EncodeClient(room::Hello{room::kProtocolVersion, "v1.0", "raw"}, f);
    r->SendBinary(f);
    auto reply = r->Read(3);
    std::vector<room::ServerMessage> msgs;
    EXPECT_TRUE(reply && net::DecodeServerFrame(reply->data(), reply->size(), msgs));
    EXPECT_TRUE(!msgs.empty() && std::holds_alternative<room::Welcome>(msgs[0]));
    return r;
  }
  // Reads frames until one holds a message of type T.
  template <class T> std::optional<T> ReadUntil(RawWsClient& r, double timeout = 3) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
      auto f = r.Read(timeout);
      if (!f) return std::nullopt;
      std::vector<room::ServerMessage> msgs;
      if (!net::DecodeServerFrame(f->data(), f->size(), msgs)) continue;
      for (auto& m : msgs)
        if (auto* t = std::get_if<T>(&m)) return *t;
    }
    return std::nullopt;
  }
  // A NetClient device sitting in room "r" as its master client.
  Device& Host() {
    Device& d = Add();
    Connect(d, "Host");
    d.net->CreateRoom("r");
    EXPECT_TRUE(st.StepUntil([&] { return d.net->InRoom(); }, 4000));
    return d;
  }
};

TEST_F(WsFixture, EveryOperationAndCallbackThroughTheServer) {
  StartServer();
  for (int i = 0; i < 4; ++i) Add();
  const std::string url = Url();
  RunRoomScenario([url](NetClient& n) { n.settings.serverUrl = url; }, st,
                  {devs[0].get(), devs[1].get(), devs[2].get(), devs[3].get()});
}

TEST_F(WsFixture, WithSendThreadsEveryOperationStillWorksAndShutdownTellsEveryone) {
  ServerOptions o = Defaults();
  o.sendThreads = 2;
  StartServer(o);
  for (int i = 0; i < 4; ++i) Add();
  const std::string url = Url();
  RunRoomScenario([url](NetClient& n) { n.settings.serverUrl = url; }, st,
                  {devs[0].get(), devs[1].get(), devs[2].get(), devs[3].get()});
  auto r = Raw();
  server->Stop("maintenance");
  auto bye = ReadUntil<room::Refused>(*r);
  ASSERT_TRUE(bye.has_value());
  EXPECT_EQ(bye->reason, "maintenance");
  EXPECT_TRUE(r->WaitClosed(3));
}

TEST_F(WsFixture, AnotherGameVersionIsRefusedWithAReason) {
  StartServer();
  Device& d = Add();
  d.net->ConnectUsingSettings("v2.0");
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("disconnected"); }, 4000));
  EXPECT_NE(d.probe->lastReason.find("game version \"v2.0\" is not served here"), std::string::npos);
}

TEST_F(WsFixture, NoServerThereIsADisconnectWithAReason) {
  StartServer();
  Device& d = Add();
  d.net->settings.serverUrl = "ws://127.0.0.1:1/";
  d.net->ConnectUsingSettings("v1.0");
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("disconnected"); }, 4000));
  EXPECT_NE(d.probe->lastReason.find("cannot connect"), std::string::npos);
  Device& e = Add();
  e.net->settings.serverUrl = "http://nope";
  e.net->ConnectUsingSettings("v1.0");
  ASSERT_TRUE(st.StepUntil([&] { return e.probe->Has("disconnected"); }, 100));
  EXPECT_NE(e.probe->lastReason.find("bad server address"), std::string::npos);
}

TEST_F(WsFixture, RandomAndTruncatedFramesAreDroppedAndRepeatedAbuseCloses) {
  StartServer();
  Device& host = Host();
  std::mt19937 rng(7);
  // A valid frame cut short, then bytes of every kind: each is one strike.
  std::string good;
  net::EncodeClient(room::RpcCall{room::RpcTarget::All, 1, "Ping", {}}, good);
  auto r = Raw();
  ASSERT_TRUE(r->SendBinary(good.substr(0, good.size() - 2)));
  ASSERT_TRUE(r->SendText("not binary"));
  for (int i = 0; i < 10; ++i) {
    std::string junk(1 + rng() % 200, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng());
    if (!r->SendBinary(junk)) break;
  }
  EXPECT_TRUE(r->WaitClosed(3));
  // The server lives on and still serves its room.
  Device& b = Add();
  Connect(b, "B");
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && host.net->PlayerList().size() == 2; }, 4000));
}

TEST_F(WsFixture, ManyRandomFramesNeverUpsetTheServer) {
  ServerOptions o = Defaults();
  o.service.limits.strikesToClose = 1000000;  // keep the connection to feed it everything
  StartServer(o);
  std::mt19937 rng(11);
  auto r = Raw();
  std::string base;
  net::EncodeClient(room::CreateRoom{"x", 2, true, true, {{"k", room::PropValue{int32_t{1}}}}, {"k"}}, base);
  for (int i = 0; i < 2000; ++i) {
    std::string f = base;
    // Flip, cut or extend: the decoder must reject or accept, never misbehave.
    switch (rng() % 3) {
      case 0: f[rng() % f.size()] = static_cast<char>(rng()); break;
      case 1: f.resize(rng() % f.size() + 1); break;
      default: f += static_cast<char>(rng()); break;
    }
    ASSERT_TRUE(r->SendBinary(f));
  }
  std::string ping;
  net::EncodeClient(room::TimeRequest{42}, ping);
  // Rate limiting may drop a few more: ask until one answer comes.
  std::optional<room::TimeReply> reply;
  for (int i = 0; i < 30 && !reply; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    r->SendBinary(ping);
    reply = ReadUntil<room::TimeReply>(*r, 0.5);
  }
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->clientTime, 42);
}

TEST_F(WsFixture, OversizedFramesAreDroppedThenClose) {
  StartServer();
  auto r = Raw();
  ASSERT_TRUE(r->SendBinary(std::string(5000, 'x')));  // over 4096: dropped, counted
  std::string ping;
  net::EncodeClient(room::TimeRequest{1}, ping);
  r->SendBinary(ping);
  EXPECT_TRUE(ReadUntil<room::TimeReply>(*r).has_value());  // still connected
  r->SendBinary(std::string(20000, 'x'));  // far over: the connection goes at once
  EXPECT_TRUE(r->WaitClosed(3));
}

TEST_F(WsFixture, TheServerStampsTheSenderAndRefusesForgedEvents) {
  StartServer();
  Device& host = Host();
  auto r = Raw();
  std::string f;
  net::EncodeClient(room::JoinRoom{"r"}, f);
  r->SendBinary(f);
  auto joined = ReadUntil<room::Joined>(*r);
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->actor, 2);
  // A server message sent by a client (here a call claiming to come from actor 1) is not
  // a client message at all: dropped.
  std::string forged;
  net::EncodeServer(room::RpcEvent{1, 1, "Ping", {}}, forged);
  r->SendBinary(forged);
  // Instantiating in actor 1's id block is refused too.
  std::string theft;
  net::EncodeClient(room::Instantiate{10001, 1, "Token", {}, {}, 0, {}}, theft);
  r->SendBinary(theft);
  std::string call;
  net::EncodeClient(room::RpcCall{room::RpcTarget::Others, 1, "Ping", {}}, call);
  r->SendBinary(call);
  ASSERT_TRUE(st.StepUntil([&] { return host.probe->calls.size() == 1; }, 4000));
  EXPECT_EQ(host.probe->calls[0], "Ping from 2");
  st.Rounds(50);
  EXPECT_EQ(host.probe->calls.size(), 1u);
  EXPECT_EQ(host.FindToken(), nullptr);
}

TEST_F(WsFixture, MessagesOverTheRateAreDroppedAndAFloodCloses) {
  ServerOptions o = Defaults();
  o.service.limits.messagesPerSecond = 20;
  o.service.limits.messageBurst = 40;
  StartServer(o);
  auto r = Raw();
  std::string flood;
  for (int i = 0; i < 100; ++i) net::EncodeClient(room::TimeRequest{double(i)}, flood);
  r->SendBinary(flood);
  int answers = 0;
  while (auto f = r->Read(2)) {
    std::vector<room::ServerMessage> msgs;
    if (net::DecodeServerFrame(f->data(), f->size(), msgs))
      for (auto& m : msgs) answers += std::holds_alternative<room::TimeReply>(m);
  }
  EXPECT_GE(answers, 39);  // the burst, less the hello
  EXPECT_LE(answers, 41);
  EXPECT_TRUE(r->WaitClosed(2));
}

TEST_F(WsFixture, FailedJoinsByNameAreLimited) {
  ServerOptions o = Defaults();
  o.service.limits.failedJoinsPerMinute = 3;
  StartServer(o);
  Host();
  Device& b = Add();
  Connect(b, "B");
  for (int i = 0; i < 3; ++i) {
    b.probe->events.clear();
    b.net->JoinRoom("Private" + std::to_string(i));
    ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }, 4000));
    EXPECT_NE(b.probe->lastReason.find("no such room"), std::string::npos);
  }
  // Now even the right name is refused for a while: guessing does not pay.
  b.probe->events.clear();
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }, 4000));
  EXPECT_NE(b.probe->lastReason.find("too many failed join attempts"), std::string::npos);
}

// A client frame written by hand: masked with a fixed key, any opcode and final bit.
std::string ClientFrame(uint8_t opcode, bool fin, const std::string& payload, uint8_t firstByteExtra = 0) {
  std::string f;
  f.push_back(static_cast<char>((fin ? 0x80 : 0) | firstByteExtra | opcode));
  const size_t n = payload.size();
  if (n < 126) {
    f.push_back(static_cast<char>(0x80 | n));
  } else {
    f.push_back(static_cast<char>(0x80 | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xFF));
  }
  const char key[4] = {0x3C, 0x5A, 0x00, 0x7F};
  f.append(key, 4);
  for (size_t i = 0; i < n; ++i) f.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  return f;
}

TEST_F(WsFixture, FragmentedMessagesAndControlFramesBetweenThemAreServed) {
  StartServer();
  RawWsClient r;
  ASSERT_TRUE(r.Connect("127.0.0.1", port));
  std::string hello;
  net::EncodeClient(room::Hello{room::kProtocolVersion, "v1.0", "frag"}, hello);
  const size_t a = hello.size() / 3, b = 2 * hello.size() / 3;
  // Three pieces with a ping between them, all in one write: the server must cut the
  // stream into frames itself, answer the ping, and put the message back together.
  ASSERT_TRUE(r.SendRaw(ClientFrame(2, false, hello.substr(0, a)) + ClientFrame(9, true, "hi") +
                        ClientFrame(0, false, hello.substr(a, b - a)) + ClientFrame(0, true, hello.substr(b))));
  EXPECT_TRUE(ReadUntil<room::Welcome>(r).has_value());
  EXPECT_EQ(r.pongs(), 1);
  // A frame written one byte at a time is just as good.
  std::string ask;
  net::EncodeClient(room::TimeRequest{7}, ask);
  for (char ch : ClientFrame(2, true, ask)) ASSERT_TRUE(r.SendRaw(std::string(1, ch)));
  auto reply = ReadUntil<room::TimeReply>(r);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->clientTime, 7);
}

TEST_F(WsFixture, FramesNoClientMaySendCloseTheConnection) {
  StartServer();
  Device& host = Host();
  std::string ask;
  net::EncodeClient(room::TimeRequest{1}, ask);
  std::string unmasked = ClientFrame(2, true, ask);
  unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"unmasked", unmasked}, Case{"reserved bit", ClientFrame(2, true, ask, 0x40)},
                        Case{"unknown opcode", ClientFrame(3, true, ask)},
                        Case{"continuation with nothing to continue", ClientFrame(0, true, ask)},
                        Case{"a new message inside a fragmented one",
                             ClientFrame(2, false, ask) + ClientFrame(2, true, ask)},
                        Case{"ping over 125 bytes", ClientFrame(9, true, std::string(126, 'p'))}}) {
    auto r = Raw();
    ASSERT_TRUE(r->SendRaw(c.bytes)) << c.what;
    EXPECT_TRUE(r->WaitClosed(3)) << c.what;
  }
  // The room lives on.
  Device& b = Add();
  Connect(b, "B");
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && host.net->PlayerList().size() == 2; }, 4000));
}

// A client that reads slowly gets everything in order once it reads; one that never reads
// is cut off when its backlog passes the limit, and the room goes on. Socket buffers are
// kept small so that the server's writes find the sockets full.
TEST_F(WsFixture, SlowReadersGetEverythingInOrderAndNonReadersAreCutOff) {
  for (int sendThreads : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "send threads " << sendThreads);
    ServerOptions o = Defaults();
    o.sendThreads = sendThreads;
    o.socketSendBuffer = 8192;
    o.maxBacklogBytes = 256 * 1024;
    StartServer(o);
    auto sender = Raw();
    std::string f;
    net::EncodeClient(room::CreateRoom{"slow", 4, true, true, {}, {}}, f);
    sender->SendBinary(f);
    ASSERT_TRUE(ReadUntil<room::Joined>(*sender).has_value());
    auto reader = Raw(4096);
    f.clear();
    net::EncodeClient(room::JoinRoom{"slow"}, f);
    reader->SendBinary(f);
    ASSERT_TRUE(ReadUntil<room::Joined>(*reader).has_value());
    auto flood = [&](int from, int count) {
      for (int i = from; i < from + count; ++i) {
        std::string call;
        net::EncodeClient(room::RpcCall{room::RpcTarget::All, 1, "Hit", {int32_t{i}, std::string(3000, 'p')}}, call);
        ASSERT_TRUE(sender->SendBinary(call));
      }
    };
    // Read until `until` calls have come or nothing more comes; returns the numbers seen.
    auto drain = [&](int until) {
      std::vector<int32_t> seen;
      while (static_cast<int>(seen.size()) < until) {
        auto frame = reader->Read(2);
        if (!frame) break;
        std::vector<room::ServerMessage> msgs;
        if (!net::DecodeServerFrame(frame->data(), frame->size(), msgs)) continue;
        for (auto& m : msgs)
          if (auto* e = std::get_if<room::RpcEvent>(&m)) seen.push_back(std::get<int32_t>(e->args.at(0)));
      }
      return seen;
    };

    flood(0, 60);  // 180 KiB: far more than the socket buffers, under the backlog limit
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int32_t> seen = drain(60);
    ASSERT_EQ(seen.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);

    flood(60, 200);  // 600 KiB unread: over the limit
    seen = drain(200);
    EXPECT_LT(seen.size(), 200u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int32_t>(60 + i));  // no gap before the cut
    f.clear();
    net::EncodeClient(room::TimeRequest{5}, f);
    sender->SendBinary(f);
    EXPECT_TRUE(ReadUntil<room::TimeReply>(*sender).has_value());

    sender.reset();
    reader.reset();
    server->Stop();
    loop.join();
    server.reset();
  }
}

// Out of descriptors, a waiting connection cannot be accepted: the server must not spin on
// it, and it takes the connection once descriptors are free again.
TEST_F(WsFixture, RunningOutOfDescriptorsPausesAcceptingAndRecovers) {
  StartServer();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  int highest = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    highest = std::max(highest, std::stoi(e.path().filename().string()));
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(highest + 16);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Use up every descriptor, then free one for the client's own socket: the server's
  // accept finds none left.
  RawWsClient r;  // its own event loop's descriptors first
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
  ASSERT_FALSE(filler.empty());
  ::close(filler.back());
  filler.pop_back();
  const bool tcp = r.ConnectTcp("127.0.0.1", port);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const uint64_t errors = server->AcceptErrors();
  for (int fd : filler) ::close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  ASSERT_TRUE(tcp);
  EXPECT_GE(errors, 1u);
  EXPECT_LE(errors, 10u);  // about one try every 100 ms, not a busy loop
  // Descriptors are back: the waiting connection is served.
  RawWsClient again;
  EXPECT_TRUE(again.Connect("127.0.0.1", port));
}

TEST_F(WsFixture, NotWebSocketOrSilentBeforeTheHandshakeIsClosed) {
  StartServer();
  RawWsClient garbage;
  ASSERT_TRUE(garbage.ConnectTcp("127.0.0.1", port));
  garbage.SendRaw("\x16\x03\x01 definitely not an HTTP upgrade\r\n\r\n");
  EXPECT_TRUE(garbage.WaitClosed(3));
  RawWsClient silent;
  ASSERT_TRUE(silent.ConnectTcp("127.0.0.1", port));
  EXPECT_TRUE(silent.WaitClosed(3));  // the handshake timeout is 0.5 s here
}

TEST_F(WsFixture, SilentConnectionsArePingedThenClosed) {
  ServerOptions o = Defaults();
  o.pingInterval = 0.5;
  o.idleTimeout = 1.5;
  StartServer(o);
  Device& d = Add();
  Connect(d, "Polled");
  auto r = Raw();  // never reads, so never answers pings
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) st.Round();
  EXPECT_TRUE(r->WaitClosed(3));
  // A client that polls answers the pings and stays.
  EXPECT_FALSE(d.probe->Has("disconnected"));
  EXPECT_TRUE(d.net->IsConnectedAndReady());
}

TEST_F(WsFixture, ShutdownTellsEveryClient) {
  StartServer();
  Device& host = Host();
  server->Stop("maintenance");
  ASSERT_TRUE(st.StepUntil([&] { return host.probe->Has("disconnected"); }, 4000));
  loop.join();
  server.reset();
  EXPECT_NE(host.probe->lastReason.find("maintenance"), std::string::npos);
}

TEST_F(WsFixture, ReconnectionWithinAndAfterTheWindow) {
  ServerOptions o = Defaults();
  o.service.limits.rejoinWindow = 1.0;
  StartServer(o);
  Device& host = Host();
  Device& b = Add();
  Connect(b, "B");
  b.net->JoinRoom("r");
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && host.net->PlayerList().size() == 2; }, 4000));
  b.net->Disconnect();
  ASSERT_TRUE(st.StepUntil([&] { return host.probe->Has("activity 2 inactive"); }, 4000));
  ASSERT_TRUE(b.net->ReconnectAndRejoin());
  ASSERT_TRUE(st.StepUntil([&] { return b.net->InRoom() && host.probe->Has("activity 2 active"); }, 4000));
  EXPECT_EQ(b.net->LocalPlayer().ActorNumber(), 2);

  b.net->Disconnect();
  ASSERT_TRUE(st.StepUntil([&] { return host.probe->Has("left 2 master true"); }, 6000));
  b.probe->events.clear();
  ASSERT_TRUE(b.net->ReconnectAndRejoin());
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("join failed"); }, 4000));
  EXPECT_FALSE(b.net->InRoom());
}

}  // namespace
}  // namespace nettest
