// object.cpp - registry slots and generation-checked handles.
#include "platform/engine/object.h"

#include "platform/engine/world.h"

namespace ys {

// Objects take numbered slots, and freed slots are reused with their raised generation. A Ref to
// slot 3 at generation 1 fails once the slot is at 2, even with a new object in it.
uint32_t ObjectRegistry::Add(Object* o) {
  if (!free_.empty()) {
    uint32_t i = free_.back();
    free_.pop_back();
    slots_[i].ptr = o;
    return i;
  }
  slots_.push_back({o, 1});
  return static_cast<uint32_t>(slots_.size() - 1);
}

void ObjectRegistry::Remove(uint32_t index) {
  // A repeated removal stops here, keeping the index from entering the free list twice.
  if (index >= slots_.size() || !slots_[index].ptr) return;
  slots_[index].ptr = nullptr;
  ++slots_[index].gen;  // every Ref made before now tests false
  free_.push_back(index);
}

void Object::RegisterIn(World& w) {
  world_ = &w;
  slot_ = w.registry().Add(this);
}

Object::~Object() {
  if (world_) world_->registry().Remove(slot_);
}

uint32_t Object::generation() const { return world_ ? world_->registry().Generation(slot_) : 0; }

ObjectRegistry& RegistryOf(World& w) { return w.registry(); }

}  // namespace ys
