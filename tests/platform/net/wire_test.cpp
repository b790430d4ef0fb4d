// wire_test.cpp - the msgpack codec: every message survives a round trip with its value
// types intact, and bad bytes of every kind are rejected whole.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "platform/net/wire.h"

namespace {

using namespace ys;
using namespace ys::room;
using namespace ys::net;

// Encodes sample messages for both directions, decodes the bytes and encodes the result again, so
// that two byte strings can be compared. The encoders append to a string, and the decoders fill a
// vector and return false for a frame they refuse. The same samples, joined into one frame, are
// then cut at each length or overwritten at random, while hand-written byte strings cover shapes
// the encoders would not produce. One property map of mixed value types is shared by the samples
// of both directions.
Props AllTypes() {
  // The lowest 32-bit integer is written as a subtraction because 2147483648 alone does not fit an
  // int. The string needs its explicit length of 3, or it would end at the zero byte.
  return {{"none", std::monostate{}},
          {"b", true},
          {"i", int32_t{-2147483647 - 1}},
          {"imax", int32_t{2147483647}},
          {"f", 3.0f},  // a whole number must stay a float
          {"d", 2.0},   // and a double a double
          {"s", std::string("a\0b", 3)},
          {"v", Vec3{1, -2, 3.5f}},
          {"q", Quat{0, 0.5f, 0, 0.5f}},
          {"l", std::vector<int32_t>{-1, 0, 7}}};
}

// The order matters: AFrameCarriesSeveralMessagesInOrder expects the message at position i to have
// variant index i, so a new sample must go where its type stands in ClientMessage.
std::vector<ClientMessage> ClientSamples() {
  return {Hello{1, "v1.0", "Ann"}, SetNickName{"Ann-2"}, JoinLobby{},
          CreateRoom{"Default Room417", 4, false, true, AllTypes(), {"Four", "chips"}}, JoinRoom{"Private12"},
          JoinRandomRoom{}, LeaveRoom{}, Rejoin{"r", 3, "00ff"}, SetPlayerProps{2, AllTypes()},
          SetRoomProps{{{"st", 123.25}}}, RpcCall{RpcTarget::MasterClient, 7, "ResetTimer", {int32_t{5}, true, 1.5f}},
          Instantiate{20001, 2, "Green_01Base", {1, 2, 3}, {0, 0, 0, 1}, 0, {std::string("MasterChild")}},
          DestroyObject{20001}, StreamData{1, {0.0f}}, TimeRequest{17.5}};
}

// Here the order is free, since the tests use only the number of messages and where each one ends.
std::vector<ServerMessage> ServerSamples() {
  Joined j;
  j.created = true;
  j.name = "r";
  j.maxPlayers = 2;
  j.props = AllTypes();
  j.lobbyKeys = {"Two"};
  j.actor = 2;
  j.master = 1;
  // One player carries a full property map and the other an empty one, so both go through the same
  // list.
  j.players = {{1, "Ann", AllTypes(), false}, {2, "Bob", {}, true}};
  j.objects = {{1, Instantiate{10001, 1, "Token", {}, {}, 3, {int32_t{1}}}}};
  j.rejoinToken = "abc";
  return {Welcome{1, 0.0, 30.0}, Refused{"no"}, LobbyJoined{},
          RoomList{true, {{"a", 1, 2, true, {{"chips", int32_t{50}}}}}, {"gone"}}, CreateFailed{"x"}, JoinFailed{"y"},
          JoinRandomFailed{"z"}, j, Left{}, PlayerEntered{{3, "Cat", {}, false}}, PlayerLeft{1, 2},
          PlayerActivity{2, true, 1}, NickChanged{2, "Bob-2"}, PlayerPropsChanged{2, 1, AllTypes()},
          RoomPropsChanged{1, {{"st", 99.0}}}, RpcEvent{2, 1, "LoadRace", {}}, InstantiateEvent{},
          DestroyEvent{{10001, 10003}}, StreamEvent{1, 1, {20.0f}}, TimeReply{1.0, 2.0}};
}

// Comparing two encodings needs no equality operator on the messages: a value the decoder changed
// shows up as a different byte in b.
TEST(Wire, EveryMessageRoundTripsByteForByte) {
  for (auto& m : ClientSamples()) {
    std::string a, b;
    EncodeClient(m, a);
    std::vector<ClientMessage> out;
    std::string err;
    ASSERT_TRUE(DecodeClientFrame(a.data(), a.size(), out, &err)) << MessageName(m) << ": " << err;
    // This must be an ASSERT, because out[0] is read next and would not exist in an empty vector.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index(), m.index());
    EncodeClient(out[0], b);
    EXPECT_EQ(a, b) << MessageName(m);
  }
  for (auto& m : ServerSamples()) {
    std::string a, b;
    EncodeServer(m, a);
    std::vector<ServerMessage> out;
    std::string err;
    ASSERT_TRUE(DecodeServerFrame(a.data(), a.size(), out, &err)) << MessageName(m) << ": " << err;
    ASSERT_EQ(out.size(), 1u);
    EncodeServer(out[0], b);
    EXPECT_EQ(a, b) << MessageName(m);
  }
}

TEST(Wire, ValueTypesSurvive) {
  std::string f;
  EncodeClient(SetPlayerProps{1, AllTypes()}, f);
  std::vector<ClientMessage> out;
  ASSERT_TRUE(DecodeClientFrame(f.data(), f.size(), out));
  const Props& p = std::get<SetPlayerProps>(out[0]).props;
  // Variants are equal only when they hold the same alternative, so a float that came back as a
  // double would fail here even with the same number.
  EXPECT_EQ(p, AllTypes());
  EXPECT_TRUE(std::holds_alternative<float>(p.at("f")));
  EXPECT_TRUE(std::holds_alternative<double>(p.at("d")));
  EXPECT_EQ(std::get<std::string>(p.at("s")).size(), 3u);
}

TEST(Wire, AFrameCarriesSeveralMessagesInOrder) {
  std::string f;
  // Each call appends to f, which lays the messages end to end with nothing between them.
  for (auto& m : ClientSamples()) EncodeClient(m, f);
  std::vector<ClientMessage> out;
  ASSERT_TRUE(DecodeClientFrame(f.data(), f.size(), out));
  ASSERT_EQ(out.size(), ClientSamples().size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].index(), i);
}

TEST(Wire, EveryCutInsideAMessageIsRejectedWhole) {
  std::string f;
  std::vector<size_t> ends;  // a cut at a message's end leaves a shorter valid frame
  for (auto& m : ServerSamples()) {
    EncodeServer(m, f);
    ends.push_back(f.size());
  }
  size_t whole = 0;
  // The loop stops short of the full frame, so the last of the 20 message ends is never tried and
  // 19 cuts succeed.
  for (size_t n = 1; n < f.size(); ++n) {
    std::vector<ServerMessage> out;
    const bool ok = DecodeServerFrame(f.data(), n, out);
    const auto at = std::find(ends.begin(), ends.end(), n);
    if (at == ends.end()) {
      EXPECT_FALSE(ok) << "cut at " << n;
      EXPECT_TRUE(out.empty());  // nothing of a bad frame is handed on
    } else {
      EXPECT_TRUE(ok);
      // A cut at ends[2] keeps the first three messages: the offset 2 plus 1.
      EXPECT_EQ(out.size(), static_cast<size_t>(at - ends.begin()) + 1);
      ++whole;
    }
  }
  EXPECT_EQ(whole, ends.size() - 1);
}

TEST(Wire, WrongShapesAreRejected) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string serverMsg;
  EncodeServer(RpcEvent{1, 1, "Ping", {}}, serverMsg);
  // Each 0x91 byte opens an array of one element, and the nil added below closes the innermost, so
  // the bytes are complete and only the depth is wrong.
  std::string deep(200, '\x91');  // arrays nested 200 deep
  deep += '\xc0';
  // Lengths are passed explicitly because several strings hold zero bytes. "\xa3" stands apart
  // from "abc" because those letters are hex digits and would be read into the escape. In the call
  // case the target is the third byte, 9.
  const std::vector<Case> cases = {
      {"a server message sent as a client's", serverMsg},
      {"unknown type code", std::string("\x92\x7f\xc0", 3)},
      {"not an array", std::string("\xa3" "abc", 4)},
      {"empty array", std::string("\x90", 1)},
      {"missing field", std::string("\x91\x05", 2)},  // JoinRoom is [5, name]
      {"extra field", std::string("\x93\x05\xa1r\xc0", 5)},
      {"wrong field type", std::string("\x92\x05\x07", 3)},
      {"integer beyond 32 bits", std::string("\x92\xcf\x00\x00\x00\x01\x00\x00\x00\x00", 10)},
      {"call target out of range", std::string("\x95\x0b\x09\x01\xa1p\x90", 7)},
      {"nesting too deep", deep},
      {"array claiming four billion elements", std::string("\xdd\xff\xff\xff\xff", 5)},
      {"vector extension of the wrong size", std::string("\x92\x0a\x81\xa1v\xd5\x01\x00\x00", 9)},
      {"empty frame", ""},
  };
  for (auto& c : cases) {
    std::vector<ClientMessage> out;
    std::string err;
    EXPECT_FALSE(DecodeClientFrame(c.bytes.data(), c.bytes.size(), out, &err)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  // The JoinRoom bytes themselves are fine, so the cases above fail for their own reason.
  std::vector<ClientMessage> ok;
  EXPECT_TRUE(DecodeClientFrame("\x92\x05\xa1r", 4, ok));
  // The extension header c7 0c 01 announces 12 bytes of type 1, room for three 4-byte floats. The
  // rejected case above has the same type but only 2 bytes.
  EXPECT_TRUE(DecodeClientFrame("\x92\x0a\x81\xa1v\xc7\x0c\x01" "abcdefghijkl", 20, ok));  // a good vector
}

TEST(Wire, RandomBytesAndMutationsNeverMisbehave) {
  // The fixed seed gives the same frames on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::string valid;
  for (auto& m : ServerSamples()) EncodeServer(m, valid);
  for (int i = 0; i < 20000; ++i) {
    std::string f;
    if (i % 2) {
      // Lengths run from 0 to 299, so empty frames occur too.
      f.resize(rng() % 300);
      for (char& c : f) c = static_cast<char>(rng());
    } else {
      // Starting from a fresh copy keeps the damage to at most three bytes per frame, so much of
      // it still reaches the decoder intact.
      f = valid;
      for (int k = 0; k < 3; ++k) f[rng() % f.size()] = static_cast<char>(rng());
    }
    std::vector<ServerMessage> out;
    // Neither result is a failure, since a changed letter inside a string can leave a valid frame.
    if (DecodeServerFrame(f.data(), f.size(), out)) {
      // Whatever is accepted re-encodes to something that decodes again.
      std::string again;
      for (auto& m : out) EncodeServer(m, again);
      std::vector<ServerMessage> back;
      // The bytes are not compared with f, because msgpack allows one number to be written in
      // several lengths and the input may have used another.
      EXPECT_TRUE(DecodeServerFrame(again.data(), again.size(), back));
    }
  }
}

}  // namespace
