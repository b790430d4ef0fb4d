// main.cpp - yardstar-roomd, the room service that online play connects to over WebSocket.
// Depends on: platform/net/ws_server.h (RoomServer), CLI11. Command line and wiring only.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/net/ws_server.h"

namespace {

// Turns the command line into server options and runs the room server until it stops. The options
// are bound straight to fields of one options object, so parsing fills them in place. After
// parsing, a few values that depend on each other are raised or refused, and the process's
// descriptor limit is lifted, before the server is built from the result. The server then listens,
// optionally opens a metrics port and prints a statistics line at intervals. Bad usage returns 2,
// a port that cannot be opened returns 1, and a normal stop returns 0.
std::string Ms(double seconds) { return fmt::format("{:.2f}ms", seconds * 1000); }

// Handed to the server as its statistics callback when --stats is given. The relay times arrive in
// seconds and go through Ms, so 0.0015 is shown as 1.50ms. The argument order must follow the
// placeholders one for one, as they are matched by position.
void PrintStats(const ys::ServerStats& s) {
  std::printf("%s\n", fmt::format("stats: rooms={} players={} connections={} in={:.0f}/s out={:.0f}/s "
                                  "relay_p50={} relay_p99={} dropped(malformed={} oversized={} rate={} "
                                  "not_member={} denied={}) closed_for_abuse={} failed_joins={} name_collisions={} "
                                  "guesses_paused={} rooms_refused={} state_refused={} slow_closed={} flood_closed={} "
                                  "partial_closed={}",
                                  s.rooms, s.players, s.connections, s.messagesInPerSecond,
                                  s.messagesOutPerSecond, Ms(s.relayP50), Ms(s.relayP99), s.totals.malformed,
                                  s.totals.oversized, s.totals.rateLimited, s.totals.notMember, s.totals.denied,
                                  s.totals.closedForAbuse, s.totals.failedJoins, s.totals.nameCollisions,
                                  s.totals.guessesPaused, s.totals.roomsRefused, s.totals.stateRefused, s.slowClosed,
                                  s.floodClosed, s.partialClosed)
                          .c_str());
  // Standard output is block-buffered when it goes to a pipe or a file, so without the flush these
  // lines would show up late and in clumps.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ys::ServerOptions opt;
  // Writing to sockets is most of the work under load: two threads do it by default.
  opt.sendThreads = 2;
  // A reference, not a copy: options bound to lim write into opt itself, which is what the server
  // is built from.
  auto& lim = opt.service.limits;
  std::string listen = "127.0.0.1:7350";
  std::string metrics;
  // Zero means no statistics. The option's range starts at 0.1, so zero can only come from leaving
  // --stats out.
  double statsEvery = 0;

  CLI::App app{"yardstar-roomd: the Yardstar room service (WebSocket, msgpack; see docs/protocol.md)"};
  app.add_option("--listen", listen, "host:port to accept clients on (loopback by default)")->capture_default_str();
  // The range check runs during parsing and includes both ends. A value outside it ends up in the
  // ParseError handler below, and a value left out keeps the default already in the field, which
  // --help also shows.
  app.add_option("--max-rooms", lim.maxRooms, "rooms open at once")->check(CLI::Range(1, 10000000))->capture_default_str();
  app.add_option("--max-players", lim.maxPlayersPerRoom, "largest maximum player count a room may ask for")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--max-frame-bytes", lim.maxFrameBytes, "largest frame a client may send")
      ->check(CLI::Range(size_t{256}, size_t{16} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--rate", lim.messagesPerSecond, "messages per second per connection, sustained")
      ->check(CLI::Range(1.0, 1e6))
      ->capture_default_str();
  app.add_option("--burst", lim.messageBurst, "messages per connection in a short burst")
      ->check(CLI::Range(1.0, 1e7))
      ->capture_default_str();
  app.add_option("--failed-joins", lim.failedJoinsPerMinute,
                 "failed joins by name per minute per connection (also limited per address: --guesses-per-minute)")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--strikes", lim.strikesToClose, "bad messages within a minute before a connection is closed")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--rejoin-window", lim.rejoinWindow, "seconds a dropped player may come back (0: none)")
      ->check(CLI::Range(0.0, 86400.0))
      ->capture_default_str();
  app.add_option("--max-rooms-per-address", lim.maxRoomsPerAddress,
                 "rooms created from one remote address open at once (0: no limits on rooms per address)")
      ->check(CLI::Range(0, 10000000))
      ->capture_default_str();
  app.add_option("--room-creations-per-minute", lim.roomCreationsPerMinute,
                 "rooms one connection or address may create per minute (0: no limit)")
      ->check(CLI::Range(0, 10000000))
      ->capture_default_str();
  app.add_option("--guesses-per-minute", lim.guessesPerMinute,
                 "failed joins by name, wrong rejoins and taken names per minute per address, sustained")
      ->check(CLI::Range(0.01, 1e6))
      ->capture_default_str();
  app.add_option("--guess-burst", lim.guessBurst, "of those, how many may come at once before the pauses begin")
      ->check(CLI::Range(1.0, 1e6))
      ->capture_default_str();
  app.add_option("--max-room-props-bytes", lim.maxRoomPropsBytes, "bytes of one room's properties")
      ->check(CLI::Range(size_t{256}, size_t{64} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--max-player-props-bytes", lim.maxPlayerPropsBytes, "bytes of one player's properties")
      ->check(CLI::Range(size_t{256}, size_t{64} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--max-lobby-props-bytes", lim.maxLobbyPropsBytes,
                 "bytes of the properties one room shows in the lobby list")
      ->check(CLI::Range(size_t{64}, size_t{1024} * 1024))
      ->capture_default_str();
  app.add_option("--max-object-bytes", lim.maxObjectBytesPerPlayer,
                 "bytes of one player's instantiated objects (their data included)")
      ->check(CLI::Range(size_t{256}, size_t{64} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--max-room-object-bytes", lim.maxObjectBytesPerRoom, "bytes of all instantiated objects of a room")
      ->check(CLI::Range(size_t{256}, size_t{256} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--max-backlog-bytes", opt.maxBacklogBytes, "unsent bytes held for one client before it is cut off")
      ->check(CLI::Range(size_t{64} * 1024, size_t{1024} * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--in-bytes-per-second", opt.inBytesPerSecond,
                 "bytes one connection may send per second, sustained (what it can make others receive)")
      ->check(CLI::Range(1024.0, 1e10))
      ->capture_default_str();
  app.add_option("--in-bytes-burst", opt.inBytesBurst, "bytes one connection may send at once")
      ->check(CLI::Range(65536.0, 1e11))
      ->capture_default_str();
  app.add_option("--message-timeout", opt.messageTimeout,
                 "seconds a message may take to arrive whole once its first bytes are in")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  // The size_t in the bounds matters: 64 * 1024 * 1024 * 1024 is 68719476736, which would overflow
  // a 32-bit int, and both arguments of Range must have the same type.
  app.add_option("--max-partial-bytes", opt.maxPartialBytes,
                 "bytes of unfinished messages all connections together may hold")
      ->check(CLI::Range(size_t{1024} * 1024, size_t{64} * 1024 * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--game-version", opt.service.gameVersion, "the game version served")->capture_default_str();
  app.add_option("--ping-interval", opt.pingInterval, "seconds of silence before a keep-alive ping")
      ->check(CLI::Range(0.5, 3600.0))
      ->capture_default_str();
  app.add_option("--idle-timeout", opt.idleTimeout, "seconds of silence before a connection is closed")
      ->check(CLI::Range(1.0, 86400.0))
      ->capture_default_str();
  app.add_option("--send-threads", opt.sendThreads,
                 "threads writing to sockets beside the event loop (0: the loop writes)")
      ->check(CLI::Range(0, 16))
      ->capture_default_str();
  app.add_option("--stats", statsEvery, "print the figures every N seconds")->check(CLI::Range(0.1, 86400.0));
  app.add_option("--metrics", metrics, "host:port serving the figures over HTTP (Prometheus text format)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The two help exceptions derive from ParseError, so they have to be caught ahead of it;
    // otherwise asking for help would be reported as misuse with code 2.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Line breaks in the parser's message become spaces, so that an error takes one line in a log.
    std::string what = e.what();
    for (char& c : what)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "yardstar-roomd: %s (see --help)\n", what.c_str());
    return 2;
  }
  // A burst below the sustained rate is raised to it without a message: --rate 100 --burst 20 runs
  // with a burst of 100.
  if (lim.messageBurst < lim.messagesPerSecond) lim.messageBurst = lim.messagesPerSecond;
  // One frame of the largest permitted size has to fit in the byte burst. With --max-frame-bytes
  // 1048576 and --in-bytes-burst 65536, the burst becomes 1048576.
  if (opt.inBytesBurst < static_cast<double>(lim.maxFrameBytes)) opt.inBytesBurst = static_cast<double>(lim.maxFrameBytes);
  // A quiet connection must get its ping before it counts as idle, so equal values are refused
  // too. The test uses the final values, defaults included, so changing just one of the two
  // options can trip it.
  if (opt.idleTimeout <= opt.pingInterval) {
    std::fprintf(stderr, "yardstar-roomd: --idle-timeout must be longer than --ping-interval\n");
    return 2;
  }

  // The usual soft limit of 1024 descriptors is too few for thousands of connections: take
  // what the hard limit allows.
  rlimit nofile{};
  // Done before the server opens its sockets. If reading or raising the limit fails, startup goes
  // on with the limit the process already had.
  if (getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur < nofile.rlim_max) {
    nofile.rlim_cur = nofile.rlim_max;
    setrlimit(RLIMIT_NOFILE, &nofile);
  }
  // Built after the corrections above, so that it receives the adjusted limits and not the raw
  // ones.
  ys::RoomServer server(opt);
  std::string err;
  if (!server.Listen(listen, &err)) {
    std::fprintf(stderr, "yardstar-roomd: %s\n", err.c_str());
    return 1;
  }
  // Metrics are optional, but once asked for, a failure to open their port ends the program, even
  // though the client port is already open.
  if (!metrics.empty() && !server.ListenMetrics(metrics, &err)) {
    std::fprintf(stderr, "yardstar-roomd: metrics: %s\n", err.c_str());
    return 1;
  }
  if (statsEvery > 0) server.SetStatsCallback(statsEvery, PrintStats);
  server.StopOnSignals();
  // Keeps the text up to the last colon and takes the port from the server: for host:0 and a
  // port() of 40123 the line reads host:40123.
  const std::string bound = listen.substr(0, listen.rfind(':') + 1) + std::to_string(server.port());
  std::printf("yardstar-roomd: listening on %s (game version %s)%s\n", bound.c_str(),
              opt.service.gameVersion.c_str(),
              metrics.empty() ? "" : fmt::format(", metrics on http://{}/metrics", metrics).c_str());
  // Flushed before Run takes over the thread, so a script waiting for this line on a pipe sees it
  // at once.
  std::fflush(stdout);
  server.Run();
  std::printf("yardstar-roomd: stopped\n");
  return 0;
}
