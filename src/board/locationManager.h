// locationManager.h - a square of the single-device board (tokens: cookie).
// Depends on: SquareOccupancy, cookie.
#pragma once
#include "board/SquareOccupancy.h"

namespace ys {

class locationManager : public SquareOccupancy {
 protected:
  bool MarkTokenNotAlone(GameObject& obj) override;
};

}  // namespace ys
