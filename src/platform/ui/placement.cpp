// placement.cpp - placing elements by the screen's orientation. Depends on: placement.h.
#include "platform/ui/placement.h"

#include <algorithm>
#include <cstring>

namespace ys {

namespace {
// The top-most Canvas above (or on) an object.
const Canvas* RootCanvas(const Transform* t) {
  const Canvas* found = nullptr;
  for (; t; t = t->parent())
    if (const auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}
}  // namespace

bool OnLandscapeCanvas(const Behaviour& b) {
  const Canvas* c = RootCanvas(&b.transform());
  return c && c->landscape();
}

const Place& ScreenPlacement::Current() const { return OnLandscapeCanvas(*this) ? landscape : portrait; }

void ScreenPlacement::Link() {
  static const Screen kDefault;
  world_ = &world();
  linkedAt_ = world_->structureRevision();
  screen_ = world_->GetService<Screen>();
  if (!screen_) screen_ = &kDefault;
  rect_ = GetComponent<RectTransform>();
  root_ = RootCanvas(&transform());
  chain_ = 0;
  baseCanvas_ = nullptr;
  baseRect_ = nullptr;
  // the walk RectTransform::parentSize makes
  for (const Transform* p = transform().parent(); p; p = p->parent()) {
    if ((baseCanvas_ = p->gameObject().GetComponent<Canvas>())) break;
    const auto* r = p->gameObject().GetComponent<RectTransform>();
    if (!r) break;
    if (!r->stretch) {
      baseRect_ = r;
      break;
    }
    if (chain_ == kChain) {
      chain_ = -1;
      break;
    }
    stretching_[chain_++] = r;
  }
}

bool ScreenPlacement::ReadInputs(Inputs& in) const {
  if (chain_ < 0) return false;
  in = Inputs{};
  in.screenW = screen_->width;
  in.screenH = screen_->height;
  if (root_) {
    in.rootFit = static_cast<int>(root_->fit);
    in.rootReference = root_->referenceResolution;
  }
  if (baseCanvas_) {
    in.baseFit = static_cast<int>(baseCanvas_->fit);
    in.baseReference = baseCanvas_->referenceResolution;
  } else if (baseRect_) {
    if (baseRect_->stretch) return false;
    in.baseDelta = baseRect_->sizeDelta;
  }
  for (int i = 0; i < chain_; ++i) {
    if (!stretching_[i]->stretch) return false;
    in.stretchDelta += stretching_[i]->sizeDelta;
  }
  return true;
}

bool ScreenPlacement::Same(const Inputs& a, const Inputs& b) {
  static_assert(sizeof(Inputs) == 12 * 4, "compared as plain bytes: no padding");
  return std::memcmp(&a, &b, sizeof(Inputs)) == 0;
}

void ScreenPlacement::LateUpdate() {
  if (applied_ && seenValid_ && world_->structureRevision() == linkedAt_) {
    Inputs now;
    if (ReadInputs(now) && Same(now, seen_)) return;
  }
  Apply();
}

void ScreenPlacement::Apply() {
  if (!world_ || linkedAt_ != world_->structureRevision()) Link();
  if (!ReadInputs(seen_)) Link();  // a parent started or stopped stretching: walk again
  seenValid_ = ReadInputs(seen_);
  RectTransform* rt = rect_;
  if (!rt) return;
  const bool wide = root_ && root_->landscape();
  const glm::vec2 parent = rt->parentSize();
  if (applied_ && wide == wasLandscape_ && parent == parentWas_) return;
  applied_ = true;
  wasLandscape_ = wide;
  parentWas_ = parent;
  if (!builtSizeKnown_) {
    builtSize_ = rt->sizeDelta;
    builtSizeKnown_ = true;
  }
  const Place& p = wide ? landscape : portrait;
  if (!rt->stretch) rt->sizeDelta = (p.size.x > 0 && p.size.y > 0) ? p.size : builtSize_;
  float scale = p.scale;
  if (p.fit) {
    const glm::vec2 need = (p.extent.x > 0 && p.extent.y > 0 ? p.extent : rt->size()) * p.scale;
    const glm::vec2 room = parent - 2.0f * p.margin;
    if (need.x > 0 && need.y > 0 && room.x > 0 && room.y > 0)
      scale *= std::min(1.0f, std::min(room.x / need.x, room.y / need.y));
  }
  Transform& t = transform();
  t.localPosition = glm::vec3(p.anchor * parent * 0.5f + p.offset, t.localPosition.z);
  t.localScale = glm::vec3(scale, scale, 1.0f);
}

ScreenPlacement* PlaceByOrientation(GameObject* g, const Place& landscape) {
  if (!g) return nullptr;
  // Read before the component exists: enabling it may place the element at once.
  Place built;
  const Transform& t = g->transform();
  built.offset = glm::vec2(t.localPosition);
  built.scale = t.localScale.x;
  if (const auto* rt = g->GetComponent<RectTransform>(); rt && !rt->stretch) built.size = rt->sizeDelta;
  auto* sp = g->AddComponent<ScreenPlacement>();
  sp->portrait = built;
  sp->landscape = landscape;
  sp->Invalidate();
  sp->Apply();
  return sp;
}

}  // namespace ys
