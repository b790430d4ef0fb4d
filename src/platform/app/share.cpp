// share.cpp - the desktop share bridge.
// Depends on: engine (World, Log), app, opener.
#include "platform/app/share.h"

#include <filesystem>
#include <memory>

#include "platform/app/app.h"
#include "platform/engine/world.h"

namespace ys {

namespace fs = std::filesystem;

std::string ShareRequest::FilePath() const {
  static constexpr std::string_view kScheme = "file://";
  if (stream.compare(0, kScheme.size(), kScheme) != 0) return {};
  return stream.substr(kScheme.size());
}

void DesktopShareBridge::OnInput(World& w) {
  world_ = &w;
  opener_.Reap();
}

bool DesktopShareBridge::launchEnabled() const { return app_ ? app_->launchEnabled() : launch_; }

void DesktopShareBridge::Send(const ShareRequest& request) {
  requests_.push_back(request);
  auto say = [&](LogLevel level, const std::string& line) {
    if (world_) world_->log().Write(level, line);
    else Log::StderrSink(level, line);
  };
  const std::string path = request.FilePath();
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    notice_.clear();
    say(LogLevel::Warning, "share: no picture to share at '" + Printable(request.stream) + "'");
    return;
  }
  // There is no share sheet on a desktop: the player is told where the picture is, and
  // the folder is opened so it can be dragged into a mail or a chat.
  notice_ = "Picture saved to " + Printable(path);
  say(LogLevel::Info, "share: " + notice_);
  if (!launchEnabled()) return;
  // An absolute path starts with '/', so the opener can never take it for an option.
  const std::string folder = fs::absolute(fs::path(path), ec).parent_path().string();
  std::string error;
  if (ec || folder.empty() || !opener_.Launch(folder, error))
    say(LogLevel::Warning, "share: opening '" + Printable(folder) + "': " + (ec ? ec.message() : error));
}

ShareBridge& ShareBridgeOf(World& w) {
  if (auto* b = w.GetService<ShareBridge>()) return *b;
  App& app = AppOf(w);
  return *w.AddService<ShareBridge>(std::make_unique<DesktopShareBridge>(&w, &app));
}

}  // namespace ys
