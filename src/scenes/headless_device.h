// headless_device.h - the services of a phone with no display, sound device or saved files,
// as the headless runners give each World they play.
#pragma once

namespace ys {

class World;

// An in-memory store, input, a default screen, the event system, 2D triggers, a mixer with
// no device and board art of `boardPixels`.
void InstallHeadlessDevice(World& w, int boardPixels);

}  // namespace ys
