// collider2d.cpp - box colliders joining and leaving their World's trigger world.
// Depends on: physics2d (Physics2D), pose.h.
#include "platform/physics2d/collider2d.h"

#include "platform/physics2d/physics2d.h"
#include "platform/physics2d/pose.h"

namespace ys {

// An enabled collider on an active object takes part in the trigger world.
void Collider2D::OnEnable() { world().Service<Physics2D>().Register(*this); }

// Its overlaps end; the exits are delivered at the next fixed step.
void Collider2D::OnDisable() {
  if (auto* p = world().GetService<Physics2D>()) p->Unregister(*this);
}

void Collider2D::SettingChanged() {
  if (physicsSlot_ >= 0)
    if (auto* p = world().GetService<Physics2D>()) p->ShapeChanged();
}

void Collider2D::OnDestroy() {
  if (auto* p = world().GetService<Physics2D>()) p->ColliderDestroyed(*this);
}

Bounds2D BoxCollider2D::worldBounds() const {
  return physics2d::BoxBounds(physics2d::WorldPose(transform()), size, offset);
}

}  // namespace ys
