// coins_panels.h - scene content of the coin features: the daily spin wheel panel (a drawn
// wheel of ten slots and its animation), the daily reward calendar panel (day tiles,
// countdown, claim, pop-up, test controls), the watch-advert button, and the generated art
// they use. The main scene builder calls BuildCoinsPanels under its canvas, then
// ConnectCoinsPanels once the GameManager exists.
// Depends on: engine, ui, media (Animator), coins components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "coins/Reward.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"

namespace ys {

class DailyRewards;
class DailyRewardsInterface;
class GameManager;
class PlayOrvoAd;
class RewardTotalListener;
class WheelControl;

struct CoinsPanels {
  GameObject* wheelPanel = nullptr;          // GameManager.spinnerpnlObj (hidden at start)
  WheelControl* wheel = nullptr;             // on the rotating wheel object, with its Animator
  GameObject* dailyRewards = nullptr;        // holder of the calendar components (always active)
  GameObject* dailyRewardPanel = nullptr;    // GameManager.dailrewardpnlObj (hidden at start)
  DailyRewards* calendar = nullptr;
  DailyRewardsInterface* calendarPanel = nullptr;
  RewardTotalListener* rewardTotal = nullptr;
  GameObject* advertButton = nullptr;        // the watch-advert button (move it where the menu wants it)
  PlayOrvoAd* advert = nullptr;
};

// Builds the panels and the advert button under `canvasParent` (the menu's canvas).
CoinsPanels BuildCoinsPanels(World& w, Transform* canvasParent);
// Points the coin components at the match controller and the controller's panel fields at
// the panels; a finished advert refreshes the menu's coin label.
void ConnectCoinsPanels(const CoinsPanels& panels, GameManager* gm);

// What the wheel panel says under its button while the wheel is shut: why (a first visit, a
// spin today) and the time until it opens, from the stored spin time; empty while the wheel
// is open or spinning, or when its time cannot be read.
[[nodiscard]] std::string WheelStatusLine(const WheelControl& wheel);

// The calendar's default sequence: seven days of increasing coin amounts.
std::vector<Reward> DefaultDailyRewards(World& w);
// The wheel's animation: rest, spin (three deceleration events per turn) and a stop on each
// slot, the slot k resting under the pointer at a z rotation of 36 k degrees.
std::shared_ptr<const AnimatorController> WheelAnimation();

// Prefab name of a calendar day tile.
inline constexpr const char* kDailyRewardTilePrefab = "DailyRewardTile";
// Degrees between two slots of the wheel.
inline constexpr float kWheelSlotDegrees = 36.0f;

}  // namespace ys
