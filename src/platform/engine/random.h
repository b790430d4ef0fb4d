// random.h - the seeded random numbers of one World (xoshiro128**, portable and
// deterministic across compilers).
#pragma once
#include <cstdint>

namespace ys {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  [[nodiscard]] uint32_t NextU32();
  // Integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, maxInclusive].
  float Range(float min, float maxInclusive);
  // Float in [0, 1].
  float value();

 private:
  uint32_t s_[4];
};

}  // namespace ys
