// JointBreakInfo.cpp - the tilt watch, node contacts and ground contacts.
// Depends on: engine, physics3d, treeduel.
#include "treeduel/JointBreakInfo.h"

#include <cmath>

#include "platform/physics3d/physics3d.h"
#include "treeduel/DuelNames.h"
#include "treeduel/otherGameManager.h"

namespace ys {

using namespace duel;

// Turns the physics of duel nodes into calls on the duel's manager. Until the game is over, each
// physics step of JointBreakInfo checks its node's tilt and reports a fall by node name. A contact
// matters only while the node still has its joint: the joint is destroyed, then the manager is
// told which side's node came loose. GroundJointDestroy handles contacts from the ground's side
// and changes the parent itself, without the manager.
bool IsTilted(float a) {
  const float m = std::fabs(a);
  // Angles wrap at 360, so a small lean the other way reads high: 350 is 10 degrees and passes,
  // while 20 and 340 both count as tilted. Exactly 15 and 345 do not.
  return m > 15.0f && m < 345.0f;
}

bool IsTilted(glm::vec3 e) { return IsTilted(e.x) || IsTilted(e.z); }

void JointBreakInfo::Start() {
  _gamemanager = world().Find(kBaseName);
  ShowInfo = false;
}

void JointBreakInfo::FixedUpdate() {
  otherGameManager* gm = otherGameManager::instance(world());
  if (!gm || gm->IsGameOver) return;
  if (IsTilted(transform().localEulerAngles())) {
    const glm::vec3 e = transform().localEulerAngles();
    world().log().Debug("duel: {} tilts ({:.1f}, {:.1f}, {:.1f}): the tree falls", gameObject().name, e.x, e.y, e.z);
    gm->DestroyJointOnthisNode(gameObject().name);
  }
}

void JointBreakInfo::OnCollisionEnter(Collision& c) {
  World& w = world();
  auto* joint = GetComponent<ConfigurableJoint>();
  if (!joint) return;  // a supply, pending or released node: nothing to release
  world().log().Debug("duel: {} touched {}: its joint goes", gameObject().name, c.gameObject ? c.gameObject->name : "?");
  w.Destroy(joint);
  GameObject* base = _gamemanager.get();
  otherGameManager* gm = base ? base->GetComponent<otherGameManager>() : nullptr;
  if (!gm) return;
  const Transform* parent = transform().parent();
  const std::string parentName = parent ? parent->gameObject().name : "";
  const std::string& name = gameObject().name;
  // The name's prefix gives the owner. A node already directly under its owner's container needs
  // no regrouping, so no call is made for it.
  if (SideLetter(name) == "C" && gm->ClientChild && parentName != gm->ClientChild->name) {
    gm->BehaviourAfterFalling(name, "Client");
    return;
  }
  if (SideLetter(name) == "M" && gm->MasterChild && parentName != gm->MasterChild->name)
    gm->BehaviourAfterFalling(name, "Master");
}

void GroundJointDestroy::OnCollisionEnter(Collision& c) {
  GameObject* other = c.gameObject;
  if (!other || !other->CompareTag(kInTree)) return;
  Transform* parent = other->transform().parent();
  // The joint is sought on the parent of the touched object, while the object itself carries the
  // tag, gives the side letter and is moved.
  auto* joint = parent ? parent->gameObject().GetComponent<ConfigurableJoint>() : nullptr;
  if (!joint) return;
  world().Destroy(joint);
  const std::string parentName = parent->gameObject().name;
  const std::string_view side = SideLetter(other->name);
  if (side == "C" && ClientNodesParent && parentName != ClientNodesParent->name)
    other->transform().SetParent(&ClientNodesParent->transform(), true);
  else if (side == "M" && MasterNodesParent && parentName != MasterNodesParent->name)
    other->transform().SetParent(&MasterNodesParent->transform(), true);
}

}  // namespace ys
