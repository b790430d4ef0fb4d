// sdlsession.cpp - reference-counted start and stop of SDL_ttf and SDL subsystems.
// Depends on: SDL2, SDL2_ttf.
#include "platform/host/sdlsession.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace ys {

// TTF_Init and TTF_Quit count their calls, so pairing them per object is enough.
TtfSession::TtfSession() {
  ok_ = TTF_Init() == 0;
  if (!ok_) error_ = TTF_GetError();
}

TtfSession::~TtfSession() {
  if (ok_) TTF_Quit();
}

// SDL_InitSubSystem and SDL_QuitSubSystem count per subsystem as well.
SdlSubsystem::SdlSubsystem(uint32_t flags) : flags_(flags) {
  ok_ = SDL_InitSubSystem(flags) == 0;
  if (!ok_) error_ = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
  if (ok_) SDL_QuitSubSystem(flags_);
}

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

}  // namespace ys
