// props.h - the plain typed values the room service carries: custom properties, remote
// call arguments, streamed values and instantiation data.
// Depends on: the standard library only (the engine's Value is converted at the edge).
#pragma once
#include <cstddef>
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

// About what a value costs on the wire and in memory: its bytes plus a little for its type.
inline size_t ValueBytes(const PropValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return 2 + s->size();
  if (const auto* l = std::get_if<std::vector<int32_t>>(&v)) return 2 + 4 * l->size();
  if (std::holds_alternative<Vec3>(v)) return 14;
  if (std::holds_alternative<Quat>(v)) return 18;
  return 9;
}
inline size_t ValuesBytes(const ValueList& l) {
  size_t n = 2;
  for (const auto& v : l) n += ValueBytes(v);
  return n;
}
// Keys and values together.
inline size_t PropsBytes(const Props& p) {
  size_t n = 2;
  for (const auto& [k, v] : p) n += 2 + k.size() + ValueBytes(v);
  return n;
}

// Applies an update: none removes the key, any other value replaces it.
inline void MergeProps(Props& into, const Props& update) {
  for (const auto& [k, v] : update) {
    if (std::holds_alternative<std::monostate>(v)) into.erase(k);
    else into[k] = v;
  }
}

}  // namespace ys::room
