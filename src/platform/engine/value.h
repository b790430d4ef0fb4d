// value.h - the typed values that calls by name, remote calls and custom properties carry.
// Depends on: GLM.
#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <variant>
#include <vector>

namespace ys {

// A value that may cross the network: numbers travel as 32-bit integers, booleans, 32-bit
// floats, doubles and strings; positions and rotations as 3-vectors and quaternions.
using Value = std::variant<std::monostate, bool, int32_t, float, double, std::string, glm::vec3,
                           glm::quat, std::vector<int32_t>>;
using Args = std::vector<Value>;

// Short type name for diagnostics ("int", "string", ...).
const char* TypeName(const Value& v);

template <class T> struct ValueOf { using type = T; };

// Reads a typed argument; false when the value holds another type.
template <class T> bool ReadValue(const Value& v, T& out) {
  if (auto* p = std::get_if<T>(&v)) { out = *p; return true; }
  return false;
}

}  // namespace ys
