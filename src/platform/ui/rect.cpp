// rect.cpp - rectangle sizes, hit tests in world x-y, and the canvas-to-screen mapping.
// Depends on: engine (Transform), ui/rect.h.
#include "platform/ui/rect.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace ys {

// Canvas is looked for before RectTransform, so a parent carrying both counts as a canvas. With
// size() this climbs through stretching parents until a canvas, a fixed rectangle or a parent with
// neither ends it. ParentWatch::Link repeats this walk, so the two must change together.
glm::vec2 RectTransform::parentSize() const {
  const Transform* p = transform().parent();
  if (!p) return glm::vec2(0.0f);
  if (const auto* c = p->gameObject().GetComponent<Canvas>()) return c->size();
  if (const auto* r = p->gameObject().GetComponent<RectTransform>()) return r->size();
  return glm::vec2(0.0f);
}

// On a 1080x1920 parent, a stretched sizeDelta of (-40, -100) gives 1040x1820. The sum is not
// clamped and can go negative.
glm::vec2 RectTransform::size() const { return stretch ? parentSize() + sizeDelta : sizeDelta; }

bool RectTransform::WorldToLocal(glm::vec2 p, glm::vec2& local) const {
  // The element's plane z = 0 seen along world z: world.xy = a * x + b * y + t.
  const glm::mat4 m = transform().localToWorld();
  const glm::vec2 a(m[0][0], m[0][1]);
  const glm::vec2 b(m[1][0], m[1][1]);
  const glm::vec2 t(m[3][0], m[3][1]);
  const float det = a.x * b.y - a.y * b.x;
  // Edge-on (or scaled to nothing): no area on screen. Relative test, so that float noise
  // of a 90-degree turn about x or y counts as edge-on.
  const float area = glm::length(glm::vec3(m[0])) * glm::length(glm::vec3(m[1]));
  // Written as a negated "greater than" so that a NaN determinant is refused too; fabs lets
  // mirrored elements, whose determinant is negative, through.
  if (!(std::fabs(det) > 1e-5f * area)) return false;
  const glm::vec2 d = p - t;
  // Cramer's rule: with a = (2, 0), b = (0, 4) and d = (6, 8), det is 8 and local is (3, 2).
  local = {(d.x * b.y - d.y * b.x) / det, (a.x * d.y - a.y * d.x) / det};
  return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransform::Contains(glm::vec2 worldPoint) const {
  glm::vec2 l;
  if (!WorldToLocal(worldPoint, l)) return false;
  const glm::vec2 s = size();
  const glm::vec2 lo = -pivot * s;
  // A negative size (a stretch that shrinks past zero) covers nothing.
  return s.x > 0 && s.y > 0 && l.x >= lo.x && l.x <= lo.x + s.x && l.y >= lo.y && l.y <= lo.y + s.y;
}

std::array<glm::vec2, 4> RectTransform::WorldCorners() const {
  const glm::mat4 m = transform().localToWorld();
  const glm::vec2 s = size();
  const glm::vec2 lo = -pivot * s;
  const glm::vec2 local[4] = {lo, {lo.x + s.x, lo.y}, lo + s, {lo.x, lo.y + s.y}};
  std::array<glm::vec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 w = m * glm::vec4(local[i], 0.0f, 1.0f);
    out[static_cast<size_t>(i)] = {w.x, w.y};
  }
  return out;
}

glm::vec2 TurnedToScreen(glm::vec2 design, int screenW, int screenH) {
  const bool screenWide = screenW > screenH, designWide = design.x > design.y;
  // A square on either side has no orientation to match, so the design stays unturned. Otherwise
  // 1080x1920 on a 2400x1080 screen becomes 1920x1080.
  const bool square = screenW == screenH || design.x == design.y;
  return (!square && screenWide != designWide) ? glm::vec2(design.y, design.x) : design;
}

glm::vec2 Canvas::ReferenceFor(int screenW, int screenH) const {
  return fit == Fit::Screen ? TurnedToScreen(referenceResolution, screenW, screenH) : referenceResolution;
}

glm::vec2 Canvas::SizeFor(int screenW, int screenH) const {
  if (fit == Fit::Letterbox) return referenceResolution;
  const float s = ScaleFor(screenW, screenH);
  // Without a usable scale the division below would blow up, so the reference stands in.
  if (!(s > 0)) return ReferenceFor(screenW, screenH);
  // A 1080x1920 reference on a 540x1200 screen has scale min(0.5, 0.625) = 0.5, so the canvas
  // spans 1080x2400.
  return {static_cast<float>(screenW) / s, static_cast<float>(screenH) / s};
}

const Screen& ScreenOf(const World& w) {
  // Static because callers get a reference and ParentWatch keeps its address between frames.
  static const Screen kDefault;
  const Screen* s = w.GetService<Screen>();
  return s ? *s : kDefault;
}

glm::vec2 Canvas::size() const {
  if (fit == Fit::Letterbox) return referenceResolution;
  const Screen& s = ScreenOf(world());
  return SizeFor(s.width, s.height);
}

// A square counts as not landscape. With Letterbox the answer follows the reference alone,
// whatever the screen.
bool Canvas::landscape() const {
  const glm::vec2 s = size();
  return s.x > s.y;
}

float Canvas::ScaleFor(int screenW, int screenH) const {
  const glm::vec2 ref = ReferenceFor(screenW, screenH);
  if (screenW <= 0 || screenH <= 0 || !(ref.x > 0) || !(ref.y > 0)) return 0;
  return std::min(static_cast<float>(screenW) / ref.x, static_cast<float>(screenH) / ref.y);
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screen, int screenW, int screenH) const {
  const float s = ScaleFor(screenW, screenH);
  // NaN fails every range comparison, and WorldToLocal rejects it as not finite.
  if (!(s > 0)) return glm::vec2(std::numeric_limits<float>::quiet_NaN());
  const glm::vec2 centre(static_cast<float>(screenW) * 0.5f, static_cast<float>(screenH) * 0.5f);
  return (screen - centre) / s;
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvas, int screenW, int screenH) const {
  // A scale of 0 is not singled out here: finite points then all land on the screen's centre.
  const float s = ScaleFor(screenW, screenH);
  const glm::vec2 centre(static_cast<float>(screenW) * 0.5f, static_cast<float>(screenH) * 0.5f);
  return canvas * s + centre;
}

}  // namespace ys
