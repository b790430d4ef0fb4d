// advert_service.h - the rewarded-advert service of one device: readiness by placement and
// show with a result callback. Depends on: engine (WorldService).
//
// The game asks only four things of an advert network: is an advert ready for a placement
// (or for the network's default placement), and show one with options that carry a result
// callback. The callback runs once per show, later, on the engine's main thread (from a
// frame of the World), with failed, skipped or finished. Real networks plug in behind this
// interface (see docs/adverts.md); the built-in DemoAdNetwork needs no outside service.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/service.h"

namespace ys {

class World;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

[[nodiscard]] const char* ShowResultName(ShowResult r);

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class AdvertService : public WorldService {
 public:
  // True when an advert for the placement can be shown now.
  [[nodiscard]] virtual bool IsReady(const std::string& placementId) const = 0;
  // The same for the network's default placement.
  [[nodiscard]] virtual bool IsReady() const = 0;
  // Shows an advert of the placement; the callback later receives the result. A show that
  // cannot start (nothing ready, an advert already on screen) reports failed.
  virtual void Show(const std::string& placementId, ShowOptions options) = 0;
  virtual void Show(ShowOptions options) = 0;
  // True while an advert covers the screen.
  [[nodiscard]] virtual bool isShowing() const = 0;
};

// The World's advert service: the one installed, or a DemoAdNetwork with its defaults,
// installed on first use.
AdvertService& Adverts(World& w);
// Installs the advert service of the World (do this before anything asks for adverts).
// Returns the installed service.
AdvertService* InstallAdvertService(World& w, std::unique_ptr<AdvertService> service);

}  // namespace ys
