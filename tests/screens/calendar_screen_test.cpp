// calendar_screen_test.cpp - the daily reward calendar as a player sees it: the day that can
// be claimed now is framed, a claimed day is veiled, ticked and says "Claimed", the two never
// look alike, and every day's amount ("300 Coins") sits on one line inside its tile at the
// phone sizes.
#include "screens/screen_fixture.h"

#include "coins/DailyRewardUI.h"
#include "coins/DailyRewards.h"
#include "coins/DailyRewardsInterface.h"
#include "platform/app/clock.h"

namespace ys::screens {
namespace {

struct CalendarScreen {
  ScreenWorld s;
  explicit CalendarScreen(int w = 540, int h = 960) : s(w, h) {
    s.world().Service<Clock>().SetNow(*DateTime::FromCivil({2026, 3, 7, 10, 0, 0, 0}, 60));
    s.Tap("RewardButton");
    s.Run(10);
  }
  std::vector<DailyRewardUI*> Tiles() {
    std::vector<DailyRewardUI*> out;
    for (auto& t : s.world().FindObjectOfType<DailyRewardsInterface>(true)->dailyRewardsUI) out.push_back(t.get());
    return out;
  }
  static bool Shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
  // Mean brightness of a tile's middle band on screen.
  double Brightness(const Picture& pic, const DailyRewardUI& tile) {
    const glm::vec2 c = CanvasOf(tile.gameObject());
    double sum = 0;
    int n = 0;
    for (float x = -100; x <= 100; x += 4)
      for (float y = -110; y <= 110; y += 4) {
        const Rgb p = pic.At(s.CanvasToScreen(c + glm::vec2(x, y)));
        sum += p.r + p.g + p.b;
        ++n;
      }
    return sum / n;
  }
};

TEST(CalendarScreen, TodayIsFramedAndAClaimedDayIsTickedDimmedAndSaysClaimed) {
  CalendarScreen cs;
  auto tiles = cs.Tiles();
  ASSERT_EQ(tiles.size(), 7u);
  for (DailyRewardUI* t : tiles) {
    EXPECT_EQ(CalendarScreen::Shown(t->availableMark), t->day == 1) << "day " << t->day;
    EXPECT_FALSE(CalendarScreen::Shown(t->claimedMark)) << "day " << t->day;
  }
  const double today = cs.Brightness(cs.s.Draw(), *tiles[0]);

  cs.s.Tap("ClaimButton");
  cs.s.Tap("OkButton");
  cs.s.Run(5);
  ASSERT_EQ(tiles[0]->state, DailyRewardState::CLAIMED);
  EXPECT_TRUE(CalendarScreen::Shown(tiles[0]->claimedMark));
  EXPECT_FALSE(CalendarScreen::Shown(tiles[0]->availableMark));
  EXPECT_FALSE(tiles[0]->textReward->gameObject().activeInHierarchy()) << "the word stands where the amount was";
  Transform* word = tiles[0]->claimedMark->transform().Find("Text");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->gameObject().GetComponent<Text>()->text, "Claimed");
  for (DailyRewardUI* t : tiles) EXPECT_FALSE(CalendarScreen::Shown(t->availableMark)) << "nothing to claim until tomorrow";
  for (size_t i = 1; i < tiles.size(); ++i) EXPECT_FALSE(CalendarScreen::Shown(tiles[i]->claimedMark));

  // Drawn, the claimed day is clearly darker than it was as today's day.
  const Picture pic = cs.s.Draw();
  EXPECT_LT(cs.Brightness(pic, *tiles[0]), today * 0.75);
  // The tick: green over the coin.
  const Rgb tick = pic.At(cs.s.CanvasToScreen(CanvasOf(tiles[0]->gameObject()) + glm::vec2(-30, 30)));
  EXPECT_TRUE(tick.g > tick.r + 40 && tick.g > tick.b + 40) << tick;
}

TEST(CalendarScreen, EveryAmountFitsItsTileOnOneLine) {
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
    CalendarScreen cs(w, h);
    const Picture pic = cs.s.Draw();
    const float unit = w / 1080.0f;  // screen pixels per canvas unit
    for (DailyRewardUI* t : cs.Tiles()) {
      // The label's dark letters, looked for over the tile below its coin: a label too narrow
      // for its text wraps it onto a second line, so the box of the letters must be one line
      // high, and clear of the tile's sides.
      const glm::vec2 c = CanvasOf(t->gameObject());
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (float x = -109; x <= 109; x += 1 / unit)
        for (float y = -124; y <= -52; y += 1 / unit) {
          const Rgb p = pic.At(cs.s.CanvasToScreen(c + glm::vec2(x, y)));
          if (p.r + p.g + p.b > 240) continue;  // not ink
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      const std::string what = t->textReward->text + " at " + std::to_string(w);
      ASSERT_LT(x0, x1) << what << ": no letters drawn";
      EXPECT_GE(x0, -102) << what;
      EXPECT_LE(x1, 102) << what;
      EXPECT_LE(y1 - y0, 40) << what << ": more than one line";
    }
  }
}

// Another window on the same store claims today's day while this one's panel is closed: opened
// again, the panel shows the day claimed and counts down, instead of offering it once more.
TEST(CalendarScreen, ReopenedItShowsWhatAnotherWindowClaimed) {
  ScreenWorld s;
  s.Tap("RewardButton");
  s.Run(5);
  auto* panel = s.world().FindObjectOfType<DailyRewardsInterface>(true);
  ASSERT_EQ(panel->dailyRewardsUI[0]->state, DailyRewardState::UNCLAIMED_AVAILABLE);
  s.Tap("CloseWindow");
  Prefs& store = s.world().Service<Prefs>();
  store.SetInt("LastReward", 1);
  store.SetString("LastRewardTime", FormatRoundTrip(s.world().Service<Clock>().Now()));
  s.Tap("RewardButton");
  s.Run(2);
  EXPECT_EQ(panel->dailyRewardsUI[0]->state, DailyRewardState::CLAIMED);
  EXPECT_TRUE(panel->dailyRewardsUI[0]->claimedMark->activeInHierarchy());
  EXPECT_FALSE(panel->buttonClaim->gameObject().activeInHierarchy());
  EXPECT_EQ(panel->textTimeDue->text.rfind("Come back in 23:59:", 0), 0u) << panel->textTimeDue->text;
}

}  // namespace
}  // namespace ys::screens
