// The daily reward calendar in the real panel: first run, a claim and its pop-up, the
// countdown, the progression over 24 and 48 hours across restarts, the wrap after the last
// day, a clock set back, zones, the reward total, pause and resume, a device clock that runs
// ahead of the frames, bad stored times.
#include <gtest/gtest.h>

#include "coins_fixture.h"

namespace ys::test {
namespace {

const DateTime kClaim = At(2026, 3, 7, 10, 0, 0, 60);

struct Calendar : ::testing::Test {
  StoreDir dir;
  std::unique_ptr<CoinsDevice> dev;

  // Starts (or restarts) the device at `now` with the store as it was left.
  void Boot(DateTime now, const std::function<void(CoinsDevice&)>& before = {},
            const std::function<void(CoinsPanels&)>& configure = {}) {
    dev.reset();
    dev = std::make_unique<CoinsDevice>(dir.path(), now, before, 1, configure);
  }
  // A store holding a claim of `day` at `when`.
  static std::function<void(CoinsDevice&)> Claimed(int day, DateTime when) {
    return [day, when](CoinsDevice& d) {
      d.prefs->SetInt("LastReward", day);
      d.prefs->SetString("LastRewardTime", FormatRoundTrip(when));
    };
  }
  [[nodiscard]] std::vector<DailyRewardState> States() const {
    std::vector<DailyRewardState> out;
    for (auto& t : dev->panel().dailyRewardsUI) out.push_back(t->state);
    return out;
  }
  // The tiles as letters: A available, U not yet available, C claimed.
  [[nodiscard]] std::string Tiles() const {
    std::string s;
    for (DailyRewardState st : States())
      s += st == DailyRewardState::UNCLAIMED_AVAILABLE ? 'A' : st == DailyRewardState::CLAIMED ? 'C' : 'U';
    return s;
  }
  [[nodiscard]] std::string Status() const { return dev->panel().textTimeDue->text; }
  // Opens the panel from the menu (its buttons work only while it is shown) and claims.
  void Claim() {
    dev->gm->openrewardpnl();
    dev->panel().buttonClaim->Press();
  }
  void Press(const Ref<Button>& b) {
    dev->gm->openrewardpnl();
    b->Press();
  }
};

TEST_F(Calendar, FirstRunOffersDayOne) {
  Boot(kClaim);
  EXPECT_EQ(dev->calendar().availableReward, 1);
  EXPECT_EQ(Tiles(), "AUUUUUU");
  EXPECT_TRUE(Shown(dev->panel().buttonClaim));
  EXPECT_FALSE(Shown(dev->panel().buttonClose));
  EXPECT_EQ(Status(), "You can claim your reward!");
  EXPECT_FALSE(dev->panels.dailyRewardPanel->activeSelf()) << "hidden until the menu opens it";
  // The default sequence: seven days of increasing coin amounts, on their tiles.
  const auto& rewards = dev->calendar().rewards;
  ASSERT_EQ(rewards.size(), 7u);
  for (size_t i = 1; i < rewards.size(); ++i) EXPECT_GT(rewards[i].reward, rewards[i - 1].reward);
  const DailyRewardUI& first = *dev->panel().dailyRewardsUI[0];
  EXPECT_EQ(first.textDay->text, "Day 1");
  EXPECT_EQ(first.textReward->text, std::to_string(rewards[0].reward) + " Coins");
  EXPECT_EQ(first.imageRewardBackground->color, first.colorClaim);
  EXPECT_EQ(dev->panel().dailyRewardsUI[1]->imageRewardBackground->color, first.colorUnclaimed);
}

TEST_F(Calendar, AClaimPaysRecordsAndCountsDown) {
  Boot(kClaim, [](CoinsDevice& d) { d.prefs->SetInt("coins", 10); });
  const int amount = dev->calendar().rewards[0].reward;
  Claim();
  EXPECT_EQ(dev->prefs->GetInt("LastReward", 0), 1);
  EXPECT_EQ(dev->prefs->GetString("LastRewardTime", ""), "2026-03-07T10:00:00.0000000+01:00");
  EXPECT_EQ(dev->prefs->GetInt("DebugTime", -1), 0);
  EXPECT_EQ(dev->gm->mycoins, 10 + amount);
  EXPECT_EQ(dev->prefs->GetInt("coins", 0), 10 + amount);
  EXPECT_EQ(dev->menuCoins->text, std::to_string(10 + amount));
  EXPECT_EQ(dev->prefs->GetInt("MY_REWARD_KEY", 0), amount);
  // The pop-up.
  EXPECT_TRUE(dev->panel().panelReward->activeSelf());
  EXPECT_EQ(dev->panel().textReward->text, "You got " + std::to_string(amount) + " Coins!");
  EXPECT_EQ(dev->panel().imageReward->sprite, dev->calendar().rewards[0].sprite);
  EXPECT_EQ(Tiles(), "CUUUUUU");
  EXPECT_FALSE(Shown(dev->panel().buttonClaim));
  EXPECT_TRUE(Shown(dev->panel().buttonClose));
  // One second later the status line counts down to 24 hours after the claim.
  dev->Step(1, 1.0f);
  EXPECT_EQ(Status(), "Come back in 23:59:59 for your next reward");
  // A second claim the same day changes nothing.
  dev->calendar().ClaimPrize();
  EXPECT_EQ(dev->gm->mycoins, 10 + amount);
  EXPECT_EQ(dev->prefs->GetString("LastRewardTime", ""), "2026-03-07T10:00:00.0000000+01:00");
  // Closing the pop-up keeps the calendar open (keepOpen), unless told otherwise.
  Press(dev->panel().buttonCloseReward);
  EXPECT_FALSE(dev->panel().panelReward->activeSelf());
  EXPECT_TRUE(dev->panels.dailyRewardPanel->activeSelf());
  dev->calendar().keepOpen = false;
  dev->panel().panelReward->SetActive(true);
  Press(dev->panel().buttonCloseReward);
  EXPECT_FALSE(dev->panels.dailyRewardPanel->activeSelf());
}

TEST_F(Calendar, TheNextDayArrivesWhileThePanelRuns) {
  Boot(kClaim);
  Claim();
  // The calendar's clock runs on frame time: 24 hours less a second, then the last second.
  dev->Step(1, 86399.0f);
  EXPECT_EQ(Status(), "Come back in 00:00:01 for your next reward");
  EXPECT_FALSE(dev->panel().readyToClaim);
  dev->Step(1, 1.0f);
  EXPECT_TRUE(dev->panel().readyToClaim);
  EXPECT_EQ(Tiles(), "CAUUUUU");
  EXPECT_EQ(Status(), "You can claim your reward!");
  EXPECT_TRUE(Shown(dev->panel().buttonClaim));
}

TEST_F(Calendar, ProgressionAcrossRestarts) {
  const TimeSpan s = TimeSpan::FromSeconds(1);
  struct Case { TimeSpan after; int available; const char* tiles; };
  for (Case c : {Case{TimeSpan::FromHours(24) - s, 0, "CUUUUUU"}, Case{TimeSpan::FromHours(24), 2, "CAUUUUU"},
                 Case{TimeSpan::FromHours(48) - s, 2, "CAUUUUU"}, Case{TimeSpan::FromHours(48), 1, "AUUUUUU"},
                 Case{TimeSpan::FromDays(30), 1, "AUUUUUU"},
                 // A clock set back by a day or more counts as a day passed.
                 Case{TimeSpan::FromHours(-24), 2, "CAUUUUU"}, Case{TimeSpan::FromHours(-23), 0, "CUUUUUU"}}) {
    Boot(kClaim + c.after, Claimed(1, kClaim));
    EXPECT_EQ(dev->calendar().availableReward, c.available) << c.after.TotalHours();
    EXPECT_EQ(Tiles(), c.tiles) << c.after.TotalHours();
  }
}

TEST_F(Calendar, WalkingTheWholeSequenceThenStartingAgain) {
  DateTime t = kClaim;
  Boot(t);
  int total = 0;
  for (int day = 1; day <= 7; ++day) {
    ASSERT_EQ(dev->calendar().availableReward, day);
    total += dev->calendar().rewards[static_cast<size_t>(day - 1)].reward;
    Claim();
    t = t + TimeSpan::FromHours(25);
    Boot(t);
  }
  EXPECT_EQ(dev->prefs->GetInt("LastReward", 0), 7);
  EXPECT_EQ(dev->prefs->GetInt("coins", 0), total);
  EXPECT_EQ(dev->prefs->GetInt("MY_REWARD_KEY", 0), total);
  // The day after the last one, the sequence starts again at day 1.
  EXPECT_EQ(dev->calendar().availableReward, 1);
  EXPECT_EQ(Tiles(), "AUUUUUU");
}

TEST_F(Calendar, ZonesDoNotChangeTheReckoning) {
  // Claimed at 10:00 in a zone at +05:30; the device is now at -08:00, 24 hours later.
  const DateTime claim = At(2026, 3, 7, 10, 0, 0, 330);
  Boot(claim);
  Claim();
  EXPECT_EQ(dev->prefs->GetString("LastRewardTime", ""), "2026-03-07T10:00:00.0000000+05:30");
  DateTime later = DateTime::FromUtc((claim + TimeSpan::FromHours(24)).utcTicks(), -480);
  Boot(later);
  EXPECT_EQ(dev->calendar().availableReward, 2);
  later = DateTime::FromUtc((claim + TimeSpan::FromHours(23)).utcTicks(), 600);
  Boot(later);
  EXPECT_EQ(dev->calendar().availableReward, 0);
}

TEST_F(Calendar, TheTotalGrowsOnlyWhileItsListenerIsEnabled) {
  Boot(kClaim, [](CoinsDevice& d) { d.prefs->SetInt("MY_REWARD_KEY", 5); });
  dev->panels.rewardTotal->SetEnabled(false);
  Claim();
  EXPECT_EQ(dev->prefs->GetInt("MY_REWARD_KEY", 0), 5);
  Boot(kClaim + TimeSpan::FromHours(25));
  Claim();
  EXPECT_EQ(dev->prefs->GetInt("MY_REWARD_KEY", 0), 5 + dev->calendar().rewards[1].reward);
}

TEST_F(Calendar, ResumingFromTheBackgroundReadsTheClockAgain) {
  Boot(kClaim);
  Claim();
  dev->w.SetPaused(true);
  dev->clock->Advance(TimeSpan::FromHours(30));
  dev->w.SetPaused(false);
  dev->Step();
  EXPECT_EQ(dev->calendar().availableReward, 2);
  EXPECT_TRUE(Shown(dev->panel().buttonClaim));
}

TEST_F(Calendar, TheCountdownKeepsUpWithTheDeviceClockWhenFramesFallBehindIt) {
  // A machine asleep with the window open (no pause event), or frames longer than the
  // frame-time cap: the device clock runs on while the frames count only a little of it.
  Boot(kClaim);
  Claim();
  dev->clock->Advance(TimeSpan::FromHours(25));
  dev->Step();
  dev->Step();
  EXPECT_EQ(dev->calendar().availableReward, 2) << "day 2 is due without a restart or a pause";
  EXPECT_TRUE(Shown(dev->panel().buttonClaim));
  EXPECT_EQ(Status(), "You can claim your reward!");

  // A clock set back is not followed while the game runs: the calendar's own time goes on.
  Claim();
  const DateTime before = dev->calendar().now;
  dev->clock->Advance(TimeSpan::FromHours(-5));
  dev->Step();
  EXPECT_GE((dev->calendar().now - before).ticks, 0);
  EXPECT_EQ(Status().rfind("Come back in 23:59:", 0), 0u) << Status();
}

TEST_F(Calendar, StoredValuesThatCannotBeUsed) {
  // A claim time that does not parse counts as none: day 1, and the claim rewrites it.
  Boot(kClaim, [](CoinsDevice& d) {
    d.prefs->SetInt("LastReward", 3);
    d.prefs->SetString("LastRewardTime", "yesterday");
  });
  EXPECT_EQ(dev->calendar().availableReward, 1);
  EXPECT_EQ(Tiles(), "AUUUUUU");
  EXPECT_TRUE(dev->w.log().Contains("yesterday"));
  Claim();
  EXPECT_EQ(dev->prefs->GetString("LastRewardTime", ""), FormatRoundTrip(kClaim));
  // A day past the end of the list (edited by hand) reads as the last day.
  Boot(kClaim + TimeSpan::FromHours(25), Claimed(40, kClaim));
  EXPECT_EQ(dev->calendar().availableReward, 1);
  Claim();
  EXPECT_EQ(dev->prefs->GetInt("LastReward", 0), 1);
  // A negative day reads as none claimed.
  Boot(kClaim + TimeSpan::FromHours(25), Claimed(-3, kClaim));
  EXPECT_EQ(dev->calendar().availableReward, 1);
  EXPECT_EQ(dev->calendar().GetReward(0).reward, 0) << "no day 0";
}

TEST_F(Calendar, TestControls) {
  Boot(kClaim);
  EXPECT_FALSE(dev->panel().panelDebug->activeSelf()) << "shown only with isDebug";
  Boot(kClaim, {}, [](CoinsPanels& p) { p.calendarPanel->isDebug = true; });
  EXPECT_TRUE(dev->panel().panelDebug->activeSelf());
  Claim();
  Press(dev->panel().buttonAdvanceDay);
  EXPECT_EQ(dev->calendar().availableReward, 2);
  EXPECT_TRUE(Shown(dev->panel().buttonClaim));
  Claim();
  EXPECT_EQ(dev->prefs->GetInt("DebugTime", 0), 24);
  EXPECT_EQ(dev->prefs->GetString("LastRewardTime", ""), FormatRoundTrip(kClaim + TimeSpan::FromDays(1)));
  // The offset survives a restart; an hour's step alone does not reach the next day.
  Boot(kClaim, {}, [](CoinsPanels& p) { p.calendarPanel->isDebug = true; });
  EXPECT_EQ(dev->calendar().debugTime, TimeSpan::FromHours(24));
  Press(dev->panel().buttonAdvanceHour);
  EXPECT_EQ(dev->calendar().availableReward, 0);
  Press(dev->panel().buttonReset);
  EXPECT_FALSE(dev->prefs->HasKey("LastReward"));
  EXPECT_FALSE(dev->prefs->HasKey("LastRewardTime"));
  EXPECT_FALSE(dev->prefs->HasKey("DebugTime"));
  dev->Step();
  EXPECT_EQ(Tiles(), "AUUUUUU");
}

TEST_F(Calendar, OneCalendarPerDevice) {
  Boot(kClaim);
  GameObject* second = dev->w.CreateGameObject("SecondCalendar");
  second->AddComponent<DailyRewards>();
  dev->Step();
  EXPECT_EQ(dev->w.Find("SecondCalendar"), nullptr);
  EXPECT_EQ(DailyRewards::instance(dev->w), dev->panels.calendar);
}

}  // namespace
}  // namespace ys::test
