// behaviour.cpp - enabling, calls by name, and the scheduler and coroutine front ends.
#include "platform/engine/behaviour.h"

#include "platform/engine/world.h"

namespace ys {

// Behaviours keep their own flags and tables of named operations and routines, and hand
// scheduling, coroutine running and list upkeep to the World. A call by name searches the table in
// order, and the stored callable checks the arguments before the member function runs. Enable and
// sleep changes are stored first and then reported, but only once the component has an owner.
// Requests that can't be met are logged and dropped, so callers see false or an empty handle.
Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::objectName() const { return owner_->name; }

Behaviour::Behaviour() = default;
Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Without an owner there is no World to tell, so only the flag is kept.
  if (owner_) world().OnEnabledChanged(*this);
}

void Behaviour::SetUpdateAsleep(bool asleep) {
  if (asleep == updateAsleep_) return;
  updateAsleep_ = asleep;
  if (owner_) world().OnUpdateSleepChanged(*this);
}

void Behaviour::SetLateUpdateAsleep(bool asleep) {
  if (asleep == lateUpdateAsleep_) return;
  lateUpdateAsleep_ = asleep;
  if (owner_) world().OnUpdateSleepChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

bool Behaviour::HasMethod(std::string_view m) const {
  for (auto& e : methods_)
    if (e.name == m) return true;
  return false;
}

bool Behaviour::HasRoutine(std::string_view r) const {
  for (auto& e : routines_)
    if (e.name == r) return true;
  return false;
}

// The first entry with the name decides: after wrong arguments no later entry of the same name is
// tried.
bool Behaviour::CallByName(std::string_view method, const Args& args) {
  for (auto& e : methods_) {
    if (e.name != method) continue;
    std::string err;
    if (e.call(*this, args, err)) return true;
    world().log().Warn("call {} on {}: {}; dropped", method, objectName(), err);
    return false;
  }
  world().log().Warn("call {} on {}: no such operation; dropped", method, owner_ ? objectName() : "?");
  return false;
}

void Behaviour::Invoke(std::string_view method, float delay) {
  if (!HasMethod(method)) {
    world().log().Warn("Invoke {} on {}: no such operation; ignored", method, objectName());
    return;
  }
  // The -1 stands where InvokeRepeating passes its rate, which is never zero or negative there.
  world().ScheduleInvoke(*this, std::string(method), delay, -1);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float rate) {
  if (!HasMethod(method)) {
    world().log().Warn("InvokeRepeating {} on {}: no such operation; ignored", method, objectName());
    return;
  }
  // A rate of 0 or below becomes 0.0001, so it can't be taken for the single call's -1.
  world().ScheduleInvoke(*this, std::string(method), delay, rate > 0 ? rate : 0.0001f);
}

// The last argument selects everything, so an empty name isn't treated as a wildcard here.
void Behaviour::CancelInvoke() { world().CancelInvokes(*this, {}, true); }
void Behaviour::CancelInvoke(std::string_view m) { world().CancelInvokes(*this, m, false); }
bool Behaviour::IsInvoking() const { return world().HasInvoke(*this, {}, true); }
bool Behaviour::IsInvoking(std::string_view m) const { return world().HasInvoke(*this, m, false); }

RoutineHandle Behaviour::StartCoroutine(std::string_view routine, const Args& args) {
  for (auto& r : routines_) {
    if (r.name != routine) continue;
    // Only the object has to be active; a disabled behaviour on an active object may still start
    // routines.
    if (!isActiveAndEnabled() && !(owner_ && owner_->activeInHierarchy())) {
      world().log().Warn("StartCoroutine {} on {}: object is inactive; ignored", routine, objectName());
      return {};
    }
    std::string err;
    // Wrong arguments give an empty Coroutine with the reason in err. Otherwise the routine is
    // created suspended, and none of its body has run yet.
    Coroutine co = r.make(*this, args, err);
    if (!co.valid()) {
      world().log().Warn("StartCoroutine {} on {}: {}; ignored", routine, objectName(), err);
      return {};
    }
    return world().AddRoutine(*this, r.name, std::move(co));
  }
  world().log().Warn("StartCoroutine {} on {}: no such routine; ignored", routine, objectName());
  return {};
}

// Registered without a name, so it is stopped through its handle or StopAllCoroutines. A refused
// routine is destroyed unrun with the parameter.
RoutineHandle Behaviour::StartCoroutine(Coroutine routine) {
  if (!owner_ || !owner_->activeInHierarchy()) {
    world().log().Warn("StartCoroutine on {}: object is inactive; ignored", owner_ ? objectName() : "?");
    return {};
  }
  return world().AddRoutine(*this, {}, std::move(routine));
}

void Behaviour::StopCoroutine(std::string_view routine) { world().StopRoutines(this, routine, 0, false); }
void Behaviour::StopCoroutine(RoutineHandle h) { if (h) world().StopRoutines(this, {}, h.id, false); }
void Behaviour::StopAllCoroutines() { world().StopRoutines(this, {}, 0, true); }

}  // namespace ys
