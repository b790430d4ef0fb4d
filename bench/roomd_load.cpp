// roomd_load.cpp - load generator for yardstar-roomd: starts the server (or uses a running
// one), holds idle connections to measure memory per connection, then runs N rooms x M
// clients over real WebSocket on loopback, each client sending a remote call to all every
// T ms, and reports deliveries per second, latency percentiles and the server's CPU and
// RSS. It stops by itself after a bounded time.
// Depends on: platform/net/load_gen.h, CLI11, POSIX (spawning and /proc).
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/net/load_gen.h"

// Main settles on a server, spawned here or named by pid, and puts it through two passes: idle
// connections with the resident memory read before and after, then the message load run by
// RunLoad. The helpers read the server's figures from /proc, so it needs no reporting of its own.
// Callbacks given to RunLoad store CPU and clock snapshots in main's locals, and main subtracts
// them once RunLoad has returned. A server started here is stopped and reaped at the end; one that
// was already running is left running.
extern char** environ;

namespace {

// utime + stime of /proc/<path>/stat (a process or one of its threads), in seconds.
double CpuSecondsOf(const std::string& statPath) {
  std::ifstream f(statPath);
  std::string line;
  std::getline(f, line);
  // The second field is the program's name in parentheses and may itself hold blanks or
  // parentheses, so parsing starts after the last one. A process that is gone gives an empty line
  // and the result 0.
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // The text after the name starts at field 3, so index 11 is field 14 and index 12 is field 15;
  // 13 entries are the least that will do.
  if (fields.size() < 13) return 0;
  // The times are in clock ticks: at 100 ticks a second, 250 user and 50 system ticks make 3
  // seconds.
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / hz;  // fields 14 and 15 of stat
}

double CpuSeconds(pid_t pid) { return CpuSecondsOf(fmt::format("/proc/{}/stat", pid)); }

// CPU seconds of each thread of a process, in thread-id order (the first is the loop).
std::vector<std::pair<long, double>> ThreadCpu(pid_t pid) {
  // Stays empty when the task directory cannot be opened, for instance because the process has
  // ended.
  std::vector<std::pair<long, double>> out;
  const std::string dir = fmt::format("/proc/{}/task", pid);
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      // Skips "." and "..", which std::stol would throw on.
      if (e->d_name[0] == '.') continue;
      out.emplace_back(std::stol(e->d_name), CpuSecondsOf(dir + "/" + e->d_name + "/stat"));
    }
    closedir(d);
  }
  // readdir promises no order. Sorting by thread id lets main pair two snapshots by index.
  std::sort(out.begin(), out.end());
  return out;
}

// A "VmRSS:" style line of /proc/pid/status, in KiB.
long StatusKiB(pid_t pid, const std::string& key) {
  std::ifstream f(fmt::format("/proc/{}/status", pid));
  std::string line;
  // The key includes its colon and must start the line. stol skips the blanks after it and stops
  // at the unit, so "VmRSS:   5120 kB" gives 5120. A missing key or process gives 0.
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

// Tells whether something accepts TCP connections on the loopback port. It connects and closes
// without sending a byte, so it says nothing of whether the peer is the expected server.
bool CanConnect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Takes seconds: 0.00125 becomes "1.250 ms".
std::string Ms(double s) { return fmt::format("{:.3f} ms", s * 1000); }

// The command line of a running process, arguments joined by blanks.
std::string CommandLine(pid_t pid) {
  std::ifstream f(fmt::format("/proc/{}/cmdline", pid), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  while (!all.empty() && all.back() == '\0') all.pop_back();
  std::replace(all.begin(), all.end(), '\0', ' ');
  return all.empty() ? "(unknown)" : all;
}

// "load average 1.93 2.10 2.31, 15 processors, 2026-12-25 05:10 UTC": what else the
// machine was doing when a figure was taken.
std::string MachineLine() {
  std::ifstream f("/proc/loadavg");
  double l1 = 0, l5 = 0, l15 = 0;
  f >> l1 >> l5 >> l15;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", &tm);
  return fmt::format("load average {:.2f} {:.2f} {:.2f}, {} processors, {}", l1, l5, l15,
                     sysconf(_SC_NPROCESSORS_ONLN), when);
}

}  // namespace

// Exits with 2 for a bad command line, 1 when there is no server to measure or a pass fails, and 0
// otherwise. Errors counted during a completed load are printed but do not change the code.
int main(int argc, char** argv) {
  ys::LoadOptions opt;
  std::string serverBin;
  int port = 0;
  // Zero means that no running server was named, so one is started.
  pid_t serverPid = 0;
  int idle = 2000;
  int sendThreads = 2;  // the server's own default
  std::vector<std::string> serverArgs;
  bool oneAddress = false;
  CLI::App app{"roomd_load: load generator for yardstar-roomd (loopback only)"};
  app.add_option("--server-bin", serverBin, "yardstar-roomd to start (default: next to this build)");
  app.add_option("--port", port, "port for the started server, or of a running one with --server-pid");
  app.add_option("--server-pid", serverPid, "measure this running server instead of starting one");
  app.add_option("--rooms", opt.rooms, "rooms")->check(CLI::Range(1, 20000))->capture_default_str();
  app.add_option("--clients", opt.clientsPerRoom, "clients per room")->check(CLI::Range(1, 16))->capture_default_str();
  app.add_option("--interval-ms", opt.intervalMs, "ms between one client's calls")->check(CLI::Range(1.0, 60000.0))->capture_default_str();
  app.add_option("--seconds", opt.seconds, "measured seconds")->check(CLI::Range(1.0, 300.0))->capture_default_str();
  app.add_option("--warmup", opt.warmupSeconds, "seconds before measuring")->check(CLI::Range(0.0, 60.0))->capture_default_str();
  app.add_option("--threads", opt.threads, "client threads")->check(CLI::Range(1, 64))->capture_default_str();
  app.add_option("--idle", idle, "idle connections for the memory figure (0: skip)")->check(CLI::Range(0, 15000))->capture_default_str();
  app.add_option("--send-threads", sendThreads, "the started server's --send-threads")->check(CLI::Range(0, 16))->capture_default_str();
  app.add_option("--server-arg", serverArgs,
                 "one more option for the started server, as it is written there (repeat it); every other "
                 "option keeps the server's default");
  app.add_flag("--one-address", oneAddress,
               "every client connects from 127.0.0.1 (default: each from a loopback address of its own, as "
               "the clients of a real deployment do)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as an exception too, with exit code 0; app.exit then prints the help
    // text.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "roomd_load: %s\n", e.what());
    return 2;
  }

  bool started = false;
  if (serverPid == 0) {
    if (serverBin.empty()) {
      // "build/bench/roomd_load" leads to "build/bench/../apps/yardstar-roomd". With no slash in
      // argv[0], npos + 1 wraps to 0 and the path is relative to the current directory.
      std::string self = argv[0];
      serverBin = self.substr(0, self.rfind('/') + 1) + "../apps/yardstar-roomd";
    }
    // Gives a port from 20000 to 39999 that differs between most concurrent runs: pid 45678 gives
    // 25678.
    if (port == 0) port = 20000 + static_cast<int>(getpid() % 20000);
    // The server runs as an operator would run it: its own limits, except the room cap when
    // more rooms are asked for than it allows, and whatever --server-arg adds. The options
    // are printed with every figure.
    std::vector<std::string> args = {serverBin, "--listen", fmt::format("127.0.0.1:{}", port), "--send-threads",
                                     std::to_string(sendThreads)};
    constexpr int kServerRoomCap = 10000;
    if (opt.rooms > kServerRoomCap) {
      args.push_back("--max-rooms");
      args.push_back(std::to_string(opt.rooms));
    }
    for (const std::string& a : serverArgs) {
      // Splits at the first blank only, so "--max-rooms 500" becomes two arguments while a value
      // keeps its own blanks. Without a blank the whole text is one argument.
      const auto space = a.find(' ');
      args.push_back(a.substr(0, space));
      if (space != std::string::npos) args.push_back(a.substr(space + 1));
    }
    // These pointers refer to the strings in `args`, which must not change or grow until the spawn
    // is done. The list has to end with a null pointer.
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    if (posix_spawn(&serverPid, serverBin.c_str(), nullptr, nullptr, cargv.data(), environ) != 0) {
      std::fprintf(stderr, "roomd_load: cannot start %s\n", serverBin.c_str());
      return 1;
    }
    started = true;
    // Waits up to 200 x 25 ms, about 5 seconds, for the new server to listen, and goes on as soon
    // as it does.
    for (int i = 0; i < 200 && !CanConnect(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  opt.port = port;
  // Catches both a started server that never came up and a wrong port for a running one. Only a
  // server started here is killed.
  if (!CanConnect(port)) {
    std::fprintf(stderr, "roomd_load: no server on 127.0.0.1:%d\n", port);
    if (started) kill(serverPid, SIGKILL);
    return 1;
  }
  opt.spreadAddresses = !oneAddress;
  // Read while the server is known to answer, and kept, so that the later report can name its
  // options even if the process has ended by then.
  const std::string serverLine = "server:      " + CommandLine(serverPid) + (started ? " (started here)" : "");
  const std::string clientsLine =
      std::string("clients:     ") + (oneAddress ? "all from 127.0.0.1" : "each from its own address, 127.1.0.0 on");
  std::printf("server pid %d on 127.0.0.1:%d\n", serverPid, port);
  int rc = 0;

  if (idle > 0) {
    // The baseline has to be read before the first idle connection is opened.
    const long before = StatusKiB(serverPid, "VmRSS:");
    {
      // The inner block ends the life of `conns` before the load pass begins.
      ys::IdleConnections conns("127.0.0.1", port, idle, 30, !oneAddress);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const long after = StatusKiB(serverPid, "VmRSS:");
      std::printf("%s\n%s\nmachine:     %s\n", serverLine.c_str(), clientsLine.c_str(), MachineLine().c_str());
      if (conns.open() < idle) {
        // Memory grown for connections that never finished their handshake is no figure.
        std::printf("idle: FAILED: only %d of %d connections were welcomed (%d failed); no figure\n", conns.open(),
                    idle, conns.failed());
        // The run is marked as failed, but the load pass still follows.
        rc = 1;
      } else {
        // Growth from 10000 to 50000 KiB over 2000 connections prints 20.0 KiB each. The divisor
        // cannot be zero here, since at least `idle` connections are open.
        std::printf("idle: %d connections welcomed, server RSS %ld -> %ld KiB: %.1f KiB per idle connection\n",
                    conns.open(), before, after, static_cast<double>(after - before) / conns.open());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  double cpu0 = 0, cpu1 = 0;
  std::vector<std::pair<long, double>> threads0, threads1;
  // Both start equal, so if the callbacks never run the elapsed time is 0 and the CPU figures
  // below are not divided by it.
  auto w0 = std::chrono::steady_clock::now(), w1 = w0;
  // The callbacks write to main's locals by reference, which outlive RunLoad. Both read the CPU
  // before the clock, so the time spent reading /proc shifts the two ends of the interval alike.
  opt.onMeasureStart = [&] {
    cpu0 = CpuSeconds(serverPid);
    threads0 = ThreadCpu(serverPid);
    w0 = std::chrono::steady_clock::now();
  };
  opt.onMeasureEnd = [&] {
    cpu1 = CpuSeconds(serverPid);
    threads1 = ThreadCpu(serverPid);
    w1 = std::chrono::steady_clock::now();
  };
  std::printf("load: %d rooms x %d clients, a call to all every %.0f ms each, %.0f s measured after %.0f s\n",
              opt.rooms, opt.clientsPerRoom, opt.intervalMs, opt.seconds, opt.warmupSeconds);
  // Shows the line before the long run even when the output goes to a pipe or a file.
  std::fflush(stdout);
  // Taken before the load, which would itself raise the load average.
  const std::string machineBefore = MachineLine();
  ys::LoadReport r = ys::RunLoad(opt);
  // VmHWM is the peak since the server began, so it can stem from the idle pass or from earlier
  // work. Both must be read before the server is stopped.
  const long rss = StatusKiB(serverPid, "VmRSS:"), hwm = StatusKiB(serverPid, "VmHWM:");
  std::printf("%s\n%s\nmachine:     %s (at the start)\n", serverLine.c_str(), clientsLine.c_str(),
              machineBefore.c_str());
  if (!r.failure.empty()) {
    std::printf("FAILED: %s\n", r.failure.c_str());
    rc = 1;
  } else {
    const double wall = std::chrono::duration<double>(w1 - w0).count();
    std::printf("setup: %d clients in rooms in %.1f s (%llu joins tried again)\n", r.inRooms, r.setupSeconds,
                static_cast<unsigned long long>(r.joinRetries));
    std::printf("calls in:    %.0f /s\n", static_cast<double>(r.callsSent) / r.measuredSeconds);
    std::printf("deliveries:  %.0f /s\n", static_cast<double>(r.deliveries) / r.measuredSeconds);
    std::printf("latency:     p50 %s  p99 %s  p99.9 %s  (send to delivery, %llu samples)\n",
                Ms(r.latency.Quantile(0.5)).c_str(), Ms(r.latency.Quantile(0.99)).c_str(),
                Ms(r.latency.Quantile(0.999)).c_str(), static_cast<unsigned long long>(r.latency.count()));
    // 3 s of CPU in 2 s of wall time prints 150%; several threads can take it above 100.
    std::printf("server CPU:  %.0f%% of one core\n", wall > 0 ? 100 * (cpu1 - cpu0) / wall : 0.0);
    // Pairing by index needs the same number of threads in both snapshots. A single thread would
    // only repeat the total.
    if (wall > 0 && threads0.size() == threads1.size() && threads1.size() > 1) {
      std::string line;
      for (size_t i = 0; i < threads1.size(); ++i)
        line += fmt::format("{}{} {:.0f}%", i ? ", " : "", i == 0 ? "loop" : "send",
                            100 * (threads1[i].second - threads0[i].second) / wall);
      std::printf("  by thread: %s\n", line.c_str());
    }
    std::printf("server RSS:  %ld KiB now, %ld KiB peak\n", rss, hwm);
    std::printf("errors:      %llu\n", static_cast<unsigned long long>(r.errors));
  }
  if (started) {
    // SIGTERM comes first, so the server can shut down in its own way.
    kill(serverPid, SIGTERM);
    int status = 0;
    // Polls for about 5 seconds, and on the last pass turns to SIGKILL and a blocking wait. Either
    // way the child is reaped and leaves no zombie.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(serverPid, &status, WNOHANG) == serverPid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (i == 99) {
        kill(serverPid, SIGKILL);
        waitpid(serverPid, &status, 0);
      }
    }
  }
  return rc;
}
