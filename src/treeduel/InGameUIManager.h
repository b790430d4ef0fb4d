// InGameUIManager.h - the duel's names and turn bars: each side's bar empties in 50 seconds
// while it is to move and is full while it waits; when the local side's bar runs out, its
// pending node is confirmed, or else its turn is passed.
// Depends on: engine, net, ui (Text, Image), treeduel (otherGameManager).
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class Text;
class Image;
class otherGameManager;

class InGameUIManager : public Behaviour {
 public:
  static constexpr float kTurnSeconds = 50;

  Ref<Text> Myname, OpponentName;
  Ref<Image> MyTimeImg, OpponentTimeImg;
  std::vector<std::string> playersConnected;
  Ref<otherGameManager> GM;

  void Start() override;
  void Update() override;
  // What the bar's expiry does on the mover's device.
  void TimeOut();
};

}  // namespace ys
