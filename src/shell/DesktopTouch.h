// DesktopTouch.h - touch gestures from a mouse, for desktops without a touch screen:
// Ctrl + wheel pinches two fingers about the pointer (wheel up spreads them, down closes
// them) and the right button drags one finger (a right double-click is a double tap). The
// fingers go into the World's Input like a touch screen's, one frame later.
// Depends on: engine, input.
//
// Install it after Input (InstallHostServices) so it reads each frame's snapshot.
#pragma once
#include <glm/vec2.hpp>

#include "platform/engine/engine.h"

namespace ys {

class DesktopTouch : public WorldService {
 public:
  // Finger ids well above those of a real touch screen.
  static constexpr int kFingerA = 8, kFingerB = 9;
  int framesPerNotch = 3;        // pinch frames per wheel notch
  float spreadPerFrame = 6;      // pixels each finger moves per pinch frame
  float startGap = 120;          // pixels between the two fingers when a pinch begins
  int idleFramesToLift = 12;     // frames without wheel input before the fingers lift
  float tapDistance = 12;        // a right press moving less than this stays a tap

  void OnInput(World& w) override;
  [[nodiscard]] bool pinching() const { return pinch_ != Pinch::Idle; }
  [[nodiscard]] bool dragging() const { return drag_; }

 private:
  enum class Pinch { Idle, Down, Active };
  Pinch pinch_ = Pinch::Idle;
  glm::vec2 centre_{0.0f};
  float gap_ = 0;
  int pendingSteps_ = 0;  // > 0 spread, < 0 close
  int idle_ = 0;
  bool drag_ = false;
  glm::vec2 dragStart_{0.0f}, dragLast_{0.0f};
  bool dragMoved_ = false;
};

}  // namespace ys
