// DiceRollMultiplayer.h - the die and turn cycle of the online modes, on the main camera
// beside DiceRoll. Depends on: engine, ui.
//
// SEAM: online dice arrive with the online issue. Only what match set-up touches is declared:
// the die image `die`, `isGameStart`, and the throw operation `DieImage_Click` that set-up
// binds to the die button. Missing until then: the replicated throw, turn messages, the
// master client's turn timer and the force-six throw; `DieImage_Click` only logs.
#pragma once
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class DiceRollMultiplayer : public Behaviour {
 public:
  DiceRollMultiplayer() { Expose("DieImage_Click", &DiceRollMultiplayer::DieImage_Click); }

  Ref<Image> die;            // the die image (its object carries the die button)
  bool isGameStart = false;  // set by match set-up

  // Starts an online throw (online issue). Until then only logs.
  void DieImage_Click() { world().log().Info("DiceRollMultiplayer.DieImage_Click: online dice not built yet"); }
};

}  // namespace ys
