// The built-in demo advert network: fill by time and probability, expiry, the full-screen
// advert on real time with its countdown and skip control, results delivered from a frame,
// the shows that fail, and the overlay as drawn and as tapped.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ads/demo_network.h"
#include "platform/engine/engine.h"
#include "platform/host/offscreen.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

constexpr float kFrame = 1.0f / 60;

// One simulated device: a world with the demo network installed as its advert service. The service
// takes ownership through the unique_ptr, so `net` only borrows and is usable while `w` lives.
struct Device {
  World w;
  DemoAdNetwork* net;
  std::vector<ShowResult> results;
  explicit Device(DemoAdConfig cfg = {}) {
    w.log().SetSink({});
    w.log().Capture(true);
    net = static_cast<DemoAdNetwork*>(InstallAdvertService(w, std::make_unique<DemoAdNetwork>(w, cfg)));
  }
  void Run(float seconds, float dt = kFrame) {
    // Rounds instead of truncating, because the float quotient can land just under a whole number:
    // 1.9 s at 1/60 must give 114 frames, not 113.
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) w.Step(dt);
  }
  // Appends each result to `results` in order of delivery. The callback holds `this`, so the
  // Device must stay where it is while a show is pending.
  ShowOptions Collect() {
    return ShowOptions{[this](ShowResult r) { results.push_back(r); }};
  }
};

TEST(DemoAdNetwork, FillsAfterItsLoadTime) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 2;
  Device d(cfg);
  d.Run(1.9f);
  EXPECT_FALSE(d.net->IsReady("rewardedVideo"));
  EXPECT_FALSE(d.net->IsReady());
  // 114 frames stop just short of the 2 s load time; 12 more bring the clock to 2.1 s.
  d.Run(0.2f);
  EXPECT_TRUE(d.net->IsReady("rewardedVideo"));
  EXPECT_TRUE(d.net->IsReady());
  EXPECT_FALSE(d.net->IsReady("interstitial")) << "an unknown placement is never ready";
  d.Run(30);
  EXPECT_TRUE(d.net->IsReady("rewardedVideo")) << "without expiry an advert waits to be shown";
}

TEST(DemoAdNetwork, FillProbability) {
  {
    DemoAdConfig cfg;
    cfg.fillProbability = 0;
    cfg.readyAfterSeconds = 0.5f;
    Device d(cfg);
    // 20 s spans forty load times of 0.5 s, so a later attempt would have had ample room to fill.
    d.Run(20);
    EXPECT_FALSE(d.net->IsReady("rewardedVideo"));
  }
  // One attempt on each of many devices: about half fill, and a seed gives one history.
  int filled = 0;
  constexpr int kDevices = 300;
  for (int i = 0; i < kDevices; ++i) {
    DemoAdConfig cfg;
    cfg.fillProbability = 0.5f;
    cfg.readyAfterSeconds = 0;
    cfg.seed = 1000 + static_cast<uint64_t>(i);
    Device a(cfg), b(cfg);
    a.w.Step(kFrame);
    b.w.Step(kFrame);
    EXPECT_EQ(a.net->IsReady("rewardedVideo"), b.net->IsReady("rewardedVideo"));
    filled += a.net->IsReady("rewardedVideo") ? 1 : 0;
  }
  // The bounds are 105 and 195 around an expected 150. One standard deviation is about 8.7, so
  // they lie roughly five away, and the fixed seeds 1000 to 1299 make the count repeat from run to
  // run.
  EXPECT_GT(filled, kDevices * 35 / 100);
  EXPECT_LT(filled, kDevices * 65 / 100);
}

TEST(DemoAdNetwork, StaleAdvertsLoadAgain) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 1;
  cfg.expireAfterSeconds = 2;
  Device d(cfg);
  d.Run(1.1f);
  EXPECT_TRUE(d.net->IsReady("rewardedVideo"));
  // The advert loads at about 1 s and goes stale at about 3 s. At 3.1 s its replacement is still
  // loading; by 4.1 s that one is ready.
  d.Run(2.0f);
  EXPECT_FALSE(d.net->IsReady("rewardedVideo"));
  d.Run(1.0f);
  EXPECT_TRUE(d.net->IsReady("rewardedVideo"));
}

TEST(DemoAdNetwork, AFullScreenAdvertOfFiveSecondsOnRealTime) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0.5f;
  Device d(cfg);
  d.Run(0.6f);
  d.w.time().timeScale = 0;  // a paused game does not hold the advert up
  d.net->Show("rewardedVideo", d.Collect());
  EXPECT_TRUE(d.net->isShowing());
  EXPECT_FALSE(d.net->IsReady("rewardedVideo")) << "the advert is used up";
  GameObject* overlay = d.w.Find(DemoAdNetwork::kOverlayName);
  ASSERT_NE(overlay, nullptr);
  const Canvas* canvas = overlay->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GE(canvas->sortingOrder, 30000);
  // No frame has run since Show, so the overlay and its first text must be built inside the call.
  EXPECT_EQ(d.net->countdownText()->text, "Reward in 5");
  d.Run(2.1f);
  // The countdown rounds up: after 2.1 s there are 2.9 s left, shown as 3.
  EXPECT_EQ(d.net->countdownText()->text, "Reward in 3");
  // This reaches 4.9 s, still short of the end; the next 0.2 s crosses the five seconds.
  d.Run(2.8f);
  EXPECT_TRUE(d.results.empty());
  d.Run(0.2f);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], ShowResult::Finished);
  d.w.Step(kFrame);
  EXPECT_EQ(d.w.Find(DemoAdNetwork::kOverlayName), nullptr);
  EXPECT_FALSE(d.net->isShowing());
  d.Run(1);
  EXPECT_EQ(d.results.size(), 1u) << "one result per show";
  // timeScale is still 0 here, so loading, like the countdown, must run on unscaled time.
  EXPECT_TRUE(d.net->IsReady("rewardedVideo")) << "the next advert has loaded";
}

TEST(DemoAdNetwork, SkipControlAppearsAfterItsDelay) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0;
  cfg.skipAfterSeconds = 2;
  Device d(cfg);
  d.Run(0.1f);
  d.net->Show("rewardedVideo", d.Collect());
  d.w.Step(kFrame);
  EXPECT_FALSE(d.net->skipButton()->gameObject().activeSelf());
  d.net->Skip();
  // About half a second in, an early Skip must have been dropped, not remembered until the control
  // appears. The next 1.6 s pass the 2 s delay.
  d.Run(0.5f);
  EXPECT_TRUE(d.results.empty()) << "no skipping before the control shows";
  d.Run(1.6f);
  ASSERT_TRUE(d.net->skipButton()->gameObject().activeSelf());
  d.net->skipButton()->Press();
  EXPECT_TRUE(d.results.empty()) << "results come from the next frame, not from inside the press";
  d.w.Step(kFrame);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], ShowResult::Skipped);
  EXPECT_EQ(d.net->shownCount(ShowResult::Skipped), 1);
}

TEST(DemoAdNetwork, ShowsThatCannotStartFail) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 1;
  Device d(cfg);
  d.w.Step(kFrame);
  d.net->Show("rewardedVideo", d.Collect());  // still loading
  d.net->Show("interstitial", d.Collect());   // unknown
  EXPECT_TRUE(d.results.empty());
  // Both failures wait for this frame and then arrive together, so a caller is not called back
  // from inside Show.
  d.w.Step(kFrame);
  EXPECT_EQ(d.results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed}));
  d.Run(1);
  d.net->Show("rewardedVideo", d.Collect());
  d.net->Show(d.Collect());  // the default placement is ready, but an advert is on screen
  d.w.Step(kFrame);
  // The third result belongs to the refused second show; the advert already on screen keeps
  // running and has reported nothing yet.
  EXPECT_EQ(d.results.size(), 3u);
  EXPECT_EQ(d.results.back(), ShowResult::Failed);
  EXPECT_TRUE(d.net->isShowing());
  // An advert taken off the screen by someone else ends as failed.
  d.w.Destroy(d.w.Find(DemoAdNetwork::kOverlayName));
  // The network has to notice by itself that its overlay is gone, and still owes that show its one
  // result.
  d.Run(0.1f);
  EXPECT_EQ(d.results.size(), 4u);
  EXPECT_EQ(d.results.back(), ShowResult::Failed);
  EXPECT_FALSE(d.net->isShowing());
  // A show without a callback is fine too.
  d.Run(1.1f);
  d.net->Show(ShowOptions{});
  d.Run(5.1f);
  // With no callback to record it, the counter is the only evidence that this show ran to its end.
  // The earlier shows all failed, so it stands at one.
  EXPECT_EQ(d.net->shownCount(ShowResult::Finished), 1);
}

TEST(DemoAdNetwork, StaysOnScreenAcrossASceneLoad) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0;
  Device d(cfg);
  d.w.RegisterScene(0, "Menu", [](World& w) { w.CreateGameObject("Menu"); });
  d.w.RegisterScene(1, "Duel", [](World& w) { w.CreateGameObject("Duel"); });
  d.w.LoadScene(0);
  d.Run(0.1f);
  d.net->Show("rewardedVideo", d.Collect());
  d.w.LoadScene(1);
  d.Run(1);
  // Finding the new scene's object proves the load really happened while the overlay was up.
  EXPECT_NE(d.w.Find("Duel"), nullptr);
  EXPECT_NE(d.w.Find(DemoAdNetwork::kOverlayName), nullptr);
  // Together with the second before it this makes 5.1 s, so the scene change must neither restart
  // nor pause the countdown.
  d.Run(4.1f);
  EXPECT_EQ(d.results, (std::vector<ShowResult>{ShowResult::Finished}));
}

TEST(DemoAdNetwork, TheWorldsServiceIsTheDemoUntilOneIsInstalled) {
  World w;
  w.log().SetSink({});
  AdvertService& a = Adverts(w);
  EXPECT_NE(dynamic_cast<DemoAdNetwork*>(&a), nullptr);
  // The default service is created once and kept; a second lookup must return the same object, or
  // loaded adverts would be lost between calls.
  EXPECT_EQ(&Adverts(w), &a);
}

// The overlay in a scene with a game button beneath it: a tap on the skip control skips; a
// tap elsewhere on the advert reaches nothing below.
TEST(DemoAdNetwork, OverlayAsTappedAndDrawn) {
  DemoAdConfig cfg;
  cfg.readyAfterSeconds = 0;
  Device d(cfg);
  constexpr int kW = 540, kH = 960;
  d.w.Service<Screen>().width = kW;
  d.w.Service<Screen>().height = kH;
  int gamePresses = 0;
  d.w.RegisterScene(0, "Menu", [&gamePresses](World& w) {
    GameObject* es = w.CreateGameObject("EventSystem");
    es->AddComponent<EventSystem>();
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* b = w.CreateGameObject("PlayButton", &canvas->transform());
    // Large enough to lie under every point tapped or sampled below, so only the overlay can
    // explain a missed press or a hidden colour.
    b->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    b->AddComponent<Image>()->color = Color::RGBA8(255, 0, 0);
    b->AddComponent<Button>()->onClick.AddListener([&gamePresses] { ++gamePresses; });
  });
  d.w.LoadScene(0);
  d.Run(0.1f);
  UiService::Tap(d.w, {kW / 2.0f, kH / 4.0f});
  EXPECT_EQ(gamePresses, 1) << "the game button takes taps while no advert shows";

  d.net->Show("rewardedVideo", d.Collect());
  d.w.Step(kFrame);
  const Canvas* overlay = d.w.Find(DemoAdNetwork::kOverlayName)->GetComponent<Canvas>();
  // The same point that pressed the game button a moment ago, which leaves the advert as the only
  // difference.
  UiService::Tap(d.w, {kW / 2.0f, kH / 4.0f});
  EXPECT_EQ(gamePresses, 1) << "the advert covers the game";

  // Drawn: the advert's dark shade over the red game screen, the gold coin in the middle.
  const auto px = RenderToPixels(d.w, kW, kH);
  ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));
  auto at = [&](glm::vec2 canvasPoint) {
    const glm::vec2 s = overlay->CanvasToScreen(canvasPoint, kW, kH);
    // Screen y grows upward while pixel rows start at the top, so y is flipped: screen point (10,
    // 0) becomes row 959, and its four bytes start at (959 * 540 + 10) * 4 = 2071480.
    const int x = static_cast<int>(s.x), y = kH - 1 - static_cast<int>(s.y);
    const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return glm::ivec3(px[i], px[i + 1], px[i + 2]);
  };
  // Near a corner, clear of the coin. The button beneath is pure red at 255, so a red value under
  // 60 means the shade really covers it.
  const glm::ivec3 shade = at({-450, -800});
  EXPECT_LT(shade.r, 60) << "red game button hidden";
  const glm::ivec3 coin = at({0, 180});
  EXPECT_GT(coin.r, 200);
  EXPECT_GT(coin.g, 150);
  EXPECT_LT(coin.b, 140);

  // The control's position is in canvas units, while Tap takes screen pixels, hence the
  // conversion.
  const glm::vec3 skip = d.net->skipButton()->transform().position();
  UiService::Tap(d.w, overlay->CanvasToScreen({skip.x, skip.y}, kW, kH));
  d.w.Step(kFrame);
  EXPECT_EQ(d.results, (std::vector<ShowResult>{ShowResult::Skipped}));
  // The tap that skipped must not also fall through to the game button beneath it.
  EXPECT_EQ(gamePresses, 1);
}

}  // namespace
}  // namespace ys
