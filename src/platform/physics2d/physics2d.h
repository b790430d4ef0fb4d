// physics2d.h - the 2D trigger world of one World. Each fixed step it finds the pairs of
// enabled colliders (at least one a trigger) whose bounds overlap and calls
// OnTriggerEnter2D / OnTriggerExit2D on every behaviour of both objects, enters and exits
// in a deterministic order. A collider that is disabled, deactivated or destroyed while
// touching a trigger gets its exit at the next step. A broadphase keeps the cost flat.
#pragma once
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics2d/collider2d.h"

namespace ys {

class Physics2D : public WorldService {
 public:
  Physics2D();
  ~Physics2D() override;
  void OnFixedStep(World& w, float dt) override;
  // The old scene's colliders are going away with it: exits to them are not owed.
  void OnSceneUnload(World& w) override;

  // Colliders currently overlapping `c` (for queries and tests).
  [[nodiscard]] std::vector<Collider2D*> Touching(const Collider2D& c) const;
  [[nodiscard]] size_t colliderCount() const;

  // Used by Collider2D.
  void Register(Collider2D& c);
  void Unregister(Collider2D& c);
  // A registered collider's trigger flag, size or offset was written.
  void ShapeChanged();
  // A collider is being destroyed: exits still owed to its partners are delivered now,
  // while it still exists to be named as `other`.
  void ColliderDestroyed(Collider2D& c);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
