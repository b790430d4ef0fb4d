// DailyRewardUI.cpp - filling and colouring one day tile.
// Depends on: DailyRewardUI.h, ui (Text, Image).
#include "coins/DailyRewardUI.h"

#include <fmt/format.h>

#include "platform/ui/graphic.h"

namespace ys {

void DailyRewardUI::Initialize() {
  if (Text* t = textDay.get()) t->text = fmt::format("Day {}", day);
  if (Text* t = textReward.get()) {
    if (reward.reward > 0) t->text = showRewardName ? fmt::format("{} {}", reward.reward, reward.unit) : std::to_string(reward.reward);
    else t->text = reward.unit;
  }
  if (Image* i = imageReward.get()) i->sprite = reward.sprite;
}

void DailyRewardUI::Refresh() {
  // The background alone gives a claimed day and today's the same colour; the marks tell
  // them apart.
  const bool claimed = state == DailyRewardState::CLAIMED;
  if (GameObject* m = claimedMark.get()) {
    m->SetActive(claimed);
    if (Text* t = textReward.get()) t->gameObject().SetActive(!claimed);
  }
  if (GameObject* m = availableMark.get()) m->SetActive(state == DailyRewardState::UNCLAIMED_AVAILABLE);
  if (Image* bg = imageRewardBackground.get())
    bg->color = state == DailyRewardState::UNCLAIMED_UNAVAILABLE ? colorUnclaimed : colorClaim;
}

}  // namespace ys
