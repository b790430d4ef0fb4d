// id_table.h - shared objects by 64-bit id: the slot index in the low 32 bits and the
// slot's generation (from 1) in the high 32. A lookup is an index and a compare instead of a
// hash probe, an id of a gone entry never finds the newcomer in its slot, and no id is 0.
// Depends on: the standard library only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace ys::net {

template <class T> class IdTable {
 public:
  // Stores `v` and returns its id.
  uint64_t Insert(std::shared_ptr<T> v) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    ++s.gen;
    s.value = std::move(v);
    ++count_;
    return (uint64_t{s.gen} << 32) | slot;
  }
  // The entry of `id`, or nullptr when it is gone.
  [[nodiscard]] const std::shared_ptr<T>* Find(uint64_t id) const {
    const uint64_t slot = id & 0xFFFFFFFFu;
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.value && s.gen == (id >> 32) ? &s.value : nullptr;
  }
  void Erase(uint64_t id) {
    if (!Find(id)) return;
    const auto slot = static_cast<uint32_t>(id & 0xFFFFFFFFu);
    slots_[slot].value.reset();
    free_.push_back(slot);
    --count_;
  }
  // Calls f(id, entry) for every entry; f must not insert or erase.
  template <class F> void ForEach(F&& f) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f((uint64_t{slots_[i].gen} << 32) | i, slots_[i].value);
  }
  void Clear() {
    for (auto& s : slots_) s.value.reset();
    free_.clear();
    for (size_t i = slots_.size(); i-- > 0;) free_.push_back(static_cast<uint32_t>(i));
    count_ = 0;
  }
  [[nodiscard]] size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }

 private:
  struct Slot {
    uint32_t gen = 0;
    std::shared_ptr<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace ys::net
