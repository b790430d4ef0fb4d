// opener.cpp - starting the system opener without a shell.
// Depends on: POSIX spawn and waitpid.
#include "platform/app/opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace ys {

Opener::~Opener() { Reap(); }  // ones still running are left to the system to collect

bool Opener::Launch(const std::string& arg, std::string& error) {
  Reap();
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The opener reads nothing from us, and starts with default signal handling.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string prog = program_;
  std::string a = arg;
  char* argv[] = {prog.data(), a.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    error = "cannot start '" + program_ + "': " + std::strerror(rc);
    return false;
  }
  running_.push_back(pid);
  return true;
}

void Opener::Reap() {
  for (size_t i = 0; i < running_.size();) {
    int status = 0;
    pid_t r = waitpid(running_[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    running_[i] = running_.back();  // finished, or no longer ours to wait for
    running_.pop_back();
  }
}

std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace ys
