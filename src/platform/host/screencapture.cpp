// screencapture.cpp - capture requests and their fulfilment.
// Depends on: host/offscreen, media (WritePNG), ui (Screen).
#include "platform/host/screencapture.h"

#include "platform/host/offscreen.h"
#include "platform/media/texture.h"
#include "platform/ui/rect.h"

namespace ys {

// Turns queued capture requests into PNG files. CaptureScreenshot queues a request, then either
// leaves it for the host's next drawing or has FulfilInSoftware draw the World at once through
// CaptureScreenPixels. Both ways end in Fulfil, which reports the outcome to each request's
// callback.
void ScreenCapture::Fulfil(World& world, int width, int height, const std::vector<uint8_t>& rgba) {
  // Moved out first, so a callback that queues another capture does not alter the list being
  // walked.
  auto requests = std::move(pending_);
  pending_.clear();
  const bool havePixels = width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4;
  for (auto& r : requests) {
    bool ok = havePixels && WritePNG(r.path, width, height, rgba, false);
    if (!havePixels) world.log().Warn("screen capture: no pixels for {}", r.path);
    if (ok) ++written_;
    if (r.done) r.done(ok);
  }
}

void ScreenCapture::FulfilInSoftware(World& world) {
  if (pending_.empty()) return;
  int w = 0, h = 0;
  auto px = CaptureScreenPixels(world, &w, &h);
  Fulfil(world, w, h, px);
}

std::vector<uint8_t> CaptureScreenPixels(World& world, int* width, int* height) {
  const Screen& screen = world.Service<Screen>();
  OffscreenTarget target(screen.width, screen.height);
  if (!target.valid()) {
    world.log().Warn("screen capture: {}", target.error());
    if (width) *width = 0;
    if (height) *height = 0;
    return {};
  }
  target.Draw(world);
  if (width) *width = target.width();
  if (height) *height = target.height();
  return target.ReadPixels();
}

bool CaptureScreenshot(World& world, const std::string& path, ScreenCapture::Done done) {
  ScreenCapture& sc = world.Service<ScreenCapture>();
  // With frameCount 7, a last drawn frame of 6 means the drawing is still to come; 7 means it has
  // passed.
  if (sc.hostDrawing() && sc.lastDrawnFrame() < world.time().frameCount) {
    sc.Queue(path, std::move(done));  // the host writes it right after drawing this frame
    return true;
  }
  bool ok = false;
  // Holding ok by reference works because FulfilInSoftware below runs this callback before the
  // function returns.
  sc.Queue(path, [&ok, done = std::move(done)](bool result) {
    ok = result;
    if (done) done(result);
  });
  sc.FulfilInSoftware(world);
  return ok;
}

}  // namespace ys
