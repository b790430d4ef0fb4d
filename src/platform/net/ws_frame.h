// ws_frame.h - WebSocket frames as the room server reads and writes them: the header of a
// client frame parsed off a byte buffer, payload unmasking, and the header of a server frame.
// The server's hot path frames its own traffic with these instead of a general stream, so a
// relay costs a parse, a copy and one system call per receiver.
// Depends on: the standard library only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ys::net {

enum class WsOp : uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

struct WsFrameHeader {
  bool fin = false;
  uint8_t opcode = 0;
  bool masked = false;
  uint8_t reserved = 0;  // RSV1-3: no extension is ever agreed, so anything here is an error
  uint8_t mask[4] = {};
  uint64_t length = 0;   // payload bytes
  size_t headerBytes = 0;
};

enum class WsParse { Incomplete, Ok, Bad };

// Reads one header from the start of [p, p+n). Bad only for a 64-bit length with its top
// bit set; a length written in more bytes than it needs is accepted.
WsParse ParseWsHeader(const char* p, size_t n, WsFrameHeader& h);

// True when the header is one a client may send: masked, no reserved bits, a known opcode,
// control frames final and at most 125 bytes.
[[nodiscard]] bool ValidClientHeader(const WsFrameHeader& h);

// XORs the payload with the 4-byte key in place (the same call masks and unmasks).
void ApplyWsMask(char* p, size_t n, const uint8_t key[4]);

// Writes an unmasked final frame header for `length` payload bytes; returns its size (2..10).
size_t WriteWsHeader(WsOp op, uint64_t length, char out[10]);

// A whole unmasked control frame (ping, pong or close), payload cut to 125 bytes.
void AppendWsControl(WsOp op, std::string_view payload, std::string& out);
// A close frame's payload: the status code, then the reason cut to fit.
[[nodiscard]] std::string WsCloseBody(uint16_t code, std::string_view reason);
// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool ValidUtf8(std::string_view s);
// True when a client's close payload may be answered in kind: empty, or a status code a
// peer may send followed by a UTF-8 reason.
[[nodiscard]] bool ValidCloseBody(std::string_view body);
// The whole close frame with that payload.
void AppendWsClose(uint16_t code, std::string_view reason, std::string& out);

}  // namespace ys::net
