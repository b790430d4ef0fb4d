// DailyRewards.cpp - evaluation of the stored progress and the claim.
// Depends on: DailyRewards.h, DailyRewardsInterface.h (the panel that holds the GameManager
// reference), board/GameManager.h, coins/Wallet.h, prefs, app (Clock).
#include "coins/DailyRewards.h"

#include <cmath>

#include "board/GameManager.h"
#include "coins/DailyRewardsInterface.h"
#include "coins/Wallet.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"

namespace ys {

DailyRewards::DailyRewards() {
  Expose("InitializeTimer", &DailyRewards::InitializeTimer);
  Expose("CheckRewards", &DailyRewards::CheckRewards);
  Expose("ClaimPrize", &DailyRewards::ClaimPrize);
  Expose("Reset", &DailyRewards::Reset);
}

void DailyRewards::Start() {
  if (gameObject().pendingDestroy()) return;  // a second instance on its way out
  InitializeTimer();
}

void DailyRewards::InitializeTimer() {
  now = world().Service<Clock>().Now();
  isInitialized = true;
  debugTime = TimeSpan::FromHours(world().Service<Prefs>().GetInt(DEBUG_TIME, 0));
  CheckRewards();
  if (isErrorConnect) onInitialize.Invoke(true, errorMessage);
  else onInitialize.Invoke(false, "");
}

void DailyRewards::CheckRewards() {
  Prefs& prefs = world().Service<Prefs>();
  const std::string lastClaimTime = prefs.GetString(LAST_REWARD_TIME, "");
  lastReward = prefs.GetInt(LAST_REWARD, 0);
  const auto count = static_cast<int32_t>(rewards.size());
  // A day outside the list (a store edited by hand, a shorter list after an update) is read
  // as the nearest day the list has.
  if (lastReward < 0) lastReward = 0;
  if (lastReward > count) lastReward = count;

  if (count == 0) {
    availableReward = 0;
    return;
  }
  if (lastClaimTime.empty()) {  // never claimed
    availableReward = 1;
    return;
  }
  const auto parsed = ParseRoundTrip(lastClaimTime, world().Service<Clock>().CurrentOffsetMinutes());
  if (!parsed) {
    // A time that cannot be read counts as no claim at all: the sequence starts at day 1.
    world().log().Warn("DailyRewards: stored claim time \"{}\" is not a round-trip date-time; read as missing",
                       lastClaimTime);
    lastReward = 0;
    availableReward = 1;
    return;
  }
  lastRewardTime = *parsed;
  const TimeSpan elapsed = (now + debugTime) - lastRewardTime;
  // The absolute value makes a clock set back count like one set forward.
  const auto days = static_cast<int64_t>(std::abs(elapsed.TotalHours()) / 24.0);
  if (days == 0) {
    availableReward = 0;  // claimed today already
  } else if (days == 1) {
    if (lastReward == count) {
      availableReward = 1;  // the whole sequence was claimed: it starts again
      lastReward = 0;
    } else {
      availableReward = lastReward + 1;
    }
  } else {
    availableReward = 1;  // a missed day restarts the sequence
    lastReward = 0;
  }
}

void DailyRewards::ClaimPrize() {
  Prefs& prefs = world().Service<Prefs>();
  {
    // The check of the stored progress, the day, its coins, the time of the claim and what
    // the listeners keep are one transaction of the store: a claim cut short by a kill is
    // all there or not at all, and another window claiming at the same moment waits for
    // this one and then finds the day taken.
    Prefs::Transaction claim(prefs);
    CheckRewards();
    if (!claim.locked()) {
      world().log().Error("DailyRewards: the store is locked by another program; nothing is claimed");
    } else if (availableReward < 1) {
      world().log().Error("DailyRewards: no reward to claim now");
    } else {
      Claim(availableReward);
    }
  }
  CheckRewards();
}

void DailyRewards::Claim(int32_t day) {
  Prefs& prefs = world().Service<Prefs>();
  onClaimPrize.Invoke(day);
  prefs.SetInt(LAST_REWARD, day);

  DailyRewardsInterface* panel = GetComponent<DailyRewardsInterface>();
  GameManager* gm = panel ? panel->gameManagerObjRef.get() : nullptr;
  if (gm) {
    ChangeCoins(*gm, GetReward(day).reward);
    ShowCoins(gm->mycointxt.get(), gm->mycoins);
    ShowCoins(panel->cointtxt.get(), gm->mycoins);  // the panel's own label shows it too
  } else {
    world().log().Error("DailyRewards: no GameManager on the panel; day {} is not credited", day);
  }

  prefs.SetString(LAST_REWARD_TIME, FormatRoundTrip(now + debugTime));
  prefs.SetInt(DEBUG_TIME, static_cast<int>(debugTime.ticks / kTicksPerHour));
}

Reward DailyRewards::GetReward(int32_t day) const {
  if (day < 1 || day > static_cast<int32_t>(rewards.size())) {
    world().log().Error("DailyRewards: no reward for day {}", day);
    return {};
  }
  return rewards[static_cast<size_t>(day - 1)];
}

TimeSpan DailyRewards::GetTimeDifference() const {
  return TimeSpan::FromHours(24) - ((now + debugTime) - lastRewardTime);
}

void DailyRewards::Reset() {
  Prefs& prefs = world().Service<Prefs>();
  prefs.DeleteKey(LAST_REWARD);
  prefs.DeleteKey(LAST_REWARD_TIME);
  prefs.DeleteKey(DEBUG_TIME);
}

void DailyRewards::OnApplicationPause(bool paused) {
  if (!paused) now = world().Service<Clock>().Now();  // back from the background
  CheckRewards();
}

}  // namespace ys
