// DailyRewardsCore.h - the clock-holding base of a daily reward component: the calendar's
// own "now", ticked forward on real frame time, and the one-instance-per-type rule (one
// per World: the World is the device).
// Depends on: engine, app (Clock), coins/Signal.h.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <typeindex>

#include "coins/Signal.h"
#include "platform/app/clock.h"
#include "platform/engine/engine.h"

namespace ys {

// The registered instance of each singleton component type of a World.
class SingletonRegistry : public WorldService {
 public:
  std::map<std::type_index, Ref<Behaviour>> instances;
};

template <class T> class DailyRewardsCore : public Behaviour {
 public:
  bool isSingleton = true;
  std::string errorMessage;
  bool isErrorConnect = false;
  DateTime now;
  int32_t maxRetries = 3;
  Signal<bool, std::string> onInitialize;  // error, message
  bool isInitialized = false;

  // The registered instance of T in this World (the shared instance), or nullptr.
  static T* instance(World& w) {
    auto& reg = w.Service<SingletonRegistry>().instances;
    auto it = reg.find(std::type_index(typeid(T)));
    return it == reg.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The first of a type registers itself; any later one removes its object. Only a root
  // object can outlive its scene, so the keep-alive applies to roots.
  void Awake() override {
    auto& reg = world().Service<SingletonRegistry>().instances;
    Ref<Behaviour>& slot = reg[std::type_index(typeid(T))];
    if (slot && slot.get() != this) {
      world().log().Info("{}: another instance of this component exists; this object removes itself", objectName());
      world().Destroy(&gameObject());
      return;
    }
    slot = this;
    if (isSingleton && !transform().parent()) world().DontDestroyOnLoad(&gameObject());
  }

  // Advances the calendar's clock by the frame's unscaled time, so it runs on while the
  // game is paused.
  // It never falls more than a moment behind the device clock: frame time is capped per
  // frame and a machine can sleep with the window open, and either left the countdown hours
  // behind a reward that was already due. (A clock set back is left alone here.)
  void TickTime() {
    if (!isInitialized) return;
    now = now + TimeSpan::FromSeconds(world().time().unscaledDeltaTime);
    const DateTime device = world().Service<Clock>().NowCoarse();  // read every frame
    if ((device - now).ticks > kCatchUpTicks) now = device;
  }
  static constexpr int64_t kCatchUpTicks = 2 * kTicksPerSecond;

  // "hh:mm:ss" of the span's hours, minutes and seconds components.
  [[nodiscard]] static std::string GetFormattedTime(TimeSpan span) {
    return TwoDigits(span.Hours()) + ":" + TwoDigits(span.Minutes()) + ":" + TwoDigits(span.Seconds());
  }

 protected:
  // At least two digits, the sign in front ("-05").
  static std::string TwoDigits(int v) {
    const int a = v < 0 ? -v : v;
    std::string s = a < 10 ? "0" + std::to_string(a) : std::to_string(a);
    return v < 0 ? "-" + s : s;
  }
};

}  // namespace ys
