// HUDHandler.cpp - the force-six button reveal. Depends on: engine.
#include "board/HUDHandler.h"

namespace ys {

HUDHandler::HUDHandler() {
  Expose("OnCheatDiceSixValue", &HUDHandler::OnCheatDiceSixValue);
  Expose("OnCheatUse", &HUDHandler::OnCheatUse);
  Expose("DisplayPN", &HUDHandler::DisplayPN);
}

void HUDHandler::OnCheatDiceSixValue() {
  if (DiceSixbtn) DiceSixbtn->SetActive(true);
}

void HUDHandler::OnCheatUse() {}

void HUDHandler::DisplayPN() {}

}  // namespace ys
