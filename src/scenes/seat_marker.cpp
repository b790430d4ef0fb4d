// seat_marker.cpp - the marker and the shape badge follow the seat's colour group.
// Depends on: seat_marker.h, scene_ui.h.
#include "scenes/seat_marker.h"

#include "board/GameManager.h"
#include "board/Player.h"
#include "online/Playermul.h"
#include "platform/ui/graphic.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"

namespace ys {

// Turns the colour group object assigned to a seat into an index, and uses that index to pick the
// marker and badge sprites. Player is asked first, then Playermul if Player gives no group. The
// lookup runs only on enable and on start, so a group assigned later shows once the seat is
// enabled again.
void SeatMarkerView::OnEnable() { Apply(); }
void SeatMarkerView::Start() { Apply(); }

void SeatMarkerView::Apply() {
  GameObject* group = nullptr;
  // A disabled Player is passed over, so a group it still holds cannot outrank the one in
  // Playermul.
  if (auto* p = GetComponent<Player>(); p && p->enabled() && p->SelectedColorcookie) group = p->SelectedColorcookie.get();
  if (!group)
    if (auto* pm = GetComponent<Playermul>(); pm && pm->SelectedColorcookie) group = pm->SelectedColorcookie.get();
  const int c = group ? ColourIndex(group->name) : -1;
  if (Image* badge = shapeBadge.get()) {
    const bool known = c >= 0 && shapes[static_cast<size_t>(c)];
    if (known) badge->sprite = shapes[static_cast<size_t>(c)];
    badge->gameObject().SetActive(known);
  }
  // An unknown colour hides the badge above but leaves the marker's last sprite in place.
  if (c < 0) return;
  GameObject* marker = transform().GetChildObject(5);
  Image* img = marker ? marker->GetComponent<Image>() : nullptr;
  if (!img || !markers[static_cast<size_t>(c)]) return;
  img->sprite = markers[static_cast<size_t>(c)];
}

SeatMarkerView* AddSeatMarkerView(World& w, GameObject* seat, const GameArt& art) {
  auto* view = seat->AddComponent<SeatMarkerView>();
  view->markers = art.markers;
  view->shapes = art.shapeBadges;
  GameObject* portrait = seat->transform().GetChildObject(6);
  // The view is still usable without a badge, since Apply tests shapeBadge before touching it.
  if (!portrait || !art.shapeBadges[0]) return view;
  // Bottom right of the portrait, on the timer ring, opposite the winner's star.
  GameObject* badge = sceneui::ImageElement(w, "ShapeBadge", &portrait->transform(), {50, -50}, {64, 64},
                                            art.shapeBadges[0]);
  badge->SetActive(false);
  view->shapeBadge = badge->GetComponent<Image>();
  return view;
}

}  // namespace ys
