// NameIs.h - a name compared with a literal: the lengths first, then the bytes, compared
// inline. The mode, seat and colour names are asked for several times every frame.
// Depends on: nothing.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

namespace ys {

template <size_t N> [[nodiscard]] inline bool NameIs(const std::string& name, const char (&literal)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

}  // namespace ys
