// ws_metrics.cpp - the server's figures in the Prometheus text format, served over HTTP.
#include <fmt/format.h>

#include "platform/net/ws_server_impl.h"

namespace ys {

// Answers HTTP requests for the server's figures from the same event loop that runs the rooms.
// AcceptMetrics() takes one connection at a time and re-arms itself; ServeMetrics() reads a single
// request, replies and closes. The reply's text is built afresh by MetricsText(), which mixes live
// values with the snapshot TakeStats() last stored. The live values are read without a lock, so
// the text must be built on the loop thread; the snapshot has a mutex because LastStats() copies
// it from other threads. The metrics acceptor must be listening before AcceptMetrics() is called.
std::string RoomServer::Impl::MetricsText() const {
  ServerStats st;
  {
    // Held just for the copy, so the formatting below never keeps a LastStats() caller waiting.
    std::lock_guard<std::mutex> lock(statsMutex);
    st = last;
  }
  std::string o;
  auto gauge = [&](const char* name, const char* help, double v) {
    o += fmt::format("# HELP {0} {1}\n# TYPE {0} gauge\n{0} {2}\n", name, help, v);
  };
  // Takes an integer, so a large total is printed exactly; a double would start rounding above
  // 2^53.
  auto counter = [&](const char* name, const char* help, uint64_t v) {
    o += fmt::format("# HELP {0} {1}\n# TYPE {0} counter\n{0} {2}\n", name, help, v);
  };
  gauge("yardstar_rooms", "Rooms open now.", static_cast<double>(service.roomCount()));
  gauge("yardstar_players", "Room members now, inactive ones included.", static_cast<double>(service.playerCount()));
  // Open() inserts a session before its WebSocket handshake, so clients still shaking hands are
  // counted too.
  gauge("yardstar_connections", "Open connections.", static_cast<double>(sessions.size()));
  // Zero until the first period ends. If the total went from 1000 to 1600 over a 10 second period,
  // this shows 60 while the counter below shows 1600.
  gauge("yardstar_messages_in_per_second", "Messages received per second over the last period.",
        st.messagesInPerSecond);
  gauge("yardstar_messages_out_per_second", "Messages sent per second (one per receiver) over the last period.",
        st.messagesOutPerSecond);
  o += "# HELP yardstar_relay_latency_seconds Time from a message's arrival to its relays being written, last period.\n"
       "# TYPE yardstar_relay_latency_seconds summary\n";
  // Doubled braces come out as single ones, giving {quantile="0.5"}.
  o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.5\"}} {}\n", st.relayP50);
  o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.99\"}} {}\n", st.relayP99);
  o += fmt::format("yardstar_relay_latency_seconds{{quantile=\"0.999\"}} {}\n", st.relayP999);
  const auto& c = service.counters();
  counter("yardstar_messages_in_total", "Messages received.", c.messagesIn);
  counter("yardstar_messages_out_total", "Messages sent, one per receiver.", c.messagesOut);
  counter("yardstar_connections_total", "Connections accepted.", c.connections);
  // Written by hand because the five reasons share one HELP and TYPE header, which counter() would
  // repeat for each.
  o += "# HELP yardstar_dropped_total Messages or frames dropped, by reason.\n# TYPE yardstar_dropped_total counter\n";
  o += fmt::format("yardstar_dropped_total{{reason=\"malformed\"}} {}\n", c.malformed);
  o += fmt::format("yardstar_dropped_total{{reason=\"oversized\"}} {}\n", c.oversized);
  o += fmt::format("yardstar_dropped_total{{reason=\"rate\"}} {}\n", c.rateLimited);
  o += fmt::format("yardstar_dropped_total{{reason=\"not_member\"}} {}\n", c.notMember);
  o += fmt::format("yardstar_dropped_total{{reason=\"denied\"}} {}\n", c.denied);
  counter("yardstar_closed_for_abuse_total", "Connections closed after repeated bad messages.", c.closedForAbuse);
  counter("yardstar_failed_joins_total",
          "Joins by name of a missing, closed or full room, and rejoins with a wrong token.", c.failedJoins);
  counter("yardstar_name_collisions_total", "Rooms asked for under a name that is taken.", c.nameCollisions);
  counter("yardstar_guesses_paused_total", "Joins and creations refused while guessing names from the address is paused.",
          c.guessesPaused);
  counter("yardstar_rooms_refused_total", "Room creations over the limits per connection or address.", c.roomsRefused);
  counter("yardstar_state_refused_total", "Property writes and objects refused at their byte caps.", c.stateRefused);
  counter("yardstar_duplicate_requests_total", "Requests for a state the client had already (a second JoinLobby).",
          c.duplicateRequests);
  counter("yardstar_slow_closed_total", "Receivers cut off because their unsent backlog passed the limit.", slowClosed);
  counter("yardstar_flood_closed_total", "Senders cut off for filling more than their share of another's backlog.",
          floodClosed);
  counter("yardstar_partial_closed_total", "Connections closed for a message not finished in time or over the budget.",
          partialClosed);
  gauge("yardstar_partial_bytes", "Bytes of unfinished messages held now.", static_cast<double>(partialTotal));
  counter("yardstar_accept_errors_total", "Connections that could not be accepted (out of descriptors, say).",
          acceptErrors.load(std::memory_order_relaxed));
  return o;
}

void RoomServer::Impl::AcceptMetrics() {
  metricsAcceptor.async_accept([this](error_code ec, tcp::socket sock) {
    // DoStop() sets this before closing the acceptor, so the aborted accept ends the chain here.
    if (stopping) return;
    if (!ec) ServeMetrics(std::make_shared<tcp::socket>(std::move(sock)));
    if (metricsAcceptor.is_open()) AcceptMetrics();
  });
}

void RoomServer::Impl::ServeMetrics(std::shared_ptr<tcp::socket> sock) {
  struct HttpConn {
    beast::flat_buffer buf;
    http::request_parser<http::empty_body> parser;
    http::response<http::string_body> res;
    std::unique_ptr<asio::steady_timer> deadline;
  };
  // Shared by the handlers below: the buffer, parser and response must outlive the asynchronous
  // calls that use them.
  auto c = std::make_shared<HttpConn>();
  c->parser.header_limit(8 * 1024);
  c->deadline = std::make_unique<asio::steady_timer>(ioc, std::chrono::seconds(5));
  // Captures the socket but not `c`, so a pending wait doesn't keep the request's state alive. The
  // five seconds cover reading the request and writing the answer.
  c->deadline->async_wait([sock](error_code ec) {
    if (!ec) sock->close(ec);  // a client that never finishes its request
  });
  http::async_read(*sock, c->buf, c->parser, [this, sock, c](error_code ec, size_t) {
    if (ec) {
      c->deadline->cancel();
      return;
    }
    const auto& req = c->parser.get();
    // Set before keep_alive(), whose header depends on the HTTP version.
    c->res.version(req.version());
    c->res.keep_alive(false);
    // The target is compared whole, so "/metrics?x=1" gets the 404, as does a HEAD request.
    if (req.method() == http::verb::get && (req.target() == "/metrics" || req.target() == "/")) {
      c->res.result(http::status::ok);
      c->res.set(http::field::content_type, "text/plain; version=0.0.4");
      c->res.body() = MetricsText();
    } else {
      c->res.result(http::status::not_found);
      c->res.set(http::field::content_type, "text/plain");
      c->res.body() = "not found\n";
    }
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    c->res.prepare_payload();
    http::async_write(*sock, c->res, [sock, c](error_code e, size_t) {
      sock->shutdown(tcp::socket::shutdown_both, e);
      sock->close(e);
      // Cancelled only now, so a client that stops reading the answer is also cut off by the
      // deadline.
      c->deadline->cancel();
    });
  });
}

}  // namespace ys
