// share.cpp - the desktop share bridge.
// Depends on: engine (World, Log), app, opener.
#include "platform/app/share.h"

#include <filesystem>
#include <memory>

#include "platform/app/app.h"
#include "platform/engine/world.h"

namespace ys {

namespace fs = std::filesystem;

void DesktopShareBridge::OnInput(World& w) {
  world_ = &w;
  opener_.Reap();
}

bool DesktopShareBridge::launchEnabled() const { return app_ ? app_->launchEnabled() : launch_; }

void DesktopShareBridge::ShareFile(const std::string& path, const std::string& mimeType, const std::string& subject,
                                   const std::string& text) {
  requests_.push_back({path, mimeType, subject, text});
  auto say = [&](LogLevel level, const std::string& line) {
    if (world_) world_->log().Write(level, line);
    else Log::StderrSink(level, line);
  };
  if (!launchEnabled()) {
    say(LogLevel::Info, "share: " + Printable(path) + " as " + Printable(mimeType) + " (launching is off)");
    return;
  }
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    say(LogLevel::Warning, "share: no file to share at '" + Printable(path) + "'");
    return;
  }
  // An absolute path starts with '/', so the opener can never take it for an option.
  const std::string abs = fs::absolute(path, ec).string();
  std::string error;
  if (ec || !opener_.Launch(abs, error))
    say(LogLevel::Warning, "share: opening '" + Printable(abs) + "': " + (ec ? ec.message() : error));
}

ShareBridge& ShareBridgeOf(World& w) {
  if (auto* b = w.GetService<ShareBridge>()) return *b;
  App& app = AppOf(w);
  return *w.AddService<ShareBridge>(std::make_unique<DesktopShareBridge>(&w, &app));
}

}  // namespace ys
