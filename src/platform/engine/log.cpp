// log.cpp - the per-World log sink.
#include "platform/engine/log.h"

#include <cstdio>

namespace ys {

// Lines at or above the level go to the in-memory capture, when on, and then to the sink, which
// starts as standard error.
Log::Log() : sink_(&Log::StderrSink) {}

bool Log::Contains(std::string_view needle) const {
  for (const auto& l : captured_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void Log::Write(LogLevel level, std::string_view line) {
  if (level < level_) return;
  if (capture_) captured_.emplace_back(line);
  if (sink_) sink_(level, line);
}

void Log::StderrSink(LogLevel level, std::string_view line) {
  // Indexed by the LogLevel value, so the order must match the enum.
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "yardstar %s: %.*s\n", kNames[static_cast<int>(level)],
               static_cast<int>(line.size()), line.data());
}

}  // namespace ys
