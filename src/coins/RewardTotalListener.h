// RewardTotalListener.h - keeps the running total of every claimed daily reward under
// "MY_REWARD_KEY", while enabled, and has the store written at once after each claim.
// Depends on: engine, prefs, coins/DailyRewards.h.
#pragma once
#include <cstdint>

#include "coins/DailyRewards.h"
#include "platform/engine/engine.h"

namespace ys {

class RewardTotalListener : public Behaviour {
 public:
  // The calendar listened to; the first one in the scene when left empty.
  Ref<DailyRewards> dailyRewards;

  static constexpr const char* kTotalKey = "MY_REWARD_KEY";

  // Adds the claimed day's amount to the total.
  void OnClaim(int32_t day);

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t token_ = 0;
  Ref<DailyRewards> subscribed_;
};

}  // namespace ys
