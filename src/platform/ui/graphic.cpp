// graphic.cpp - fill amounts and the draw order of the interface.
// Depends on: engine, ui/graphic.h, ui/rect.h.
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <limits>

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

// The clip of the children of `g`: the clip above it narrowed to g's rectangle when g masks.
void Narrow(const GameObject& g, bool& clipped, ClipBox& box) {
  const auto* mask = g.GetComponent<RectMask>();
  const auto* rt = mask && mask->enabled() ? g.GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  ClipBox own{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
  for (const glm::vec2& c : rt->WorldCorners()) {
    own.lo = glm::min(own.lo, c);
    own.hi = glm::max(own.hi, c);
  }
  if (clipped) {
    own.lo = glm::max(own.lo, box.lo);
    own.hi = glm::min(own.hi, box.hi);
  }
  box = own;
  clipped = true;
}

void Collect(GameObject& g, Canvas* root, bool raycastOnly, bool clipped, ClipBox box, std::vector<CanvasGraphic>& out) {
  if (!g.activeSelf() || g.pendingDestroy()) return;
  if (auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
  for (const auto& comp : g.components()) {
    auto* gr = ComponentCast<Graphic>(comp.get());
    if (!gr || gr->pendingDestroy() || !gr->enabled()) continue;
    if (raycastOnly && !gr->raycastTarget) continue;
    out.push_back({gr, root, clipped, box});
  }
  if (g.transform().children().empty()) return;
  Narrow(g, clipped, box);
  for (Transform* ch : g.transform().children()) Collect(ch->gameObject(), root, raycastOnly, clipped, box, out);
}

// The canvases with no canvas above them, in the order of the World's objects: found again
// only after the hierarchy changed (every tap and every drawn frame asks).
struct RootCanvases : WorldService {
  uint64_t foundAt = 0;
  std::vector<Ref<Canvas>> all;
};

}  // namespace

std::vector<CanvasGraphic> GraphicsInDrawOrder(World& w, bool raycastTargetsOnly) {
  RootCanvases& known = w.Service<RootCanvases>();
  if (known.foundAt != w.structureRevision()) {
    known.all.clear();
    w.ForEachObject([&](GameObject& g) {
      auto* c = g.GetComponent<Canvas>();
      if (c && !HasCanvasAbove(g)) known.all.emplace_back(c);
    });
    known.foundAt = w.structureRevision();
  }
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& r : known.all)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<CanvasGraphic> out;
  for (Canvas* c : roots) Collect(c->gameObject(), c, raycastTargetsOnly, false, ClipBox{}, out);
  return out;
}

}  // namespace ys
