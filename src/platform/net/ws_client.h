// ws_client.h - the client end of the WebSocket transport: non-blocking Asio, polled from
// the World's network step (no threads of its own). Binary frames, msgpack messages.
// Depends on: transport.h (Boost stays inside ws_client.cpp).
#pragma once
#include <memory>
#include <string>

#include "platform/net/transport.h"

namespace ys {

// Starts connecting to "ws://host:port/path"; the transport reports Closed with a reason
// when the address is bad or the connection fails. Host names other than "localhost" go
// through the system resolver.
std::unique_ptr<Transport> ConnectWebSocket(const std::string& url);

// Splits "ws://host:port/path" (port 80 and path "/" when missing); false when malformed.
bool ParseWsUrl(const std::string& url, std::string& host, std::string& port, std::string& path);

}  // namespace ys
