// value.cpp - names of the value types for diagnostics.
#include "platform/engine/value.h"

namespace ys {

const char* TypeName(const Value& v) {
  static constexpr const char* kNames[] = {"none", "bool", "int", "float", "double", "string", "vector3", "quaternion", "int array"};
  return kNames[v.index()];
}

}  // namespace ys
