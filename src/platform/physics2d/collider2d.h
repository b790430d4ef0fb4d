// collider2d.h - 2D box colliders and the trigger contacts between them.
// Depends on: engine. Colliders live in the world plane (x, y) of their object's transform;
// a box's world bounds follow the object's position, rotation and lossy scale.
#pragma once
#include <glm/vec2.hpp>

#include "platform/engine/engine.h"

namespace ys {

struct Bounds2D {
  glm::vec2 min{0.0f}, max{0.0f};
  [[nodiscard]] bool Overlaps(const Bounds2D& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

class Collider2D : public Behaviour {
 public:
  bool isTrigger = false;
  glm::vec2 offset{0.0f};
  // A promise of the scene: while the collider is enabled, its own transform (local values
  // and parent), shape and trigger flag stay as they were when it was last placed; only its
  // ancestors move. The trigger world then looks at its parent's pose alone each step (the
  // squares of a board). Set before the collider is enabled.
  bool isStatic = false;
  // Axis-aligned bounds in world units, from the current transform.
  [[nodiscard]] virtual Bounds2D worldBounds() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Delivers exits still owed to the partners of a collider that goes away for good.
  void OnDestroy() override;

 private:
  friend class Physics2D;
  int physicsSlot_ = -1;  // index in the Physics2D slot table while registered
};

class BoxCollider2D : public Collider2D {
 public:
  glm::vec2 size{1.0f, 1.0f};
  [[nodiscard]] Bounds2D worldBounds() const override;
};

}  // namespace ys
