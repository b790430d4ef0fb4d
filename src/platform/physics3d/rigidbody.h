// rigidbody.h - a 3D rigid body on a GameObject: dynamic (moved by the physics world, its
// pose written back to the Transform after every fixed step) or kinematic (moved by code
// through its Transform or MovePosition/MoveRotation; it pushes dynamic bodies but is not
// pushed). Its colliders are the enabled colliders on its object and on children that have
// no Rigidbody of their own.
// Depends on: engine, physics3d/physics_component.h. The physics world (physics3d.h) reads these fields at every fixed
// step, so they may be changed at any time.
#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"
#include "platform/physics3d/physics_component.h"

namespace ys {

// Axes a body may not move or turn along (world axes). Bits combine with |.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
[[nodiscard]] constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
[[nodiscard]] constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public PhysicsComponent {
 public:
  Rigidbody() : PhysicsComponent(Kind::Body) {}
  float mass = 1.0f;           // kilograms; must be positive for a dynamic body
  float drag = 0.0f;           // linear damping per second
  float angularDrag = 0.05f;   // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  // Pose as the physics world sees it (after the last fixed step or the last move).
  [[nodiscard]] glm::vec3 position() const;
  [[nodiscard]] glm::quat rotation() const;
  // Degrees between the body's up axis and the world's up axis (0 = upright, 180 = upside down).
  [[nodiscard]] float tiltDegrees() const;

  [[nodiscard]] glm::vec3 velocity() const;
  void SetVelocity(glm::vec3 v);
  [[nodiscard]] glm::vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(glm::vec3 w);

  // Kinematic: the body travels to this pose during the next fixed step (pushing what it
  // meets). Dynamic: the body is placed there at once.
  void MovePosition(glm::vec3 worldPosition);
  void MoveRotation(glm::quat worldRotation);

  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);

  [[nodiscard]] bool IsSleeping() const;
  void WakeUp();
  void Sleep();

};

// Degrees between the up axis of `rotation` and the world up axis.
[[nodiscard]] float TiltDegrees(const glm::quat& rotation);

}  // namespace ys
