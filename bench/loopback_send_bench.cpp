// loopback_send_bench.cpp - what one small send() to a loopback TCP socket costs on this
// machine: one thread writes messages to many connections whose other ends are read by a
// few threads, as the room server writes to its clients. The figure bounds how many
// deliveries a second one thread can make, whatever the server does around it.
// Depends on: POSIX sockets and epoll, CLI11.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

// Main opens both ends of every connection in one process, gives the connecting ends to reader
// threads, then sends from its own thread to accepted ends picked pseudo-randomly. CPU time is
// taken for the calling thread alone, user plus system, so the readers' work stays out of the cost
// per send. The readers run before the first send and are told to stop after both clocks have been
// read, so neither their start nor their shutdown is timed.
double ThreadCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int conns = 1000, sends = 100000, bytes = 60, readers = 4, batch = 120;
  CLI::App app{"loopback_send_bench: the cost of one small send() on loopback TCP"};
  app.add_option("--conns", conns, "connections written to")->check(CLI::Range(1, 8000))->capture_default_str();
  app.add_option("--sends", sends, "sends in all")->check(CLI::Range(1, 100000000))->capture_default_str();
  app.add_option("--bytes", bytes, "bytes per send")->check(CLI::Range(1, 65536))->capture_default_str();
  app.add_option("--readers", readers, "threads reading the other ends")->check(CLI::Range(1, 64))->capture_default_str();
  app.add_option("--batch", batch, "sends per round; a 1 ms pause between rounds (0: no pause)")
      ->check(CLI::Range(0, 1000000))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  // Two descriptors a connection: take what the hard limit allows.
  rlimit nofile{};
  // The default 1000 connections need 2000 descriptors, above the common soft limit of 1024.
  // Raising the soft limit up to the hard one needs no privilege.
  if (getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur < nofile.rlim_max) {
    nofile.rlim_cur = nofile.rlim_max;
    setrlimit(RLIMIT_NOFILE, &nofile);
  }

  const int lfd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is left at zero, so the kernel picks a free one; getsockname writes it back into `a`,
  // which the connects below use.
  if (bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lfd, 4096) != 0 ||
      getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    std::perror("loopback_send_bench: listen");
    return 1;
  }
  std::vector<int> near, far;  // near: written by the timed thread; far: read by the readers
  for (int i = 0; i < conns; ++i) {
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    if (c < 0 || connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      std::perror("loopback_send_bench: connect (raise ulimit -n?)");
      return 1;
    }
    // The kernel completes a connect from the listen queue, so one thread can connect first and
    // accept afterwards without blocking itself.
    const int s = accept(lfd, nullptr, nullptr);
    const int one = 1;
    // Without this, Nagle's algorithm could hold a small message back until earlier data is
    // acknowledged.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    near.push_back(s);
    far.push_back(c);
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> pool;
  for (int t = 0; t < readers; ++t)
    pool.emplace_back([&, t] {
      const int ep = epoll_create1(0);
      // Connections are dealt out in strides: with 4 readers, thread 1 takes 1, 5, 9 and so on, so
      // no two threads share a socket.
      for (int i = t; i < conns; i += readers) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = far[static_cast<size_t>(i)];
        epoll_ctl(ep, EPOLL_CTL_ADD, e.data.fd, &e);
      }
      epoll_event ev[256];
      char buf[65536];
      while (!stop) {
        // The 20 ms timeout bounds how long an idle reader takes to notice `stop`.
        const int n = epoll_wait(ep, ev, 256, 20);
        // The bytes are thrown away. Polling is level-triggered, so what one recv leaves behind is
        // reported again by the next wait.
        for (int k = 0; k < n; ++k) (void)!recv(ev[k].data.fd, buf, sizeof buf, MSG_DONTWAIT);
      }
      close(ep);
    });

  const std::string msg(static_cast<size_t>(bytes), 'x');
  uint32_t rnd = 12345;
  long done = 0, refused = 0;
  const double cpu0 = ThreadCpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  while (done < sends) {
    // The last round is cut to fit: 100000 sends in batches of 120 make 833 full rounds and one of
    // 40. A batch of 0 puts all sends in one round.
    const int round = batch > 0 ? std::min<long>(batch, sends - done) : sends - done;
    for (int k = 0; k < round; ++k) {
      // A fixed seed repeats the same order of targets in each run. The unsigned product wraps by
      // definition, and the shift below drops the low bits, which vary least in such a generator.
      rnd = rnd * 1103515245u + 12345u;
      const int fd = near[(rnd >> 8) % static_cast<uint32_t>(conns)];
      // A full socket buffer makes the send fail or fall short instead of blocking, and a closed
      // peer gives an error instead of SIGPIPE. Such sends still count in `done`, so they are part
      // of the cost per send.
      if (send(fd, msg.data(), msg.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(msg.size())) ++refused;
    }
    done += round;
    if (batch > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double cpu = ThreadCpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  stop = true;
  for (auto& t : pool) t.join();
  std::printf("%ld sends of %d bytes to %d loopback connections (%d reader threads, %d per round)\n", done, bytes,
              conns, readers, batch);
  // For example, 0.5 s of CPU for 100000 sends is 5 us each, or 200000 sends a second.
  std::printf("sender CPU: %.2f us per send -> one core makes at most %.0f sends/s\n", cpu / static_cast<double>(done) * 1e6,
              static_cast<double>(done) / cpu);
  std::printf("wall: %.2f s; sends not taken whole: %ld\n", wall, refused);
  for (int fd : near) close(fd);
  for (int fd : far) close(fd);
  close(lfd);
  return 0;
}
