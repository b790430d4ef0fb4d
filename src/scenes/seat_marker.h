// seat_marker.h - keeps a seat's colour marker (child 5) in the colour that set-up gave the
// seat: when the seat is shown at the start of a match, the marker takes the sprite of the
// seat's colour group ("r-round", "g-round", "y-round", "b-round"), so the marker and the
// colour read from its sprite name agree with the tokens the seat plays.
// Depends on: engine, ui/graphic.h; Player (board), Playermul (online seam).
#pragma once
#include <array>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

class SeatMarkerView : public Behaviour {
 public:
  std::array<std::shared_ptr<Sprite>, 4> markers;  // by colour: Red, Green, Yellow, Blue
  void Start() override;
};

}  // namespace ys
