// joint.h - a configurable joint between the Rigidbody on its object and a connected body
// (or the world when there is none). Each of the six motions (three linear, three angular,
// in the joint's frame) is locked, limited or free. The joint is made at the first fixed
// step after it is enabled, from the poses the bodies have then: a locked motion holds the
// offset it found. Break force and torque are compared with the load the joint carried
// in each step; past either, the joint breaks (PhysicsEvents3D::OnJointBreak on its object)
// and the component is destroyed.
// Depends on: engine, physics3d/rigidbody.h.
#pragma once
#include <glm/vec3.hpp>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/physics3d/rigidbody.h"

namespace ys {

enum class JointMotion { Locked, Limited, Free };
enum class JointProjectionMode { None, PositionAndRotation };

class ConfigurableJoint : public PhysicsComponent {
 public:
  ConfigurableJoint() : PhysicsComponent(Kind::Joint) {}
  Ref<Rigidbody> connectedBody;           // none: jointed to the world
  glm::vec3 anchor{0.0f};                 // in this object's local space
  glm::vec3 connectedAnchor{0.0f};        // in the connected body's local space
  bool autoConfigureConnectedAnchor = true;  // connectedAnchor = where the anchor is now
  glm::vec3 axis{1.0f, 0.0f, 0.0f};       // primary axis, this object's local space
  glm::vec3 secondaryAxis{0.0f, 1.0f, 0.0f};

  JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0.0f;                       // distance for limited linear motions
  float lowAngularXLimit = 0.0f, highAngularXLimit = 0.0f;  // degrees
  float angularYLimit = 0.0f, angularZLimit = 0.0f;         // degrees, symmetric

  // Position-and-rotation projection pulls the body back onto the joint when a step leaves
  // it further off than these (a long chain of locked joints stays rigid).
  JointProjectionMode projectionMode = JointProjectionMode::None;
  float projectionDistance = 0.1f;
  float projectionAngle = 180.0f;  // degrees

  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  bool enableCollision = false;  // whether the two jointed bodies collide with each other

  // Locks all six motions (a rigid weld).
  void LockAll();
  // Load carried in the last fixed step, in newtons and newton-metres (0 before the joint exists).
  [[nodiscard]] glm::vec3 currentForce() const { return force_; }
  [[nodiscard]] glm::vec3 currentTorque() const { return torque_; }
  [[nodiscard]] bool broken() const { return broken_; }

 protected:
  void OnEnable() override;  // a joint enabled again starts unbroken

 private:
  friend class Physics3D;
  glm::vec3 force_{0.0f}, torque_{0.0f};
  bool broken_ = false;
};

}  // namespace ys
