// windowpresenter.h - puts the World's interface into a window, drawing only what changed.
// Two ways: the software path draws into the window's own surface, redraws only the
// rectangles that changed and sends only those to the display (the default: cheap and the
// same pixels as the offscreen pictures); the accelerated path uses SDL's GPU renderer and
// redraws a whole frame whenever anything in it changed.
// Depends on: engine, host/uirenderer; SDL2 inside windowpresenter.cpp only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace ys {

class World;

class WindowPresenter {
 public:
  // Null with `error` set when no renderer could be made for the window.
  static std::unique_ptr<WindowPresenter> Make(SDL_Window* window, bool accelerated, std::string& error);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Output pixels of the window now (a resized window gets a new surface here).
  void OutputSize(int& width, int& height);
  // Shows the World's interface; false when the frame would have looked like the last one
  // and nothing was drawn. `force` draws the whole frame (the window was exposed).
  bool Present(World& world, bool force);
  // The last frame as RGBA rows (top first); empty when it cannot be read back.
  [[nodiscard]] std::vector<uint8_t> ReadPixels(int width, int height);
  [[nodiscard]] std::string rendererName() const;

 private:
  struct Impl;
  explicit WindowPresenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
