// offscreen.cpp - the offscreen surface and its software renderer.
// Depends on: SDL2, host/uirenderer.
#include "platform/host/offscreen.h"

#include <SDL.h>

#include <cstring>

namespace ys {

// Larger than any screen we draw; keeps a bad --width from asking for gigabytes.
constexpr int kMaxSide = 16384;

// Built in the order surface, sdl, ui, each made on top of the one before. The constructor stops
// at the first failure, so ui is set only when everything worked, and valid() tests just that. w
// and h are also set last, so a failed target reports 0 x 0.
struct OffscreenTarget::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<UiRenderer> ui;
  std::string error;
  int w = 0, h = 0;

  // ui draws through sdl and sdl draws into surface, so each is released before what it uses. The
  // null checks cover a constructor that stopped partway.
  ~Impl() {
    ui.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenTarget::OffscreenTarget(int width, int height, RenderOptions options) : impl_(std::make_unique<Impl>()) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    impl_->error = "offscreen size must be 1.." + std::to_string(kMaxSide) + " pixels a side";
    return;
  }
  // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, so ReadPixels can
  // copy rows without reordering channels.
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!impl_->surface) {
    impl_->error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
    return;
  }
  impl_->sdl = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->sdl) {
    impl_->error = std::string("cannot make a software renderer: ") + SDL_GetError();
    return;
  }
  impl_->ui = std::make_unique<UiRenderer>(impl_->sdl, options);
  impl_->w = width;
  impl_->h = height;
}

OffscreenTarget::~OffscreenTarget() = default;
bool OffscreenTarget::valid() const { return impl_->ui != nullptr; }
const std::string& OffscreenTarget::error() const { return impl_->error; }
int OffscreenTarget::width() const { return impl_->w; }
int OffscreenTarget::height() const { return impl_->h; }
UiRenderer* OffscreenTarget::renderer() { return impl_->ui.get(); }

void OffscreenTarget::Draw(World& world) {
  if (!valid()) return;
  impl_->ui->Draw(world, impl_->w, impl_->h);
  // SDL may hold render commands in a batch. ReadPixels reads the surface memory directly, so they
  // must have been carried out by then.
  SDL_RenderFlush(impl_->sdl);
}

std::vector<PixelRect> OffscreenTarget::DrawChanged(World& world) {
  if (!valid()) return {};
  std::vector<PixelRect> out = impl_->ui->DrawChanged(world, impl_->w, impl_->h);
  SDL_RenderFlush(impl_->sdl);
  return out;
}

std::vector<uint8_t> OffscreenTarget::ReadPixels() const {
  if (!valid()) return {};
  std::vector<uint8_t> out(static_cast<size_t>(impl_->w) * impl_->h * 4);
  SDL_Surface* s = impl_->surface;
  const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
  const size_t row = static_cast<size_t>(impl_->w) * 4;
  // Copied row by row because pitch, the surface's bytes per row, may exceed width * 4; the
  // padding is left out of the result.
  for (int y = 0; y < impl_->h; ++y)
    std::memcpy(out.data() + y * row, static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row);
  if (locked) SDL_UnlockSurface(s);
  return out;
}

std::vector<uint8_t> RenderToPixels(World& world, int width, int height) {
  OffscreenTarget target(width, height);
  if (!target.valid()) return {};
  target.Draw(world);
  return target.ReadPixels();
}

}  // namespace ys
