// headless_device.cpp - the services of a headless phone.
#include "scenes/headless_device.h"

#include <memory>

#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"

namespace ys {

// Fits a World with a fresh Prefs store and the input, screen, interface, 2D physics and audio
// services, all left as they come; only the board art size is set, from the caller's boardPixels.
void InstallHeadlessDevice(World& w, int boardPixels) {
  w.AddService(std::make_unique<Prefs>());
  w.Service<Input>();
  w.Service<Screen>();
  w.Service<UiService>();
  w.Service<Physics2D>();
  w.Service<AudioMixer>();
  w.Service<ArtSettings>().boardPixels = boardPixels;
}

}  // namespace ys
