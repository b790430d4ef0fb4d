// host.h - runs a World on this machine: an SDL window with its renderer, event pump and
// audio device, or an offscreen loop with no display at all.
// Depends on: engine; SDL2 inside host.cpp only.
//
//   World world;
//   InstallHostServices(world);
//   world.RegisterScene(0, "Title", BuildTitleScene);
//   world.LoadScene(0);
//   return Host::Run(world, options);
#pragma once
#include <string>

#include "platform/engine/engine.h"

namespace ys {

struct HostOptions {
  int width = 540;             // window size in points, or offscreen size in pixels
  int height = 960;
  bool fullscreen = false;
  bool fitToDisplay = true;    // window mode: shrink the size (same shape) to 90% of the screen's height
  std::string title = "Yardstar";
  std::string offscreenPath;   // set: offscreen mode, the last frame is written here (PNG)
  int frames = 1;              // offscreen mode: frames stepped at 1/60 s
  float maxFrameTime = 0.1f;   // window mode: a longer real frame counts as this long
  bool escapeQuits = true;     // initial value of HostFlags::escapeQuits
  bool sound = true;           // false: no audio device is opened
  bool accelerated = false;    // window mode: SDL's GPU renderer instead of the software path
  int benchFrames = 0;         // > 0: draw this many frames (every one), print the CPU per frame, stop
};

// Settings the game may change while the host runs.
class HostFlags : public WorldService {
 public:
  // Escape (the back key) quits the window; a game that handles the key itself clears it.
  bool escapeQuits = true;
};

// Installs the device services a hosted World needs, in frame order: Input, Screen,
// UiService (the event system), AudioMixer, ScreenCapture (and the game's ScreenGrabber
// over it). Existing ones are kept.
void InstallHostServices(World& world);

class Host {
 public:
  // Window mode: runs until the window is closed, Escape is pressed (see HostFlags) or the
  // game quits. A frame that would look like the last one drawn is not drawn, and while
  // nothing changes the loop sleeps until an event arrives or a short idle step is due. Offscreen mode: steps `frames` frames and writes the last one as an RGB
  // PNG. Returns 0, or 1 after printing a one-line reason to standard error.
  static int Run(World& world, const HostOptions& options);
};

}  // namespace ys
