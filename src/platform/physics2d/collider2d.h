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

class Collider2D;

// A setting of a collider that places it (its trigger flag, a box's size and offset). It reads
// like the value it holds; a write also tells the collider's trigger world, which in a step
// where nothing moved reads no collider at all.
template <class T> class ColliderSetting {
 public:
  ColliderSetting(Collider2D& owner, T value) : owner_(&owner), value_(value) {}
  ColliderSetting(const ColliderSetting&) = delete;
  ColliderSetting& operator=(const ColliderSetting& o) { return *this = o.value_; }
  ColliderSetting& operator=(const T& v);
  template <class S> ColliderSetting& operator*=(const S& s) { return *this = value_ * s; }
  template <class S> ColliderSetting& operator+=(const S& s) { return *this = value_ + s; }
  template <class S> ColliderSetting& operator-=(const S& s) { return *this = value_ - s; }
  operator const T&() const { return value_; }  // NOLINT: reads as the value
  [[nodiscard]] const T& value() const { return value_; }

 private:
  Collider2D* owner_;
  T value_;
};

class Collider2D : public Behaviour {
 public:
  ColliderSetting<bool> isTrigger{*this, false};
  ColliderSetting<glm::vec2> offset{*this, glm::vec2(0.0f)};
  // A promise of the scene: while the collider is enabled, its own transform (local values
  // and parent), shape and trigger flag stay as they were when it was last placed; only its
  // ancestors move. The trigger world then looks at its parent's pose alone each step (the
  // squares of a board). Set before the collider is enabled.
  bool isStatic = false;
  // Axis-aligned bounds in world units, from the current transform.
  [[nodiscard]] virtual Bounds2D worldBounds() const = 0;

 protected:
  template <class T> friend class ColliderSetting;
  // A setting was written: the trigger world looks at this collider's shape again.
  void SettingChanged();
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
  ColliderSetting<glm::vec2> size{*this, glm::vec2(1.0f, 1.0f)};
  [[nodiscard]] Bounds2D worldBounds() const override;
};

template <class T> ColliderSetting<T>& ColliderSetting<T>::operator=(const T& v) {
  value_ = v;
  owner_->SettingChanged();
  return *this;
}

}  // namespace ys
