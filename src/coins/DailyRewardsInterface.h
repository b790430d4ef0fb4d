// DailyRewardsInterface.h - the daily reward panel: the day tiles, the claim button, the
// countdown to the next reward, the pop-up of what was won, the coin label and the test
// controls. It sits on the same object as DailyRewards.
// Depends on: engine, ui, coins/DailyRewards.h, coins/DailyRewardUI.h.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "coins/DailyRewardUI.h"
#include "coins/DailyRewards.h"
#include "platform/engine/engine.h"

namespace ys {

class Button;
class GameManager;
class Image;
class ScrollRect;
class Text;

class DailyRewardsInterface : public Behaviour {
 public:
  DailyRewardsInterface();

  // Scene data and state, in declaration order.
  Ref<GameObject> canvas;         // the panel shown and hidden
  std::string dailyRewardPrefab;  // the tile template: a prefab name carrying a DailyRewardUI
  Ref<GameManager> gameManagerObjRef;
  bool isDebug = false;
  Ref<GameObject> panelDebug;
  Ref<Button> buttonAdvanceDay;
  Ref<Button> buttonAdvanceHour;
  Ref<Button> buttonReset;
  Ref<Button> buttonReloadScene;
  Ref<GameObject> panelReward;
  Ref<Text> textReward;
  Ref<Button> buttonCloseReward;
  Ref<Image> imageReward;
  Ref<Image> coinicon;
  Ref<Text> cointtxt;
  Ref<Button> buttonClaim;
  Ref<Button> buttonClose;
  Ref<Button> buttonCloseWindow;
  Ref<Text> textTimeDue;
  Ref<GameObject> dailyRewardsGroup;
  Ref<ScrollRect> scrollRect;
  bool readyToClaim = false;
  std::vector<Ref<DailyRewardUI>> dailyRewardsUI;
  Ref<DailyRewards> dailyRewards;

  // One tile per day under dailyRewardsGroup.
  void InitializeDailyRewardsUI();
  // Re-evaluates the calendar and shows it: tile states, claim or close button, status line.
  void UpdateUI();
  // Scrolls the tile of the next day to claim into view.
  void SnapToReward();
  // Counts down to the next reward, or offers it once the time is up.
  void CheckTimeDifference();
  // The claim event: the pop-up of what was won.
  void OnClaimPrize(int32_t day);
  // The calendar has read its clock.
  void OnInitialize(bool error, std::string message);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  uint64_t claimToken_ = 0;
  uint64_t initToken_ = 0;
  Ref<DailyRewards> subscribed_;
  // The countdown line as last written, and the whole second it shows.
  int64_t dueSecond_ = std::numeric_limits<int64_t>::min();  // none written yet
  std::string dueText_;
};

}  // namespace ys
