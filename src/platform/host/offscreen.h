// offscreen.h - drawing a World with no display: an RGBA surface with SDL's software
// renderer under it. Needs no window, no video driver and no X server.
// Depends on: host/uirenderer.h; SDL2 inside offscreen.cpp only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/uirenderer.h"

namespace ys {

class World;

class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height, RenderOptions options = {});
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // False (with error()) when the surface could not be made, or the size is not positive.
  [[nodiscard]] bool valid() const;
  [[nodiscard]] const std::string& error() const;
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;

  // Draws the World's interface into the surface.
  void Draw(World& world);
  // Redraws only what changed since the last drawing (see UiRenderer::DrawChanged).
  std::vector<PixelRect> DrawChanged(World& world);
  // The surface as RGBA bytes, row 0 at the top.
  [[nodiscard]] std::vector<uint8_t> ReadPixels() const;
  [[nodiscard]] UiRenderer* renderer();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Renders the World's interface once at width x height and returns RGBA bytes (row 0 at
// the top); empty when the size is not positive or the surface cannot be made. The Screen
// service is not changed: set it to the same size when the test also taps.
[[nodiscard]] std::vector<uint8_t> RenderToPixels(World& world, int width, int height);

}  // namespace ys
