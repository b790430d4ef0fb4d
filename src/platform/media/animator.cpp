// animator.cpp - clip playback, animation events, parameters and transitions.
// Depends on: engine (calls by name, log, time), media/texture.h (sprite frame targets).
#include "platform/media/animator.h"

#include <algorithm>
#include <cmath>

namespace ys {

namespace {

// Passes of a looping clip played in one frame at most; the rest of a huge step is dropped
// so that a wild speed cannot stall the frame.
constexpr int kMaxPassesPerFrame = 64;

// Linear interpolation between keyframes; outside the keys the nearest value holds.
float Sample(const std::vector<Keyframe>& keys, float t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      const float span = b.time - a.time;
      return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
    }
  }
  return keys.back().value;
}

}  // namespace

const AnimationClip* Animator::clip() const {
  if (!controller || state_.empty()) return nullptr;
  auto it = controller->states.find(state_);
  return it == controller->states.end() ? nullptr : &it->second;
}

void Animator::Start() {
  if (state_.empty() && controller && !controller->defaultState.empty()) Play(controller->defaultState);
}

void Animator::Update() {
  // A controller given after Start begins in its default state.
  if (state_.empty() && controller && !controller->defaultState.empty()) Play(controller->defaultState);
  const float s = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
  Advance(WorldOf(*this).time().deltaTime * s);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  if (!controller || !controller->states.count(state)) {
    if (owner_)
      WorldOf(*this).log().Warn("Animator on {}: no state \"{}\"; ignored", objectName(), state);
    return;
  }
  Enter(state, normalizedTime);
}

void Animator::Enter(const std::string& state, float normalizedTime) {
  state_ = state;
  ++entered_;
  loops_ = 0;
  atEnd_ = false;
  frame_ = -1;
  const AnimationClip* c = clip();
  if (!std::isfinite(normalizedTime) || normalizedTime < 0) normalizedTime = 0;
  if (c->loop && c->length > 0) {
    loops_ = static_cast<int>(std::floor(normalizedTime));
    t_ = (normalizedTime - static_cast<float>(loops_)) * c->length;
  } else {
    t_ = std::min(normalizedTime, 1.0f) * std::max(0.0f, c->length);
  }
  Apply(c);
}

float Animator::normalizedTime() const {
  const AnimationClip* c = clip();
  if (!c) return 0;
  if (c->length <= 0) return atEnd_ ? 1.0f : 0.0f;
  return static_cast<float>(loops_) + t_ / c->length;
}

bool Animator::FireEvents(const AnimationClip& c, float from, float to, bool inclusiveEnd) {
  if (c.events.empty()) return true;
  // Events in time order (stable for equal times: list order).
  std::vector<const AnimationEvent*> due;
  for (const AnimationEvent& e : c.events) {
    const float et = std::clamp(e.time, 0.0f, std::max(0.0f, c.length));
    if (et >= from && (et < to || (inclusiveEnd && et <= to))) due.push_back(&e);
  }
  std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->time < b->time; });
  const uint64_t entry = entered_;
  for (const AnimationEvent* e : due) {
    bool received = false;
    // The component list can grow while an operation runs: walk by index.
    const auto& comps = gameObject().components();
    for (size_t i = 0; i < comps.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(comps[i].get());
      if (!b || b->pendingDestroy() || !b->HasMethod(e->function)) continue;
      received = true;
      b->CallByName(e->function, e->args);
      if (entered_ != entry) return false;
    }
    if (!received)
      WorldOf(*this).log().Warn("Animator on {}: event {} of clip {} has no receiver", objectName(), e->function, c.name);
  }
  return true;
}

void Animator::Advance(float seconds) {
  const auto keep = controller;  // an event may swap the controller: keep the clips alive
  const AnimationClip* c = clip();
  if (!c) return;
  // The pose is that of the state's clip in the controller of the moment: the clip found
  // above, unless an event gave the animator another controller.
  auto pose = [this, c, from = controller.get()] { Apply(controller.get() == from ? c : clip()); };
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 0 && !atEnd_) {
    const float len = c->length;
    if (len <= 0) {
      // A clip without length plays out at once; its events fire a single time.
      atEnd_ = true;
      if (!FireEvents(*c, 0, 0, true)) return;
    } else if (!c->loop) {
      const float to = t_ + seconds;
      if (to >= len) {
        const float from = t_;
        t_ = len;
        atEnd_ = true;
        pose();
        if (!FireEvents(*c, from, len, true)) return;
      } else {
        const float from = t_;
        t_ = to;
        pose();
        if (!FireEvents(*c, from, to, false)) return;
      }
    } else {
      float remaining = seconds;
      // Whether the object shows the pose of the clip time now reached: true after a pass
      // that posed it and ran no event since (an event may have moved the object).
      bool posed = false;
      for (int pass = 0; remaining > 0 && pass < kMaxPassesPerFrame; ++pass) {
        const float from = t_;
        if (from + remaining < len) {
          t_ = from + remaining;
          remaining = 0;
          pose();
          posed = c->events.empty();
          if (!FireEvents(*c, from, t_, false)) return;
        } else {
          remaining -= len - from;
          t_ = 0;
          ++loops_;
          posed = false;
          if (!FireEvents(*c, from, len, true)) return;
        }
      }
      if (!posed) pose();
    }
  }
  TakeTransition();
}

void Animator::TakeTransition() {
  if (!controller) return;
  for (const AnimatorTransition& tr : controller->transitions) {
    if (!tr.from.empty() && tr.from != state_) continue;
    if (tr.from.empty() && tr.to == state_) continue;
    if (tr.exitTime >= 0 && normalizedTime() < tr.exitTime) continue;
    bool ok = true;
    for (const AnimatorCondition& cond : tr.conditions) {
      switch (cond.kind) {
        case AnimatorCondition::Kind::IntEquals: ok = GetInteger(cond.parameter) == cond.value; break;
        case AnimatorCondition::Kind::IntGreater: ok = GetInteger(cond.parameter) > cond.value; break;
        case AnimatorCondition::Kind::IntLess: ok = GetInteger(cond.parameter) < cond.value; break;
        case AnimatorCondition::Kind::BoolIs: ok = GetBool(cond.parameter) == (cond.value != 0); break;
        case AnimatorCondition::Kind::Trigger: ok = GetTrigger(cond.parameter); break;
      }
      if (!ok) break;
    }
    if (!ok) continue;
    for (const AnimatorCondition& cond : tr.conditions)
      if (cond.kind == AnimatorCondition::Kind::Trigger) triggers_[cond.parameter] = false;
    if (!controller->states.count(tr.to)) {
      WorldOf(*this).log().Warn("Animator on {}: transition to unknown state \"{}\"; ignored", objectName(), tr.to);
      return;
    }
    Enter(tr.to, 0);
    return;
  }
}

void Animator::Apply(const AnimationClip* c) {
  if (!c || !owner_) return;
  if (!c->spriteFrames.empty()) {
    // The frame shown is the last one whose time has been reached (the first before it).
    int frame = 0;
    for (size_t i = 0; i < c->spriteFrames.size(); ++i)
      if (c->spriteFrames[i].first <= t_) frame = static_cast<int>(i);
    if (frame != frame_) {
      frame_ = frame;
      for (const auto& comp : gameObject().components())
        if (auto* target = dynamic_cast<SpriteFrameTarget*>(comp.get()))
          target->SetAnimatedSprite(c->spriteFrames[static_cast<size_t>(frame)].second);
    }
  }
  Transform& tf = transform();
  if (!c->rotationZ.empty()) {
    glm::vec3 e = tf.localEulerAngles();
    e.z = Sample(c->rotationZ, t_);
    tf.SetLocalEulerAngles(e);
  }
  if (!c->scale.empty()) tf.localScale = glm::vec3(Sample(c->scale, t_));
  if (!c->positionX.empty()) tf.localPosition.x = Sample(c->positionX, t_);
  if (!c->positionY.empty()) tf.localPosition.y = Sample(c->positionY, t_);
}

void Animator::SetInteger(const std::string& n, int v) { ints_[n] = v; }
int Animator::GetInteger(const std::string& n) const {
  auto it = ints_.find(n);
  return it == ints_.end() ? 0 : it->second;
}
void Animator::SetBool(const std::string& n, bool v) { bools_[n] = v; }
bool Animator::GetBool(const std::string& n) const {
  auto it = bools_.find(n);
  return it != bools_.end() && it->second;
}
void Animator::SetTrigger(const std::string& n) { triggers_[n] = true; }
void Animator::ResetTrigger(const std::string& n) { triggers_[n] = false; }
bool Animator::GetTrigger(const std::string& n) const {
  auto it = triggers_.find(n);
  return it != triggers_.end() && it->second;
}

}  // namespace ys
