// controls.cpp - Button, InputField and ScrollRect behaviour.
// Depends on: engine, ui/controls.h, ui/rect.h.
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace ys {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void TapArea::TapAt(glm::vec2 screen) {
  if (IsInteractable() && onTap) onTap(screen);
}

// --- InputField -------------------------------------------------------------------

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

}  // namespace

void InputField::AppendText(const std::string& utf8) {
  size_t have = CountChars(text);
  for (size_t i = 0; i < utf8.size();) {
    // One character: a lead byte and its continuation bytes.
    size_t j = i + 1;
    while (j < utf8.size() && IsContinuation(static_cast<unsigned char>(utf8[j]))) ++j;
    const char c = utf8[i];
    if (c != '\n' && c != '\r') {
      if (characterLimit > 0 && have >= static_cast<size_t>(characterLimit)) break;
      text.append(utf8, i, j - i);
      ++have;
    }
    i = j;
  }
  if (textComponent) textComponent->text = text;
}

void InputField::Backspace() {
  if (text.empty()) return;
  size_t end = text.size() - 1;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  text.erase(end);
  if (textComponent) textComponent->text = text;
}

void InputField::Focus(bool on) {
  focused_ = on;
  if (on) world().Service<UiService>().NoteFocus(*this);
}

void InputField::EndEdit() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke();
}

// --- ScrollRect -------------------------------------------------------------------

namespace {

struct ScrollGeometry {
  RectTransform* content = nullptr;
  glm::vec2 viewMin{0.0f}, viewSize{0.0f}, contentSize{0.0f};
};

// The viewport is the content's parent rectangle (this object's when the parent has none).
bool Geometry(const ScrollRect& sr, ScrollGeometry& g) {
  GameObject* c = sr.content.get();
  if (!c) return false;
  g.content = c->GetComponent<RectTransform>();
  if (!g.content) return false;
  const RectTransform* view = nullptr;
  if (Transform* p = c->transform().parent()) view = p->gameObject().GetComponent<RectTransform>();
  if (!view) view = sr.GetComponent<RectTransform>();
  if (!view) return false;
  g.viewSize = view->size();
  g.viewMin = view->localMin();
  g.contentSize = g.content->size();
  return true;
}

}  // namespace

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  if (!std::isfinite(v)) return;
  normalizedPosition.y = std::clamp(v, 0.0f, 1.0f);
  Apply();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  if (!std::isfinite(v)) return;
  normalizedPosition.x = std::clamp(v, 0.0f, 1.0f);
  Apply();
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
  ScrollGeometry g;
  if (!Geometry(*this, g) || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
  const glm::vec2 range = g.contentSize - g.viewSize;
  // Content dragged up shows what lies below it: the vertical position goes towards 0.
  if (vertical && range.y > 0) normalizedPosition.y = std::clamp(normalizedPosition.y - delta.y / range.y, 0.0f, 1.0f);
  if (horizontal && range.x > 0) normalizedPosition.x = std::clamp(normalizedPosition.x - delta.x / range.x, 0.0f, 1.0f);
  Apply();
}

void ScrollRect::Apply() {
  ScrollGeometry g;
  if (!Geometry(*this, g)) return;
  const glm::vec2 pv = g.content->pivot;
  const glm::vec2 range = glm::max(g.contentSize - g.viewSize, glm::vec2(0.0f));
  const glm::vec2 n = glm::clamp(normalizedPosition, glm::vec2(0.0f), glm::vec2(1.0f));
  glm::vec3& pos = g.content->transform().localPosition;
  if (vertical) {
    // 1: the content's top edge at the viewport's top; 0: its bottom edge at the bottom.
    const float top = g.viewMin.y + g.viewSize.y + (1.0f - n.y) * range.y;
    pos.y = top - (1.0f - pv.y) * g.contentSize.y;
  }
  if (horizontal) {
    // 0: the content's left edge at the viewport's left; 1: its right edge at the right.
    const float left = g.viewMin.x - n.x * range.x;
    pos.x = left + pv.x * g.contentSize.x;
  }
}

}  // namespace ys
