// Playermul.h - the seat component of the online board (one per seat object, beside Player).
// Depends on: engine.
//
// SEAM: online seats arrive with the online issue. Only what match set-up touches is declared:
// the seat's colour group `SelectedColorcookie` and `AddchildinList()`, which here collects
// the group's tokens into `cookies` and nothing more. Missing until then: seat naming after the
// room's players, token records, movable-token marking and the online turn hand-over.
#pragma once
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class Playermul : public Behaviour {
 public:
  Playermul() { Expose("AddchildinList", &Playermul::AddchildinList); }

  std::vector<Ref<GameObject>> cookies;  // the seat's tokens, in the child order of its group
  Ref<GameObject> SelectedColorcookie;   // the seat's colour group on the online board

  // Collects the colour group's tokens (the online issue adds their records).
  void AddchildinList() {
    cookies.clear();
    if (!SelectedColorcookie) return;
    for (Transform* t : SelectedColorcookie->transform().children()) cookies.emplace_back(&t->gameObject());
  }
};

}  // namespace ys
