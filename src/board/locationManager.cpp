// locationManager.cpp - single-device squares mark `cookie` tokens. Depends on: cookie.
#include "board/locationManager.h"

#include "board/cookie.h"

namespace ys {

bool locationManager::MarkTokenNotAlone(GameObject& obj) {
  auto* c = obj.GetComponent<cookie>();
  if (!c) return false;
  c->isalone = false;
  return true;
}

}  // namespace ys
