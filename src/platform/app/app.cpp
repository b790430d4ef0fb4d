// app.cpp - opening web addresses, quitting and device facts.
// Depends on: engine (World, Log), prefs, opener; POSIX uname/gethostname.
#include "platform/app/app.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <random>
#include <thread>

#include "platform/engine/world.h"
#include "platform/prefs/prefs.h"

namespace ys {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// 128 random bits as 32 hex digits.
std::string NewDeviceId() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = rd();
    for (int j = 0; j < 8; ++j, v >>= 4) id += kHex[v & 0xf];
  }
  return id;
}

// The first line of a small system file, or empty.
std::string FirstLine(const char* path) {
  std::ifstream f(path);
  std::string line;
  if (f) std::getline(f, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

}  // namespace

void App::OnInput(World& w) {
  world_ = &w;
  opener_.Reap();
}

void App::Say(LogLevel level, const std::string& line) const {
  if (world_) world_->log().Write(level, line);
  else Log::StderrSink(level, line);
}

bool App::IsWebAddress(std::string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  if (url.size() <= rest || url[rest] == '/') return false;  // no host
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;  // no line breaks or controls
  return true;
}

bool App::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Say(LogLevel::Warning, "app: not opening '" + Printable(url) + "': only http and https addresses are opened");
    return false;
  }
  openedUrls_.push_back(url);
  if (!launch_) {
    Say(LogLevel::Info, "app: open " + url + " (launching is off)");
    return true;
  }
  std::string error;
  if (!opener_.Launch(url, error)) Say(LogLevel::Warning, "app: opening " + url + ": " + error);
  return true;
}

void App::Quit() {
  if (world_) world_->Quit();
  else Say(LogLevel::Error, "app: Quit called on an App not bound to a World (use AppOf)");
}

void App::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

DeviceInfo App::deviceInfo() {
  DeviceInfo d;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) d.deviceName = host;
  d.model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  if (d.model.empty()) d.model = "Desktop";
  d.deviceType = "Desktop";
  utsname u{};
  if (uname(&u) == 0) d.operatingSystem = std::string(u.sysname) + " " + u.release;
  d.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  d.screenWidth = screenWidth_;
  d.screenHeight = screenHeight_;

  // The id is made once per store and read back from it afterwards.
  if (deviceId_.empty() && world_) {
    Prefs& prefs = world_->Service<Prefs>();
    deviceId_ = prefs.HasKey(kDeviceIdKey) ? prefs.GetString(kDeviceIdKey) : std::string();
    if (deviceId_.empty()) {
      deviceId_ = NewDeviceId();
      prefs.SetString(kDeviceIdKey, deviceId_);
    }
  }
  if (deviceId_.empty()) deviceId_ = NewDeviceId();  // no World: kept for this App only
  d.uniqueId = deviceId_;
  return d;
}

App& AppOf(World& w) {
  App& app = w.Service<App>();
  app.Bind(w);
  return app;
}

}  // namespace ys
