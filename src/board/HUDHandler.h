// HUDHandler.h - reveals the force-six button on request. Depends on: engine.
#pragma once
#include "platform/engine/engine.h"

namespace ys {

class HUDHandler : public Behaviour {
 public:
  HUDHandler();

  Ref<GameObject> DiceSixbtn;  // the force-six button, hidden until asked for

  // Shows the force-six button (its press is bound in the scene to DiceRoll::Set6DiceValue).
  void OnCheatDiceSixValue();
  // Kept for scene bindings; they do nothing.
  void OnCheatUse();
  void DisplayPN();
};

}  // namespace ys
