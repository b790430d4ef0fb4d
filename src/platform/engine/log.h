// log.h - the per-World log sink.
// Depends on: fmt. Every World has one Log; nothing logs to a process-wide logger.
#pragma once
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ys {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  Log();
  // Replaces the sink; an empty sink discards every line.
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Lines below this level are dropped before formatting.
  void SetLevel(LogLevel level) { level_ = level; }
  // Keeps every line in memory as well (tests read them back).
  void Capture(bool on) { capture_ = on; }
  [[nodiscard]] const std::vector<std::string>& Captured() const { return captured_; }
  [[nodiscard]] bool Contains(std::string_view needle) const;
  void ClearCaptured() { captured_.clear(); }

  void Write(LogLevel level, std::string_view line);

  template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Debug, f, std::forward<A>(a)...); }
  template <class... A> void Info(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Info, f, std::forward<A>(a)...); }
  template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Warning, f, std::forward<A>(a)...); }
  template <class... A> void Error(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Error, f, std::forward<A>(a)...); }

  // Writes "[YYYY-..] level: line" to standard error.
  static void StderrSink(LogLevel level, std::string_view line);

 private:
  template <class... A> void Emit(LogLevel l, fmt::format_string<A...> f, A&&... a) {
    if (l < level_ || (!sink_ && !capture_)) return;
    Write(l, fmt::format(f, std::forward<A>(a)...));
  }
  Sink sink_;
  LogLevel level_ = LogLevel::Info;
  bool capture_ = false;
  std::vector<std::string> captured_;
};

}  // namespace ys
