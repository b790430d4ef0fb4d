// screenshot.h - what the game asks of the screen capture: write the screen as drawn into
// an RGB 24-bit PNG. The host installs the implementation (see host/screencapture.h); a
// World with none cannot take screenshots.
// Depends on: engine.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/service.h"

namespace ys {

class World;

class ScreenGrabber : public WorldService {
 public:
  using Done = std::function<void(bool ok)>;
  // Writes the screen to `path`. False when it failed at once; true when written or when it
  // will be written after this frame is drawn (`done` tells the outcome in every case).
  virtual bool Grab(World& world, const std::string& path, Done done) = 0;
};

}  // namespace ys
