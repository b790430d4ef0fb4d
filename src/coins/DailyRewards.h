// DailyRewards.h - the daily reward calendar: a fixed sequence of days, one claim per day,
// the next day offered between 24 and 48 hours after a claim, the sequence restarting after
// its last day or after a missed day. Progress lives in three Prefs keys.
// Depends on: coins/DailyRewardsCore.h, coins/Reward.h, prefs, app (Clock), coins/Wallet.
#pragma once
#include <cstdint>
#include <vector>

#include "coins/DailyRewardsCore.h"
#include "coins/Reward.h"

namespace ys {

class DailyRewards : public DailyRewardsCore<DailyRewards> {
 public:
  DailyRewards();

  // Scene data and state, in declaration order.
  std::vector<Reward> rewards;  // day d is rewards[d - 1]
  DateTime lastRewardTime;
  int32_t availableReward = 0;  // the day that can be claimed now; 0 = none
  int32_t lastReward = 0;       // the last day claimed; 0 = none yet
  bool keepOpen = true;
  Signal<int32_t> onClaimPrize;  // the day claimed
  static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
  static constexpr const char* LAST_REWARD = "LastReward";
  static constexpr const char* DEBUG_TIME = "DebugTime";
  static constexpr const char* FMT = "O";
  TimeSpan debugTime;  // added to now by the test controls

  // Reads the clock and the test offset, evaluates and raises onInitialize.
  void InitializeTimer();
  // Works out availableReward and lastReward from the stored progress.
  void CheckRewards();
  // Claims the available day: event, progress, coins, time of the claim.
  void ClaimPrize();
  // The reward of a day (1-based); an empty reward for a day outside the list.
  [[nodiscard]] Reward GetReward(int32_t day) const;
  // Time left until the next claim: negative or zero once 24 hours have passed.
  [[nodiscard]] TimeSpan GetTimeDifference() const;
  // Forgets the progress (the three keys).
  void Reset();

  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  // Pays `day` and records it; the caller holds the store's transaction.
  void Claim(int32_t day);
};

}  // namespace ys
