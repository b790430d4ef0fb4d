// DailyRewardUI.h - one day tile of the daily reward calendar: its day, its reward and
// whether it is claimed, available or not yet available.
// Depends on: engine, ui (Text, Image), coins/Reward.h.
#pragma once
#include <cstdint>

#include "coins/Reward.h"
#include "platform/engine/engine.h"

namespace ys {

class Text;
class Image;

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

class DailyRewardUI : public Behaviour {
 public:
  bool showRewardName = false;
  Ref<Text> textDay;
  Ref<Text> textReward;
  Ref<Image> imageRewardBackground;
  Ref<Image> imageReward;
  Color colorClaim{1, 1, 1, 1};
  Color colorUnclaimed{0.5f, 0.5f, 0.5f, 1};
  int32_t day = 0;  // 1-based
  Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
  // Marks of the tile's state, when the tile has them: a claimed day is veiled, ticked and
  // says "Claimed" in place of its amount; the day that can be claimed now is framed.
  Ref<GameObject> claimedMark;
  Ref<GameObject> availableMark;

  // Fills the tile's texts and picture from day and reward.
  void Initialize();
  // Colours the tile's background by its state and shows the mark of the state.
  void Refresh();
};

}  // namespace ys
