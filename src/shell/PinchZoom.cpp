// PinchZoom.cpp - pinch, pan and double-tap reset of the board.
// Depends on: engine, input, ui/camera.h, ui/rect.h.
#include "shell/PinchZoom.h"

#include <glm/geometric.hpp>

#include "platform/input/input.h"
#include "platform/ui/camera.h"
#include "platform/ui/rect.h"

namespace ys {

// Turns touches into zoom and pan by putting the object under a pivot: the pivot's scale is the
// zoom, and panning moves the object itself. Start builds the pivot and records the starting
// position; until then Update does nothing. Each frame Update handles a single finger first (pan
// or double tap), then TwoFingerCheck turns a spreading or closing pair into a scaleFromPosition
// step. The last zoom point belongs to the World, not to one object, and both a zoom step and a
// reset write it.
void PinchZoom::Start() {
  Transform& self = transform();
  Transform* parent = self.parent();
  GameObject* pivot = world().CreateGameObject("ParentObject", parent);
  // On a canvas the pivot also spans its parent's rectangle, so children that stretch to
  // their parent keep their size, and it takes the object's place in the drawing order.
  if (parent && parent->gameObject().GetComponent<RectTransform>()) {
    auto* rt = pivot->AddComponent<RectTransform>();
    rt->stretch = true;
    rt->sizeDelta = {0, 0};
    pivot->transform().SetSiblingIndex(self.GetSiblingIndex());
  }
  const glm::vec3 p = self.position();
  pivot->transform().SetPosition({-p.x, -p.y, p.z});
  self.SetParent(&pivot->transform(), true);
  parentObject = pivot;

  const Screen& screen = world().Service<Screen>();
  if (Camera* cam = Camera::main(world())) {
    const glm::vec3 corner = cam->ScreenToWorldPoint({static_cast<float>(screen.width), static_cast<float>(screen.height), 0});
    ScreenSize = {corner.x, corner.y};
  }
  originalPos = self.position();
  isMousePressed = false;
  ready_ = true;
}

glm::vec3 PinchZoom::PivotScale() const {
  return parentObject ? parentObject->transform().localScale : glm::vec3(1.0f);
}

glm::vec3 PinchZoom::ClampToBounds(glm::vec3 p) const {
  const glm::vec3 s = PivotScale();
  // The pan limit grows with the zoom: with ScreenSize.x at 4, scale 1.5 allows 2 to either side,
  // and scale 1 allows 0, which holds the object at the centre.
  const float bx = ScreenSize.x * (s.x - 1);
  const float by = ScreenSize.y * (s.y - 1);
  if (p.x > bx) p.x = bx;
  if (p.x < -bx) p.x = -bx;
  if (p.y > by) p.y = by;
  if (p.y < -by) p.y = -by;
  return p;
}

void PinchZoom::Update() {
  if (!ready_ || !parentObject) return;
  if (!input_) input_ = world().GetService<Input>();
  Input* in = input_;
  if (!in) return;
  if (in->GetMouseButtonDown(0)) isMousePressed = true;
  else if (in->GetMouseButtonUp(0)) isMousePressed = false;

  const glm::vec3 s = PivotScale();
  const int fingers = in->touchCount();
  const Touch first = fingers == 1 ? in->GetTouch(0) : Touch{};
  // A default Touch stands in unless exactly one finger is down, so the phase counts only together
  // with the finger test. A delta of 30 moves the object by 3, whatever the zoom.
  if (isMousePressed && fingers == 1 && first.phase == TouchPhase::Moved && (s.x > MIN_SCALE || s.y > MIN_SCALE)) {
    glm::vec3 p = transform().position();
    p.x += first.deltaPosition.x * 0.1f;
    p.y += first.deltaPosition.y * 0.1f;
    transform().SetPosition(ClampToBounds(p));
  } else if (fingers == 1 && first.phase == TouchPhase::Began && first.tapCount == 2) {
    ResetView();
  }
  TwoFingerCheck(*in);
}

void PinchZoom::TwoFingerCheck(Input& in) {
  if (in.touchCount() != 2) return;
  const Touch t0 = in.GetTouch(0), t1 = in.GetTouch(1);
  const glm::vec3 s = PivotScale();
  if (t0.phase == TouchPhase::Moved && t1.phase == TouchPhase::Moved) {
    Camera* cam = Camera::main(world());
    if (!cam) return;  // no view to zoom in
    const glm::vec2 mid = (t0.position + t1.position) * 0.5f;
    const glm::vec3 m = cam->ScreenToWorldPoint({mid.x, mid.y, 0});
    midPoint = {m.x, m.y};
    curDist = t0.position - t1.position;
    // Taking each delta off gives last frame's positions. Fingers at x 100 and 220 that moved by
    // -6 and +6 are 120 apart now and were 108 before, so d is 12 and the view zooms in. Only the
    // sign of d matters; the step is always scale_factor.
    prevDist = (t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition);
    const float d = glm::length(curDist) - glm::length(prevDist);
    if (d > 0) {
      // The min trims the last step: 1.96 + 0.07 would give 2.03 and becomes 2.
      if (s.x < MAXSCALE && s.y < MAXSCALE)
        scaleFromPosition({std::min(s.x + scale_factor, MAXSCALE), std::min(s.y + scale_factor, MAXSCALE), 1},
                          {midPoint, 0});
    } else if (d < 0) {
      if (s.x > MIN_SCALE && s.y > MIN_SCALE)
        scaleFromPosition({std::max(s.x - scale_factor, MIN_SCALE), std::max(s.y - scale_factor, MIN_SCALE), 1},
                          {midPoint, 0});
    }
    return;
  }
  auto lifted = [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; };
  if (lifted(t0) || lifted(t1)) {
    // A scale below 1 lasts only as long as the pinch: lifting a finger at 0.86 returns to the
    // starting view, while at 1 or more the zoom stays and only x and y are pulled back into
    // bounds.
    if (s.x >= 1 && s.y >= 1) {
      const glm::vec3 p = transform().position();
      const glm::vec3 c = ClampToBounds(p);
      transform().SetPosition({c.x, c.y, p.z});
    } else {
      ResetView();
    }
  }
}

void PinchZoom::scaleFromPosition(glm::vec3 scale, glm::vec3 fromPos) {
  if (!parentObject) return;
  Transform& pivot = parentObject->transform();
  glm::vec3& last = prevPos(world());
  // A step about the same point as the last one skips the move and only rescales the pivot.
  if (fromPos.x != last.x || fromPos.y != last.y || fromPos.z != last.z) {
    const glm::vec3 old = pivot.position();
    pivot.SetPosition(fromPos);
    const glm::vec3 diff = pivot.position() - old;
    const glm::vec3 ps = pivot.localScale;
    Transform& self = transform();
    const float worldZ = self.position().z;
    // Moving the pivot carried the object along, so the shift is taken back in the pivot's local
    // units: at scale 2, a shift of 10 takes 5 off. This has to use the old scale, hence before
    // the new one is set.
    self.localPosition.x -= ps.x != 0 ? diff.x / ps.x : 0;
    self.localPosition.y -= ps.y != 0 ? diff.y / ps.y : 0;
    self.localPosition.z = worldZ;
  }
  pivot.localScale = scale;
  last = fromPos;
}

void PinchZoom::ResetView() {
  if (!parentObject) return;
  Transform& pivot = parentObject->transform();
  // The pivot is reset before the object, because a later change to the pivot would carry the
  // object away from originalPos.
  pivot.localScale = {1, 1, 1};
  pivot.SetPosition({-originalPos.x, -originalPos.y, originalPos.z});
  transform().SetPosition(originalPos);
  // The next zoom step compares its point with where the pivot now is, so a pinch about
  // the point used before the reset still zooms about the fingers.
  prevPos(world()) = pivot.position();
}

}  // namespace ys
