// seat_marker.h - keeps a seat's colour marker (child 5) in the colour that set-up gave the
// seat: when the seat is shown at the start of a match, the marker takes the sprite of the
// seat's colour group ("r-round", "g-round", "y-round", "b-round"), so the marker and the
// colour read from its sprite name agree with the tokens the seat plays; the badge by the
// portrait shows the same colour's shape (a colour-blind aid).
// Depends on: engine, ui/graphic.h; Player (board), Playermul (online seam); game_art.h.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

class Image;
struct GameArt;

class SeatMarkerView : public Behaviour {
 public:
  std::array<std::shared_ptr<Sprite>, 4> markers;  // by colour: Red, Green, Yellow, Blue
  std::array<std::shared_ptr<Sprite>, 4> shapes;   // by colour; none when shapes are off
  Ref<Image> shapeBadge;                           // by the portrait, hidden until a colour is known
  void OnEnable() override;
  void Start() override;

 private:
  void Apply();
};

// Adds the view to `seat` with its badge, a child of the seat's portrait (child 6), so the
// seat's own children keep their indexes.
SeatMarkerView* AddSeatMarkerView(World& w, GameObject* seat, const GameArt& art);

}  // namespace ys
