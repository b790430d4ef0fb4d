// cookieMul.h - the component of one token on the online board. Depends on: engine.
//
// SEAM: online tokens arrive with the online issue. Only what the online squares touch is
// declared: `isalone`, cleared when the token stands on a square that may have shrunk it.
// Missing until then: the path, the replicated walk, capture messages and the walk-back.
#pragma once
#include "platform/engine/engine.h"

namespace ys {

class cookieMul : public Behaviour {
 public:
  bool isalone = true;  // false once the token has stood on a square that may have shrunk it
};

}  // namespace ys
