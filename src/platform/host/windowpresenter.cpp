// windowpresenter.cpp - the window's drawing: the software path on the window surface with
// changed rectangles only, or SDL's accelerated renderer with whole frames.
// Depends on: SDL2, engine, host/uirenderer.
#include "platform/host/windowpresenter.h"

#include <SDL.h>

#include "platform/engine/engine.h"
#include "platform/host/uirenderer.h"

namespace ys {

// Draws a World's interface into an SDL window by one of two paths, fixed when Make runs. The
// accelerated path keeps one renderer for its lifetime and compares a signature of the next frame
// with that of the frame on screen. The software path draws straight into the window's surface, so
// EnsureSurface runs before each size query or draw and rebuilds the renderer and its UiRenderer
// when that surface has changed.
struct WindowPresenter::Impl {
  SDL_Window* window = nullptr;
  bool accelerated = false;
  SDL_Renderer* renderer = nullptr;  // owned
  SDL_Surface* surface = nullptr;    // the window's, for the software path (not owned)
  std::unique_ptr<UiRenderer> ui;
  uint64_t shownSignature = 0;  // accelerated path: the frame on screen
  bool shownValid = false;
  int w = 0, h = 0;

  ~Impl() { Drop(); }
  // The UiRenderer goes first because it was built on the renderer. The surface pointer is only
  // cleared, since SDL frees it with the window.
  void Drop() {
    ui.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    surface = nullptr;
  }

  // The software path's renderer, made again when the window's surface changed (a resize
  // frees the old one).
  bool EnsureSurface(std::string* error) {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (!now) {
      if (error) *error = std::string("cannot get the window surface: ") + SDL_GetError();
      Drop();
      return false;
    }
    // The address alone proves nothing, as a new surface can land where the freed one was, so the
    // size must match too.
    if (now == surface && now->w == w && now->h == h && renderer) return true;
    Drop();
    renderer = SDL_CreateSoftwareRenderer(now);
    if (!renderer) {
      if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
      return false;
    }
    surface = now;
    w = now->w;
    h = now->h;
    ui = std::make_unique<UiRenderer>(renderer);
    return true;
  }
};

WindowPresenter::WindowPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowPresenter::~WindowPresenter() = default;

std::unique_ptr<WindowPresenter> WindowPresenter::Make(SDL_Window* window, bool accelerated, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->window = window;
  impl->accelerated = accelerated;
  if (accelerated) {
    impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) {
      error = std::string("cannot make an accelerated renderer: ") + SDL_GetError();
      return nullptr;
    }
    impl->ui = std::make_unique<UiRenderer>(impl->renderer);
  } else if (!impl->EnsureSurface(&error)) {
    return nullptr;
  }
  return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(impl)));
}

void WindowPresenter::OutputSize(int& width, int& height) {
  Impl& m = *impl_;
  if (m.accelerated) {
    SDL_GetRendererOutputSize(m.renderer, &width, &height);
    return;
  }
  // Asking for the size can itself rebuild the renderer. On failure the window size stands in,
  // which on a high-DPI display may differ from the pixel count.
  if (!m.EnsureSurface(nullptr)) {
    SDL_GetWindowSize(m.window, &width, &height);
    return;
  }
  width = m.w;
  height = m.h;
}

bool WindowPresenter::Present(World& world, bool force) {
  Impl& m = *impl_;
  if (m.accelerated) {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    const uint64_t sig = UiRenderer::Signature(world, w, h);
    // Returning here also skips the present call, so an unchanged frame does not wait for vertical
    // sync.
    if (!force && m.shownValid && sig == m.shownSignature) return false;
    m.ui->Draw(world, w, h);
    SDL_RenderPresent(m.renderer);
    m.shownSignature = sig;
    m.shownValid = true;
    return true;
  }
  if (!m.EnsureSurface(nullptr)) return false;
  if (force) m.ui->Invalidate();
  const std::vector<PixelRect> rects = m.ui->DrawChanged(world, m.w, m.h);
  if (rects.empty()) return false;
  // SDL may batch draw commands; without the flush, the surface could be sent to the display
  // before they have reached its pixels.
  SDL_RenderFlush(m.renderer);
  std::vector<SDL_Rect> sdl;
  sdl.reserve(rects.size());
  for (const PixelRect& r : rects) sdl.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  SDL_UpdateWindowSurfaceRects(m.window, sdl.data(), static_cast<int>(sdl.size()));
  return true;
}

std::vector<uint8_t> WindowPresenter::ReadPixels(int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4, 0);
  // The null rectangle reads the whole target, so width and height must match the current output
  // size: 640 by 480 gives a buffer of 1,228,800 bytes with rows of 2,560.
  if (!impl_->renderer ||
      SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4) != 0)
    return {};
  return out;
}

std::string WindowPresenter::rendererName() const {
  SDL_RendererInfo info{};
  if (!impl_->renderer || SDL_GetRendererInfo(impl_->renderer, &info) != 0 || !info.name) return "?";
  return impl_->accelerated ? info.name : std::string("software");
}

}  // namespace ys
