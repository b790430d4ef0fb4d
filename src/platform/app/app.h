// app.h - the application services of one World: open a web address in the system
// browser, quit, the folder the game keeps its files in, and the facts about this device.
// Depends on: engine (World, Log), opener, paths.
//
// Get it with AppOf(world): that binds the service to its World. Launching is off by
// default (tests, the simulator, offscreen mode): requests are recorded but nothing starts;
// the window mode turns it on.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/opener.h"
#include "platform/engine/log.h"
#include "platform/engine/service.h"

namespace ys {

class World;

// What this machine tells about itself. A fact the desktop cannot read is kUnknown. There
// is deliberately no device identifier: none is read, made up or stored.
struct DeviceInfo {
  static constexpr const char* kUnknown = "unknown";
  std::string deviceName = kUnknown;       // the host name
  std::string model = kUnknown;            // the hardware model (DMI product name)
  std::string deviceType = "Desktop";
  std::string batteryLevel = kUnknown;
  std::string batteryStatus = kUnknown;
  std::string operatingSystem = kUnknown;  // kernel name and release, e.g. "Linux 6.1.0"
  std::string graphicsMemorySize = kUnknown;
  int processorCount = 0;
  std::string processorType = kUnknown;    // the CPU's model name
  std::string graphicsDeviceId = kUnknown;
  std::string graphicsDeviceName = kUnknown;  // the renderer, when the host has said (Screen)
  int screenWidth = 0;                     // pixels; 0 until the host reports a screen
  int screenHeight = 0;
};

class App : public WorldService {
 public:
  App() = default;
  explicit App(World& world) : world_(&world) {}

  void OnInput(World& w) override;

  // Opens an http or https address in the system browser (when launching is enabled) and
  // records it. Anything else is logged and refused (false).
  bool OpenURL(const std::string& url);
  // Addresses that were accepted, in order, exactly as given.
  [[nodiscard]] const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  // True for "http://..." or "https://..." with a host and no control characters.
  [[nodiscard]] static bool IsWebAddress(std::string_view url);

  void SetLaunchEnabled(bool on) { launch_ = on; }
  [[nodiscard]] bool launchEnabled() const { return launch_; }
  // The program that opens addresses and files ("xdg-open").
  [[nodiscard]] Opener& opener() { return opener_; }

  // Asks the World to stop after this frame.
  void Quit();

  [[nodiscard]] DeviceInfo deviceInfo() const;
  void SetScreenSize(int width, int height);

  // The folder the game writes its files to (screenshots): set by the program from its
  // data directory; until then the default data directory.
  void SetPersistentDataPath(std::string dir) { dataPath_ = std::move(dir); }
  [[nodiscard]] std::string persistentDataPath() const;

  void Bind(World& w) { world_ = &w; }
  [[nodiscard]] World* world() const { return world_; }

 private:
  void Say(LogLevel level, const std::string& line) const;

  World* world_ = nullptr;
  bool launch_ = false;
  Opener opener_;
  std::vector<std::string> openedUrls_;
  std::string dataPath_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

// The World's App service, created on first use and bound to `w`.
App& AppOf(World& w);

}  // namespace ys
