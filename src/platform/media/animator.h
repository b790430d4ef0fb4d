// animator.h - state machines of frame-based clips: sprite frames for an Image on the same
// object, optional transform tracks (z rotation, scale, position), animation events that call
// named operations on the object's behaviours, integer/bool/trigger parameters and
// transitions. Advanced every frame by its own Update with the scaled frame time × speed.
// Depends on: engine, media/texture.h.
//
// Rules of one Update: the clip time advances by deltaTime × speed (a negative or non-finite
// speed counts as 0); every event whose time lies in the stretch just played fires once, in
// time order, on every behaviour of the object that has the operation (component order);
// a looping clip wraps and fires its events again on each pass, a non-looping clip stops at
// its end (events at exactly `length` fire when the end is reached). Then the first
// transition (list order) whose source matches, whose conditions all hold and whose exit
// time has been reached is taken: the triggers it tests are consumed and the target state
// starts from 0. One transition per Update; an any-state transition never re-enters the
// state it is already in. An event that changes the state (Play) ends that frame's events.
// Deactivating the object keeps the state, the clip time and the parameters.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

struct AnimationEvent {
  float time = 0;          // seconds into the clip
  std::string function;    // operation called by name on the object's behaviours
  Args args;
};

struct Keyframe {
  float time = 0;
  float value = 0;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<std::pair<float, std::shared_ptr<Sprite>>> spriteFrames;  // time, sprite
  std::vector<Keyframe> rotationZ, scale, positionX, positionY;        // optional tracks
  std::vector<AnimationEvent> events;
};

struct AnimatorCondition {
  enum class Kind { IntEquals, IntGreater, IntLess, BoolIs, Trigger } kind = Kind::Trigger;
  std::string parameter;
  int value = 0;
};

struct AnimatorTransition {
  std::string from;  // "" = any state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float exitTime = -1;  // normalised time to wait for (<0: none)
};

struct AnimatorController {
  std::string name;
  std::map<std::string, AnimationClip> states;  // state name -> clip
  std::string defaultState;
  std::vector<AnimatorTransition> transitions;
};

class Animator : public Behaviour {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  void Play(const std::string& state, float normalizedTime = 0);
  void SetInteger(const std::string& name, int value);
  [[nodiscard]] int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  [[nodiscard]] bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  [[nodiscard]] const std::string& currentState() const { return state_; }
  // Passes completed plus the fraction of the current pass (grows past 1 while looping).
  [[nodiscard]] float normalizedTime() const;
  [[nodiscard]] bool GetTrigger(const std::string& name) const;
  // Plays `seconds` of animation as one Update would (tests and the simulator).
  void Advance(float seconds);

  void Start() override;
  void Update() override;

 private:
  void Enter(const std::string& state, float normalizedTime);
  // Shows clip `c` at the current clip time (sprite frame, transform tracks).
  void Apply(const AnimationClip* c);
  [[nodiscard]] const AnimationClip* clip() const;
  // Fires the events with from <= time < to (or <= to when `inclusiveEnd`); false when an
  // event changed the state.
  bool FireEvents(const AnimationClip& c, float from, float to, bool inclusiveEnd);
  void TakeTransition();
  std::string state_;
  float t_ = 0;
  int loops_ = 0;           // completed passes of a looping clip
  bool atEnd_ = false;      // a non-looping clip has played out
  uint64_t entered_ = 0;    // bumped by every state entry
  int frame_ = -1;          // sprite frame last handed to the Image
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
};

}  // namespace ys
