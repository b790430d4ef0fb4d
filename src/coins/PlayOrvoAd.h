// PlayOrvoAd.h - the watch-advert button: enabled while the advert service has a rewarded
// advert ready, shows it on a press and pays 200 coins for an advert watched to the end.
// Depends on: engine, ui (Button, UiEvent), ads (AdvertService), coins/Wallet.
#pragma once
#include "platform/ads/advert_service.h"
#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

namespace ys {

class GameManager;

// A parameterless event whose listeners the scene attaches.
class mEvent : public UiEvent {};

class PlayOrvoAd : public Behaviour {
 public:
  PlayOrvoAd();

  // Scene data and state, in declaration order.
  static constexpr const char* placement = "rewardedVideo";
  mEvent onAdAvailable;
  mEvent onAdSuccess;
  mEvent onAdFail;
  Ref<GameManager> gamemanagerObj;
  Ref<Button> watchAdButton;
  bool rewardedAd = true;
  bool advertisementAvailable = false;

  static constexpr int32_t kRewardCoins = 200;

  // The watch button: a rewarded or a default advert according to rewardedAd.
  void showAd();

  void Start() override;

 private:
  void showRewardedAd();
  void showDefaultAd();
  void HandleShowResult(ShowResult result);
  // Polls readiness every second of real time while the object is active.
  Coroutine testForAdvertisement();
  [[nodiscard]] bool Ready() const;
};

}  // namespace ys
