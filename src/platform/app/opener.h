// opener.h - hands one argument (a web address or a file) to the desktop's system opener
// ("xdg-open ARG"), started directly with posix_spawnp and an argument array: no shell
// ever sees the argument. Finished openers are reaped without blocking.
// Depends on: POSIX spawn.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace ys {

class Opener {
 public:
  Opener() = default;
  ~Opener();
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  // The program started for each request ("xdg-open"; searched on PATH).
  void SetProgram(std::string program) { program_ = std::move(program); }
  [[nodiscard]] const std::string& program() const { return program_; }

  // Starts `program arg`. False with a one-line reason when it could not be started.
  [[nodiscard]] bool Launch(const std::string& arg, std::string& error);
  // Collects openers that have finished (never waits).
  void Reap();
  [[nodiscard]] size_t running() const { return running_.size(); }

 private:
  std::string program_ = "xdg-open";
  std::vector<pid_t> running_;
};

// `text` with control characters shown as '?', for one log line.
[[nodiscard]] std::string Printable(const std::string& text);

}  // namespace ys
