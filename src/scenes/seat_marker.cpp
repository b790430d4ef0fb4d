// seat_marker.cpp - the marker follows the seat's colour group. Depends on: seat_marker.h.
#include "scenes/seat_marker.h"

#include "board/GameManager.h"
#include "board/Player.h"
#include "online/Playermul.h"
#include "platform/ui/graphic.h"

namespace ys {

void SeatMarkerView::Start() {
  GameObject* group = nullptr;
  if (auto* p = GetComponent<Player>(); p && p->enabled() && p->SelectedColorcookie) group = p->SelectedColorcookie.get();
  if (!group)
    if (auto* pm = GetComponent<Playermul>(); pm && pm->SelectedColorcookie) group = pm->SelectedColorcookie.get();
  if (!group) return;
  const int c = ColourIndex(group->name);
  GameObject* marker = transform().GetChildObject(5);
  Image* img = marker ? marker->GetComponent<Image>() : nullptr;
  if (c < 0 || !img || !markers[static_cast<size_t>(c)]) return;
  img->sprite = markers[static_cast<size_t>(c)];
}

}  // namespace ys
