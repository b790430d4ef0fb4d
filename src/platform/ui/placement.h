// placement.h - where an interface element sits on a canvas that turns with the screen
// (Canvas::Fit::Screen): one place for portrait screens and one for landscape ones, each an
// anchor on the parent's rectangle plus an offset, a scale and optionally a size, and the
// choice to shrink the element until it fits inside its parent.
// Depends on: engine, ui/rect.h.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/ui/rect.h"

namespace ys {

struct Place {
  glm::vec2 anchor{0.0f};  // on the parent's rectangle: -1 left or bottom edge, 0 centre, 1 right or top
  glm::vec2 offset{0.0f};  // canvas units from the anchor
  float scale = 1;
  glm::vec2 size{0.0f};    // the element's size there; zero keeps the size it was built with
  bool fit = false;        // shrink (never grow) so the element, with `margin`, fits the parent
  glm::vec2 margin{24.0f};
  glm::vec2 extent{0.0f};  // what has to fit when it is more than the rectangle; zero: the rectangle
};

class ScreenPlacement : public Behaviour {
 public:
  Place portrait, landscape;

  void OnEnable() override { Apply(); }
  void LateUpdate() override;
  // Puts the element in the place of the screen's orientation now; only a change of the
  // orientation or of the parent's size moves it, so nothing else it does is undone. A change
  // is seen at the start of a frame (the host's new screen size, or what the last frame did to
  // the parents) and the element moves in that frame's LateUpdate; in between it sleeps.
  void Apply();
  // Makes the next Apply place the element again.
  void Invalidate() {
    applied_ = false;
    SetLateUpdateAsleep(false);
  }
  // The place the element takes on the screen now.
  [[nodiscard]] const Place& Current() const;

 private:
  // The orientation and the parent's size depend only on what a ParentWatch (one for all the
  // elements under one parent) reads at most once a frame; the element places itself again
  // only when the watch has seen a change since.
  void Link();
  // Placed once, with the watch of the parent it has now.
  [[nodiscard]] bool Linked() const;
  World* world_ = nullptr;
  uint64_t linkedAt_ = 0;  // the World's structure revision at the link
  std::shared_ptr<class ParentWatch> watch_;  // none: the element holds a canvas of its own
  uint64_t watchSeen_ = 0;

  bool applied_ = false;
  bool wasLandscape_ = false;
  glm::vec2 parentWas_{0.0f};
  glm::vec2 builtSize_{0.0f};
  bool builtSizeKnown_ = false;
};

// The element's place today as the portrait place (its position, scale and size as built),
// and `landscape` for landscape screens. Returns the component.
ScreenPlacement* PlaceByOrientation(GameObject* g, const Place& landscape);

// True when the root canvas above `b` lies wider than high on the screen now.
[[nodiscard]] bool OnLandscapeCanvas(const Behaviour& b);

}  // namespace ys
