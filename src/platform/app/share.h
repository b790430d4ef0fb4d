// share.h - handing a picture to other applications (the phone's share request). The game
// builds a ShareRequest record and hands it to the World's ShareBridge; a phone build
// installs a bridge that turns the record into the platform's request. On the desktop,
// DesktopShareBridge records each request, says where the picture was saved and, when
// launching is enabled, opens the folder that holds it with the system opener.
// Depends on: engine (World, Log), app (launch setting, opener).
#pragma once
#include <string>
#include <vector>

#include "platform/app/opener.h"
#include "platform/engine/service.h"

namespace ys {

class App;
class World;

// One share request, field by field as it is built: an action, the picture's address, the
// type the request goes out with and the message text.
struct ShareRequest {
  static constexpr const char* kActionSend = "ACTION_SEND";

  std::string action = kActionSend;
  std::string stream;  // "file://" followed by the picture's full path
  std::string type;    // the last type set wins
  std::string text;

  // The picture's path on this device: `stream` without "file://" (empty when it is not a
  // file address).
  [[nodiscard]] std::string FilePath() const;
};

class ShareBridge : public WorldService {
 public:
  // Sends the request on its way; nothing is returned (the platform shows its own screens).
  virtual void Send(const ShareRequest& request) = 0;
};

class DesktopShareBridge : public ShareBridge {
 public:
  // With an App, launching follows its setting; without one, SetLaunchEnabled decides.
  explicit DesktopShareBridge(World* world = nullptr, App* app = nullptr) : world_(world), app_(app) {}

  void OnInput(World& w) override;
  void Send(const ShareRequest& request) override;

  // Every request, in order, as given.
  [[nodiscard]] const std::vector<ShareRequest>& requests() const { return requests_; }
  // What the player was last told ("Picture saved to ..."), empty before the first request.
  [[nodiscard]] const std::string& lastNotice() const { return notice_; }
  void SetLaunchEnabled(bool on) { launch_ = on; }
  [[nodiscard]] bool launchEnabled() const;
  [[nodiscard]] Opener& opener() { return opener_; }

 private:
  World* world_;
  App* app_;
  bool launch_ = false;
  Opener opener_;
  std::vector<ShareRequest> requests_;
  std::string notice_;
};

// The World's share bridge: the one installed as a ShareBridge service
// (world.AddService<ShareBridge>(...)), else a desktop bridge following AppOf(w).
ShareBridge& ShareBridgeOf(World& w);

}  // namespace ys
