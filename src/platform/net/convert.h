// convert.h - between the engine's Value and the room service's plain PropValue.
// Depends on: engine/value.h, roomservice/props.h.
#pragma once
#include <map>
#include <string>

#include "platform/engine/value.h"
#include "roomservice/props.h"

namespace ys::net {

room::PropValue ToProp(const Value& v);
Value FromProp(const room::PropValue& v);
room::ValueList ToProps(const Args& a);
Args FromProps(const room::ValueList& a);
room::Props ToProps(const std::map<std::string, Value>& p);
std::map<std::string, Value> FromProps(const room::Props& p);

}  // namespace ys::net
