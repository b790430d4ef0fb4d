// transform.cpp - local and world placement, hierarchy edits.
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/engine/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/engine/world.h"

namespace ys {

namespace {
// Converts between Euler degrees and quaternions, derives world placement from local values, and
// edits the hierarchy. Matrix queries go through Cached(), which refreshes the ancestors first and
// compares stamps to see whether a stored matrix still holds; rotation() and lossyScale() walk up
// the parents without that cache. The world setters store a local value worked out against the
// current parent, so the parent has to be set before them. Hierarchy edits keep the child lists,
// the scene's roots and each object's scene pointer in step.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Round away float noise so that 90 reads back as 90, not 89.99999 or 360.
  float rounded = std::round(r * 1e4f) / 1e4f;
  // A tiny negative angle such as -0.00001 comes out of the wrap and rounding as 360, and has to
  // read back as 0.
  if (rounded >= 360.0f) rounded -= 360.0f;
  return rounded;
}
}  // namespace

glm::quat QuatFromEuler(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  // z first, then x, then y: q = qy * qx * qz.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { localRotation = QuatFromEuler(degrees); }

namespace {
// Equal bits (so equal floats, and a NaN equals itself: the same inputs give the same matrix).
template <class V> bool SameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }
}  // namespace

const Transform::WorldCache& Transform::Cached() const {
  // The walk up to the root happens on every query, even when nothing changed: the local values
  // are public fields written without notice, so a change is found only by comparing.
  const WorldCache* up = parent_ ? &parent_->Cached() : nullptr;
  if (!cache_) cache_ = std::make_unique<WorldCache>();
  WorldCache& c = *cache_;
  const uint64_t upStamp = up ? up->stamp : 0;
  if (c.stamp && c.parent == parent_ && c.parentStamp == upStamp && SameBits(c.position, localPosition) &&
      SameBits(c.rotation, localRotation) && SameBits(c.scale, localScale))
    return c;
  // The same products as ever, so a cached matrix equals a freshly computed one bit for bit.
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
  // The parent's matrix stands on the left, so a point takes this object's scale, rotation and
  // translation first and the parent's after.
  c.matrix = up ? up->matrix * m : m;
  c.position = localPosition;
  c.rotation = localRotation;
  c.scale = localScale;
  c.parent = parent_;
  c.parentStamp = upStamp;
  // The new stamp no longer equals the parentStamp kept by the children, so each of them
  // recomputes at its next query.
  c.stamp = owner_->world().NextTransformStamp();
  return c;
}

glm::mat4 Transform::localToWorld() const { return Cached().matrix; }

glm::mat4 Transform::worldToLocal() const {
  Cached();
  WorldCache& c = *cache_;
  // The inverse is worked out only when asked for, and once per version of the matrix.
  if (c.inverseStamp != c.stamp) {
    c.inverse = glm::inverse(c.matrix);
    c.inverseStamp = c.stamp;
  }
  return c.inverse;
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(Cached().matrix * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const { return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f)); }

// Only the parent's matrix is needed, so this object's own scale and rotation play no part and its
// cache is left alone.
glm::vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(glm::vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(glm::quat world) {
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

GameObject* Transform::GetChildObject(int index) const {
  Transform* t = GetChild(index);
  return t ? &t->gameObject() : nullptr;
}

Transform* Transform::Find(std::string_view childName) const {
  for (auto* c : children_)
    if (c->gameObject().name == childName) return c;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    Scene* s = owner_->scene();
    if (!s) return 0;
    auto it = std::find(s->roots.begin(), s->roots.end(), owner_);
    return static_cast<int>(it - s->roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::find(v.begin(), v.end(), this));
  // The limit is taken after the erase. With three children, index 3 is clamped to 2, the end of
  // the shortened list, which is why SetAsLastSibling can pass childCount().
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
  if (World* w = owner_->worldPtr()) w->StructureChanged();  // the order of the objects changed
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::Rotate(glm::vec3 eulerDegrees, bool worldSpace) {
  glm::quat q = QuatFromEuler(eulerDegrees);
  // On the left the turn is about the world axes; on the right it is about the object's own.
  if (worldSpace) SetRotation(q * rotation());
  else localRotation = localRotation * q;
}

void Transform::DetachFromParent() {
  if (World* w = owner_->worldPtr()) {
    w->StructureChanged();
    w->ActivityChanged();
  }
  if (parent_) {
    auto& v = parent_->children_;
    // Relies on a child being listed in its parent's children_ whenever parent_ is set.
    v.erase(std::find(v.begin(), v.end(), this));
    parent_ = nullptr;
  } else if (Scene* s = owner_->scene()) {
    auto& r = s->roots;
    auto it = std::find(r.begin(), r.end(), owner_);
    if (it != r.end()) r.erase(it);
  }
}

// Each object stores its own scene pointer, so moving a root means rewriting the whole subtree.
void SetSceneOfSubtree(GameObject& g, Scene* s) {
  g.scene_ = s;
  for (auto* c : g.transform().children()) SetSceneOfSubtree(c->gameObject(), s);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  assert((!parent || !parent->IsChildOf(*this)) && "SetParent would make a cycle");
  // Where asserts are compiled out, a cycle is refused here and nothing changes; it would make the
  // parent walks endless.
  if (parent && parent->IsChildOf(*this)) return;
  // These four are read before detaching because they all depend on the old parent.
  const bool wasActive = owner_->activeInHierarchy();
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = lossyScale();
  DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    SetSceneOfSubtree(*owner_, parent->owner_->scene_);
  } else if (Scene* s = owner_->scene()) {
    // An unparented object stays in the scene it had and becomes its last root.
    s->roots.push_back(owner_);
  }
  owner_->world().ActivityChanged();  // nothing may keep an answer from the detached moment
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is 0 the world value is stored as it is, which avoids a division by zero.
    const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  const bool nowActive = owner_->activeInHierarchy();
  // Comes last, so that the enable and disable hooks see the final parent and placement.
  if (wasActive != nowActive) owner_->world().OnActiveChanged(*owner_, nowActive);
}

}  // namespace ys
