// controls.h - interactive interface elements: Button, TapArea, InputField, ScrollRect.
// Depends on: engine, ui/graphic.h. Pointer input reaches them through the EventSystem.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

// An ordered list of listeners, called in the order they were added.
class UiEvent {
 public:
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }
  void Invoke() const {
    auto copy = listeners_;  // a listener may rebind the event
    for (auto& f : copy) f();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

class Selectable : public Behaviour {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

class Button : public Selectable {
 public:
  UiEvent onClick;
  // Runs the listeners as a tap would (only when interactable).
  void Press();
};

// A tap target that hears where it was tapped (screen pixels, bottom-left origin), for an
// area that picks what lies under the finger itself (the board's squares). A press that
// travels `slop` pixels or more before it lifts is a drag, not a tap.
class TapArea : public Selectable {
 public:
  std::function<void(glm::vec2 screen)> onTap;
  float slop = 24;
  // Runs onTap as a tap at `screen` would (only when interactable).
  void TapAt(glm::vec2 screen);
};

class InputField : public Selectable {
 public:
  std::string text;
  int characterLimit = 0;  // 0: none
  Ref<Text> textComponent;
  UiEvent onEndEdit;
  [[nodiscard]] bool isFocused() const { return focused_; }
  // Typed characters go to the focused field (host keyboard input or tests).
  void Focus(bool on);
  // Adds typed text up to characterLimit (counted in characters, not bytes); line breaks
  // are dropped (a single-line field). Mirrors the text into textComponent.
  void AppendText(const std::string& utf8);
  // Removes the last character.
  void Backspace();
  // Leaves the field: drops focus and runs onEndEdit (Return, or a press elsewhere).
  void EndEdit();

 private:
  bool focused_ = false;
};

class ScrollRect : public Behaviour {
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  // 0..1 on each axis (0 bottom / left, 1 top / right).
  glm::vec2 normalizedPosition{0.0f, 1.0f};
  void SetVerticalNormalizedPosition(float v);
  void SetHorizontalNormalizedPosition(float v);
  // Moves the content by a drag of `delta` canvas units in the viewport's own space (the
  // content's parent rectangle, or this object's when the content has none), clamped to the
  // ends.
  void ScrollBy(glm::vec2 delta);
  // Places `content` from normalizedPosition (called by the event system after a drag).
  void Apply();
};

}  // namespace ys
