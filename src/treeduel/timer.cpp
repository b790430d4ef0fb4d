// timer.cpp - the agreed start and its countdown.
// Depends on: engine, net, ui.
#include "treeduel/timer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/ui/graphic.h"
#include "treeduel/DuelInstances.h"

namespace ys {

bool timer::IsItTimeYet() const { return IsTimeToStartKnown() && timeToStart < Net().Time(); }

double timer::SecondsUntilItsTime() const {
  if (!IsTimeToStartKnown()) return 0;
  return std::max(0.0, timeToStart - Net().Time());
}

std::string timer::ScreenText() const {
  return fmt::format("Is it time yet: {}\nSeconds until it's time: {}", IsItTimeYet() ? "True" : "False",
                     static_cast<float>(SecondsUntilItsTime()));
}

void timer::Update() {
  NetClient& net = Net();
  if (!net.IsMasterClient() || timeToStart > 0.001) return;
  const double now = net.Time();
  if (now <= 0.0001) return;
  timeToStart = now + SecondsBeforeStart;
  if (NetRoom* room = net.CurrentRoom()) room->SetCustomProperties({{TimeToStartProp, Value{timeToStart}}});
}

void timer::OnGUI() {
  if (Text* t = Label.get()) t->text = ScreenText();
}

void timer::OnRoomPropertiesUpdate(const Properties& changed) {
  auto it = changed.find(TimeToStartProp);
  double v = 0;
  if (it == changed.end() || !ReadValue(it->second, v) || !std::isfinite(v)) return;
  // After "Play again" the room still holds the last duel's start: this duel waits for
  // (or, on the master client, writes) a new one.
  if (const auto* d = world().GetService<DuelInstances>(); d && d->lastAgreedStart > 0.001 && v == d->lastAgreedStart)
    return;
  timeToStart = v;
}

void timer::OnDestroy() {
  if (IsTimeToStartKnown()) world().Service<DuelInstances>().lastAgreedStart = timeToStart;
}

void timer::Start() { OnJoinedRoom(); }

void timer::OnJoinedRoom() {
  // A device that joins after the start was agreed reads it from the room.
  if (NetRoom* room = Net().CurrentRoom()) OnRoomPropertiesUpdate(room->CustomProperties());
}

}  // namespace ys
