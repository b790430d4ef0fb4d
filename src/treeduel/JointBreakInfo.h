// JointBreakInfo.h - the watch on a confirmed duel node: a tilt past 15 degrees about its
// local x or z axis ends the duel, and a contact releases its joint and regroups it under
// its owner's container. GroundJointDestroy does the local regrouping of what reaches the
// ground.
// Depends on: engine, physics3d, treeduel (otherGameManager).
#pragma once
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"

namespace ys {

// A local Euler angle in degrees (0 <= a < 360) tilts past the limit: 15 < a < 345.
[[nodiscard]] bool IsTilted(float degrees);
// The node's local x or z angle tilts.
[[nodiscard]] bool IsTilted(glm::vec3 localEuler);

class JointBreakInfo : public Behaviour {
 public:
  Ref<GameObject> _gamemanager;  // the tree base
  bool ShowInfo = false;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(Collision& c) override;
};

class GroundJointDestroy : public Behaviour {
 public:
  Ref<GameObject> MasterNodesParent, ClientNodesParent;
  void OnCollisionEnter(Collision& c) override;
};

}  // namespace ys
