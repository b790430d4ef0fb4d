// ws_frame_fuzz.cpp - fuzz target: client bytes cut into WebSocket frames the way the room
// server reads them (header, checks, unmasking, fragments, close bodies). Every header that
// parses must describe bytes inside the input, and the server's own headers must read back
// as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/ws_frame.h"

using namespace ys::net;

namespace {
// A check that must hold whatever the input; a violation is a crash the fuzzer reports.
void Require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string buf(reinterpret_cast<const char*>(data), size);
  constexpr size_t kLimit = 4096;  // the frame limit; messages may reach four times it
  std::string message;
  bool inMessage = false;
  size_t at = 0;
  while (at < buf.size()) {
    WsFrameHeader h;
    const WsParse r = ParseWsHeader(buf.data() + at, buf.size() - at, h);
    if (r != WsParse::Ok) break;
    Require(h.headerBytes >= 2 && h.headerBytes <= 14 && h.headerBytes <= buf.size() - at);
    if (!ValidClientHeader(h)) break;
    const bool control = (h.opcode & 0x08) != 0;
    Require(!control || (h.fin && h.length <= 125));
    if (!control && message.size() + h.length > 4 * kLimit) break;
    if (buf.size() - at - h.headerBytes < h.length) break;
    char* payload = buf.data() + at + h.headerBytes;
    const size_t n = static_cast<size_t>(h.length);
    ApplyWsMask(payload, n, h.mask);
    at += h.headerBytes + n;
    const std::string_view body(payload, n);
    switch (static_cast<WsOp>(h.opcode)) {
      case WsOp::Text:
      case WsOp::Binary:
        if (inMessage) return 0;
        if (!h.fin) {
          inMessage = true;
          message.assign(body);
        }
        break;
      case WsOp::Continuation:
        if (!inMessage) return 0;
        message.append(body);
        if (h.fin) inMessage = false, message.clear();
        break;
      case WsOp::Close: {
        // What the server answers must itself be a close body it would accept.
        const std::string answer = ValidCloseBody(body) ? std::string(body.substr(0, 2)) : WsCloseBody(1002, "bad");
        Require(ValidCloseBody(answer));
        return 0;
      }
      default:
        break;
    }
    Require(message.size() <= 4 * kLimit);
  }
  // The server's own frame headers read back as written.
  if (size >= 9) {
    uint64_t len = 0;
    for (int i = 0; i < 8; ++i) len = (len << 8) | data[1 + i];
    len >>= 1;  // a length a frame may have
    char out[10];
    const size_t hl = WriteWsHeader(WsOp::Binary, len, out);
    WsFrameHeader h;
    Require(ParseWsHeader(out, hl, h) == WsParse::Ok && h.length == len && h.fin && h.headerBytes == hl);
  }
  // Cutting a reason for a close body keeps it valid UTF-8 when it was.
  if (ValidUtf8(std::string_view(buf))) Require(ValidCloseBody(WsCloseBody(1000, buf)));
  return 0;
}
