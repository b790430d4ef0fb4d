// props.h - the plain typed values the room service carries: custom properties, remote
// call arguments, streamed values and instantiation data.
// Depends on: the standard library only (the engine's Value is converted at the edge).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace ys::room {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quat&) const = default;
};

// None (std::monostate) in a property update deletes the key.
using PropValue = std::variant<std::monostate, bool, int32_t, float, double, std::string, Vec3, Quat,
                               std::vector<int32_t>>;
using Props = std::map<std::string, PropValue>;
using ValueList = std::vector<PropValue>;

// Applies an update: none removes the key, any other value replaces it.
inline void MergeProps(Props& into, const Props& update) {
  for (const auto& [k, v] : update) {
    if (std::holds_alternative<std::monostate>(v)) into.erase(k);
    else into[k] = v;
  }
}

}  // namespace ys::room
