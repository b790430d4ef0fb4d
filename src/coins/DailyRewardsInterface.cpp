// DailyRewardsInterface.cpp - the daily reward panel's behaviour.
// Depends on: DailyRewardsInterface.h, ui (Text, Image, Button, ScrollRect), prefs,
// coins/Wallet.h.
#include "coins/DailyRewardsInterface.h"

#include <algorithm>

#include <fmt/format.h>

#include "coins/Wallet.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ys {

namespace {

void Show(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void ShowButton(Button* b, bool on) {
  if (b) b->gameObject().SetActive(on);
}

// Binds a button to an action of the panel, through a handle so a late press is harmless.
void Bind(Button* b, Ref<DailyRewardsInterface> panel, void (*action)(DailyRewardsInterface&)) {
  if (!b) return;
  b->onClick.AddListener([panel, action] {
    if (DailyRewardsInterface* p = panel.get()) action(*p);
  });
}

}  // namespace

DailyRewardsInterface::DailyRewardsInterface() {
  Expose("UpdateUI", &DailyRewardsInterface::UpdateUI);
  Expose("SnapToReward", &DailyRewardsInterface::SnapToReward);
  Expose("CheckTimeDifference", &DailyRewardsInterface::CheckTimeDifference);
  Expose("OnClaimPrize", &DailyRewardsInterface::OnClaimPrize);
}

void DailyRewardsInterface::Awake() {
  Show(canvas.get(), false);
  dailyRewards = GetComponent<DailyRewards>();
  ShowCoins(cointtxt.get(), world().Service<Prefs>().GetInt(kCoinsKey, 0));
}

void DailyRewardsInterface::OnEnable() {
  if (!dailyRewards) dailyRewards = GetComponent<DailyRewards>();
  DailyRewards* dr = dailyRewards.get();
  if (!dr) return;
  Ref<DailyRewardsInterface> self = this;
  claimToken_ = dr->onClaimPrize.AddListener([self](int32_t day) {
    if (DailyRewardsInterface* p = self.get()) p->OnClaimPrize(day);
  });
  initToken_ = dr->onInitialize.AddListener([self](bool error, std::string message) {
    if (DailyRewardsInterface* p = self.get()) p->OnInitialize(error, std::move(message));
  });
  // Remembers which calendar issued the two tokens: dailyRewards is public and may point elsewhere
  // by the time OnDisable removes the listeners.
  subscribed_ = dr;
}

void DailyRewardsInterface::OnDisable() {
  if (DailyRewards* dr = subscribed_.get()) {
    dr->onClaimPrize.RemoveListener(claimToken_);
    dr->onInitialize.RemoveListener(initToken_);
  }
  subscribed_.reset();
}

void DailyRewardsInterface::Start() {
  InitializeDailyRewardsUI();
  if (GameObject* d = panelDebug.get()) d->SetActive(isDebug);
  ShowButton(buttonClose.get(), false);

  Ref<DailyRewardsInterface> self = this;
  Bind(buttonClaim.get(), self, [](DailyRewardsInterface& p) {
    // ClaimPrize raises onClaimPrize while it runs, so OnClaimPrize has filled the pop-up before
    // this returns. UpdateUI then re-evaluates and, with the day just taken, hides the claim
    // button and lets the countdown run.
    if (DailyRewards* dr = p.dailyRewards.get()) dr->ClaimPrize();
    p.readyToClaim = false;
    p.UpdateUI();
  });
  Bind(buttonCloseReward.get(), self, [](DailyRewardsInterface& p) {
    Show(p.panelReward.get(), false);
    DailyRewards* dr = p.dailyRewards.get();
    Show(p.canvas.get(), dr && dr->keepOpen);
  });
  auto close = [](DailyRewardsInterface& p) { Show(p.canvas.get(), false); };
  Bind(buttonClose.get(), self, close);
  Bind(buttonCloseWindow.get(), self, close);
  Bind(buttonAdvanceDay.get(), self, [](DailyRewardsInterface& p) {
    // The offset shifts the calendar's time and reaches the store only with the next claim. Right
    // after a claim, one press makes 24 hours, one whole day, and offers the next reward; two
    // presses make 48 hours, which counts as a missed day and restarts at day 1.
    if (DailyRewards* dr = p.dailyRewards.get()) dr->debugTime += TimeSpan::FromDays(1);
    p.UpdateUI();
  });
  Bind(buttonAdvanceHour.get(), self, [](DailyRewardsInterface& p) {
    if (DailyRewards* dr = p.dailyRewards.get()) dr->debugTime += TimeSpan::FromHours(1);
    p.UpdateUI();
  });
  Bind(buttonReset.get(), self, [](DailyRewardsInterface& p) {
    if (DailyRewards* dr = p.dailyRewards.get()) {
      dr->Reset();
      dr->debugTime = {};
      // CheckRewards leaves lastRewardTime alone when no claim is stored, so the old time would
      // keep the countdown going. With MinValue the time left is far below zero, and the next
      // CheckTimeDifference calls UpdateUI, which offers day 1.
      dr->lastRewardTime = DateTime::MinValue();
    }
    p.readyToClaim = false;
  });
  Bind(buttonReloadScene.get(), self, [](DailyRewardsInterface& p) {
    World& w = p.world();
    w.LoadScene(w.activeScene().buildIndex);
  });
  UpdateUI();
}

void DailyRewardsInterface::InitializeDailyRewardsUI() {
  DailyRewards* dr = dailyRewards.get();
  if (!dr) return;
  Transform* group = dailyRewardsGroup ? &dailyRewardsGroup->transform() : nullptr;
  const auto count = static_cast<int32_t>(dr->rewards.size());
  for (int32_t d = 1; d <= count; ++d) {
    GameObject* tile = world().Instantiate(dailyRewardPrefab, group);
    if (!tile) {
      world().log().Error("DailyRewardsInterface: tile template \"{}\" cannot be made", dailyRewardPrefab);
      // Stops instead of skipping, so that the list has no gaps: day d sits at index d - 1, which
      // SnapToReward relies on.
      return;
    }
    DailyRewardUI* ui = tile->GetComponent<DailyRewardUI>();
    if (!ui) {
      world().log().Error("DailyRewardsInterface: tile template \"{}\" has no DailyRewardUI", dailyRewardPrefab);
      world().Destroy(tile);
      return;
    }
    tile->transform().localScale = glm::vec3(1.0f);
    ui->day = d;
    ui->reward = dr->GetReward(d);
    ui->Initialize();
    dailyRewardsUI.emplace_back(ui);
  }
}

void DailyRewardsInterface::UpdateUI() {
  DailyRewards* dr = dailyRewards.get();
  if (!dr) return;
  dr->CheckRewards();
  bool available = false;
  for (const Ref<DailyRewardUI>& r : dailyRewardsUI) {
    DailyRewardUI* tile = r.get();
    if (!tile) continue;
    // The available day is tested first because it is normally above lastReward as well. With
    // lastReward 3 and availableReward 4, days 1 to 3 are claimed, 4 is available and 5 onwards
    // are not. An availableReward of 0 matches no tile, as days start at 1.
    if (tile->day == dr->availableReward) {
      tile->state = DailyRewardState::UNCLAIMED_AVAILABLE;
      available = true;
    } else if (tile->day > dr->lastReward) {
      tile->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    } else {
      tile->state = DailyRewardState::CLAIMED;
    }
    tile->Refresh();
  }
  ShowButton(buttonClaim.get(), available);
  ShowButton(buttonClose.get(), !available);
  if (available) {
    SnapToReward();
    if (Text* t = textTimeDue.get()) t->text = "You can claim your reward!";
  }
  // False lets CheckTimeDifference write the status line; true stops it, so the claim message is
  // not overwritten.
  readyToClaim = available;
}

void DailyRewardsInterface::SnapToReward() {
  DailyRewards* dr = dailyRewards.get();
  ScrollRect* sr = scrollRect.get();
  if (!dr || !sr || dailyRewardsUI.empty()) return;
  const int last = static_cast<int>(dailyRewardsUI.size()) - 1;
  // Used as a zero-based index, lastReward lands on the tile after the last claimed one: 3 gives
  // index 3, which is day 4. With all of 7 days claimed it would be 7, past the end, and is held
  // at 6.
  const int index = std::clamp(dr->lastReward, 0, last);
  DailyRewardUI* tile = dailyRewardsUI[static_cast<size_t>(index)].get();
  GameObject* content = sr->content.get();
  if (!tile || !content || content->transform().childCount() == 0) return;
  const float pos = static_cast<float>(tile->transform().GetSiblingIndex()) /
                    static_cast<float>(content->transform().childCount());
  sr->SetVerticalNormalizedPosition(pos);
}

void DailyRewardsInterface::CheckTimeDifference() {
  if (readyToClaim) return;
  DailyRewards* dr = dailyRewards.get();
  if (!dr) return;
  const TimeSpan left = dr->GetTimeDifference();
  if (left.ticks <= 0) {
    readyToClaim = true;
    UpdateUI();
    SnapToReward();
  } else if (Text* t = textTimeDue.get()) {
    // The line shows whole seconds: it is made again when the second changes (or when
    // something else wrote the label meanwhile), not every frame.
    const int64_t second = left.ticks / kTicksPerSecond;
    if (second == dueSecond_ && t->text == dueText_) return;
    // With 3725.4 seconds left, second is 3725 and the time reads 01:02:05 until 3724 is reached.
    dueSecond_ = second;
    dueText_ = fmt::format("Come back in {} for your next reward", DailyRewards::GetFormattedTime(left));
    t->text = dueText_;
  }
}

void DailyRewardsInterface::Update() {
  // Ticks first so that the countdown uses this frame's time; DailyRewards has no Update of its
  // own.
  if (DailyRewards* dr = dailyRewards.get()) dr->TickTime();
  CheckTimeDifference();
}

// Raised from the calendar's Start, which may run before or after the panel's. If before, there
// are no tiles yet and the panel's Start refreshes them; if after, this replaces states worked out
// before the clock was read. The error and its message are ignored.
void DailyRewardsInterface::OnInitialize(bool, std::string) {
  UpdateUI();
  SnapToReward();
  CheckTimeDifference();
}

// Runs inside Claim before the day and its coins are recorded, so it must use the day passed in,
// not lastReward.
void DailyRewardsInterface::OnClaimPrize(int32_t day) {
  Show(panelReward.get(), true);
  DailyRewards* dr = dailyRewards.get();
  if (!dr) return;
  const Reward r = dr->GetReward(day);
  if (Image* i = imageReward.get()) i->sprite = r.sprite;
  if (Text* t = textReward.get()) {
    if (r.reward > 0) t->text = fmt::format("You got {} {}!", r.reward, r.unit);
    else t->text = fmt::format("You got {}!", r.unit);
  }
}

}  // namespace ys
