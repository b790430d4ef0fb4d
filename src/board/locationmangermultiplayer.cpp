// locationmangermultiplayer.cpp - online squares mark `cookieMul` tokens.
// Depends on: online/cookieMul.h.
#include "board/locationmangermultiplayer.h"

#include "online/cookieMul.h"

namespace ys {

bool locationmangermultiplayer::MarkTokenNotAlone(GameObject& obj) {
  auto* c = obj.GetComponent<cookieMul>();
  if (!c) return false;
  c->isalone = false;
  return true;
}

}  // namespace ys
