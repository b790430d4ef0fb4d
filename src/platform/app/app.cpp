// app.cpp - opening web addresses, quitting and device facts.
// Depends on: engine (World, Log), opener, paths; POSIX uname/gethostname.
#include "platform/app/app.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <thread>

#include "platform/app/paths.h"
#include "platform/engine/world.h"

namespace ys {

namespace {

// Gives the game its link to the host system: it checks and opens web addresses, stops the World
// and gathers facts about the machine. OpenURL filters an address through IsWebAddress, records it
// and only then looks at whether launching is on. Logging and quitting need the World pointer,
// which AppOf and OnInput set; without it, messages go to standard error. Device facts that cannot
// be read keep their defaults.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The first line of a small system file, or empty.
std::string FirstLine(const char* path) {
  std::ifstream f(path);
  std::string line;
  if (f) std::getline(f, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// The value after "model name" in /proc/cpuinfo, or empty.
std::string CpuModel() {
  std::ifstream f("/proc/cpuinfo");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    size_t b = colon + 1;
    while (b < line.size() && line[b] == ' ') ++b;
    return line.substr(b);
  }
  return {};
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

// True means the address was accepted, not that a browser opened: a failed launch is logged and
// still returns true.
bool App::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Say(LogLevel::Warning, "app: not opening '" + Printable(url) + "': only http and https addresses are opened");
    return false;
  }
  // Recorded before the launch check, so tests can read the requests while launching is off.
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

DeviceInfo App::deviceInfo() const {
  DeviceInfo d;
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
  // cut short.
  if (gethostname(host, sizeof host - 1) == 0 && host[0]) d.deviceName = host;
  if (std::string m = FirstLine("/sys/devices/virtual/dmi/id/product_name"); !m.empty()) d.model = m;
  utsname u{};
  if (uname(&u) == 0) d.operatingSystem = std::string(u.sysname) + " " + u.release;
  // The standard library may answer 0 here when the count is not known.
  d.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  if (std::string cpu = CpuModel(); !cpu.empty()) d.processorType = cpu;
  d.screenWidth = screenWidth_;
  d.screenHeight = screenHeight_;
  return d;
}

std::string App::persistentDataPath() const { return dataPath_.empty() ? DataDir() : dataPath_; }

App& AppOf(World& w) {
  App& app = w.Service<App>();
  // Bound again on every call, which is harmless for the same World and covers a service just
  // created.
  app.Bind(w);
  return app;
}

}  // namespace ys
