// wire.h - the msgpack wire codec of the room protocol (version room::kProtocolVersion).
// A WebSocket binary frame carries one or more messages back to back; each message is a
// msgpack array whose first element is its type code. docs/protocol.md lists them all.
// Depends on: roomservice/messages.h (msgpack stays inside wire.cpp).
//
// Decoding checks every byte: a frame that is truncated, of the wrong shape or types, or
// has values out of range is rejected whole and nothing of it is handed on.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "roomservice/messages.h"

namespace ys::net {

// Appends the encoded message to `out` (a frame may hold several).
void EncodeClient(const room::ClientMessage& m, std::string& out);
void EncodeServer(const room::ServerMessage& m, std::string& out);

// Decodes a whole frame; false (and `err` says why) when any of it is bad.
[[nodiscard]] bool DecodeClientFrame(const char* data, size_t size, std::vector<room::ClientMessage>& out,
                                     std::string* err = nullptr);
[[nodiscard]] bool DecodeServerFrame(const char* data, size_t size, std::vector<room::ServerMessage>& out,
                                     std::string* err = nullptr);

// Type codes on the wire: client messages 1..15, server messages 64..83, in the order of
// the variants in messages.h.
inline constexpr int kClientCodeBase = 1;
inline constexpr int kServerCodeBase = 64;

}  // namespace ys::net
