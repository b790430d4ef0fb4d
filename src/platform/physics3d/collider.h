// collider.h - 3D colliders (box, sphere, convex hull) and what a contact reports.
// Depends on: engine, physics3d/physics_component.h. A collider's shape follows its object's Transform, lossy scale
// included; it belongs to the nearest Rigidbody on its object or above it, or is static
// when there is none. A trigger reports overlaps (PhysicsEvents3D) and pushes nothing.
#pragma once
#include <glm/vec3.hpp>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics3d/physics_component.h"

namespace ys {

class Rigidbody;
class Collider;

struct PhysicMaterial3D {
  float friction = 0.6f;
  float restitution = 0.0f;
};

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // from the other collider towards this one
  float separation = 0;    // negative when the shapes overlap
};

// Passed to Behaviour::OnCollisionEnter and PhysicsEvents3D::OnCollisionExit of the
// behaviours on the touching collider's object (and on its Rigidbody's object). It names the
// other side; the pointers are valid during the callback only.
struct Collision {
  Collider* collider = nullptr;     // the other collider
  Rigidbody* rigidbody = nullptr;   // its body, or nullptr for a static collider
  GameObject* gameObject = nullptr; // the other collider's object
  Transform* transform = nullptr;
  Collider* thisCollider = nullptr; // the collider of the receiving side
  glm::vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;
};

// Physics callbacks beyond the engine's OnCollisionEnter: a Behaviour that also derives from
// this receives them for its object (same delivery rule as OnCollisionEnter).
class PhysicsEvents3D {
 public:
  virtual ~PhysicsEvents3D() = default;
  virtual void OnCollisionExit(Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  // A joint on this object broke under a load above its break force or torque; the joint
  // component is destroyed at the end of the frame.
  virtual void OnJointBreak(float breakForce) { (void)breakForce; }
};

class Collider : public PhysicsComponent {
 public:
  Collider() : PhysicsComponent(Kind::Collider) {}
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset in the object's local space
  PhysicMaterial3D material;

  // The body this collider moves with, or nullptr for a static collider.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};  // local units, before the object's scale
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // local units, scaled by the largest axis of the object's scale
};

// The convex hull of a point set (a mesh's vertices, for example).
class MeshCollider : public Collider {
 public:
  std::vector<glm::vec3> points;  // local units; changing them needs MarkChanged()
  void MarkChanged() { ++version_; }
  [[nodiscard]] uint64_t version() const { return version_; }

 private:
  uint64_t version_ = 1;
};

}  // namespace ys
