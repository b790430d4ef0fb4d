// DesktopTouch.cpp - mouse gestures turned into touch fingers. Depends on: engine, input.
#include "shell/DesktopTouch.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/input/input.h"

namespace ys {

void DesktopTouch::OnInput(World& w) {
  Input* in = w.GetService<Input>();
  if (!in) return;
  const glm::vec2 mouse = in->mousePosition();
  const bool ctrl = in->GetKey(Key::LeftControl) || in->GetKey(Key::RightControl);
  const float wheel = in->mouseScrollDelta();

  // Pinch: each wheel notch becomes a few frames of both fingers moving apart or together.
  if (ctrl && wheel != 0 && !drag_) {
    const int notches = static_cast<int>(std::lround(wheel)) != 0 ? static_cast<int>(std::lround(wheel)) : (wheel > 0 ? 1 : -1);
    if (pinch_ == Pinch::Idle) {
      centre_ = mouse;
      gap_ = startGap;
      in->InjectTouch(kFingerA, TouchPhase::Began, centre_ - glm::vec2(gap_ / 2, 0));
      in->InjectTouch(kFingerB, TouchPhase::Began, centre_ + glm::vec2(gap_ / 2, 0));
      pinch_ = Pinch::Down;
    }
    pendingSteps_ += notches * framesPerNotch;
    idle_ = 0;
  }
  if (pinch_ == Pinch::Down) {
    pinch_ = Pinch::Active;  // the fingers are down this frame; they move from the next
  } else if (pinch_ == Pinch::Active) {
    if (pendingSteps_ != 0) {
      const float step = pendingSteps_ > 0 ? spreadPerFrame : -spreadPerFrame;
      // Fingers never cross: the gap stays at least a few pixels.
      if (gap_ + 2 * step > 8) {
        gap_ += 2 * step;
        in->InjectTouch(kFingerA, TouchPhase::Moved, centre_ - glm::vec2(gap_ / 2, 0));
        in->InjectTouch(kFingerB, TouchPhase::Moved, centre_ + glm::vec2(gap_ / 2, 0));
      }
      pendingSteps_ += pendingSteps_ > 0 ? -1 : 1;
      idle_ = 0;
    } else if (++idle_ >= idleFramesToLift) {
      // Lifted as cancelled, so the interface under the fingers is not clicked.
      in->InjectTouch(kFingerA, TouchPhase::Canceled, centre_ - glm::vec2(gap_ / 2, 0));
      in->InjectTouch(kFingerB, TouchPhase::Canceled, centre_ + glm::vec2(gap_ / 2, 0));
      pinch_ = Pinch::Idle;
      idle_ = 0;
    }
  }

  // One finger from the right button.
  if (pinch_ == Pinch::Idle) {
    if (!drag_ && in->GetMouseButtonDown(1)) {
      drag_ = true;
      dragStart_ = dragLast_ = mouse;
      dragMoved_ = false;
      in->InjectTouch(kFingerA, TouchPhase::Began, mouse);
    } else if (drag_ && in->GetMouseButton(1)) {
      if (mouse != dragLast_) {
        in->InjectTouch(kFingerA, TouchPhase::Moved, mouse);
        dragLast_ = mouse;
        if (glm::distance(mouse, dragStart_) >= tapDistance) dragMoved_ = true;
      }
    } else if (drag_) {
      // A drag lifts as cancelled (it clicks nothing); a short press is a tap.
      in->InjectTouch(kFingerA, dragMoved_ ? TouchPhase::Canceled : TouchPhase::Ended, dragLast_);
      drag_ = false;
    }
  }
}

}  // namespace ys
