// demo_network.h - the built-in demo advert network: rewarded adverts with no outside
// service, so the watch-advert feature works on any machine.
// Depends on: engine, ads/advert_service.h, ui (the full-screen advert is an interface
// overlay: a Canvas with a high sortingOrder, a countdown and a skip control).
//
// Fill: every placement loads for `readyAfterSeconds` of real time; each load fills with
// probability `fillProbability` (a load that does not fill tries again after the same time).
// A filled advert stays ready until it is shown, or for `expireAfterSeconds` when that is
// above zero (then it goes stale and loads again). Showing one consumes it: the placement
// loads anew. The advert runs `advertSeconds` of real time (unaffected by the game's time
// scale) and reports finished; the skip control reports skipped; a show with nothing ready,
// for an unknown placement or while another advert is on screen reports failed. Results are
// delivered from the World's frame (before Update), never from inside Show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/advert_service.h"
#include "platform/engine/engine.h"

namespace ys {

class Text;
class Button;

struct DemoAdConfig {
  std::vector<std::string> placements{"rewardedVideo", "video"};
  std::string defaultPlacement = "video";
  float readyAfterSeconds = 2;    // real seconds per load attempt
  float fillProbability = 1;      // 0..1: chance that a load attempt fills
  float expireAfterSeconds = 0;   // a ready advert goes stale after this; 0 = never
  float advertSeconds = 5;        // length of the advert
  float skipAfterSeconds = 0;     // the skip control appears after this
  int sortingOrder = 30000;       // above every game canvas
  uint64_t seed = 0x5eed;         // the fill draws (independent of the game's random numbers)
};

class DemoAdNetwork : public AdvertService {
 public:
  explicit DemoAdNetwork(World& world, DemoAdConfig config = {});
  ~DemoAdNetwork() override;

  [[nodiscard]] bool IsReady(const std::string& placementId) const override;
  [[nodiscard]] bool IsReady() const override { return IsReady(config_.defaultPlacement); }
  void Show(const std::string& placementId, ShowOptions options) override;
  void Show(ShowOptions options) override { Show(config_.defaultPlacement, std::move(options)); }
  [[nodiscard]] bool isShowing() const override { return showing_.active; }

  void OnPreUpdate(World& w) override;

  // The skip control's action (also for tests and the simulator): ends the advert on
  // screen as skipped. Nothing happens before the control has appeared.
  void Skip();
  [[nodiscard]] const DemoAdConfig& config() const { return config_; }
  // Changes the fill settings; placements in progress keep their current attempt.
  void SetFillProbability(float p) { config_.fillProbability = p; }

  // The overlay on screen (nullptr when none), its countdown label and its skip control.
  [[nodiscard]] GameObject* overlay() const { return showing_.overlay.get(); }
  [[nodiscard]] Text* countdownText() const { return showing_.countdown.get(); }
  [[nodiscard]] Button* skipButton() const { return showing_.skip.get(); }
  // Shows completed so far, by result.
  [[nodiscard]] int shownCount(ShowResult r) const { return counts_[static_cast<int>(r)]; }

  static constexpr const char* kOverlayName = "DemoAdvert";

 private:
  enum class Fill { Loading, Ready, Showing };
  struct Placement {
    std::string id;
    Fill fill = Fill::Loading;
    double due = 0;  // Loading: when the attempt ends; Ready: when it goes stale (0: never)
  };
  struct Showing {
    bool active = false;
    size_t placement = 0;
    double started = 0;
    ShowOptions options;
    Ref<GameObject> overlay;
    Ref<Text> countdown;
    Ref<Button> skip;
  };
  struct Pending {
    std::function<void(ShowResult)> callback;
    ShowResult result;
  };

  [[nodiscard]] double Now() const;
  [[nodiscard]] const Placement* Find(const std::string& id) const;
  void StartLoad(Placement& p, double now);
  void BuildOverlay();
  void Finish(ShowResult r);
  void Report(std::function<void(ShowResult)> cb, ShowResult r);

  World* world_;
  DemoAdConfig config_;
  Random random_;
  std::vector<Placement> placements_;
  Showing showing_;
  std::vector<Pending> pending_;
  bool started_ = false;
  int counts_[3] = {0, 0, 0};
};

}  // namespace ys
