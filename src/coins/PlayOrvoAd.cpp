// PlayOrvoAd.cpp - readiness polling, showing and the advert reward.
// Depends on: PlayOrvoAd.h, board/GameManager.h, coins/Wallet.h, ads.
#include "coins/PlayOrvoAd.h"

#include "board/GameManager.h"
#include "coins/Wallet.h"

namespace ys {

PlayOrvoAd::PlayOrvoAd() { Expose("showAd", &PlayOrvoAd::showAd); }

void PlayOrvoAd::Start() {
  if (Button* b = watchAdButton.get()) b->interactable = false;
  StartCoroutine(testForAdvertisement());
}

bool PlayOrvoAd::Ready() const {
  AdvertService& ads = Adverts(world());
  // The rewarded placement is asked first; the default one only when that answer is no.
  return (ads.IsReady(placement) && rewardedAd) || (ads.IsReady() && !rewardedAd);
}

Coroutine PlayOrvoAd::testForAdvertisement() {
  co_await WaitForSecondsRealtime{0.5f};
  for (;;) {
    if (Ready()) {
      if (Button* b = watchAdButton.get()) b->interactable = true;
      if (!advertisementAvailable) {
        advertisementAvailable = true;
        onAdAvailable.Invoke();
      }
    } else {
      if (Button* b = watchAdButton.get()) b->interactable = false;
      advertisementAvailable = false;
    }
    co_await WaitForSecondsRealtime{1.0f};
  }
}

void PlayOrvoAd::showAd() {
  if (rewardedAd) showRewardedAd();
  else showDefaultAd();
}

void PlayOrvoAd::showRewardedAd() {
  AdvertService& ads = Adverts(world());
  if (!ads.IsReady(placement)) {
    HandleShowResult(ShowResult::Failed);
    return;
  }
  // The result may come after this component is gone: the handle tells.
  Ref<PlayOrvoAd> self = this;
  ads.Show(placement, ShowOptions{[self](ShowResult r) {
             if (PlayOrvoAd* p = self.get()) p->HandleShowResult(r);
           }});
}

void PlayOrvoAd::showDefaultAd() {
  AdvertService& ads = Adverts(world());
  if (!ads.IsReady()) {
    HandleShowResult(ShowResult::Failed);
    return;
  }
  Ref<PlayOrvoAd> self = this;
  ads.Show(ShowOptions{[self](ShowResult r) {
    if (PlayOrvoAd* p = self.get()) p->HandleShowResult(r);
  }});
}

void PlayOrvoAd::HandleShowResult(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
    case ShowResult::Skipped:
      onAdFail.Invoke();
      break;
    case ShowResult::Finished:
      onAdSuccess.Invoke();
      if (GameManager* gm = gamemanagerObj.get()) ChangeCoins(*gm, kRewardCoins);
      else world().log().Error("PlayOrvoAd: no GameManager; the advert reward is not credited");
      break;
    default:
      break;  // any other value: nothing
  }
}

}  // namespace ys
