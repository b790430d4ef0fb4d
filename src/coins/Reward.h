// Reward.h - one day's entry of the daily reward calendar (scene data).
// Depends on: media (Sprite).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/texture.h"

namespace ys {

struct Reward {
  std::string unit;                // the reward's name, such as a currency word
  int32_t reward = 0;              // the amount; 0 or less: the reward is the unit itself
  std::shared_ptr<Sprite> sprite;  // its picture
};

}  // namespace ys
