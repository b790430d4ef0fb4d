// share.h - handing a file to other applications (the phone's share request). The game
// talks to the ShareBridge interface; on the desktop, DesktopShareBridge records each
// request and, when launching is enabled, hands the file to the system opener.
// Depends on: engine (World, Log), app (launch setting, opener).
#pragma once
#include <string>
#include <vector>

#include "platform/app/opener.h"
#include "platform/engine/service.h"

namespace ys {

class App;
class World;

struct ShareRequest {
  std::string path;
  std::string mimeType;
  std::string subject;
  std::string text;
};

class ShareBridge : public WorldService {
 public:
  // Offers the file at `path` to other applications, typed `mimeType`, with a subject and
  // a message.
  virtual void ShareFile(const std::string& path, const std::string& mimeType, const std::string& subject,
                         const std::string& text) = 0;
};

class DesktopShareBridge : public ShareBridge {
 public:
  // With an App, launching follows its setting; without one, SetLaunchEnabled decides.
  explicit DesktopShareBridge(World* world = nullptr, App* app = nullptr) : world_(world), app_(app) {}

  void OnInput(World& w) override;
  void ShareFile(const std::string& path, const std::string& mimeType, const std::string& subject,
                 const std::string& text) override;

  // Every request, in order, as given.
  [[nodiscard]] const std::vector<ShareRequest>& requests() const { return requests_; }
  void SetLaunchEnabled(bool on) { launch_ = on; }
  [[nodiscard]] bool launchEnabled() const;
  [[nodiscard]] Opener& opener() { return opener_; }

 private:
  World* world_;
  App* app_;
  bool launch_ = false;
  Opener opener_;
  std::vector<ShareRequest> requests_;
};

// The World's share bridge: the one installed as a ShareBridge service
// (world.AddService<ShareBridge>(...)), else a desktop bridge following AppOf(w).
ShareBridge& ShareBridgeOf(World& w);

}  // namespace ys
