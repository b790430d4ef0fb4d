// ws_frame.cpp - parsing and writing WebSocket frame headers.
#include "platform/net/ws_frame.h"

#include <cstring>
#include <string>

namespace ys::net {

// Incomplete asks the caller to retry from the same start with more bytes; h may be partly filled
// by then and counts only after Ok.
WsParse ParseWsHeader(const char* data, size_t n, WsFrameHeader& h) {
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  if (n < 2) return WsParse::Incomplete;
  h.fin = (p[0] & 0x80) != 0;
  h.reserved = static_cast<uint8_t>((p[0] >> 4) & 0x07);
  h.opcode = p[0] & 0x0F;
  h.masked = (p[1] & 0x80) != 0;
  const uint8_t len7 = p[1] & 0x7F;
  size_t at = 2;
  // 126 announces a 16-bit length and 127 a 64-bit one, both big-endian. Length bytes 01 00 after
  // a 126 mean 256.
  if (len7 == 126) {
    if (n < 4) return WsParse::Incomplete;
    h.length = (uint64_t{p[2]} << 8) | p[3];
    at = 4;
  } else if (len7 == 127) {
    if (n < 10) return WsParse::Incomplete;
    h.length = 0;
    for (int i = 0; i < 8; ++i) h.length = (h.length << 8) | p[2 + i];
    if (h.length >> 63) return WsParse::Bad;
    at = 10;
  } else {
    h.length = len7;
  }
  if (h.masked) {
    if (n < at + 4) return WsParse::Incomplete;
    std::memcpy(h.mask, p + at, 4);
    at += 4;
  }
  // The payload starts at this offset, after the mask if there is one: at most 2 + 8 + 4 = 14
  // bytes.
  h.headerBytes = at;
  return WsParse::Ok;
}

bool ValidClientHeader(const WsFrameHeader& h) {
  if (!h.masked || h.reserved != 0) return false;
  switch (h.opcode) {
    case 0: case 1: case 2: return true;
    case 8: case 9: case 10: return h.fin && h.length <= 125;
    default: return false;
  }
}

// The key starts at p[0], so a payload unmasked in pieces must be cut at multiples of four bytes.
void ApplyWsMask(char* p, size_t n, const uint8_t key[4]) {
  // Eight bytes at a time with the key repeated twice, then the tail byte by byte.
  uint8_t k8[8];
  for (int i = 0; i < 8; ++i) k8[i] = key[i & 3];
  uint64_t k;
  std::memcpy(&k, k8, 8);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    w ^= k;
    std::memcpy(p + i, &w, 8);
  }
  // i is a multiple of 8 here, so the key continues in step: with n = 11, bytes 8 to 10 use key
  // bytes 0 to 2.
  for (; i < n; ++i) p[i] = static_cast<char>(p[i] ^ key[i & 3]);
}

// Uses the shortest length form: 125 gives a 2-byte header, 126 gives 4 and 65536 gives 10. The
// caller must provide all 10 bytes.
size_t WriteWsHeader(WsOp op, uint64_t length, char out[10]) {
  auto* o = reinterpret_cast<uint8_t*>(out);
  // The top bit marks the final frame, so Binary becomes 0x82.
  o[0] = static_cast<uint8_t>(0x80 | static_cast<uint8_t>(op));
  if (length < 126) {
    o[1] = static_cast<uint8_t>(length);
    return 2;
  }
  if (length <= 0xFFFF) {
    o[1] = 126;
    o[2] = static_cast<uint8_t>(length >> 8);
    o[3] = static_cast<uint8_t>(length);
    return 4;
  }
  o[1] = 127;
  for (int i = 0; i < 8; ++i) o[2 + i] = static_cast<uint8_t>(length >> (56 - 8 * i));
  return 10;
}

void AppendWsControl(WsOp op, std::string_view payload, std::string& out) {
  if (payload.size() > 125) payload = payload.substr(0, 125);
  char h[10];
  out.append(h, WriteWsHeader(op, payload.size(), h));
  out.append(payload);
}

std::string WsCloseBody(uint16_t code, std::string_view reason) {
  std::string body;
  // The code goes first in big-endian order, so 1000 is 03 E8. These two bytes leave 123 of the
  // 125 a control frame may carry.
  body.push_back(static_cast<char>(code >> 8));
  body.push_back(static_cast<char>(code & 0xFF));
  // Cut on a character boundary: the reason must stay valid UTF-8.
  size_t keep = std::min<size_t>(reason.size(), 123);
  while (keep > 0 && keep < reason.size() && (static_cast<uint8_t>(reason[keep]) & 0xC0) == 0x80) --keep;
  body.append(reason.substr(0, keep));
  return body;
}

bool ValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    // A sequence cut off by the end of the text is invalid, and this keeps the loop below within
    // bounds.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Smallest code point for each sequence length, which catches overlong forms: C0 80 decodes to
    // 0, below the 0x80 that two bytes require.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool ValidCloseBody(std::string_view body) {
  if (body.empty()) return true;
  // A single byte cannot hold the two-byte status code.
  if (body.size() < 2) return false;
  const unsigned code = (static_cast<uint8_t>(body[0]) << 8) | static_cast<uint8_t>(body[1]);
  // 1004-1006 and 1015 are never sent on the wire; below 1000 and 1016-2999 are unassigned.
  const bool known = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
  return known && ValidUtf8(body.substr(2));
}

void AppendWsClose(uint16_t code, std::string_view reason, std::string& out) {
  AppendWsControl(WsOp::Close, WsCloseBody(code, reason), out);
}

}  // namespace ys::net
