// ws_client.cpp - WebSocket client transport on Boost.Beast, driven by Poll().
#include "platform/net/ws_client.h"

#include <chrono>
#include <deque>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/net/wire.h"

namespace ys {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

bool ParseWsUrl(const std::string& url, std::string& host, std::string& port, std::string& path) {
  const std::string scheme = "ws://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  path = slash == std::string::npos ? "/" : rest.substr(slash);
  size_t colon = authority.rfind(':');
  if (colon == std::string::npos) {
    host = authority;
    port = "80";
  } else {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Five digits at most keeps std::stoi below from overflowing; the final test then refuses values
  // such as 0 and 70000.
  if (host.empty() || port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return std::stoi(port) > 0 && std::stoi(port) < 65536;
}

namespace {

// Frames stay under the service's default limit; larger batches are split.
constexpr size_t kFrameTarget = 32 * 1024;

// Completion handlers run only inside ioc_.poll(), which Poll and the destructor call, so the
// members need no lock. The state starts as Connecting, becomes Open after the handshake and ends
// in Closed through Fail.
class WsTransport final : public Transport {
 public:
  explicit WsTransport(const std::string& url) : ws_(ioc_), start_(std::chrono::steady_clock::now()) {
    // A larger incoming message fails the read, which closes the connection.
    ws_.read_message_max(16 * 1024 * 1024);
    if (!ParseWsUrl(url, host_, port_, path_)) {
      Fail("bad server address \"" + url + "\" (expected ws://host:port/)");
      return;
    }
    boost::system::error_code ec;
    // Literal addresses and "localhost" connect directly; a name that does not parse as an address
    // leaves ec set and goes to the resolver.
    auto addr = asio::ip::make_address(host_ == "localhost" ? "127.0.0.1" : host_, ec);
    if (!ec) {
      tcp::endpoint ep(addr, static_cast<unsigned short>(std::stoi(port_)));
      ws_.next_layer().async_connect(ep, [this](boost::system::error_code e) { OnConnect(e); });
    } else {
      resolver_.emplace(ioc_);
      resolver_->async_resolve(host_, port_, [this](boost::system::error_code e, tcp::resolver::results_type r) {
        if (e) return Fail("cannot resolve " + host_ + ": " + e.message());
        asio::async_connect(ws_.next_layer(), r, [this](boost::system::error_code e2, const tcp::endpoint&) {
          OnConnect(e2);
        });
      });
    }
  }

  ~WsTransport() override {
    // Set before the poll below, so that the connect, handshake, read and write handlers return
    // early instead of starting new work on a dying object.
    closed_ = true;
    boost::system::error_code ec;
    ws_.next_layer().close(ec);
    ioc_.poll();  // lets the aborted handlers finish before the members go
  }

  void Send(room::ClientMessage m) override {
    if (state_ == TransportState::Closed) return;
    // The size is tested before appending, so messages stay whole and a frame can pass the target
    // by its last message. Sending while still connecting is fine: the frames wait for Flush.
    if (frames_.empty() || frames_.back().size() >= kFrameTarget) frames_.emplace_back();
    net::EncodeClient(m, frames_.back());
  }

  void Poll(std::vector<room::ServerMessage>& received) override {
    if (closed_) return;
    // An io_context that ran out of work counts as stopped, and poll would then return at once
    // without running anything.
    ioc_.restart();
    ioc_.poll();
    // The first poll handles finished reads and writes, Flush starts sending what Send queued
    // since, and the second poll lets that write make progress in the same step.
    Flush();
    ioc_.poll();
    for (auto& m : inbox_) received.push_back(std::move(m));
    inbox_.clear();
  }

  [[nodiscard]] TransportState state() const override { return state_; }
  [[nodiscard]] const std::string& closeReason() const override { return reason_; }
  void Close() override {
    if (state_ == TransportState::Closed) return;
    // Comes before the socket is closed, so this reason is the one kept when the aborted read
    // reports its own error.
    Fail("closed by the client");
    boost::system::error_code ec;
    ws_.next_layer().close(ec);
  }
  [[nodiscard]] double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  [[nodiscard]] uint64_t badFrames() const override { return bad_; }

 private:
  void OnConnect(boost::system::error_code e) {
    if (closed_) return;
    if (e) return Fail("cannot connect to " + host_ + ":" + port_ + ": " + e.message());
    boost::system::error_code ec;
    // Turns off Nagle's algorithm so small frames are not held back; a failure is ignored, as the
    // connection works without it.
    ws_.next_layer().set_option(tcp::no_delay(true), ec);
    ws_.binary(true);
    ws_.async_handshake(host_ + ":" + port_, path_, [this](boost::system::error_code e2) {
      if (closed_) return;
      if (e2) return Fail("WebSocket handshake with " + host_ + ":" + port_ + " failed: " + e2.message());
      state_ = TransportState::Open;
      // Reading starts here and keeps itself going; Flush then sends whatever was queued while
      // connecting.
      Read();
      Flush();
    });
  }

  void Read() {
    ws_.async_read(rbuf_, [this](boost::system::error_code e, size_t) {
      if (closed_) return;
      if (e) {
        // Prefers the reason from the server's close frame and falls back to the error text when
        // there is none.
        std::string why = ws_.reason().reason.size() ? std::string(ws_.reason().reason.c_str()) : e.message();
        return Fail("connection closed: " + why);
      }
      auto data = rbuf_.data();
      // A text message counts as bad without being decoded. flat_buffer keeps its data in one
      // piece, so the whole message can be passed as a single pointer and size.
      if (!ws_.got_binary() ||
          !net::DecodeServerFrame(static_cast<const char*>(data.data()), data.size(), inbox_))
        ++bad_;  // a bad frame from the service is dropped, never trusted
      // async_read appends to the buffer, so the old message must go before the next read starts.
      rbuf_.consume(rbuf_.size());
      Read();
    });
  }

  void Flush() {
    // Beast allows one write at a time on a stream; writing_ enforces that, and the handler calls
    // Flush again for the next frame.
    if (state_ != TransportState::Open || writing_ || frames_.empty()) return;
    writing_ = true;
    // The bytes must stay alive and unchanged until the write completes. Moving the frame out of
    // the queue also stops Send from appending to it.
    out_ = std::move(frames_.front());
    frames_.pop_front();
    ws_.async_write(asio::buffer(out_), [this](boost::system::error_code e, size_t) {
      writing_ = false;
      if (closed_) return;
      if (e) return Fail("send failed: " + e.message());
      out_.clear();
      Flush();
    });
  }

  void Fail(std::string why) {
    // The first failure wins; later ones caused by the same shutdown do not replace its reason.
    if (state_ == TransportState::Closed) return;
    state_ = TransportState::Closed;
    reason_ = std::move(why);
    frames_.clear();
  }

  // Declared first so that it is destroyed last, after the resolver and the socket that use it.
  asio::io_context ioc_{1};
  std::optional<tcp::resolver> resolver_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer rbuf_;
  std::deque<std::string> frames_;
  std::string out_;
  std::vector<room::ServerMessage> inbox_;
  std::string host_, port_, path_;
  TransportState state_ = TransportState::Connecting;
  std::string reason_;
  bool writing_ = false;
  bool closed_ = false;
  uint64_t bad_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<Transport> ConnectWebSocket(const std::string& url) { return std::make_unique<WsTransport>(url); }

}  // namespace ys
