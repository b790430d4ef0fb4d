// object.h - the base of everything in a scene, and the generation-checked handle Ref<T>.
// Depends on: nothing. A Ref names a slot in its World's registry plus the generation the
// slot had when the Ref was made; once the object is removed the slot's generation moves
// on and every old Ref tests false.
#pragma once
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace ys {

class World;
class Object;

// Slot table owned by one World.
class ObjectRegistry {
 public:
  struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 1;
  };
  uint32_t Add(Object* o);
  void Remove(uint32_t index);
  [[nodiscard]] Object* Get(uint32_t index, uint32_t gen) const {
    return index < slots_.size() && slots_[index].gen == gen ? slots_[index].ptr : nullptr;
  }
  // Get for an index that came from a registered object: slots are never taken away, so it
  // is always in range and only the generation needs checking.
  [[nodiscard]] Object* GetKnown(uint32_t index, uint32_t gen) const {
    assert(index < slots_.size() && "slot index not from this registry");
    const Slot& s = slots_[index];
    return s.gen == gen ? s.ptr : nullptr;
  }
  [[nodiscard]] uint32_t Generation(uint32_t index) const { return slots_[index].gen; }
  [[nodiscard]] size_t LiveCount() const { return slots_.size() - free_.size(); }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// Base of GameObject and Component: a name, an owning World and a registry slot.
class Object {
 public:
  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  [[nodiscard]] World& world() const {
    assert(world_ && "object is not attached to a World yet");
    return *world_;
  }
  [[nodiscard]] World* worldPtr() const { return world_; }
  [[nodiscard]] uint32_t slot() const { return slot_; }
  [[nodiscard]] uint32_t generation() const;
  // True from Destroy until the object is removed at the end of the frame.
  [[nodiscard]] bool pendingDestroy() const { return pendingDestroy_; }

 protected:
  friend class World;
  friend class GameObject;
  // Takes a registry slot in `w`; handles to this object work from then on.
  void RegisterIn(World& w);
  World* world_ = nullptr;
  uint32_t slot_ = 0;
  bool pendingDestroy_ = false;
};

ObjectRegistry& RegistryOf(World& w);

// Handle to an Object of type T. Tests false once the object is gone.
template <class T> class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* o) {  // NOLINT: implicit, like assigning a reference in a scene
    if (o && o->worldPtr()) {
      reg_ = &RegistryOf(*o->worldPtr());
      index_ = o->slot();
      gen_ = o->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : reg_(o.reg_), index_(o.index_), gen_(o.gen_) {}

  [[nodiscard]] T* get() const {
    return reg_ ? static_cast<T*>(reg_->GetKnown(index_, gen_)) : nullptr;
  }
  T* operator->() const {
    T* p = get();
    assert(p && "Ref used after its object was destroyed");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { reg_ = nullptr; }

 private:
  template <class U> friend class Ref;
  ObjectRegistry* reg_ = nullptr;
  uint32_t index_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace ys
