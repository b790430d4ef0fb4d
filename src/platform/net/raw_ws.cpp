// raw_ws.cpp - RawWsClient on Boost.Beast; blocking calls bounded by timeouts.
#include "platform/net/raw_ws.h"

#include <chrono>
#include <functional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

namespace ys {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// Runs Beast's asynchronous handshake and reads as blocking calls: each starts one operation on a
// private io_context, and RunUntil pumps that context on the calling thread until the completion
// handler sets a flag. Writes are synchronous and take no timeout. Connect sets handshaken, which
// decides whether WaitClosed reads WebSocket frames or plain TCP bytes. Once closed is set, Read
// returns nothing without touching the socket.
struct RawWsClient::Impl {
  asio::io_context ioc;
  websocket::stream<tcp::socket> ws{ioc};
  beast::flat_buffer buf;
  bool closed = false;
  bool handshaken = false;
  int pongs = 0;
  int receiveBuffer = 0;

  // Runs the io_context until `done` or the timeout; false on timeout.
  template <class F> bool RunUntil(F&& done, double timeout) {
    // A context that ran out of work stays stopped and would run no handlers until restarted,
    // hence the restart here and in the loop.
    ioc.restart();
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Short slices let the deadline be checked about every 5 ms even when nothing arrives.
      ioc.run_for(std::chrono::milliseconds(5));
      if (ioc.stopped()) ioc.restart();
    }
    return true;
  }
};

RawWsClient::RawWsClient() : impl_(std::make_unique<Impl>()) {}
RawWsClient::~RawWsClient() {
  // The error_code overload keeps the destructor from throwing. This closes the TCP socket
  // directly, without a WebSocket close frame.
  error_code ec;
  impl_->ws.next_layer().close(ec);
}

void RawWsClient::SetReceiveBuffer(int bytes) { impl_->receiveBuffer = bytes; }

bool RawWsClient::ConnectTcp(const std::string& host, int port) {
  error_code ec;
  if (impl_->receiveBuffer > 0) {
    // Set before connecting, so the window offered to the server starts small.
    auto& sock = impl_->ws.next_layer();
    sock.open(tcp::v4(), ec);
    if (!ec) sock.set_option(asio::socket_base::receive_buffer_size(impl_->receiveBuffer), ec);
    if (ec) return false;
  }
  // The host must be a numeric address, since make_address does no name lookup.
  impl_->ws.next_layer().connect(tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port)), ec);
  return !ec;
}

bool RawWsClient::Connect(const std::string& host, int port, double timeout) {
  if (!ConnectTcp(host, port)) return false;
  bool done = false;
  error_code res;
  impl_->ws.binary(true);
  impl_->ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::pong) ++impl_->pongs;
  });
  impl_->ws.async_handshake(host, "/", [&](error_code ec) {
    res = ec;
    done = true;
  });
  // The result is read only after RunUntil, because the handler fills it in while the context
  // runs.
  impl_->handshaken = impl_->RunUntil([&] { return done; }, timeout) && !res;
  return impl_->handshaken;
}

bool RawWsClient::SendBinary(const std::string& bytes) {
  error_code ec;
  impl_->ws.binary(true);
  impl_->ws.write(asio::buffer(bytes), ec);
  return !ec;
}

bool RawWsClient::SendText(const std::string& text) {
  error_code ec;
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text), ec);
  // Text mode sticks to the stream, so binary is restored for later writes.
  impl_->ws.binary(true);
  return !ec;
}

bool RawWsClient::SendRaw(const std::string& bytes) {
  error_code ec;
  // Writes beneath the WebSocket layer, so no frame header or masking is added.
  asio::write(impl_->ws.next_layer(), asio::buffer(bytes), ec);
  return !ec;
}

// One frame read with a deadline: true when it ended (res says how), false on timeout,
// after which the socket is no good for reading.
static bool ReadOne(RawWsClient::Impl& im, double timeout, error_code& res) {
  bool done = false;
  // async_read appends to the buffer, so without this the previous message would precede the new
  // one.
  im.buf.clear();
  im.ws.async_read(im.buf, [&](error_code ec, size_t) {
    res = ec;
    done = true;
  });
  if (im.RunUntil([&] { return done; }, timeout)) return true;
  error_code ec;
  // The pending handler refers to locals of this call. Cancelling makes it complete with an error,
  // and the context gets up to a second to run it before they go away.
  im.ws.next_layer().cancel(ec);
  im.RunUntil([&] { return done; }, 1);
  return false;
}

std::optional<std::string> RawWsClient::Read(double timeout) {
  if (impl_->closed) return std::nullopt;
  error_code res;
  if (!ReadOne(*impl_, timeout, res) || res) {
    impl_->closed = true;
    return std::nullopt;
  }
  auto d = impl_->buf.data();
  return std::string(static_cast<const char*>(d.data()), d.size());
}

bool RawWsClient::WaitClosed(double timeout) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  if (!impl_->handshaken) {
    // Plain TCP: wait for the end of the stream.
    char scratch[512];
    bool eof = false;
    // Each completed read starts the next and its bytes are discarded; an error of any kind,
    // including a reset, counts as the end.
    std::function<void()> next = [&] {
      impl_->ws.next_layer().async_read_some(asio::buffer(scratch), [&](error_code ec, size_t) {
        if (ec) eof = true;
        else next();
      });
    };
    next();
    bool ok = impl_->RunUntil([&] { return eof; }, timeout);
    if (!ok) {
      error_code ec;
      impl_->ws.next_layer().cancel(ec);
      impl_->RunUntil([&] { return eof; }, 1);
    }
    // Takes ok rather than eof, because the cancellation above sets eof as well.
    impl_->closed = ok;
    return ok;
  }
  while (!impl_->closed) {
    // Skipped frames share one deadline: with a 2 s timeout, a frame arriving after 0.5 s leaves
    // 1.5 s for the next read.
    double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    error_code res;
    if (!ReadOne(*impl_, left, res)) return false;
    if (res) impl_->closed = true;
  }
  return true;
}

int RawWsClient::pongs() const { return impl_->pongs; }
int RawWsClient::closeCode() const { return static_cast<int>(impl_->ws.reason().code); }

}  // namespace ys
