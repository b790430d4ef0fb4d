// physics_component.h - what the physics world's components (bodies, colliders, joints)
// share: a record in the World's physics while they are enabled, made on enable and removed
// on disable. Depends on: engine.
#pragma once
#include "platform/engine/engine.h"

namespace ys {

class PhysicsComponent : public Behaviour {
 public:
  enum class Kind { Body, Collider, Joint };

  // Internal: the physics world's record (-1 while not registered).
  [[nodiscard]] int physicsSlot() const { return slot_; }

 protected:
  explicit PhysicsComponent(Kind kind) : kind_(kind) {}
  void OnEnable() override;   // registers with the World's physics (made on first use)
  void OnDisable() override;  // removes the record

 private:
  friend class Physics3D;
  Kind kind_;
  int slot_ = -1;
};

}  // namespace ys
