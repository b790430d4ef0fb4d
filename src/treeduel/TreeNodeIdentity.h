// TreeNodeIdentity.h - names a spawned duel node and puts it in its supply container, the
// same on both devices, from the spawn's instantiation data [container, kind + number,
// colour]: "MasterChild" + "SingleNode4" becomes "M-SingleNode4" under "MasterChild". Data
// that does not fit the rules (an unknown container, a malformed name, a container of the
// other side than the spawning player's) leaves the node out of the duel: it is destroyed
// here and never named.
// Depends on: engine, net, treeduel.
#pragma once
#include <string>

#include "platform/engine/engine.h"

namespace ys {

class TreeNodeIdentity : public Behaviour {
 public:
  void Awake() override;
  // The name for the data, or "" when the data breaks the rules.
  [[nodiscard]] static std::string NameFor(const std::string& container, const std::string& kindNumber,
                                           bool spawnedByMaster);
};

}  // namespace ys
