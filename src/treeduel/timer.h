// timer.h - the duel's agreed start: the master client writes the room property "st" (the
// service time of the start, SecondsBeforeStart ahead of its first valid service time), and
// every device reads it from the property change and counts down on screen.
// Depends on: engine, net, ui (Text).
#pragma once
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

namespace ys {

class Text;

class timer : public NetworkBehaviour {
 public:
  static constexpr const char* TimeToStartProp = "st";
  double timeToStart = 0;
  double SecondsBeforeStart = 20;
  // The two lines drawn in the top-left corner ("Is it time yet: ...", "Seconds until...").
  Ref<Text> Label;

  [[nodiscard]] bool IsTimeToStartKnown() const { return timeToStart > 0.001; }
  [[nodiscard]] bool IsItTimeYet() const;
  [[nodiscard]] double SecondsUntilItsTime() const;
  // The lines as shown.
  [[nodiscard]] std::string ScreenText() const;

  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnRoomPropertiesUpdate(const Properties& changed) override;
  void OnJoinedRoom() override;
  void OnDestroy() override;
};

}  // namespace ys
