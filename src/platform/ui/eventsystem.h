// eventsystem.h - pointer input for the interface. The EventSystem component (one in the
// scene) turns this frame's touches and mouse presses into taps on the top-most raycast
// target under the pointer: a Button is clicked when the press and the release both land on
// it; a tap on an InputField focuses it; a drag scrolls a ScrollRect. Disabling the
// EventSystem component stops all interface input.
// Depends on: engine, input, ui.
//
// Pointers: mouse button 0 is pointer -1, each touch is its finger id; in a frame with
// touches the mouse is not read (a touch screen may report its touches as a mouse too). A
// press remembers the first enabled Selectable on the hit graphic's object or its parents
// (and the first ScrollRect there); the release over the same Selectable clicks it when it is
// still interactable (Button: onClick; TapArea: onTap at the release point, unless the press
// travelled its slop; InputField: focus). A press moving `dragThreshold`
// pixels or more inside a ScrollRect becomes a drag: it scrolls and clicks nothing. A press
// anywhere else ends the edit of the focused InputField; Backspace and Return reach it.
#pragma once
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"

namespace ys {

class EventSystem : public Behaviour {
 public:
  float dragThreshold = 10;  // screen pixels
  void OnEnable() override;
  void OnDisable() override;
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
  // Nothing happens without an active, enabled EventSystem.
  static void Tap(World& w, glm::vec2 screenPoint);
  // The EventSystem that runs (first active and enabled one), or nullptr.
  [[nodiscard]] static EventSystem* Current(World& w);
  // The InputField that has the keyboard, or nullptr (the host sends typed text to it).
  [[nodiscard]] static InputField* FocusedInputField(World& w);

  // Used by InputField: a field that took the keyboard. The fields that may have it are
  // kept here, so that a tap need not look through every object for them.
  void NoteFocus(InputField& f);
  // The fields that have the keyboard now, in the order of the World's objects.
  [[nodiscard]] static std::vector<InputField*> FocusedFields(World& w);

  // Used by EventSystem.
  void Register(EventSystem* es);
  void Unregister(EventSystem* es);

 private:
  struct PointerState {
    int id;
    Ref<GameObject> pressed;        // the hit object
    Ref<Selectable> selectable;     // what a release over it clicks
    Ref<ScrollRect> scroll;         // what a drag scrolls
    glm::vec2 start;
    glm::vec2 last;
    bool dragging = false;
  };
  void Press(World& w, int id, glm::vec2 pos);
  void Move(World& w, int id, glm::vec2 pos, float threshold);
  void Release(World& w, int id, glm::vec2 pos);
  void Forget(int id);
  std::vector<PointerState> pointers_;
  std::vector<Ref<EventSystem>> systems_;
  std::vector<Ref<InputField>> focused_;  // every field focused since it was last seen unfocused
};

}  // namespace ys
