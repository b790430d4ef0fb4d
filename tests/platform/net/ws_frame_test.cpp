// ws_frame_test.cpp - WebSocket frame headers: every length form written and read back,
// cut headers waiting for more, impossible lengths refused, masking undone by itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/ws_frame.h"

namespace ys::net {
namespace {

// Checks frame headers in two stages: ParseWsHeader tells whether the bytes form a complete and
// possible header, and ValidClientHeader then judges whether a client may send it. Headers come
// from WriteWsHeader or are written by hand, and the parsed fields are read only after an Ok
// result. Masking and close frames are tested on their payload bytes as well.
TEST(WsFrame, EveryLengthFormRoundTrips) {
  struct Case {
    uint64_t length;
    size_t headerBytes;
  };
  // The lengths sit on both sides of each change of form: up to 125 fits in the second byte, up to
  // 65535 takes 2 more bytes, and anything larger takes 8 more.
  for (Case c : {Case{0, 2}, Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10}, Case{1ull << 40, 10}}) {
    char h[10];
    ASSERT_EQ(WriteWsHeader(WsOp::Binary, c.length, h), c.headerBytes) << c.length;
    WsFrameHeader got;
    ASSERT_EQ(ParseWsHeader(h, c.headerBytes, got), WsParse::Ok) << c.length;
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.headerBytes, c.headerBytes);
    EXPECT_TRUE(got.fin);
    EXPECT_EQ(got.opcode, 2);
    EXPECT_FALSE(got.masked);
    // Any cut of the header waits for more bytes.
    for (size_t n = 0; n < c.headerBytes; ++n) EXPECT_EQ(ParseWsHeader(h, n, got), WsParse::Incomplete);
  }
}

TEST(WsFrame, ClientHeadersAreCheckedAndTheMaskRead) {
  // A masked final binary frame of 5 bytes, key 1 2 3 4.
  const std::string ok = std::string("\x82\x85\x01\x02\x03\x04", 6);
  WsFrameHeader h;
  ASSERT_EQ(ParseWsHeader(ok.data(), 5, h), WsParse::Incomplete);  // the key is cut
  ASSERT_EQ(ParseWsHeader(ok.data(), ok.size(), h), WsParse::Ok);
  // Two fixed bytes plus the 4-byte key. The 5 payload bytes are absent, as the header parses
  // without them.
  EXPECT_EQ(h.headerBytes, 6u);
  EXPECT_EQ(h.mask[3], 4);
  EXPECT_TRUE(ValidClientHeader(h));

  struct Bad {
    const char* what;
    std::string bytes;
  };
  // Each header is complete, so it must parse as Ok before being refused. In the long ping, 0xFE
  // is the mask bit plus 126, and the next two bytes give the length 126, one over the limit for
  // control frames.
  for (const Bad& b : {Bad{"unmasked", std::string("\x82\x05", 2)},
                       Bad{"reserved bit", std::string("\xC2\x80\0\0\0\0", 6)},
                       Bad{"unknown opcode", std::string("\x83\x80\0\0\0\0", 6)},
                       Bad{"fragmented ping", std::string("\x09\x80\0\0\0\0", 6)},
                       Bad{"long ping", std::string("\x89\xFE\x00\x7E\0\0\0\0", 8)}}) {
    ASSERT_EQ(ParseWsHeader(b.bytes.data(), b.bytes.size(), h), WsParse::Ok) << b.what;
    EXPECT_FALSE(ValidClientHeader(h)) << b.what;
  }
  // The 8-byte length has its top bit set, which WebSocket forbids. All 14 header bytes are there,
  // so the answer cannot be Incomplete.
  const std::string huge = std::string("\x82\xFF\x80\0\0\0\0\0\0\0\0\0\0\0", 14);
  EXPECT_EQ(ParseWsHeader(huge.data(), huge.size(), h), WsParse::Bad);
}

TEST(WsFrame, MaskingTwiceGivesTheBytesBack) {
  const uint8_t key[4] = {0xA5, 0x11, 0x00, 0xFF};
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 31u, 1000u}) {
    std::string plain(n, '\0');
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 37 + 5);
    std::string s = plain;
    ApplyWsMask(s.data(), s.size(), key);
    // Checked against a plain XOR first, because masking twice would also give the bytes back if
    // the function did nothing.
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<uint8_t>(s[i]), static_cast<uint8_t>(plain[i]) ^ key[i % 4]);
    ApplyWsMask(s.data(), s.size(), key);
    EXPECT_EQ(s, plain) << n;
  }
}

TEST(WsFrame, CloseReasonsAreCutOnACharacterBoundary) {
  std::string out;
  // A close payload holds at most 125 bytes, 2 of them the code, which leaves 123 for the reason.
  // The 122 letters leave room for one byte, half of the next character.
  AppendWsClose(1000, std::string(122, 'a') + "\xC3\xA9\xC3\xA9", out);  // 126 bytes of reason
  WsFrameHeader h;
  ASSERT_EQ(ParseWsHeader(out.data(), out.size(), h), WsParse::Ok);
  EXPECT_EQ(h.opcode, 8);
  EXPECT_LE(h.length, 125u);
  EXPECT_EQ(out.size(), h.headerBytes + h.length);
  EXPECT_EQ(static_cast<uint8_t>(out[2]), 0x03);  // 1000
  EXPECT_EQ(static_cast<uint8_t>(out[3]), 0xE8);
  // The reason starts at 4, after 2 header bytes and 2 code bytes.
  EXPECT_EQ(out.substr(4), std::string(122, 'a'));  // the two-byte letter does not fit: dropped whole
}

}  // namespace
}  // namespace ys::net
