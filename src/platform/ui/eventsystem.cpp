// eventsystem.cpp - pointer input for the interface: hit testing, clicks, focus, drags.
// Depends on: engine, input (the frame's touches and mouse), ui.
#include "platform/ui/eventsystem.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/input/input.h"
#include "platform/ui/rect.h"

namespace ys {

namespace {

// First active, enabled component of type T on the object or its parents.
template <class T> T* FirstLiveInParents(GameObject* g) {
  for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
    for (T* c : t->gameObject().GetComponents<T>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// The screen's size (raycasts run inside the World's service pass, where no service may be
// added: ScreenOf adds none).
glm::ivec2 ScreenSize(World& w) {
  const Screen& s = ScreenOf(w);
  return {s.width, s.height};
}

// Ends the edit of every focused field except `keep`.
void EndEditsExcept(World& w, const InputField* keep) {
  for (InputField* f : UiService::FocusedFields(w))
    if (f != keep && f->isFocused()) f->EndEdit();
}

// What a click at `at` does to the Selectable under the pointer.
void Click(World& w, Selectable* sel, glm::vec2 at) {
  if (!sel || !sel->IsInteractable()) return;
  if (auto* b = dynamic_cast<Button*>(sel)) {
    b->Press();
  } else if (auto* a = dynamic_cast<TapArea*>(sel)) {
    a->TapAt(at);
  } else if (auto* f = dynamic_cast<InputField*>(sel)) {
    EndEditsExcept(w, f);
    f->Focus(true);
  }
}

}  // namespace

// --- EventSystem ------------------------------------------------------------------

void EventSystem::OnEnable() {
  WorldOf(*this).Service<Screen>();
  WorldOf(*this).Service<UiService>().Register(this);
}

void EventSystem::OnDisable() {
  if (auto* ui = WorldOf(*this).GetService<UiService>()) ui->Unregister(this);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  if (!isActiveAndEnabled()) return false;
  World& w = WorldOf(*this);
  const Input* in = w.GetService<Input>();
  if (!in) return false;
  if (pointerId < 0) return UiService::RaycastScreen(w, in->mousePosition()) != nullptr;
  for (int i = 0; i < in->touchCount(); ++i) {
    const Touch t = in->GetTouch(i);
    if (t.fingerId == pointerId) return UiService::RaycastScreen(w, t.position) != nullptr;
  }
  return false;
}

// --- UiService --------------------------------------------------------------------

void UiService::Register(EventSystem* es) {
  Unregister(es);
  systems_.emplace_back(es);
}

void UiService::Unregister(EventSystem* es) {
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(),
                                [es](const Ref<EventSystem>& r) { return !r || r.get() == es; }),
                 systems_.end());
}

EventSystem* UiService::Current(World& w) {
  auto* ui = w.GetService<UiService>();
  if (!ui) return nullptr;
  for (auto& r : ui->systems_)
    if (EventSystem* es = r.get(); es && es->isActiveAndEnabled()) return es;
  return nullptr;
}

void UiService::NoteFocus(InputField& f) {
  for (const Ref<InputField>& r : focused_)
    if (r.get() == &f) return;
  focused_.emplace_back(&f);
}

std::vector<InputField*> UiService::FocusedFields(World& w) {
  std::vector<InputField*> out;
  auto* ui = w.GetService<UiService>();
  if (!ui) return out;
  auto& v = ui->focused_;
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<InputField>& r) { return !r || !r->isFocused(); }), v.end());
  if (v.size() > 1) {
    // several at once: the World's order, as a walk over every object gives it
    for (InputField* f : w.FindObjectsOfType<InputField>(true))
      if (f->isFocused()) out.push_back(f);
    return out;
  }
  for (const Ref<InputField>& r : v) out.push_back(r.get());
  return out;
}

InputField* UiService::FocusedInputField(World& w) {
  for (InputField* f : FocusedFields(w))
    if (f->isActiveAndEnabled()) return f;
  return nullptr;
}

// False when a raycast filter on the graphic's object refuses the hit.
static bool FiltersAccept(const Graphic& g, glm::vec2 point) {
  for (const auto& c : g.gameObject().components())
    if (const auto* f = dynamic_cast<const RaycastFilter*>(c.get()))
      if (!c->pendingDestroy() && !f->IsRaycastLocationValid(point, nullptr)) return false;
  return true;
}

Graphic* UiService::RaycastCanvas(World& w, glm::vec2 canvasPoint) {
  const auto items = GraphicsInDrawOrder(w, true);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const auto* rt = it->graphic->GetComponent<RectTransform>();
    if (rt && rt->Contains(canvasPoint) && (!it->clipped || it->clip.Contains(canvasPoint)) &&
        FiltersAccept(*it->graphic, canvasPoint))
      return it->graphic;
  }
  return nullptr;
}

Graphic* UiService::RaycastScreen(World& w, glm::vec2 screenPoint) {
  const glm::ivec2 size = ScreenSize(w);
  const auto items = GraphicsInDrawOrder(w, true);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const auto* rt = it->graphic->GetComponent<RectTransform>();
    const glm::vec2 p = it->canvas->ScreenToCanvas(screenPoint, size.x, size.y);
    if (rt && rt->Contains(p) && (!it->clipped || it->clip.Contains(p)) && FiltersAccept(*it->graphic, screenPoint))
      return it->graphic;
  }
  return nullptr;
}

void UiService::Tap(World& w, glm::vec2 screenPoint) {
  if (!Current(w)) return;
  Graphic* g = RaycastScreen(w, screenPoint);
  GameObject* hit = g ? &g->gameObject() : nullptr;
  Selectable* sel = FirstLiveInParents<Selectable>(hit);
  EndEditsExcept(w, dynamic_cast<InputField*>(sel));
  Click(w, sel, screenPoint);
}

void UiService::Press(World& w, int id, glm::vec2 pos) {
  Forget(id);
  Graphic* g = RaycastScreen(w, pos);
  GameObject* hit = g ? &g->gameObject() : nullptr;
  Selectable* sel = FirstLiveInParents<Selectable>(hit);
  EndEditsExcept(w, dynamic_cast<InputField*>(sel));
  PointerState p{id, hit, sel, FirstLiveInParents<ScrollRect>(hit), pos, pos, false};
  pointers_.push_back(std::move(p));
}

void UiService::Move(World& w, int id, glm::vec2 pos, float threshold) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const PointerState& p) { return p.id == id; });
  if (it == pointers_.end() || !it->scroll) return;
  ScrollRect* sr = it->scroll.get();
  if (!it->dragging) {
    if (glm::length(pos - it->start) < threshold) return;
    it->dragging = true;  // from now on this press scrolls and clicks nothing
  }
  const glm::vec2 screenDelta = pos - it->last;
  it->last = pos;
  Canvas* canvas = nullptr;
  for (Transform* t = &sr->transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c;
  const glm::ivec2 size = ScreenSize(w);
  const float scale = canvas ? canvas->ScaleFor(size.x, size.y) : 1.0f;
  if (!(scale > 0)) return;
  // Into the viewport's own plane: the inverse of its world x-y frame, without translation.
  const RectTransform* view = nullptr;
  if (GameObject* c = sr->content.get(); c && c->transform().parent())
    view = c->transform().parent()->gameObject().GetComponent<RectTransform>();
  if (!view) view = sr->GetComponent<RectTransform>();
  if (!view) return;
  glm::vec2 o, d;
  const glm::vec2 worldDelta = screenDelta / scale;
  if (!view->WorldToLocal({0.0f, 0.0f}, o) || !view->WorldToLocal(worldDelta, d)) return;
  sr->ScrollBy(d - o);
}

void UiService::Release(World& w, int id, glm::vec2 pos) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const PointerState& p) { return p.id == id; });
  if (it == pointers_.end()) return;
  const PointerState p = *it;
  pointers_.erase(it);
  if (p.dragging || !p.selectable) return;
  Graphic* g = RaycastScreen(w, pos);
  Selectable* sel = FirstLiveInParents<Selectable>(g ? &g->gameObject() : nullptr);
  if (!sel || sel != p.selectable.get()) return;
  // A press that wandered off its spot is a drag (a pan of the board), not a tap on it.
  if (auto* a = dynamic_cast<TapArea*>(sel); a && glm::length(pos - p.start) >= a->slop) return;
  Click(w, sel, pos);
}

void UiService::Forget(int id) {
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [id](const PointerState& p) { return p.id == id; }),
                  pointers_.end());
}

void UiService::OnPreUpdate(World& w) {
  EventSystem* es = Current(w);
  if (!es) {
    pointers_.clear();  // a press made before input was switched off never clicks later
    return;
  }
  const Input* in = w.GetService<Input>();
  if (!in) return;
  const float threshold = std::isfinite(es->dragThreshold) ? std::max(0.0f, es->dragThreshold) : 10.0f;
  const int touches = in->touchCount();
  if (touches > 0) {
    for (int i = 0; i < touches; ++i) {
      const Touch t = in->GetTouch(i);
      switch (t.phase) {
        case TouchPhase::Began: Press(w, t.fingerId, t.position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Move(w, t.fingerId, t.position, threshold); break;
        case TouchPhase::Ended: Move(w, t.fingerId, t.position, threshold); Release(w, t.fingerId, t.position); break;
        case TouchPhase::Canceled: Forget(t.fingerId); break;
      }
      if (Current(w) != es) return;  // a click switched the interface input off
    }
  } else {
    const glm::vec2 m = in->mousePosition();
    if (in->GetMouseButtonDown(0)) Press(w, -1, m);
    if (in->GetMouseButton(0) || in->GetMouseButtonUp(0)) Move(w, -1, m, threshold);
    if (in->GetMouseButtonUp(0)) Release(w, -1, m);
  }
  // Editing keys go to the focused field (looked up only when one went down: it walks the scene).
  const bool back = in->GetKeyDown(Key::Backspace), enter = in->GetKeyDown(Key::Return);
  if (back || enter) {
    if (InputField* f = FocusedInputField(w)) {
      if (back) f->Backspace();
      if (enter) f->EndEdit();
    }
  }
}

}  // namespace ys
