// physics3d.cpp - the 3D physics world on Bullet: registration of bodies, colliders and
// joints, the per-step sync with Transforms, the step, the write-back, joint breaking,
// contact and trigger events, ray casts. Depends on: Bullet, engine, physics3d/*.h.
//
// Why it is built this way:
// - A Rigidbody is one Bullet rigid body whose shape is a compound of the solid colliders
//   that belong to it. The body's Bullet frame sits at the volume-weighted centre of its
//   colliders (so a node standing on its pivot tips over like a real one); the Transform's
//   pose is that frame times the inverse of the centre offset. Triggers and static colliders
//   are Bullet collision objects of their own.
// - Which body a collider belongs to is decided again at every sync (the nearest registered
//   Rigidbody on its object or above). Nodes are re-parented and given bodies by game code
//   at any time; walking a few parents per collider is cheaper than tracking every change.
// - After writing a dynamic body's pose to its Transform the pose is read back and kept:
//   at the next sync a Transform that differs in any bit was moved by code, and the body is
//   placed there. Write-back goes parents first, so a body hanging under another body's
//   object ends where the simulation put it.
// - Records live in slot tables; every registration gets a fresh increasing id, and every
//   walk that reaches game code or the hash goes in id order. Events are collected during
//   the step and delivered after it through handles, with nothing in the tables touched
//   while game code runs.
// - A step is one Bullet step of exactly the fixed dt (no sub-steps, no interpolation). In
//   deterministic mode Bullet sorts the overlapping pairs before solving, so the order of
//   contact constraints does not depend on the history of its pair cache.
#include "platform/physics3d/physics3d.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace ys {

namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform BtPose(glm::vec3 p, glm::quat q) { return btTransform(Bt(q), Bt(p)); }

bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// What a Bullet collision object stands for: a body slot or a stand-alone collider slot.
constexpr int kBodyTag = 1 << 24;

constexpr float kContactSlop = 0.01f;  // a point this close counts as touching
constexpr float kRayLength = 1.0e4f;   // an "infinite" ray
constexpr float kMinExtent = 1.0e-4f;  // shapes never shrink below this

}  // namespace

struct Collider3DRec {
  Collider* c = nullptr;
  Ref<Collider> ref;
  uint64_t id = 0;
  int owner = -1;  // body slot the collider belongs to, -1 for static
  int child = -1;  // index in the owner's compound (solid colliders of a body)
  std::unique_ptr<btCollisionShape> shape;
  // What the shape was made from.
  glm::vec3 scale{-1.0f}, size{0.0f};
  float radius = 0;
  uint64_t hullVersion = 0;
  bool trigger = false;
  // A static collider or a trigger: its own collision object.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  btTransform childPose = btTransform::getIdentity();  // pose in the owner's frame
  float volume = 0;
};

struct Body3DRec {
  Rigidbody* rb = nullptr;
  Ref<Rigidbody> ref;
  uint64_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<int> children;  // collider slots, in compound order
  // A body with no collider still needs a shape with bounds: a dot that touches nothing.
  std::unique_ptr<btSphereShape> placeholder;
  uint32_t frameVersion = 0;  // moves on whenever the Bullet frame moves within the body
  bool shapeDirty = true;
  bool inWorld = false;
  // Settings as last applied.
  float mass = -1, drag = -1, angularDrag = -1;
  bool kinematic = false, gravity = true, settingsMade = false;
  uint32_t constraints = ~0u;
  glm::vec3 gravityVec{0.0f};
  glm::vec3 com{0.0f};  // the Bullet frame's origin in the Transform's frame
  // The Transform's world pose as last synced or written.
  glm::vec3 lastPos{0.0f};
  glm::quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec3> movePos;
  std::optional<glm::quat> moveRot;
};

struct Joint3DRec {
  ConfigurableJoint* j = nullptr;
  Ref<ConfigurableJoint> ref;
  uint64_t id = 0;
  std::unique_ptr<btGeneric6DofSpring2Constraint> con;
  btJointFeedback feedback;
  int bodyA = -1, bodyB = -1;  // slots the constraint was made between (-1: the world)
  uint64_t idA = 0, idB = 0;
  uint32_t frameA = 0, frameB = 0;  // the bodies' frame versions it was made with
  bool dangling = false;       // its connected body went away: it holds nothing any more
};

namespace {

template <class R> struct Table {
  std::vector<std::unique_ptr<R>> slots;
  std::vector<int> freeSlots;
  std::vector<int> order;  // live slots by id (creation order)
  uint64_t nextId = 1;
  int Add() {
    int s;
    if (!freeSlots.empty()) {
      s = freeSlots.back();
      freeSlots.pop_back();
      slots[static_cast<size_t>(s)] = std::make_unique<R>();
    } else {
      s = static_cast<int>(slots.size());
      slots.push_back(std::make_unique<R>());
    }
    slots[static_cast<size_t>(s)]->id = nextId++;
    order.push_back(s);
    return s;
  }
  void Remove(int s) {
    slots[static_cast<size_t>(s)].reset();
    freeSlots.push_back(s);
    order.erase(std::find(order.begin(), order.end(), s));
  }
  R* Get(int s) const { return s >= 0 && s < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(s)].get() : nullptr; }
  [[nodiscard]] size_t size() const { return order.size(); }
};

struct PairKey {
  uint64_t lo, hi;  // collider ids
  int slotLo, slotHi;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

struct PairContact {
  PairKey key{};
  bool trigger = false;
  std::vector<ContactPoint> points;  // normals point from hi towards lo
};

}  // namespace

struct Physics3D::Impl {
  Physics3DSettings settings;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  Table<Body3DRec> bodies;
  Table<Collider3DRec> colliders;
  Table<Joint3DRec> joints;
  uint64_t steps = 0;

  std::vector<PairKey> touching;  // sorted, after the last step
  std::vector<ContactEvent3D> begins, ends;
  std::vector<JointBreakEvent3D> breaks;

  Impl() { ApplySettings(); }

  ~Impl() {
    // Constraints before bodies, bodies and objects before their shapes.
    for (int s : joints.order) RemoveConstraint(*joints.Get(s));
    for (int s : bodies.order) {
      Body3DRec& b = *bodies.Get(s);
      if (b.inWorld) world.removeRigidBody(b.body.get());
    }
    for (int s : colliders.order) {
      Collider3DRec& c = *colliders.Get(s);
      if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    }
  }

  void ApplySettings() {
    world.setGravity(Bt(settings.gravity));
    world.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    world.getDispatchInfo().m_deterministicOverlappingPairs = settings.deterministic;
  }

  // --- bodies ----------------------------------------------------------------------

  static glm::vec3 WorldPos(const Transform& t) { return t.position(); }
  static glm::quat WorldRot(const Transform& t) { return glm::normalize(t.rotation()); }

  // The Bullet pose of a body whose Transform stands at (p, q).
  static btTransform FramePose(const Body3DRec& b, glm::vec3 p, glm::quat q) { return BtPose(p + q * b.com, q); }
  // The Transform pose of a body whose Bullet frame stands at `t`.
  static void TransformPose(const Body3DRec& b, const btTransform& t, glm::vec3& p, glm::quat& q) {
    q = glm::normalize(Glm(t.getRotation()));
    p = Glm(t.getOrigin()) - q * b.com;
  }

  static int GroupOf(bool kinematic) {
    return kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
  }
  static int MaskOf(bool kinematic) {
    if (kinematic) return btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger;
    return btBroadphaseProxy::AllFilter;
  }

  int AddBody(Rigidbody& rb) {
    const int s = bodies.Add();
    Body3DRec& b = *bodies.Get(s);
    b.rb = &rb;
    b.ref = Ref<Rigidbody>(&rb);
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    const Transform& t = rb.transform();
    b.lastPos = WorldPos(t);
    b.lastRot = WorldRot(t);
    b.motion = std::make_unique<btDefaultMotionState>(BtPose(b.lastPos, b.lastRot));
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, b.motion.get(), b.compound.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyTag | s);
    b.body->setSleepingThresholds(0.05f, 0.05f);
    b.shapeDirty = true;
    return s;
  }

  void RemoveBody(int s) {
    Body3DRec& b = *bodies.Get(s);
    for (int js : joints.order) {
      Joint3DRec& j = *joints.Get(js);
      if (j.con && (j.bodyA == s || j.bodyB == s)) {
        RemoveConstraint(j);
        if (j.bodyB == s) j.dangling = true;
      }
    }
    if (b.inWorld) world.removeRigidBody(b.body.get());
    for (int cs : colliders.order) {
      Collider3DRec& c = *colliders.Get(cs);
      if (c.owner == s) {
        c.owner = -1;
        c.child = -1;
      }
    }
    bodies.Remove(s);
  }

  // Applies mass, kinematic state, constraints, damping and gravity when they changed.
  void ApplyBodySettings(Body3DRec& b, bool shapeChanged) {
    Rigidbody& rb = *b.rb;
    const bool kinematic = rb.isKinematic;
    const float mass = std::max(rb.mass, 1.0e-4f);
    const uint32_t cons = static_cast<uint32_t>(rb.constraints);
    const glm::vec3 g = rb.useGravity ? settings.gravity : glm::vec3(0.0f);
    const bool kindChanged = !b.settingsMade || kinematic != b.kinematic;
    if (b.inWorld && kindChanged) {
      world.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    if (kindChanged || mass != b.mass || shapeChanged) {
      if (kinematic) {
        b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
      } else {
        b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        if (!b.children.empty()) b.compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(1, 1, 1) * (0.1f * mass);
        b.body->setMassProps(mass, inertia);
        if (kindChanged) b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
      }
      b.body->updateInertiaTensor();
      b.kinematic = kinematic;
      b.mass = mass;
      b.constraints = ~0u;  // factors are set again below
    }
    if (cons != b.constraints) {
      auto f = [&](RigidbodyConstraints c) { return HasFlag(rb.constraints, c) ? 0.0f : 1.0f; };
      b.body->setLinearFactor(btVector3(f(RigidbodyConstraints::FreezePositionX), f(RigidbodyConstraints::FreezePositionY),
                                        f(RigidbodyConstraints::FreezePositionZ)));
      b.body->setAngularFactor(btVector3(f(RigidbodyConstraints::FreezeRotationX), f(RigidbodyConstraints::FreezeRotationY),
                                         f(RigidbodyConstraints::FreezeRotationZ)));
      if (!kinematic) b.body->activate(true);  // released axes wake it
      b.constraints = cons;
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
      auto damp = [](float d) { return std::clamp(1.0f - std::exp(-std::max(d, 0.0f)), 0.0f, 1.0f); };
      b.body->setDamping(damp(rb.drag), damp(rb.angularDrag));
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
    }
    const bool added = !b.inWorld;
    if (added) {
      world.addRigidBody(b.body.get(), GroupOf(kinematic), MaskOf(kinematic));
      b.inWorld = true;
    }
    // addRigidBody gives the body the world's gravity: the body's own goes on after it.
    if (added || !SameBits(g, b.gravityVec) || rb.useGravity != b.gravity) {
      if (!rb.useGravity) b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      else b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.body->setGravity(Bt(g));
      b.gravityVec = g;
      b.gravity = rb.useGravity;
    }
    b.settingsMade = true;
  }

  // --- colliders -------------------------------------------------------------------

  int AddCollider(Collider& c) {
    const int s = colliders.Add();
    Collider3DRec& r = *colliders.Get(s);
    r.c = &c;
    r.ref = Ref<Collider>(&c);
    return s;
  }

  void DetachFromOwner(int cs) {
    Collider3DRec& c = *colliders.Get(cs);
    if (Body3DRec* b = bodies.Get(c.owner)) {
      auto it = std::find(b->children.begin(), b->children.end(), cs);
      if (it != b->children.end()) {
        b->children.erase(it);
        ClearCompound(*b);
      }
    }
    c.owner = -1;
    c.child = -1;
  }

  void RemoveCollider(int cs) {
    DetachFromOwner(cs);
    Collider3DRec& c = *colliders.Get(cs);
    if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    const uint64_t id = c.id;
    touching.erase(std::remove_if(touching.begin(), touching.end(), [&](const PairKey& k) { return k.lo == id || k.hi == id; }),
                   touching.end());
    colliders.Remove(cs);
  }

  // The nearest registered Rigidbody on the collider's object or above, or -1.
  static int OwnerOf(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      for (auto& comp : t->gameObject().components()) {
        if (comp->pendingDestroy()) continue;
        if (auto* rb = ComponentCast<Rigidbody>(comp.get()); rb && rb->physicsSlot() >= 0) return rb->physicsSlot();
      }
    }
    return -1;
  }

  // Makes the primitive again when the collider's size or scale changed. True when it did.
  bool UpdateShape(Collider3DRec& r) {
    const glm::vec3 scale = glm::abs(r.c->transform().lossyScale());
    bool changed = !r.shape || !SameBits(scale, r.scale);
    if (auto* box = dynamic_cast<BoxCollider*>(r.c)) {
      changed = changed || !SameBits(box->size, r.size);
      if (!changed) return false;
      const glm::vec3 half = glm::max(glm::abs(box->size * scale) * 0.5f, glm::vec3(kMinExtent));
      r.shape = std::make_unique<btBoxShape>(Bt(half));
      r.size = box->size;
      r.volume = 8.0f * half.x * half.y * half.z;
    } else if (auto* sph = dynamic_cast<SphereCollider*>(r.c)) {
      changed = changed || sph->radius != r.radius;
      if (!changed) return false;
      const float rad = std::max(std::abs(sph->radius) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
      r.shape = std::make_unique<btSphereShape>(rad);
      r.radius = sph->radius;
      r.volume = 4.18879f * rad * rad * rad;
    } else if (auto* hull = dynamic_cast<MeshCollider*>(r.c)) {
      changed = changed || hull->version() != r.hullVersion;
      if (!changed) return false;
      auto shape = std::make_unique<btConvexHullShape>();
      glm::vec3 lo(0.0f), hi(0.0f);
      bool first = true;
      for (glm::vec3 p : hull->points) {
        const glm::vec3 q = p * scale;
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) continue;
        shape->addPoint(Bt(q), false);
        lo = first ? q : glm::min(lo, q);
        hi = first ? q : glm::max(hi, q);
        first = false;
      }
      if (first) shape->addPoint(btVector3(0, 0, 0), false);  // no points: a dot
      shape->recalcLocalAabb();
      const glm::vec3 ext = glm::max(hi - lo, glm::vec3(kMinExtent));
      // The margin lies outside the points: kept small, the hull is where its points say.
      shape->setMargin(std::min(0.01f, 0.05f * std::min({ext.x, ext.y, ext.z})));
      r.shape = std::move(shape);
      r.hullVersion = hull->version();
      r.volume = ext.x * ext.y * ext.z * 0.5f;
    } else {
      return false;
    }
    r.scale = scale;
    return true;
  }

  // World pose of a collider's shape (its object's pose, moved by the scaled centre).
  static btTransform ColliderWorldPose(const Collider& c) {
    const Transform& t = c.transform();
    return BtPose(t.TransformPoint(c.center), WorldRot(t));
  }

  // Empties a body's compound; it is filled again at the next sync.
  void ClearCompound(Body3DRec& b) {
    b.shapeDirty = true;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  }

  // Fills the compound of a body whose collider set changed and places its frame at the
  // colliders' centre.
  void FillCompound(Body3DRec& b) {
    const Transform& t = b.rb->transform();
    const glm::vec3 p = WorldPos(t);
    const glm::quat q = WorldRot(t);
    const glm::quat inv = glm::inverse(q);
    std::sort(b.children.begin(), b.children.end(), [&](int x, int y) { return colliders.Get(x)->id < colliders.Get(y)->id; });
    glm::vec3 sum(0.0f);
    float vol = 0;
    std::vector<btTransform> rel;
    for (int cs : b.children) {
      Collider3DRec& c = *colliders.Get(cs);
      const btTransform w = ColliderWorldPose(*c.c);
      const glm::vec3 lp = inv * (Glm(w.getOrigin()) - p);
      const glm::quat lq = glm::normalize(inv * Glm(w.getRotation()));
      rel.push_back(BtPose(lp, lq));
      sum += lp * c.volume;
      vol += c.volume;
    }
    b.com = vol > 0 ? sum / vol : glm::vec3(0.0f);
    for (size_t i = 0; i < b.children.size(); ++i) {
      Collider3DRec& c = *colliders.Get(b.children[i]);
      btTransform local = rel[i];
      local.setOrigin(local.getOrigin() - Bt(b.com));
      c.child = static_cast<int>(i);
      c.childPose = local;
      b.compound->addChildShape(local, c.shape.get());
    }
    if (b.children.empty()) {
      // A body with no collider (all of a node's colliders switched off) keeps moving with
      // a shape of no size; an empty compound has no valid bounds and Bullet would drop it.
      if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(1.0e-3f);
      b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    }
    b.compound->recalculateLocalAabb();
    ++b.frameVersion;
    const btTransform pose = FramePose(b, p, q);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion->setWorldTransform(pose);
    b.lastPos = p;
    b.lastRot = q;
  }

  // A stand-alone Bullet object for a static collider or a trigger.
  void PlaceOwnObject(Collider3DRec& c, int slot, bool remake) {
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setUserIndex(slot);
    }
    const btTransform pose = ColliderWorldPose(*c.c);
    if (remake || !c.objectInWorld) {
      if (c.objectInWorld) world.removeCollisionObject(c.object.get());
      c.object->setCollisionShape(c.shape.get());
      c.object->setWorldTransform(pose);
      c.object->setFriction(c.c->material.friction);
      c.object->setRestitution(c.c->material.restitution);
      int group = btBroadphaseProxy::StaticFilter;
      int mask = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter | btBroadphaseProxy::SensorTrigger;
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (c.trigger) {
        group = btBroadphaseProxy::SensorTrigger;
        mask = btBroadphaseProxy::AllFilter;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
      }
      c.object->setCollisionFlags(flags);
      c.object->forceActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(c.object.get(), group, mask);
      c.objectInWorld = true;
    } else if (!SamePose(pose, c.object->getWorldTransform())) {
      c.object->setWorldTransform(pose);
      world.updateSingleAabb(c.object.get());
    }
  }

  // --- joints ----------------------------------------------------------------------

  void RemoveConstraint(Joint3DRec& j) {
    if (!j.con) return;
    // What it held moves freely from now on: sleeping bodies wake up to fall.
    j.con->getRigidBodyA().activate(true);
    j.con->getRigidBodyB().activate(true);
    world.removeConstraint(j.con.get());
    j.con.reset();
  }

  static void LimitFor(JointMotion m, float lo, float hi, btScalar& outLo, btScalar& outHi) {
    switch (m) {
      case JointMotion::Locked: outLo = 0; outHi = 0; break;
      case JointMotion::Limited: outLo = std::min(lo, hi); outHi = std::max(lo, hi); break;
      case JointMotion::Free: outLo = 1; outHi = 0; break;  // lower above upper: free
    }
  }

  static void ApplyLimits(Joint3DRec& j) {
    ConfigurableJoint& cj = *j.j;
    const float lin = std::abs(cj.linearLimit);
    btScalar lo = 0, hi = 0;
    const JointMotion linear[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    for (int i = 0; i < 3; ++i) {
      LimitFor(linear[i], -lin, lin, lo, hi);
      j.con->setLimit(i, lo, hi);
    }
    LimitFor(cj.angularXMotion, glm::radians(cj.lowAngularXLimit), glm::radians(cj.highAngularXLimit), lo, hi);
    j.con->setLimit(3, lo, hi);
    // The middle angle of an x-y-z joint must stay short of a right angle.
    const float ay = glm::radians(std::min(std::abs(cj.angularYLimit), 89.0f));
    LimitFor(cj.angularYMotion, -ay, ay, lo, hi);
    j.con->setLimit(4, lo, hi);
    const float az = glm::radians(std::abs(cj.angularZLimit));
    LimitFor(cj.angularZMotion, -az, az, lo, hi);
    j.con->setLimit(5, lo, hi);
  }

  // The joint's frame in world space: origin at the anchor, x along the axis, y along the
  // secondary axis made square to it.
  static btTransform JointWorldFrame(const ConfigurableJoint& cj) {
    const Transform& t = cj.transform();
    const glm::quat q = WorldRot(t);
    glm::vec3 x = q * (glm::length(cj.axis) > 1e-6f ? glm::normalize(cj.axis) : glm::vec3(1, 0, 0));
    glm::vec3 y = q * (glm::length(cj.secondaryAxis) > 1e-6f ? glm::normalize(cj.secondaryAxis) : glm::vec3(0, 1, 0));
    y = y - x * glm::dot(x, y);
    if (glm::length(y) < 1e-5f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, Bt(t.TransformPoint(cj.anchor)));
  }

  // Makes the constraint of a joint whose bodies are ready; drops one whose bodies went.
  void SyncJoint(Joint3DRec& j) {
    ConfigurableJoint& cj = *j.j;
    const Rigidbody* own = cj.GetComponent<Rigidbody>();
    const int a = own ? own->physicsSlot() : -1;
    Rigidbody* conn = cj.connectedBody.get();
    const int b = conn ? conn->physicsSlot() : -1;
    if (j.con) {
      const Body3DRec* ra = bodies.Get(j.bodyA);
      const Body3DRec* rb = bodies.Get(j.bodyB);
      const bool sameA = ra && ra->id == j.idA && a == j.bodyA;
      const bool sameB = j.bodyB < 0 ? (conn == nullptr) : (rb && rb->id == j.idB && b == j.bodyB);
      // A body whose collider set changed has its frame elsewhere: the constraint is made
      // again from the poses the bodies have now (a locked joint keeps holding them there).
      const bool framesKept = sameA && ra->frameVersion == j.frameA && (!rb || rb->frameVersion == j.frameB);
      if (sameA && sameB && framesKept && ra->inWorld && (!rb || rb->inWorld)) {
        ApplyLimits(j);
        return;
      }
      RemoveConstraint(j);
      if (!sameB) j.dangling = true;
    }
    if (j.dangling || a < 0 || (conn && b < 0) || a == b) return;
    Body3DRec& ra = *bodies.Get(a);
    Body3DRec* rbp = bodies.Get(b);
    if (!ra.inWorld || (rbp && !rbp->inWorld)) return;
    const btTransform worldFrame = JointWorldFrame(cj);
    const btTransform frameA = ra.body->getWorldTransform().inverse() * worldFrame;
    btTransform worldFrameB = worldFrame;
    if (conn) {
      if (cj.autoConfigureConnectedAnchor) cj.connectedAnchor = conn->transform().InverseTransformPoint(Glm(worldFrame.getOrigin()));
      else worldFrameB.setOrigin(Bt(conn->transform().TransformPoint(cj.connectedAnchor)));
    }
    if (rbp) {
      const btTransform frameB = rbp->body->getWorldTransform().inverse() * worldFrameB;
      j.con = std::make_unique<btGeneric6DofSpring2Constraint>(*ra.body, *rbp->body, frameA, frameB, RO_XYZ);
    } else {
      j.con = std::make_unique<btGeneric6DofSpring2Constraint>(*ra.body, frameA, RO_XYZ);
    }
    for (int axis = 0; axis < 6; ++axis) {
      j.con->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
      j.con->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
    }
    ApplyLimits(j);
    j.feedback = btJointFeedback();
    j.con->setJointFeedback(&j.feedback);
    j.con->enableFeedback(true);
    world.addConstraint(j.con.get(), !cj.enableCollision);
    j.bodyA = a;
    j.bodyB = b;
    j.idA = ra.id;
    j.idB = rbp ? rbp->id : 0;
    j.frameA = ra.frameVersion;
    j.frameB = rbp ? rbp->frameVersion : 0;
    ra.body->activate(true);
    if (rbp) rbp->body->activate(true);
  }

  // Pulls the joint's body back onto a locked joint that drifted past its projection limits.
  void Project(Joint3DRec& j) {
    ConfigurableJoint& cj = *j.j;
    if (!j.con || cj.projectionMode != JointProjectionMode::PositionAndRotation) return;
    Body3DRec* ra = bodies.Get(j.bodyA);
    if (!ra || ra->kinematic) return;
    btRigidBody& A = *ra->body;
    const btTransform wa = A.getWorldTransform() * j.con->getFrameOffsetA();
    const btTransform wb = j.bodyB >= 0 ? bodies.Get(j.bodyB)->body->getWorldTransform() * j.con->getFrameOffsetB()
                                        : j.con->getFrameOffsetB();
    btTransform pose = A.getWorldTransform();
    bool moved = false;
    const bool angLocked = cj.angularXMotion == JointMotion::Locked && cj.angularYMotion == JointMotion::Locked &&
                           cj.angularZMotion == JointMotion::Locked;
    if (angLocked) {
      const btQuaternion diff = wb.getRotation() * wa.getRotation().inverse();
      const float angle = glm::degrees(static_cast<float>(diff.getAngleShortestPath()));
      if (angle > cj.projectionAngle) {
        pose.setBasis((wb * j.con->getFrameOffsetA().inverse()).getBasis());
        moved = true;
      }
    }
    const bool linLocked = cj.xMotion == JointMotion::Locked && cj.yMotion == JointMotion::Locked && cj.zMotion == JointMotion::Locked;
    if (linLocked) {
      const btTransform nowA = pose * j.con->getFrameOffsetA();
      const btVector3 err = wb.getOrigin() - nowA.getOrigin();
      if (err.length() > cj.projectionDistance) {
        pose.setOrigin(pose.getOrigin() + err);
        moved = true;
      }
    }
    if (moved) {
      A.setWorldTransform(pose);
      A.setInterpolationWorldTransform(pose);
      ra->motion->setWorldTransform(pose);
    }
  }

  // --- the step --------------------------------------------------------------------

  void Sync() {
    // Colliders: owner, shape, place.
    for (int cs : colliders.order) {
      Collider3DRec& c = *colliders.Get(cs);
      const bool trigger = c.c->isTrigger;
      const bool shapeChanged = UpdateShape(c);
      const int owner = OwnerOf(*c.c);
      const bool wantChild = !trigger && owner >= 0;
      if (c.child >= 0 && (!wantChild || owner != c.owner || shapeChanged)) DetachFromOwner(cs);
      const bool triggerChanged = trigger != c.trigger;
      c.owner = owner;
      c.trigger = trigger;
      if (wantChild) {
        if (c.objectInWorld) {
          world.removeCollisionObject(c.object.get());
          c.objectInWorld = false;
        }
        if (c.child < 0) {
          Body3DRec& b = *bodies.Get(owner);
          b.children.push_back(cs);
          c.child = static_cast<int>(b.children.size()) - 1;
          ClearCompound(b);
        }
      } else {
        PlaceOwnObject(c, cs, shapeChanged || triggerChanged);
      }
    }
    for (int s : bodies.order) {
      Body3DRec& b = *bodies.Get(s);
      const bool shapeChanged = b.shapeDirty;
      if (shapeChanged) {
        ClearCompound(b);
        FillCompound(b);
      }
      ApplyBodySettings(b, shapeChanged);
      if (shapeChanged) {
        b.shapeDirty = false;
        if (!b.kinematic) b.body->activate(true);
        if (b.body->getBroadphaseHandle())
          world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
      }
      SyncBodyPose(b);
    }
    for (int s : bodies.order) UpdateChildPoses(*bodies.Get(s));
    for (int js : joints.order) SyncJoint(*joints.Get(js));
  }

  // Where code wants a body: its Transform's pose, or for a kinematic body the move asked
  // of it.
  static std::pair<glm::vec3, glm::quat> WantedPose(const Body3DRec& b) {
    const Transform& t = b.rb->transform();
    glm::vec3 p = WorldPos(t);
    glm::quat q = WorldRot(t);
    if (b.kinematic) {
      if (b.movePos) p = *b.movePos;
      if (b.moveRot) q = glm::normalize(*b.moveRot);
    }
    return {p, q};
  }

  // Takes the Transform of a kinematic body, or of a dynamic one that code moved.
  void SyncBodyPose(Body3DRec& b) {
    const auto [p, q] = WantedPose(b);
    if (b.kinematic) {
      // The motion state is where the step moves it (with a velocity for what it pushes);
      // the body's own pose is set too, so ray casts before the step see it there.
      const btTransform pose = FramePose(b, p, q);
      b.motion->setWorldTransform(pose);
      if (!SamePose(pose, b.body->getWorldTransform())) {
        b.body->setWorldTransform(pose);
        if (b.inWorld) world.updateSingleAabb(b.body.get());
      }
      return;
    }
    if (SameBits(p, b.lastPos) && SameBits(q, b.lastRot)) return;
    const btTransform pose = FramePose(b, p, q);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion->setWorldTransform(pose);
    b.body->activate(true);
    if (b.inWorld) world.updateSingleAabb(b.body.get());
    b.lastPos = p;
    b.lastRot = q;
  }

  // Colliders below a body whose place in it changed (a socket turned by code).
  void UpdateChildPoses(Body3DRec& b) {
    if (b.children.empty()) return;
    const Transform& t = b.rb->transform();
    const auto [p, q] = WantedPose(b);
    const glm::quat inv = glm::inverse(q);
    bool changed = false;
    for (int cs : b.children) {
      Collider3DRec& c = *colliders.Get(cs);
      if (&c.c->transform() == &t) continue;  // on the body's own object: it cannot move within it
      const btTransform w = ColliderWorldPose(*c.c);
      const btTransform local = BtPose(inv * (Glm(w.getOrigin()) - p) - b.com, glm::normalize(inv * Glm(w.getRotation())));
      const btVector3 d = local.getOrigin() - c.childPose.getOrigin();
      const btScalar dq = btFabs(local.getRotation().dot(c.childPose.getRotation()));
      if (d.length2() > 1e-12f || dq < 1.0f - 1e-7f) {
        c.childPose = local;
        b.compound->updateChildTransform(c.child, local, false);
        changed = true;
      }
    }
    if (changed) {
      b.compound->recalculateLocalAabb();
      if (!b.kinematic) b.body->activate(true);
    }
  }

  // Writes dynamic bodies' poses to their Transforms, parents before children.
  void WriteBack() {
    struct Item {
      int depth;
      int slot;
    };
    std::vector<Item> items;
    items.reserve(bodies.size());
    for (int s : bodies.order) {
      Body3DRec& b = *bodies.Get(s);
      if (!b.inWorld) continue;
      if (b.kinematic && !b.movePos && !b.moveRot) continue;
      if (!b.kinematic && b.body->getActivationState() == ISLAND_SLEEPING) continue;
      int depth = 0;
      for (const Transform* t = b.rb->transform().parent(); t; t = t->parent()) ++depth;
      items.push_back({depth, s});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& x, const Item& y) { return x.depth < y.depth; });
    for (const Item& it : items) {
      Body3DRec& b = *bodies.Get(it.slot);
      Transform& t = b.rb->transform();
      if (b.kinematic) {
        if (b.movePos) t.SetPosition(*b.movePos);
        if (b.moveRot) t.SetRotation(glm::normalize(*b.moveRot));
        b.movePos.reset();
        b.moveRot.reset();
        continue;
      }
      glm::vec3 p;
      glm::quat q;
      TransformPose(b, b.body->getWorldTransform(), p, q);
      t.SetPosition(p);
      t.SetRotation(q);
      b.lastPos = WorldPos(t);
      b.lastRot = WorldRot(t);
    }
    // A sleeping child whose parent body moved: the parent moved it, take that as its pose.
  }

  // Joints whose load passed their limits; the events name them.
  void CheckBreaks(World& w) {
    for (int js : joints.order) {
      Joint3DRec& j = *joints.Get(js);
      ConfigurableJoint& cj = *j.j;
      if (!j.con) {
        cj.force_ = cj.torque_ = glm::vec3(0.0f);
        continue;
      }
      cj.force_ = Glm(j.feedback.m_appliedForceBodyA);
      cj.torque_ = Glm(j.feedback.m_appliedTorqueBodyA);
      const float f = glm::length(cj.force_), tq = glm::length(cj.torque_);
      if (f > cj.breakForce || tq > cj.breakTorque) {
        RemoveConstraint(j);
        j.dangling = true;
        cj.broken_ = true;
        breaks.push_back({Ref<ConfigurableJoint>(&cj), Ref<GameObject>(&cj.gameObject()), f, tq});
        w.Destroy(&cj);
      }
    }
  }

  // The collider behind a contact point's object and child index.
  int ColliderAt(const btCollisionObject* o, int index) const {
    const int tag = o->getUserIndex();
    if (tag & kBodyTag) {
      const Body3DRec* b = bodies.Get(tag & ~kBodyTag);
      if (!b || b->children.empty()) return -1;
      if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
      return b->children[static_cast<size_t>(index)];
    }
    return colliders.Get(tag) ? tag : -1;
  }

  std::vector<PairContact> GatherContacts() {
    std::map<PairKey, PairContact> found;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > kContactSlop) continue;
        const int s0 = ColliderAt(m->getBody0(), pt.m_index0);
        const int s1 = ColliderAt(m->getBody1(), pt.m_index1);
        const Collider3DRec* c0 = colliders.Get(s0);
        const Collider3DRec* c1 = colliders.Get(s1);
        if (!c0 || !c1 || c0 == c1) continue;
        // Two colliders that belong to no body never meet; a trigger needs a body on one side.
        if (c0->owner < 0 && c1->owner < 0) continue;
        const bool flip = c1->id < c0->id;
        PairKey key{flip ? c1->id : c0->id, flip ? c0->id : c1->id, flip ? s1 : s0, flip ? s0 : s1};
        PairContact& pc = found[key];
        pc.key = key;
        pc.trigger = c0->trigger || c1->trigger;
        // Bullet's normal points from body1 towards body0; ours from hi towards lo.
        const glm::vec3 normal = Glm(pt.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
        pc.points.push_back({Glm((pt.getPositionWorldOnB() + pt.getPositionWorldOnA()) * 0.5f), normal, pt.getDistance()});
      }
    }
    std::vector<PairContact> out;
    out.reserve(found.size());
    for (auto& [k, v] : found) out.push_back(std::move(v));
    return out;
  }

  Rigidbody* BodyOfCollider(const Collider3DRec& c) const {
    const Body3DRec* b = bodies.Get(c.owner);
    return b ? b->rb : nullptr;
  }

  glm::vec3 VelocityOf(const Collider3DRec& c) const {
    const Body3DRec* b = bodies.Get(c.owner);
    return b ? Glm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
  }

  struct Delivery {
    Ref<Collider> self, other;
    bool trigger, enter;
    glm::vec3 relVel;
    std::vector<ContactPoint> contacts;  // normals towards self
  };

  void Step(World& w, float dt) {
    begins.clear();
    ends.clear();
    breaks.clear();
    if (!(dt > 0)) return;
    Sync();
    world.stepSimulation(dt, 0, dt);
    ++steps;
    for (int js : joints.order) Project(*joints.Get(js));
    WriteBack();
    CheckBreaks(w);

    // Contact begins and ends, in pair order.
    std::vector<PairContact> now = GatherContacts();
    std::vector<Delivery> out;
    auto emit = [&](const PairKey& key, bool enter, bool trigger, const std::vector<ContactPoint>* pts) {
      Collider3DRec* lo = colliders.Get(key.slotLo);
      Collider3DRec* hi = colliders.Get(key.slotHi);
      if (!lo || !hi || lo->id != key.lo || hi->id != key.hi) return;
      (enter ? begins : ends).push_back({lo->ref, hi->ref, trigger});
      const glm::vec3 v = VelocityOf(*lo) - VelocityOf(*hi);
      Delivery dl{lo->ref, hi->ref, trigger, enter, v, {}};
      Delivery dh{hi->ref, lo->ref, trigger, enter, -v, {}};
      if (pts) {
        dl.contacts = *pts;
        dh.contacts = *pts;
        for (auto& c : dh.contacts) c.normal = -c.normal;
      }
      out.push_back(std::move(dl));
      out.push_back(std::move(dh));
    };
    size_t i = 0, k = 0;
    while (i < touching.size() || k < now.size()) {
      if (k == now.size() || (i < touching.size() && touching[i] < now[k].key)) {
        const Collider3DRec* lo = colliders.Get(touching[i].slotLo);
        const Collider3DRec* hi = colliders.Get(touching[i].slotHi);
        emit(touching[i], false, (lo && lo->trigger) || (hi && hi->trigger), nullptr);
        ++i;
      } else if (i == touching.size() || now[k].key < touching[i]) {
        emit(now[k].key, true, now[k].trigger, &now[k].points);
        ++k;
      } else {
        ++i;
        ++k;
      }
    }
    touching.clear();
    for (auto& pc : now) touching.push_back(pc.key);
    const std::vector<JointBreakEvent3D> jointEvents = breaks;

    // Game code runs from here on: only handles are used.
    for (auto& d : out) Deliver(d);
    for (auto& e : jointEvents) {
      GameObject* g = e.object.get();
      if (!g) continue;
      std::vector<Ref<Behaviour>> receivers;
      for (auto& c : g->components())
        if (Behaviour* b = c->AsBehaviour(); b && b->isActiveAndEnabled()) receivers.emplace_back(b);
      for (auto& r : receivers)
        if (Behaviour* b = r.get())
          if (auto* ev = dynamic_cast<PhysicsEvents3D*>(b)) ev->OnJointBreak(e.force);
    }
  }

  // Calls the receiving side's enabled behaviours: those on the collider's object, then
  // those on its body's object when that is another one.
  void Deliver(const Delivery& d) {
    Collider* self = d.self.get();
    if (!self || !d.other) return;
    std::vector<Ref<Behaviour>> receivers;
    auto collect = [&](GameObject& g) {
      for (auto& c : g.components())
        if (Behaviour* b = c->AsBehaviour(); b && b->isActiveAndEnabled()) receivers.emplace_back(b);
    };
    collect(self->gameObject());
    Rigidbody* selfBody = self->attachedRigidbody();
    if (selfBody && &selfBody->gameObject() != &self->gameObject()) collect(selfBody->gameObject());
    for (auto& r : receivers) {
      Behaviour* b = r.get();
      self = d.self.get();
      Collider* other = d.other.get();
      if (!self || !other) return;
      if (!b) continue;
      if (d.trigger) {
        if (auto* ev = dynamic_cast<PhysicsEvents3D*>(b)) {
          if (d.enter) ev->OnTriggerEnter(*other);
          else ev->OnTriggerExit(*other);
        }
        continue;
      }
      Collision col;
      col.collider = other;
      col.rigidbody = other->attachedRigidbody();
      col.gameObject = &other->gameObject();
      col.transform = &other->transform();
      col.thisCollider = self;
      col.relativeVelocity = d.relVel;
      col.contacts = d.contacts;
      if (d.enter) b->OnCollisionEnter(col);
      else if (auto* ev = dynamic_cast<PhysicsEvents3D*>(b)) ev->OnCollisionExit(col);
    }
  }

  // --- ray casts -------------------------------------------------------------------

  struct RayCallback : btCollisionWorld::RayResultCallback {
    const Impl* impl = nullptr;
    uint32_t mask = 0;
    bool triggers = true;
    bool all = false;
    btVector3 from, to;
    std::vector<std::pair<float, RaycastHit>> hits;
    std::vector<uint64_t> ids;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const Collider3DRec* c = impl->colliders.Get(impl->ColliderAt(r.m_collisionObject, index));
      if (!c) return m_closestHitFraction;
      if (c->trigger && !triggers) return m_closestHitFraction;
      const int layer = c->c->gameObject().layer;
      if (layer < 0 || layer >= 32 || !(mask & (1u << layer))) return m_closestHitFraction;
      btVector3 n = r.m_hitNormalLocal;
      if (!normalInWorldSpace) n = r.m_collisionObject->getWorldTransform().getBasis() * n;
      RaycastHit h;
      h.collider = c->c;
      h.rigidbody = impl->BodyOfCollider(*c);
      h.gameObject = &c->c->gameObject();
      h.transform = &c->c->transform();
      h.point = Glm(from.lerp(to, r.m_hitFraction));
      h.normal = n.length2() > 0 ? Glm(n.normalized()) : glm::vec3(0.0f);
      h.distance = static_cast<float>(r.m_hitFraction * (to - from).length());
      if (all) {
        hits.emplace_back(static_cast<float>(r.m_hitFraction), h);
        ids.push_back(c->id);
        return m_closestHitFraction;  // keep looking at everything
      }
      if (hits.empty() || r.m_hitFraction < m_closestHitFraction) {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, {static_cast<float>(r.m_hitFraction), h});
        ids.assign(1, c->id);
      }
      return m_closestHitFraction;
    }
  };

  std::vector<RaycastHit> Cast(const Ray& ray, float maxDistance, uint32_t mask, TriggerQuery triggers, bool all) {
    Sync();
    std::vector<RaycastHit> out;
    const float len = glm::length(ray.direction);
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return out;
    if (!std::isfinite(ray.origin.x) || !std::isfinite(ray.origin.y) || !std::isfinite(ray.origin.z)) return out;
    const glm::vec3 dir = ray.direction / len;
    const float dist = std::min(maxDistance, kRayLength);
    RayCallback cb;
    cb.impl = this;
    cb.mask = mask;
    cb.triggers = triggers == TriggerQuery::Collide;
    cb.all = all;
    cb.from = Bt(ray.origin);
    cb.to = Bt(ray.origin + dir * dist);
    world.rayTest(cb.from, cb.to, cb);
    std::vector<size_t> idx(cb.hits.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
      if (cb.hits[a].first != cb.hits[b].first) return cb.hits[a].first < cb.hits[b].first;
      return cb.ids[a] < cb.ids[b];
    });
    for (size_t i : idx) out.push_back(cb.hits[i].second);
    return out;
  }
};

// --- Physics3D ------------------------------------------------------------------------

Physics3D::Physics3D() : impl_(std::make_unique<Impl>()) {}
Physics3D::Physics3D(const Physics3DSettings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->ApplySettings();
}
Physics3D::~Physics3D() = default;

// Read again at every step, so a test may switch the deterministic mode on after creation.
Physics3DSettings& Physics3D::settings() { return impl_->settings; }
const Physics3DSettings& Physics3D::settings() const { return impl_->settings; }

void Physics3D::OnFixedStep(World& w, float dt) {
  impl_->ApplySettings();
  impl_->Step(w, dt);
}

void Physics3D::OnSceneUnload(World&) {
  // The old scene's components unregister as they go; events about them are not owed.
  impl_->begins.clear();
  impl_->ends.clear();
  impl_->breaks.clear();
}

std::optional<RaycastHit> Physics3D::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, TriggerQuery triggers) {
  auto hits = impl_->Cast(ray, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> Physics3D::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, TriggerQuery triggers) {
  return impl_->Cast(ray, maxDistance, layerMask, triggers, true);
}

void Physics3D::SyncTransforms() { impl_->Sync(); }

const std::vector<ContactEvent3D>& Physics3D::contactBegins() const { return impl_->begins; }
const std::vector<ContactEvent3D>& Physics3D::contactEnds() const { return impl_->ends; }
const std::vector<JointBreakEvent3D>& Physics3D::jointBreaks() const { return impl_->breaks; }

std::vector<std::pair<Collider*, Collider*>> Physics3D::TouchingPairs() const {
  std::vector<std::pair<Collider*, Collider*>> out;
  for (const PairKey& k : impl_->touching) {
    const Collider3DRec* a = impl_->colliders.Get(k.slotLo);
    const Collider3DRec* b = impl_->colliders.Get(k.slotHi);
    if (a && b) out.emplace_back(a->c, b->c);
  }
  return out;
}

bool Physics3D::AreTouching(const Collider& a, const Collider& b) const {
  for (auto [x, y] : TouchingPairs())
    if ((x == &a && y == &b) || (x == &b && y == &a)) return true;
  return false;
}

uint64_t Physics3D::StateHash() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto mix = [&](const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ull;
    }
  };
  for (int s : impl_->bodies.order) {
    const Body3DRec& b = *impl_->bodies.Get(s);
    const btTransform& t = b.body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    const btVector3 v = b.body->getLinearVelocity(), w = b.body->getAngularVelocity();
    const float f[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
                         v.x(), v.y(), v.z(), w.x(), w.y(), w.z()};
    mix(f, sizeof f);
  }
  return h;
}

size_t Physics3D::bodyCount() const { return impl_->bodies.size(); }
size_t Physics3D::colliderCount() const { return impl_->colliders.size(); }
size_t Physics3D::jointCount() const {
  size_t n = 0;
  for (int s : impl_->joints.order) n += impl_->joints.Get(s)->con ? 1 : 0;
  return n;
}
uint64_t Physics3D::stepCount() const { return impl_->steps; }

void Physics3D::Register(PhysicsComponent& c) {
  if (c.slot_ >= 0) return;
  switch (c.kind_) {
    case PhysicsComponent::Kind::Body: c.slot_ = impl_->AddBody(static_cast<Rigidbody&>(c)); break;
    case PhysicsComponent::Kind::Collider: c.slot_ = impl_->AddCollider(static_cast<Collider&>(c)); break;
    case PhysicsComponent::Kind::Joint: {
      auto& j = static_cast<ConfigurableJoint&>(c);
      c.slot_ = impl_->joints.Add();
      Joint3DRec& r = *impl_->joints.Get(c.slot_);
      r.j = &j;
      r.ref = Ref<ConfigurableJoint>(&j);
      break;
    }
  }
}
void Physics3D::Unregister(PhysicsComponent& c) {
  if (c.slot_ < 0) return;
  switch (c.kind_) {
    case PhysicsComponent::Kind::Body: impl_->RemoveBody(c.slot_); break;
    case PhysicsComponent::Kind::Collider: impl_->RemoveCollider(c.slot_); break;
    case PhysicsComponent::Kind::Joint:
      impl_->RemoveConstraint(*impl_->joints.Get(c.slot_));
      impl_->joints.Remove(c.slot_);
      break;
  }
  c.slot_ = -1;
}

// --- components ------------------------------------------------------------------------

namespace {
Physics3D* PhysicsOf(const Component& c) { return c.world().GetService<Physics3D>(); }
}  // namespace

Body3DRec* Physics3D::FindBody(const Rigidbody& rb) {
  if (rb.physicsSlot() < 0) return nullptr;
  Physics3D* p = PhysicsOf(rb);
  return p ? p->impl_->bodies.Get(rb.physicsSlot()) : nullptr;
}

void PhysicsComponent::OnEnable() { world().Service<Physics3D>().Register(*this); }
void PhysicsComponent::OnDisable() {
  if (auto* p = PhysicsOf(*this)) p->Unregister(*this);
}

glm::vec3 Rigidbody::position() const {
  const Body3DRec* b = Physics3D::FindBody(*this);
  if (b && b->kinematic && b->movePos) return *b->movePos;
  if (!b || b->shapeDirty || b->kinematic) return transform().position();
  glm::vec3 p;
  glm::quat q;
  Physics3D::Impl::TransformPose(*b, b->body->getWorldTransform(), p, q);
  return p;
}

glm::quat Rigidbody::rotation() const {
  const Body3DRec* b = Physics3D::FindBody(*this);
  if (b && b->kinematic && b->moveRot) return glm::normalize(*b->moveRot);
  if (!b || b->shapeDirty || b->kinematic) return glm::normalize(transform().rotation());
  return glm::normalize(Glm(b->body->getWorldTransform().getRotation()));
}

float TiltDegrees(const glm::quat& rotation) {
  const glm::vec3 up = glm::normalize(rotation) * glm::vec3(0.0f, 1.0f, 0.0f);
  return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
}
float Rigidbody::tiltDegrees() const { return TiltDegrees(rotation()); }

Body3DRec* Physics3D::FindAwakeDynamicBody(const Rigidbody& rb) {
  Body3DRec* b = FindBody(rb);
  if (!b || b->kinematic) return nullptr;
  b->body->activate(true);
  return b;
}

glm::vec3 Rigidbody::velocity() const {
  const Body3DRec* b = Physics3D::FindBody(*this);
  return b ? Glm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::SetVelocity(glm::vec3 v) {
  if (Body3DRec* b = Physics3D::FindAwakeDynamicBody(*this)) b->body->setLinearVelocity(Bt(v));
}
glm::vec3 Rigidbody::angularVelocity() const {
  const Body3DRec* b = Physics3D::FindBody(*this);
  return b ? Glm(b->body->getAngularVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  if (Body3DRec* b = Physics3D::FindAwakeDynamicBody(*this)) b->body->setAngularVelocity(Bt(w));
}

void Rigidbody::MovePosition(glm::vec3 p) {
  if (Body3DRec* b = Physics3D::FindBody(*this); b && isKinematic) {
    b->movePos = p;
    return;
  }
  transform().SetPosition(p);  // dynamic: placed there, taken at the next sync
}
void Rigidbody::MoveRotation(glm::quat q) {
  if (Body3DRec* b = Physics3D::FindBody(*this); b && isKinematic) {
    b->moveRot = q;
    return;
  }
  transform().SetRotation(q);
}

namespace {
// Forces and impulses in Bullet's terms: accelerations and velocity changes scale by mass.
btVector3 Scaled(const btRigidBody& body, glm::vec3 v, ForceMode mode) {
  const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) return Bt(v * mass);
  return Bt(v);
}
bool IsImpulse(ForceMode m) { return m == ForceMode::Impulse || m == ForceMode::VelocityChange; }
}  // namespace

void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
  Body3DRec* b = Physics3D::FindAwakeDynamicBody(*this);
  if (!b) return;
  if (IsImpulse(mode)) b->body->applyCentralImpulse(Scaled(*b->body, f, mode));
  else b->body->applyCentralForce(Scaled(*b->body, f, mode));
}
void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
  Body3DRec* b = Physics3D::FindAwakeDynamicBody(*this);
  if (!b) return;
  if (IsImpulse(mode)) b->body->applyTorqueImpulse(Bt(t));
  else b->body->applyTorque(Bt(t));
}
void Rigidbody::AddForceAtPosition(glm::vec3 f, glm::vec3 worldPoint, ForceMode mode) {
  Body3DRec* b = Physics3D::FindAwakeDynamicBody(*this);
  if (!b) return;
  const btVector3 rel = Bt(worldPoint) - b->body->getCenterOfMassPosition();
  if (IsImpulse(mode)) b->body->applyImpulse(Scaled(*b->body, f, mode), rel);
  else b->body->applyForce(Scaled(*b->body, f, mode), rel);
}

bool Rigidbody::IsSleeping() const {
  const Body3DRec* b = Physics3D::FindBody(*this);
  return b && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
  if (Body3DRec* b = Physics3D::FindBody(*this)) b->body->activate(true);
}
void Rigidbody::Sleep() {
  if (Body3DRec* b = Physics3D::FindBody(*this); b && !b->kinematic) {
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->setActivationState(ISLAND_SLEEPING);
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  // The body it belongs to now, or will belong to at the next sync.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto* rb : t->gameObject().GetComponents<Rigidbody>())
      if (rb->physicsSlot() >= 0) return rb;
  return nullptr;
}

void ConfigurableJoint::OnEnable() {
  broken_ = false;
  PhysicsComponent::OnEnable();
}

void ConfigurableJoint::LockAll() {
  xMotion = yMotion = zMotion = JointMotion::Locked;
  angularXMotion = angularYMotion = angularZMotion = JointMotion::Locked;
}

}  // namespace ys
