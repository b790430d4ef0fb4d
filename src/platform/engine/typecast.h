// typecast.h - component lookups by type without dynamic_cast on every call. Depends on:
// nothing but the standard library.
//
// Whether an object of dynamic type D is a T depends on D and T alone, so a World keeps the
// answers it has worked out in a small table keyed by the two type_info addresses. A lookup
// of the exact type needs no table at all. The answer is found with dynamic_cast the first
// time, so two type_info objects for one type (across shared objects) stay correct: they
// only take two slots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace ys {

class CastMemo {
 public:
  // 1 or 0 when (dynamic, target) has been answered, -1 when not yet.
  [[nodiscard]] int Find(const std::type_info* dynamic, const std::type_info* target) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(dynamic, target) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.dynamic) return -1;
      if (s.dynamic == dynamic && s.target == target) return s.isA ? 1 : 0;
    }
  }
  void Store(const std::type_info* dynamic, const std::type_info* target, bool isA);

 private:
  struct Slot {
    const std::type_info* dynamic = nullptr;
    const std::type_info* target = nullptr;
    bool isA = false;
  };
  static size_t Hash(const void* a, const void* b) {
    const auto x = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull;
    const auto y = reinterpret_cast<uintptr_t>(b) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>((x ^ y) >> 17);
  }
  std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
  size_t used_ = 0;
};

}  // namespace ys
