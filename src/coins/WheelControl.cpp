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

namespace {

// The 24-hour rule: whole days between the two times, either way round (a clock set back
// counts like one set forward).
bool ADayApart(const DateTime& now, const DateTime& last) {
  return static_cast<int64_t>(std::abs((now - last).TotalHours()) / 24.0) >= 1;
}

struct Pending {
  int64_t start = 0;  // packed
  int32_t slot = 0;
};

std::optional<Pending> ParsePending(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto start = ParseInt64(std::string_view(text).substr(0, colon));
  const auto slot = ParseInt64(std::string_view(text).substr(colon + 1));
  if (!start || !slot || *slot < 0 || *slot > 9) return std::nullopt;
  return Pending{*start, static_cast<int32_t>(*slot)};
}

}  // namespace

// The stamp is the local time in the packed 64-bit form, as decimal text.
void WheelControl::StoreStamp() {
  const DateTime now = world().Service<Clock>().Now();
  world().Service<Prefs>().SetString(kStampKey, std::to_string(ToPacked(now)));
}

void WheelControl::Start() {
  Prefs& prefs = world().Service<Prefs>();
  {
    // The first showing of the wheel starts the first 24 hours (unless another window's
    // spin has just stamped them).
    Prefs::Transaction first(prefs);
    if (!prefs.HasKey(kStampKey)) {
      StoreStamp();
      prefs.SetString(kFirstShownKey, prefs.GetString(kStampKey, ""));
    } else if (!StoredStamp()) {
      // A stamp that cannot be read would keep the button shut for good (the check leaves
      // it as it is): it starts a fresh 24 hours instead.
      world().log().Warn("WheelControl: stored spin time \"{}\" is not a packed date-time; the wheel opens 24 hours from now",
                         prefs.GetString(kStampKey, ""));
      StoreStamp();
    }
  }
  SettleAbandoned();
  if (GameManager* gm = Gamemanagerobjef.get()) ShowCoins(cointxt.get(), gm->mycoins);
  SetSpeed(kRestSpeed);
  isTriggerSet = false;
  ResetAll();
}

std::optional<DateTime> WheelControl::StoredStamp(std::string* raw) const {
  const std::string stored = world().Service<Prefs>().GetString(kStampKey, "");
  const auto packed = ParseInt64(stored);
  if (raw) *raw = stored;
  return packed ? FromPacked(*packed, world().Service<Clock>().CurrentOffsetMinutes()) : std::nullopt;
}

std::optional<TimeSpan> WheelControl::TimeUntilNextSpin() const {
  const auto stamp = StoredStamp();
  if (!stamp) return std::nullopt;
  const TimeSpan since = world().Service<Clock>().Now() - *stamp;
  // A stamp a day or more ahead opens the wheel at once (the rule counts either way round);
  // a stamp less than a day ahead is passed by the clock first, then 24 hours more.
  if (since.ticks <= -TimeSpan::FromHours(24).ticks) return TimeSpan{};
  return TimeSpan::FromHours(24) - since;
}

WheelControl::Wait WheelControl::WaitReason() const {
  Prefs& prefs = world().Service<Prefs>();
  if (!prefs.HasKey(kFirstShownKey)) return Wait::Unknown;
  return prefs.GetString(kFirstShownKey, "") == prefs.GetString(kStampKey, "") ? Wait::FirstShowing : Wait::AfterSpin;
}

void WheelControl::CheckTime() {
  SettleAbandoned();
  currentDate = world().Service<Clock>().Now();
  std::string stored;
  const auto old = StoredStamp(&stored);
  if (!old) {
    // The button keeps its state: an unreadable stamp neither opens nor closes the wheel.
    world().log().Error("WheelControl: stored spin time \"{}\" is not a packed date-time; check skipped", stored);
    return;
  }
  oldDate = *old;
  if (Button* b = spinbtn.get()) b->interactable = ADayApart(currentDate, oldDate);
}

void WheelControl::StartGame() {
  ResetAll();
  Prefs& prefs = world().Service<Prefs>();
  // The check of the stored spin time and the claim are one transaction: of two windows
  // pressing at once, the second finds the first's claim.
  Prefs::Transaction claim(prefs);
  if (!claim.locked()) {
    world().log().Error("WheelControl: the store is locked by another program; no spin");
    return;
  }
  const DateTime now = world().Service<Clock>().Now();
  if (const auto last = StoredStamp(); last && !ADayApart(now, *last)) {
    // Another window has spun since this one last looked.
    world().log().Info("WheelControl: the day's spin is taken already");
    if (Button* b = spinbtn.get()) b->interactable = false;
    return;
  }
  WinNo = world().random().Range(0, 9);  // 0..8: the 300 slot is painted but never drawn
  const std::string packed = std::to_string(ToPacked(now));
  claim_ = packed + ":" + std::to_string(WinNo);
  prefs.SetString(kStampKey, packed);
  prefs.SetString(kPendingKey, claim_);
  if (Button* b = spinbtn.get()) b->interactable = false;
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

void WheelControl::Pay(int32_t slot) {
  GameManager* gm = Gamemanagerobjef.get();
  if (gm && slot >= 0 && slot < static_cast<int32_t>(chipsvalues.size())) {
    ChangeCoins(*gm, chipsvalues[static_cast<size_t>(slot)]);
    ShowCoins(cointxt.get(), gm->mycoins);
    ShowCoins(gm->mycointxt.get(), gm->mycoins);
  } else if (!gm) {
    world().log().Error("WheelControl: no GameManager; the prize of slot {} is not credited", slot);
  }
}

void WheelControl::SettleAbandoned() {
  Prefs& prefs = world().Service<Prefs>();
  if (!prefs.HasKey(kPendingKey)) return;
  const std::string pending = prefs.GetString(kPendingKey, "");
  if (!claim_.empty() && pending == claim_) return;  // this wheel's own spin, still turning
  const auto parsed = ParsePending(pending);
  if (parsed) {
    const auto start = FromPacked(parsed->start, world().Service<Clock>().CurrentOffsetMinutes());
    const DateTime now = world().Service<Clock>().Now();
    if (start && std::abs((now - *start).TotalHours()) * 3600 < kAbandonAfterSeconds) return;  // may still turn
    if (!Gamemanagerobjef.get()) return;  // no balance to pay it to here
  }
  Prefs::Transaction settle(prefs);
  if (!settle.locked() || !prefs.HasKey(kPendingKey) || prefs.GetString(kPendingKey, "") != pending) return;
  prefs.DeleteKey(kPendingKey);
  if (parsed) {
    world().log().Info("WheelControl: paying the prize of slot {} of a spin that did not come to rest", parsed->slot);
    Pay(parsed->slot);
  } else {
    world().log().Warn("WheelControl: unreadable pending spin \"{}\" removed", pending);
  }
}

void WheelControl::ResetAll() {
  GameManager* gm = Gamemanagerobjef.get();
  if (isTriggerSet || !claim_.empty()) {
    // The prize and the end of the claim are one change of the store; a claim another
    // window has settled meanwhile (taken for abandoned) pays nothing here.
    Prefs& prefs = world().Service<Prefs>();
    Prefs::Transaction settle(prefs);
    if (claim_.empty()) {
      Pay(WinNo);  // a wheel driven to rest without its button
    } else if (prefs.GetString(kPendingKey, "") == claim_) {
      prefs.DeleteKey(kPendingKey);
      Pay(WinNo);
    }
    claim_.clear();
  }
  if (gm) ShowCoins(cointxt.get(), gm->mycoins);
  SetSpeed(kRestSpeed);
  isTriggerSet = false;
  wheelRotationCount = kRestCount;
  if (Animator* a = animator.get()) a->SetInteger("WinNumber", 10);
}

}  // namespace ys
