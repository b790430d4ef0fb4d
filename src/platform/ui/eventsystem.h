// eventsystem.h - pointer input for the interface. The EventSystem component (one in the
// scene) turns this frame's touches and mouse presses into taps on the top-most raycast
// target under the pointer: a Button is clicked when the press and the release both land on
// it; a tap on an InputField focuses it; a drag scrolls a ScrollRect. Disabling the
// EventSystem component stops all interface input.
// Depends on: engine, input, ui.
#pragma once
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

namespace ys {

class EventSystem : public Behaviour {
 public:
  // True while the pointer with that id (touch finger, or -1 for the mouse) is over a
  // raycast target of the interface.
  [[nodiscard]] bool IsPointerOverGameObject(int pointerId = -1) const;
};

// Runs the current EventSystem before Update (World step 6).
class UiService : public WorldService {
 public:
  void OnPreUpdate(World& w) override;
  // Top-most raycast-target Graphic at a canvas point, or nullptr.
  [[nodiscard]] static Graphic* RaycastCanvas(World& w, glm::vec2 canvasPoint);
  // Top-most raycast-target Graphic under a screen pixel (bottom-left origin).
  [[nodiscard]] static Graphic* RaycastScreen(World& w, glm::vec2 screenPoint);
  // Taps at a screen pixel as a one-frame press and release would (tests, the simulator).
  static void Tap(World& w, glm::vec2 screenPoint);

 private:
  struct PointerState {
    int id;
    Ref<GameObject> pressed;
    glm::vec2 start;
  };
  std::vector<PointerState> pointers_;
};

}  // namespace ys
