// Coin toast: coins this window pays show "+N" by the counter, then the toast goes; coins that
// another window on the same store pays raise the balance without a toast.
#include <unistd.h>

#include <filesystem>

#include "coins/Wallet.h"
#include "platform/ads/advert_service.h"
#include "platform/media/texture.h"
#include "scenes/coin_toast.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

TEST(CoinToast, AWatchedAdvertShowsItsCoinsByTheCounterAndAnotherWindowsDoNot) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // store.
  const auto dir = std::filesystem::temp_directory_path() / ("ys_coin_toast_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ScreenWorld s;
  auto opened = Prefs::Open(dir.string());
  ASSERT_NE(opened.prefs, nullptr) << opened.error;
  // The store goes in before the scene loads, so the balance read at start comes from this
  // directory, the one opened a second time below.
  s.world().AddService(std::move(opened.prefs));
  s.world().LoadScene(kBoardSceneIndex);
  s.Run(3);
  CoinToast& toast = *s.world().FindObjectOfType<CoinToast>(true);
  EXPECT_FALSE(toast.Showing()) << "the balance read at start is no payment";

  AdvertService& ads = Adverts(s.world());
  auto* watch = s.world().Find("WatchAdButton")->GetComponent<Button>();
  ASSERT_TRUE(s.RunUntil([&] { return ads.IsReady() && watch->IsInteractable(); }, 600));
  s.Tap("WatchAdButton");
  ASSERT_TRUE(ads.isShowing()) << "the advert did not start";
  // Taken once the advert is up but before it pays, so the difference is the payment alone: 100
  // rising to 150 must read "+50".
  const int before = s.gm().mycoins;
  ASSERT_TRUE(s.RunUntil([&] { return s.gm().mycoins > before; }, 60 * 60)) << "the advert paid nothing";
  s.Run(10);
  ASSERT_TRUE(toast.Showing());
  EXPECT_EQ(toast.label->text, "+" + std::to_string(s.gm().mycoins - before));
  // Looked up while the toast still shows, since the same lookup must give null once it has run
  // out.
  GameObject* box = s.world().Find(scene::kCoinToast);
  ASSERT_NE(box, nullptr);
  const glm::vec2 at = CanvasOf(*box), counter = CanvasOf(*s.world().Find("cointxt"));
  EXPECT_LT(glm::distance(at, counter), 260.0f) << "by the coin counter";
  if (const char* d = std::getenv("YS_SHOTS")) WritePNG(std::string(d) + "/coin_toast.png", 540, 960, s.Draw().rgba);
  ASSERT_TRUE(s.RunUntil([&] { return !toast.Showing(); }, 60 * 3)) << "the toast stays";
  s.Run(2);
  EXPECT_EQ(s.world().Find(scene::kCoinToast), nullptr) << "hidden once it has run out";

  // Another window pays: the balance follows, no toast.
  {
    // A second handle on the same directory plays the other window; it is closed at the end of
    // this block, before the wait below.
    auto other = Prefs::Open(dir.string());
    ASSERT_NE(other.prefs, nullptr);
    other.prefs->AddInt(kCoinsKey, 75);
  }
  // No frame has run since the other handle wrote, so this is still the old balance: 150 here
  // means waiting for 225.
  const int shown = s.gm().mycoins;
  ASSERT_TRUE(s.RunUntil([&] { return s.gm().mycoins == shown + 75; }, 120)) << "the other window's coins never came";
  // A few more frames give a wrongly raised toast time to appear.
  s.Run(3);
  EXPECT_FALSE(toast.Showing());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ys::screens
