// InGameUIManager.h - the duel's names and turn bars: each side's bar empties in 50 seconds
// while it is to move and is full while it waits; when the local side's bar runs out, its
// pending node is confirmed, or else its turn is passed. When the other side's bar has been
// out for a few seconds and its device has not acted (it stopped without leaving), this
// device applies the same rule to the other side's turn, so a duel can always end.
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
  // How long past the other side's 50 seconds this device waits for that side's own expiry.
  static constexpr float kTakeoverSeconds = 5;

  Ref<Text> Myname, OpponentName;
  Ref<Image> MyTimeImg, OpponentTimeImg;
  std::vector<std::string> playersConnected;
  Ref<otherGameManager> GM;

  void Start() override;
  void Update() override;
  // What the bar's expiry does on the mover's device.
  void TimeOut();

 private:
  double tookOver_ = -1;  // service time when this device last finished the other's turn
};

}  // namespace ys
