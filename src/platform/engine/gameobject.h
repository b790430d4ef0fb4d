// gameobject.h - a named object in a scene: a Transform, a tag, a layer and components.
// Depends on: object.h, transform.h, behaviour.h.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace ys {

struct Scene;
class GameObject;
void SetSceneOfSubtree(GameObject& g, Scene* s);

namespace detail {
// Whether `c` is a `target`; `test` (a dynamic_cast) runs once per dynamic type and the
// answer is kept by the component's World.
bool IsA(const Component& c, const std::type_info& target, bool (*test)(const Component&));
template <class T> bool DynamicIsA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
}  // namespace detail

// `c` as a T, or nullptr: what dynamic_cast<T*>(c) gives, without its cost on every call.
template <class T> [[nodiscard]] T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (std::is_same_v<T, Behaviour>) {
    return c->AsBehaviour();
  } else if constexpr (requires(Component* p) { static_cast<T*>(p); }) {
    if (&typeid(*c) == &typeid(T)) return static_cast<T*>(c);
    return detail::IsA(*c, typeid(T), &detail::DynamicIsA<T>) ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);  // not reachable from Component by static_cast: a cross-cast
  }
}

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string tag = "Untagged";
  int layer = 0;

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }
  [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const;
  // Shows or hides the object; OnEnable/OnDisable run on the subtree whose state changes.
  void SetActive(bool active);

  [[nodiscard]] Scene* scene() const { return scene_; }

  // Adds a component; on an active object Awake and OnEnable run at once (or when the scene
  // or prefab being built is complete).
  template <class T, class... A> T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T> [[nodiscard]] T* GetComponent() const {
    const std::type_info* key = &typeid(T);
    for (const Lookup& l : lookups_)
      if (l.target == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& c : components_)
      if (!c->pendingDestroy())
        if ((found = ComponentCast<T>(c.get()))) break;
    Remember(key, const_cast<void*>(static_cast<const void*>(found)));
    return found;
  }
  template <class T> [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->pendingDestroy())
        if (auto* p = ComponentCast<T>(c.get())) out.push_back(p);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (auto* ch : transform_.children())
      if (auto* p = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T> [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T> [[nodiscard]] T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* p = t->gameObject().template GetComponent<T>()) return p;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend void SetSceneOfSubtree(GameObject&, Scene*);
  template <class T> void CollectInChildren(std::vector<T*>& out, bool inc) const {
    if (!inc && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->pendingDestroy())
        if (auto* p = ComponentCast<T>(c.get())) out.push_back(p);
    for (auto* ch : transform_.children()) ch->gameObject().CollectInChildren<T>(out, inc);
  }
  void Attach(std::unique_ptr<Component> c);
  // Game code asks the same objects for the same components every frame, so the last few
  // answers of GetComponent are kept. Which component answers depends only on the list and
  // on which of them are being destroyed: every change to either forgets them.
  struct Lookup {
    const std::type_info* target = nullptr;  // nullptr: an empty slot
    void* found = nullptr;                   // the T* answered (nullptr: none)
  };
  void Remember(const std::type_info* target, void* found) const {
    lookups_[nextLookup_] = {target, found};
    nextLookup_ = static_cast<uint8_t>((nextLookup_ + 1) % lookups_.size());
  }
  void ForgetLookups() const;  // also tells the World its structure changed

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::array<Lookup, 4> lookups_{};
  mutable uint8_t nextLookup_ = 0;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  // activeInHierarchy as last walked, and the World's activity revision then (0: never).
  mutable bool activeKnown_ = false;
  mutable uint64_t activeAt_ = 0;
};

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }

}  // namespace ys
