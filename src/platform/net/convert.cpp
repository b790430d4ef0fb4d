// convert.cpp - Value <-> PropValue, alternative by alternative.
#include "platform/net/convert.h"

namespace ys::net {

// Translates values between the engine's Value and the room service's PropValue, keeping the type
// of each one. The two single-value functions visit the variant with one overload per alternative,
// and the list and map functions call them for each element or key, so the rule for a type lives
// in one place per direction. No state is kept between calls.
room::PropValue ToProp(const Value& v) {
  struct V {
    room::PropValue operator()(std::monostate) const { return std::monostate{}; }
    room::PropValue operator()(bool b) const { return b; }
    room::PropValue operator()(int32_t i) const { return i; }
    room::PropValue operator()(float f) const { return f; }
    room::PropValue operator()(double d) const { return d; }
    room::PropValue operator()(const std::string& s) const { return s; }
    room::PropValue operator()(const glm::vec3& p) const { return room::Vec3{p.x, p.y, p.z}; }
    room::PropValue operator()(const glm::quat& q) const { return room::Quat{q.x, q.y, q.z, q.w}; }
    room::PropValue operator()(const std::vector<int32_t>& l) const { return l; }
  };
  return std::visit(V{}, v);
}

Value FromProp(const room::PropValue& v) {
  struct V {
    Value operator()(std::monostate) const { return std::monostate{}; }
    Value operator()(bool b) const { return b; }
    Value operator()(int32_t i) const { return i; }
    Value operator()(float f) const { return f; }
    Value operator()(double d) const { return d; }
    Value operator()(const std::string& s) const { return s; }
    Value operator()(const room::Vec3& p) const { return glm::vec3(p.x, p.y, p.z); }
    // glm::quat takes w first while room::Quat carries it last, so the order changes here: the
    // identity, held as x 0, y 0, z 0, w 1, becomes glm::quat(1, 0, 0, 0).
    Value operator()(const room::Quat& q) const { return glm::quat(q.w, q.x, q.y, q.z); }
    Value operator()(const std::vector<int32_t>& l) const { return l; }
  };
  return std::visit(V{}, v);
}

room::ValueList ToProps(const Args& a) {
  room::ValueList out;
  out.reserve(a.size());
  for (auto& v : a) out.push_back(ToProp(v));
  return out;
}

Args FromProps(const room::ValueList& a) {
  Args out;
  out.reserve(a.size());
  for (auto& v : a) out.push_back(FromProp(v));
  return out;
}

room::Props ToProps(const std::map<std::string, Value>& p) {
  room::Props out;
  // A none value keeps its key instead of being skipped, since in an update it asks for that key
  // to be deleted.
  for (auto& [k, v] : p) out[k] = ToProp(v);
  return out;
}

std::map<std::string, Value> FromProps(const room::Props& p) {
  std::map<std::string, Value> out;
  for (auto& [k, v] : p) out[k] = FromProp(v);
  return out;
}

}  // namespace ys::net
