// animator.h - state machines of frame-based clips: sprite frames for an Image on the same
// object, optional transform tracks (z rotation, scale, position), animation events that call
// named operations on the object's behaviours, integer/bool/trigger parameters and
// transitions. Advanced every frame by its own Update with the scaled frame time × speed.
// Depends on: engine, media/texture.h.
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
  [[nodiscard]] float normalizedTime() const;

  void Start() override;
  void Update() override;

 private:
  void Enter(const std::string& state, float normalizedTime);
  void Apply();
  std::string state_;
  float t_ = 0;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
};

}  // namespace ys
