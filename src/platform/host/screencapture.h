// screencapture.h - screenshots for the game: the frame as drawn, written as an RGB 24-bit
// PNG. Under a host window the capture is read back right after the host draws the frame;
// when the frame has already been drawn (an end-of-frame routine) or no host draws this
// World (offscreen tools, tests), the frame is drawn again with the software renderer at
// the Screen size, which gives the same picture since nothing has moved since.
// Depends on: engine, host/offscreen.h, media (WritePNG).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/screenshot.h"

namespace ys {

class ScreenCapture : public WorldService {
 public:
  // Called with the outcome once the file is written (or failed).
  using Done = std::function<void(bool ok)>;

  // Host side -----------------------------------------------------------------------
  // A host draws this World's frames (window or offscreen loop).
  void SetHostDrawing(bool on) { hostDrawing_ = on; }
  [[nodiscard]] bool hostDrawing() const { return hostDrawing_; }
  // The render step of frame `frame` has passed (drawn, or skipped by an offscreen loop).
  void FrameDrawn(int64_t frame) { lastDrawn_ = frame; }
  [[nodiscard]] int64_t lastDrawnFrame() const { return lastDrawn_; }
  [[nodiscard]] bool pending() const { return !pending_.empty(); }
  // Writes every waiting capture from the frame just drawn (RGBA, row 0 at the top).
  void Fulfil(World& world, int width, int height, const std::vector<uint8_t>& rgba);
  // Writes every waiting capture from a software drawing of the World now.
  void FulfilInSoftware(World& world);

  // Game side (see CaptureScreenshot) --------------------------------------------------
  void Queue(std::string path, Done done) { pending_.push_back({std::move(path), std::move(done)}); }
  [[nodiscard]] uint64_t written() const { return written_; }

 private:
  struct Request {
    std::string path;
    Done done;
  };
  std::vector<Request> pending_;
  bool hostDrawing_ = false;
  int64_t lastDrawn_ = -1;
  uint64_t written_ = 0;
};

// Captures the screen into an RGB 24-bit PNG at `path`, of the Screen's pixel size.
// Returns false when the capture failed at once; true when written, or when the host will
// write it after drawing this frame (then `done` tells the outcome; it is called in every
// case).
bool CaptureScreenshot(World& world, const std::string& path, ScreenCapture::Done done = {});

// The game's way in (media/screenshot.h): CaptureScreenshot.
class HostScreenGrabber : public ScreenGrabber {
 public:
  bool Grab(World& world, const std::string& path, Done done) override {
    return CaptureScreenshot(world, path, std::move(done));
  }
};

// The screen as it would be drawn now, in software at the Screen's size: RGBA bytes, row 0
// at the top (empty on failure).
[[nodiscard]] std::vector<uint8_t> CaptureScreenPixels(World& world, int* width, int* height);

}  // namespace ys
