// physics3d.h - the 3D physics world of one World, on Bullet (inside physics3d/ only).
// Depends on: engine, physics3d/{rigidbody, collider, joint}.h.
//
// Every fixed step (World frame step 4, after FixedUpdate) it
//   1. takes the Transforms of kinematic bodies and static colliders, and of dynamic bodies
//      that code moved, and makes the joints enabled since the last step;
//   2. advances the simulation by exactly the fixed dt (one Bullet step, no sub-steps);
//   3. writes the poses of dynamic bodies back to their Transforms (parents first);
//   4. breaks joints whose load passed their limits;
//   5. calls OnCollisionEnter / OnCollisionExit / OnTriggerEnter / OnTriggerExit and
//      OnJointBreak, in a fixed order (by the creation order of the colliders and joints).
// The events of the last step can also be read back afterwards (contactBegins() ...).
//
// Deterministic mode (Physics3DSettings::deterministic): the solver sees the contact pairs
// in a sorted order every step, so the same scene built the same way and stepped with the
// same inputs gives the same poses bit for bit on one machine (StateHash compares them).
//
//   auto& physics = Physics3D::Of(world);
//   if (auto hit = physics.Raycast(camera->ScreenPointToRay(pointer))) Use(hit->collider);
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ray.h"
#include "platform/physics3d/collider.h"
#include "platform/physics3d/joint.h"
#include "platform/physics3d/rigidbody.h"

namespace ys {

struct Body3DRec;

struct Physics3DSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int solverIterations = 20;
  bool deterministic = false;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // nullptr for a static collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
};

enum class TriggerQuery { Collide, Ignore };

// Layers a ray cast sees unless told otherwise: all but layer 2 ("Ignore Raycast").
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// A contact or trigger pair that began or ended in the last step. Handles: they test false
// when an object went away meanwhile.
struct ContactEvent3D {
  Ref<Collider> a, b;  // a was created before b
  bool trigger = false;
};
struct JointBreakEvent3D {
  Ref<ConfigurableJoint> joint;
  Ref<GameObject> object;
  float force = 0;
  float torque = 0;
};

class Physics3D : public WorldService {
 public:
  Physics3D();
  explicit Physics3D(const Physics3DSettings& settings);
  ~Physics3D() override;

  // The World's physics world, made with default settings on first use.
  [[nodiscard]] static Physics3D& Of(World& w) { return w.Service<Physics3D>(); }

  void OnFixedStep(World& w, float dt) override;
  void OnSceneUnload(World& w) override;

  [[nodiscard]] Physics3DSettings& settings();
  [[nodiscard]] const Physics3DSettings& settings() const;

  // Closest hit along the ray within maxDistance, on colliders whose object's layer is in
  // layerMask. Transforms moved since the last step are taken first.
  [[nodiscard]] std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                                  uint32_t layerMask = kDefaultRaycastLayers,
                                                  TriggerQuery triggers = TriggerQuery::Collide);
  // Every hit along the ray, nearest first.
  [[nodiscard]] std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                                   uint32_t layerMask = kDefaultRaycastLayers,
                                                   TriggerQuery triggers = TriggerQuery::Collide);

  // Takes the Transforms of everything now (ray casts do this by themselves).
  void SyncTransforms();

  // Events of the last fixed step.
  [[nodiscard]] const std::vector<ContactEvent3D>& contactBegins() const;
  [[nodiscard]] const std::vector<ContactEvent3D>& contactEnds() const;
  [[nodiscard]] const std::vector<JointBreakEvent3D>& jointBreaks() const;
  // Collider pairs touching after the last step (solid contacts and trigger overlaps).
  [[nodiscard]] std::vector<std::pair<Collider*, Collider*>> TouchingPairs() const;
  [[nodiscard]] bool AreTouching(const Collider& a, const Collider& b) const;

  // A hash of every body's pose and velocity in creation order (the determinism check).
  [[nodiscard]] uint64_t StateHash() const;
  [[nodiscard]] size_t bodyCount() const;
  [[nodiscard]] size_t colliderCount() const;
  [[nodiscard]] size_t jointCount() const;  // joints made in the simulation
  [[nodiscard]] uint64_t stepCount() const;

  // Used by the components: a record while enabled.
  void Register(PhysicsComponent& c);
  void Unregister(PhysicsComponent& c);

 private:
  friend class Rigidbody;
  struct Impl;
  // The record of a registered body, or nullptr.
  static Body3DRec* FindBody(const Rigidbody& rb);
  // The record of a registered dynamic body, woken so that a change takes, or nullptr
  // (kinematic bodies move by their Transform only).
  static Body3DRec* FindAwakeDynamicBody(const Rigidbody& rb);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
