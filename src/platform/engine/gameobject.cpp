// gameobject.cpp - activation and component attachment.
#include "platform/engine/gameobject.h"

#include "platform/engine/world.h"

namespace ys {

GameObject::GameObject(World& world, std::string n) : transform_(*this) {
  name = std::move(n);
  RegisterIn(world);
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // Asked many times a frame by behaviours and the event system; the walk up the parents is
  // made again only after something was shown, hidden or moved in the hierarchy.
  const World* w = worldPtr();
  if (w && activeAt_ == w->activityRevision()) return activeKnown_;
  bool active = true;
  for (const Transform* t = &transform_; t && active; t = t->parent()) active = t->gameObject().activeSelf_;
  if (w) {
    activeAt_ = w->activityRevision();
    activeKnown_ = active;
  }
  return active;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  if (World* w = worldPtr()) w->ActivityChanged();
  const bool now = activeInHierarchy();
  if (was != now) world().OnActiveChanged(*this, now);
}

bool detail::IsA(const Component& c, const std::type_info& target, bool (*test)(const Component&)) {
  CastMemo& memo = c.world().casts();
  const std::type_info* dynamic = &typeid(c);
  const int known = memo.Find(dynamic, &target);
  if (known >= 0) return known != 0;
  const bool isA = test(c);
  memo.Store(dynamic, &target, isA);
  return isA;
}

void GameObject::ForgetLookups() const {
  lookups_ = {};
  if (World* w = worldPtr()) w->StructureChanged();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->RegisterIn(world());
  components_.push_back(std::move(c));
  ForgetLookups();
  world().OnComponentAdded(*raw);
}

}  // namespace ys
