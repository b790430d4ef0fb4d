// sdlsession.h - scoped use of SDL_ttf and SDL subsystems inside the host (internal).
// Also a scoped silence of standard error while SDL probes its drivers.
// Depends on: SDL2, SDL2_ttf. Each object holds one reference; the library is shut when
// the last one goes, so several renderers and Worlds can live side by side.
#pragma once
#include <cstdint>
#include <string>

namespace ys {

class TtfSession {
 public:
  TtfSession();
  ~TtfSession();
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

// One SDL subsystem (SDL_INIT_VIDEO, SDL_INIT_AUDIO ...), released on destruction.
class SdlSubsystem {
 public:
  explicit SdlSubsystem(uint32_t flags);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  uint32_t flags_;
  bool ok_ = false;
  std::string error_;
};

// Sends standard error to /dev/null for its lifetime. The display and sound libraries under
// SDL print their own complaints there when there is no display or sound card; the user
// needs only the one line the host prints from SDL_GetError.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace ys
