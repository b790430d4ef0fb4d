// locationmangermultiplayer.h - a square of the online board (tokens: cookieMul). Identical to
// locationManager except for the token component it marks. Its per-frame hook does nothing,
// so it is left out (the engine then never visits the component per frame).
// Depends on: SquareOccupancy, online/cookieMul.h.
#pragma once
#include "board/SquareOccupancy.h"

namespace ys {

class locationmangermultiplayer : public SquareOccupancy {
 protected:
  bool MarkTokenNotAlone(GameObject& obj) override;
};

}  // namespace ys
