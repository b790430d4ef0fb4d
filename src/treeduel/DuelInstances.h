// DuelInstances.h - the duel's shared instances of one World (the first controller and the
// first scene manager created). Internal to src/treeduel.
// Depends on: engine.
#pragma once
#include <string>

#include "platform/engine/engine.h"

namespace ys {

class otherGameManager;
class CorvanRaceManager;

class DuelInstances : public WorldService {
 public:
  Ref<otherGameManager> gameManager;
  Ref<CorvanRaceManager> raceManager;
  // Duel scenes loaded on this device in the room `room` (counted again in a new room).
  int32_t sceneLoads = 0;
  std::string room;
  // The start the last duel scene agreed on ("st"): the room keeps it after that scene, and
  // the next duel must agree a new one.
  double lastAgreedStart = 0;
};

}  // namespace ys
