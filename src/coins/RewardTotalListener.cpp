// RewardTotalListener.cpp - the running total of claimed daily rewards.
// Depends on: RewardTotalListener.h, prefs.
#include "coins/RewardTotalListener.h"

#include "platform/prefs/prefs.h"

namespace ys {

// Adds a claimed day's amount to a stored total by listening to the calendar's claim event between
// enable and disable.
void RewardTotalListener::OnEnable() {
  if (!dailyRewards) dailyRewards = world().FindObjectOfType<DailyRewards>(true);
  DailyRewards* dr = dailyRewards.get();
  if (!dr) {
    world().log().Warn("RewardTotalListener on {}: no DailyRewards to listen to", objectName());
    return;
  }
  Ref<RewardTotalListener> self = this;
  token_ = dr->onClaimPrize.AddListener([self](int32_t day) {
    if (RewardTotalListener* l = self.get()) l->OnClaim(day);
  });
  // Kept apart from dailyRewards, which may be reassigned: the token is valid only for the signal
  // that issued it.
  subscribed_ = dr;
}

void RewardTotalListener::OnDisable() {
  if (DailyRewards* dr = subscribed_.get()) dr->onClaimPrize.RemoveListener(token_);
  subscribed_.reset();
}

void RewardTotalListener::OnClaim(int32_t day) {
  DailyRewards* dr = subscribed_.get();
  // Invoke runs a copy of its listeners, so a claim can still arrive just after OnDisable.
  if (!dr) return;
  Prefs& prefs = world().Service<Prefs>();
  (void)prefs.AddInt(kTotalKey, dr->GetReward(day).reward);
  prefs.Save();
}

}  // namespace ys
