// typecast.cpp - the table behind CastMemo.
#include "platform/engine/typecast.h"

namespace ys {

// Records one cast answer in a linearly probed table, growing it beforehand so that at most half
// is used and a probe is sure to reach an empty slot.
void CastMemo::Store(const std::type_info* dynamic, const std::type_info* target, bool isA) {
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<Slot> old;
    old.swap(slots_);
    // With 32 entries in 64 slots the next Store doubles the table; old entries are stored again
    // because their places depend on the mask.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old)
      if (s.dynamic) Store(s.dynamic, s.target, s.isA);
  }
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(dynamic, target) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.dynamic == dynamic && s.target == target) {
      s.isA = isA;
      return;
    }
    if (!s.dynamic) {
      s = {dynamic, target, isA};
      ++used_;
      return;
    }
  }
}

}  // namespace ys
