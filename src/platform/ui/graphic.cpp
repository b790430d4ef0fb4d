// graphic.cpp - fill amounts and the draw order of the interface.
// Depends on: engine, ui/graphic.h, ui/rect.h.
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace ys {

void Image::SetFill(float amount) {
  if (std::isnan(amount)) return;  // keep the last sound value
  fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

namespace {

bool HasCanvasAbove(const GameObject& g) {
  for (const Transform* t = g.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

void Collect(GameObject& g, Canvas* root, bool raycastOnly, std::vector<CanvasGraphic>& out) {
  if (!g.activeSelf() || g.pendingDestroy()) return;
  if (auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
  for (const auto& comp : g.components()) {
    auto* gr = dynamic_cast<Graphic*>(comp.get());
    if (!gr || gr->pendingDestroy() || !gr->enabled()) continue;
    if (raycastOnly && !gr->raycastTarget) continue;
    out.push_back({gr, root});
  }
  for (Transform* ch : g.transform().children()) Collect(ch->gameObject(), root, raycastOnly, out);
}

}  // namespace

std::vector<CanvasGraphic> GraphicsInDrawOrder(World& w, bool raycastTargetsOnly) {
  std::vector<Canvas*> roots;
  w.ForEachObject([&](GameObject& g) {
    auto* c = g.GetComponent<Canvas>();
    if (c && c->isActiveAndEnabled() && !HasCanvasAbove(g)) roots.push_back(c);
  });
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<CanvasGraphic> out;
  for (Canvas* c : roots) Collect(c->gameObject(), c, raycastTargetsOnly, out);
  return out;
}

}  // namespace ys
