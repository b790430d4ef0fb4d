// Share.cpp - the screenshot routine and the share request.
// Depends on: engine, app (clock, paths, share), media (screen grabber).
#include "shell/Share.h"

#include <fmt/format.h>

#include <filesystem>

#include "platform/app/app.h"
#include "platform/app/clock.h"
#include "platform/app/share.h"
#include "platform/media/screenshot.h"

namespace ys {

Share::Share() { Expose("shareBtn", &Share::shareBtn); }

void Share::shareBtn() { StartCoroutine(ShareScreenshot()); }

std::string Share::FileNameFor(const DateTime& t) {
  const CivilTime c = t.civil();
  return fmt::format("{:04}-{:02}-{:02}-{:02}{:02}{:02}.png", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

Coroutine Share::ShareScreenshot() {
  World& w = world();
  if (GameObject* panel = UIPanel.get()) panel->SetActive(false);
  co_await WaitForEndOfFrame{};  // this frame is drawn without the panel

  const std::string dir = AppOf(w).persistentDataPath();
  const std::string path = (std::filesystem::path(dir) / FileNameFor(w.Service<Clock>().Now())).string();
  ScreenGrabber* grabber = w.GetService<ScreenGrabber>();
  if (!grabber) {
    w.log().Warn("Share: this device cannot take screenshots");
    Finish(path, false);
    co_return;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // After the frame is drawn the picture is written at once; a host may instead write it
  // after its next draw, so the rest happens when it says how it went.
  const bool started = grabber->Grab(w, path, [self = Ref<Share>(this), path](bool ok) {
    if (Share* s = self.get()) s->Finish(path, ok);
  });
  (void)started;  // `done` runs in every case
}

void Share::Finish(const std::string& path, bool written) {
  if (written) {
    lastPath_ = path;
    SendRequest(path);
  } else {
    world().log().Warn("Share: the picture could not be written to {}", path);
  }
  // Shown again whatever happened: a failed picture must not leave the screen without it.
  if (GameObject* panel = UIPanel.get()) panel->SetActive(true);
}

void Share::SendRequest(const std::string& path) {
  ShareRequest r;
  r.action = ShareRequest::kActionSend;
  r.stream = "file://" + path;
  r.type = "text/plain";
  r.text = kShareText;
  r.type = "image/jpeg";  // the type the request goes out with (replaces the one above)
  ShareBridgeOf(world()).Send(r);
}

}  // namespace ys
