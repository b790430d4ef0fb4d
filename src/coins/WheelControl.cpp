// WheelControl.cpp - the spin wheel's 24-hour rule, spin, deceleration and settlement.
// Depends on: WheelControl.h, board/GameManager.h, coins/Wallet.h, media (Animator),
// ui (Text, Button), prefs, app (Clock).
#include "coins/WheelControl.h"

#include <cmath>
#include <string>

#include "board/GameManager.h"
#include "coins/Wallet.h"
#include "platform/media/animator.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ys {

WheelControl::WheelControl() {
  chipsvalues = {50, 200, 50, 50, 500, 100, 50, 100, 50, 300};
  Expose("StartGame", &WheelControl::StartGame);
  Expose("AdjustSpeed", &WheelControl::AdjustSpeed);
  Expose("ResetAll", &WheelControl::ResetAll);
  Expose("CheckTime", &WheelControl::CheckTime);
}

void WheelControl::SetSpeed(float s) {
  if (Animator* a = animator.get()) a->speed = s;
}

// The stamp is the local time in the packed 64-bit form, as decimal text.
void WheelControl::StoreStamp() {
  const DateTime now = world().Service<Clock>().Now();
  world().Service<Prefs>().SetString(kStampKey, std::to_string(ToPacked(now)));
}

void WheelControl::Start() {
  // The first showing of the wheel starts the first 24 hours.
  if (!world().Service<Prefs>().HasKey(kStampKey)) StoreStamp();
  if (GameManager* gm = Gamemanagerobjef.get()) ShowCoins(cointxt.get(), gm->mycoins);
  SetSpeed(kRestSpeed);
  isTriggerSet = false;
  ResetAll();
}

std::optional<DateTime> WheelControl::StoredStamp(std::string* raw) const {
  const std::string stored =
      spinStamp_ ? std::to_string(*spinStamp_) : world().Service<Prefs>().GetString(kStampKey, "");
  const auto packed = ParseInt64(stored);
  if (raw) *raw = stored;
  return packed ? FromPacked(*packed, world().Service<Clock>().CurrentOffsetMinutes()) : std::nullopt;
}

void WheelControl::CheckTime() {
  currentDate = world().Service<Clock>().Now();
  std::string stored;
  const auto old = StoredStamp(&stored);
  if (!old) {
    // The button keeps its state: an unreadable stamp neither opens nor closes the wheel.
    world().log().Error("WheelControl: stored spin time \"{}\" is not a packed date-time; check skipped", stored);
    return;
  }
  oldDate = *old;
  const double hours = (currentDate - oldDate).TotalHours();
  const auto days = static_cast<int64_t>(std::abs(hours) / 24.0);  // truncated toward zero
  if (Button* b = spinbtn.get()) b->interactable = days >= 1;
}

void WheelControl::StartGame() {
  ResetAll();
  spinStamp_ = ToPacked(world().Service<Clock>().Now());
  if (Button* b = spinbtn.get()) b->interactable = false;
  WinNo = world().random().Range(0, 9);  // 0..8: the 300 slot is painted but never drawn
  if (Animator* a = animator.get()) {
    a->SetTrigger("IsOver");
    a->SetTrigger("IsStart");
  }
}

void WheelControl::AdjustSpeed() {
  if (isTriggerSet) return;
  wheelRotationCount -= kStep;
  if (wheelRotationCount <= 3.2f) {
    SetSpeed(wheelRotationCount - kStep);
    if (Animator* a = animator.get()) a->SetInteger("WinNumber", WinNo);
    isTriggerSet = true;
  } else if (wheelRotationCount < 20) {
    SetSpeed(wheelRotationCount);
  }
}

void WheelControl::ResetAll() {
  GameManager* gm = Gamemanagerobjef.get();
  if (isTriggerSet) {
    // The spin's time and its prize are one change of the store.
    Prefs::Together settle(world().Service<Prefs>());
    if (spinStamp_) world().Service<Prefs>().SetString(kStampKey, std::to_string(*spinStamp_));
    spinStamp_.reset();
    if (gm && WinNo >= 0 && WinNo < static_cast<int32_t>(chipsvalues.size())) {
      ChangeCoins(*gm, chipsvalues[static_cast<size_t>(WinNo)]);
      ShowCoins(cointxt.get(), gm->mycoins);
      ShowCoins(gm->mycointxt.get(), gm->mycoins);
    } else if (!gm) {
      world().log().Error("WheelControl: no GameManager; the prize of slot {} is not credited", WinNo);
    }
  }
  if (gm) ShowCoins(cointxt.get(), gm->mycoins);
  SetSpeed(kRestSpeed);
  isTriggerSet = false;
  wheelRotationCount = kRestCount;
  if (Animator* a = animator.get()) a->SetInteger("WinNumber", 10);
}

}  // namespace ys
