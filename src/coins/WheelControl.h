// WheelControl.h - the daily spin wheel: one free spin per 24 hours, a prize drawn from nine
// of the ten painted slots, the wheel's deceleration stepped by its animation's events and
// the prize settled once when the wheel comes to rest.
// Depends on: engine, ui (Text, Button), media (Animator), prefs, app (Clock), coins/Wallet.
//
// Animation parameters: "WinNumber" (int, 10 while no result is known, then the slot
// 0..9 to stop on), triggers "IsOver" then "IsStart" at each spin, and the playback speed
// (10.5 at rest). The animation calls AdjustSpeed once per deceleration step and ResetAll
// when the wheel is at rest.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app/clock.h"
#include "platform/engine/engine.h"

namespace ys {

class Animator;
class Button;
class GameManager;
class Text;

class WheelControl : public Behaviour {
 public:
  WheelControl();

  // Scene data and state, in declaration order.
  Ref<Animator> animator;
  float wheelRotationCount = 21;
  bool isTriggerSet = false;
  int32_t WinNo = 0;
  std::array<int32_t, 10> chipsvalues{};
  Ref<GameManager> Gamemanagerobjef;
  Ref<Text> cointxt;
  Ref<Button> spinbtn;
  DateTime currentDate;
  DateTime oldDate;

  // The spin button: settles this wheel's last spin if it is still owed, then claims the
  // day's spin in the store (refused, with the button shut, when the stored spin time is
  // less than 24 hours away: another window has spun), draws the prize and spins.
  void StartGame();
  // One deceleration step (an animation event).
  void AdjustSpeed();
  // Settles a pending prize and returns the wheel to rest (start-up, spin, animation event).
  void ResetAll();
  // Enables the spin button exactly when 24 hours or more lie between now and the stamp.
  void CheckTime();
  // The stored time of the last spin as local time; none when it is missing or unreadable
  // (the stored text goes to `raw` when asked for).
  [[nodiscard]] std::optional<DateTime> StoredStamp(std::string* raw = nullptr) const;
  // How long until the 24-hour rule opens the wheel at the present clock: from the stored
  // spin time, counting a stamp that lies ahead of the clock (a clock set back) as further
  // away, so the time said is the time it opens; zero or less once open, none while the
  // stamp cannot be read.
  [[nodiscard]] std::optional<TimeSpan> TimeUntilNextSpin() const;
  // Why the wheel waits: the stamp is the first showing of the wheel (no spin yet), a spin's,
  // or one this program cannot tell apart (stamped before it kept the first showing).
  enum class Wait { FirstShowing, AfterSpin, Unknown };
  [[nodiscard]] Wait WaitReason() const;
  // A spin of this wheel is under way (claimed and not yet settled).
  [[nodiscard]] bool Spinning() const { return isTriggerSet || !claim_.empty(); }

  void Start() override;

  static constexpr const char* kStampKey = "sysString";
  // A spin claimed but not yet paid: "<packed start time>:<slot drawn>". Its prize is paid
  // by whoever removes it: the wheel that spun it when it comes to rest, or, once it is
  // kAbandonAfter old (its window was killed or closed mid-spin), the next wheel to start
  // up or check the time.
  static constexpr const char* kPendingKey = "wheelSpin";
  static constexpr int64_t kAbandonAfterSeconds = 120;
  // The stamp written by the wheel's first showing, kept so the panel can tell a first visit
  // from a spin; the stamp key itself is the same in both cases.
  static constexpr const char* kFirstShownKey = "wheelFirstShown";
  static constexpr float kRestSpeed = 10.5f;
  static constexpr float kRestCount = 21;
  static constexpr float kStep = 0.6666667f;

 private:
  void SetSpeed(float s);
  void StoreStamp();
  // Pays the prize of `slot` to the balance and shows it.
  void Pay(int32_t slot);
  // Pays and removes a pending spin of another window that was left unsettled.
  void SettleAbandoned();
  // What this wheel wrote under kPendingKey for its spin under way; empty when none.
  std::string claim_;
};

}  // namespace ys
