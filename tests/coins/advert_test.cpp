// The watch-advert button against the built-in demo advert network: readiness polling on
// real time, the availability event, the 200-coin reward, skipped and failed shows, the
// default placement and a missing button.
#include <gtest/gtest.h>

#include "coins_fixture.h"
#include "platform/ads/demo_network.h"

namespace ys::test {
namespace {

const DateTime kNow = At(2026, 3, 7, 18, 0, 0, 60);

struct Adverts : ::testing::Test {
  StoreDir dir;
  std::unique_ptr<CoinsDevice> dev;
  DemoAdNetwork* net = nullptr;
  int available = 0, success = 0, fail = 0;

  void Boot(DemoAdConfig cfg, const std::function<void(CoinsPanels&)>& configure = {}) {
    dev = std::make_unique<CoinsDevice>(
        dir.path(), kNow,
        [this, cfg](CoinsDevice& d) {
          net = static_cast<DemoAdNetwork*>(InstallAdvertService(d.w, std::make_unique<DemoAdNetwork>(d.w, cfg)));
          d.prefs->SetInt("coins", 100);
        },
        1, configure);
    PlayOrvoAd& ad = *dev->panels.advert;
    ad.onAdAvailable.AddListener([this] { ++available; });
    ad.onAdSuccess.AddListener([this] { ++success; });
    ad.onAdFail.AddListener([this] { ++fail; });
  }
  [[nodiscard]] PlayOrvoAd& ad() const { return *dev->panels.advert; }
  [[nodiscard]] bool ButtonOpen() const { return ad().watchAdButton->interactable; }
};

TEST_F(Adverts, TheButtonFollowsReadinessWithinASecond) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 3;
  Boot(cfg);
  dev->Run(2.9f);
  EXPECT_FALSE(ButtonOpen());
  EXPECT_EQ(available, 0);
  EXPECT_FALSE(ad().advertisementAvailable);
  dev->Run(1.2f);  // ready at 3 s; the next poll (every second from 0.5 s) sees it
  EXPECT_TRUE(ButtonOpen());
  EXPECT_EQ(available, 1);
  dev->Run(5);
  EXPECT_EQ(available, 1) << "raised once per period of availability";
}

TEST_F(Adverts, ReadinessFlickeringRaisesTheEventTwice) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 1.2f;
  cfg.expireAfterSeconds = 2.2f;  // ready 1.2-3.4 s, loading until 4.6 s, ready again
  Boot(cfg);
  dev->Run(2.6f);
  EXPECT_TRUE(ButtonOpen());
  dev->Run(1.0f);  // poll at 3.5 s: stale
  EXPECT_FALSE(ButtonOpen());
  EXPECT_FALSE(ad().advertisementAvailable);
  dev->Run(2.0f);  // poll at 5.5 s: ready again
  EXPECT_TRUE(ButtonOpen());
  EXPECT_EQ(available, 2);
}

TEST_F(Adverts, AFinishedAdvertPays200) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0.2f;
  Boot(cfg);
  dev->Run(1);
  ASSERT_TRUE(ButtonOpen());
  ad().watchAdButton->Press();
  ASSERT_TRUE(net->isShowing());
  dev->Run(4.9f);
  EXPECT_EQ(dev->gm->mycoins, 100) << "not before the advert has run its five seconds";
  dev->Run(0.2f);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(dev->gm->mycoins, 300);
  EXPECT_EQ(dev->prefs->GetInt("coins", 0), 300);
  EXPECT_EQ(dev->menuCoins->text, "300") << "the scene's listener refreshes the menu label";
  // The advert has left the screen.
  dev->Step();
  EXPECT_FALSE(net->isShowing());
  EXPECT_EQ(dev->w.Find(DemoAdNetwork::kOverlayName), nullptr);
}

TEST_F(Adverts, ASkippedAdvertPaysNothing) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0.2f;
  Boot(cfg);
  dev->Run(1);
  ad().showAd();
  dev->Run(1);
  ASSERT_NE(net->skipButton(), nullptr);
  net->skipButton()->Press();
  dev->Run(0.1f);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(success, 0);
  EXPECT_EQ(dev->gm->mycoins, 100);
  EXPECT_EQ(dev->prefs->GetInt("coins", 0), 100);
}

TEST_F(Adverts, PressingWhenNothingIsReadyFails) {
  DemoAdConfig cfg;
  cfg.fillProbability = 0;
  Boot(cfg);
  dev->Run(3);
  EXPECT_FALSE(ButtonOpen());
  ad().showAd();  // between two polls, or a button wired past the check
  EXPECT_EQ(fail, 1);
  EXPECT_FALSE(net->isShowing());
  EXPECT_EQ(dev->gm->mycoins, 100);
}

TEST_F(Adverts, TheDefaultPlacementWhenNotRewarded) {
  DemoAdConfig cfg;
  cfg.placements = {"video"};  // only the default placement fills
  cfg.readyAfterSeconds = 0.2f;
  Boot(cfg, [](CoinsPanels& p) { p.advert->rewardedAd = false; });
  dev->Run(1.6f);
  EXPECT_TRUE(ButtonOpen());
  EXPECT_EQ(available, 1);
  ad().showAd();
  dev->Run(5.2f);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(dev->gm->mycoins, 300);
  // The rewarded placement never fills here, so the rewarded mode never opens the button.
  Boot(cfg);
  dev->Run(3);
  EXPECT_FALSE(ButtonOpen());
}

TEST_F(Adverts, WorksWithoutItsButton) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0.2f;
  Boot(cfg, [](CoinsPanels& p) { p.advert->watchAdButton.reset(); });
  dev->Run(1.6f);
  EXPECT_TRUE(ad().advertisementAvailable);
  EXPECT_EQ(available, 1);
  ad().showAd();
  dev->Run(5.2f);
  EXPECT_EQ(dev->gm->mycoins, 300);
}

TEST_F(Adverts, PollingRunsOnRealTimeWhileTheGameIsPaused) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 1;
  Boot(cfg);
  dev->w.time().timeScale = 0;
  dev->Run(2.6f);
  EXPECT_TRUE(ButtonOpen());
  ad().showAd();
  dev->Run(5.2f);
  EXPECT_EQ(dev->gm->mycoins, 300);
}

}  // namespace
}  // namespace ys::test
