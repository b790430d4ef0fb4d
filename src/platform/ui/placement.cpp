// placement.cpp - placing elements by the screen's orientation. Depends on: placement.h.
#include "platform/ui/placement.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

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

// What the elements under one parent stand on: the screen, the root canvas and the parent's
// rectangle, which is the parents that stretch (each adds its sizeDelta to its own parent's
// size) up to the first that does not, a canvas or a fixed rectangle. Found by walking the
// hierarchy once per change of the World's structure, compared at most once a frame.
class ParentWatch {
 public:
  explicit ParentWatch(const Transform* parent) : parent_(parent) {}

  // How many changes the watch has seen, brought up to date once a frame.
  uint64_t Changes(const World& w) {
    if (checkedFrame_ == w.time().frameCount && linkedAt_ == w.structureRevision()) return changes_;
    return Check(w);
  }

  // Elements that wait for the next change, asleep. True for the first of them.
  bool AddSleeper(ScreenPlacement& p) {
    for (const Ref<ScreenPlacement>& r : sleepers_)
      if (r.get() == &p) return false;
    sleepers_.emplace_back(&p);
    if (sleepers_.size() > 1) return false;
    wokenAt = changes_;
    return true;
  }
  void WakeSleepers() {
    for (const Ref<ScreenPlacement>& r : sleepers_)
      if (ScreenPlacement* p = r.get()) p->SetLateUpdateAsleep(false);
    sleepers_.clear();
  }
  uint64_t wokenAt = 0;  // the count of changes the sleepers have seen

 private:
  std::vector<Ref<ScreenPlacement>> sleepers_;

  uint64_t Check(const World& w) {
    checkedFrame_ = w.time().frameCount;
    if (linkedAt_ != w.structureRevision()) Link(w);
    Inputs now;
    if (!Read(now)) {
      Link(w);  // a parent started or stopped stretching: walk again
      Read(now);
    }
    if (std::memcmp(&now, &seen_, sizeof(Inputs)) != 0) {
      seen_ = now;
      ++changes_;
    }
    return changes_;
  }

  // The same bits, the same place (a float that only looks equal places again, harmlessly).
  struct Inputs {
    int screenW = -1, screenH = -1;
    int rootFit = -1, baseFit = -1;
    glm::vec2 rootReference{0.0f}, baseReference{0.0f};
    glm::vec2 baseDelta{0.0f}, stretchDelta{0.0f};
    int walked = 0;  // a chain too deep to keep: every frame is a change
  };
  static_assert(sizeof(Inputs) == 13 * 4, "compared as plain bytes: no padding");
  static constexpr int kChain = 4;

  void Link(const World& w) {
    linkedAt_ = w.structureRevision();
    screen_ = &ScreenOf(w);
    root_ = RootCanvas(parent_);
    chain_ = 0;
    baseCanvas_ = nullptr;
    baseRect_ = nullptr;
    // the walk RectTransform::parentSize makes
    for (const Transform* p = parent_; p; p = p->parent()) {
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

  // False when a parent started or stopped stretching since the link.
  bool Read(Inputs& in) const {
    in = Inputs{};
    in.screenW = screen_->width;
    in.screenH = screen_->height;
    if (root_) {
      in.rootFit = static_cast<int>(root_->fit);
      in.rootReference = root_->referenceResolution;
    }
    if (chain_ < 0) {
      in.walked = static_cast<int>(checkedFrame_);
      return true;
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

  const Transform* parent_;  // the key: a new object at the same place is linked afresh
  uint64_t linkedAt_ = 0;
  int64_t checkedFrame_ = -1;
  uint64_t changes_ = 0;
  Inputs seen_;
  const Screen* screen_ = nullptr;
  const Canvas* root_ = nullptr;
  const RectTransform* stretching_[kChain] = {};
  int chain_ = 0;  // -1: too deep to keep
  const Canvas* baseCanvas_ = nullptr;
  const RectTransform* baseRect_ = nullptr;
};

namespace {
// One watch per parent, shared by the elements placed under it while any of them lives.
struct ParentWatches : WorldService {
  std::unordered_map<const Transform*, std::weak_ptr<ParentWatch>> byParent;
  std::vector<std::shared_ptr<ParentWatch>> armed;  // the watches with elements asleep
  uint64_t structureSeen = 0;

  // Before the frame's behaviours run: the elements of a watch that saw a change, or all of
  // them after the hierarchy changed, wake to place themselves in this frame's LateUpdate.
  void OnPreUpdate(World& w) override {
    const bool restructured = w.structureRevision() != structureSeen;
    structureSeen = w.structureRevision();
    std::erase_if(armed, [&](const std::shared_ptr<ParentWatch>& watch) {
      if (!restructured && watch->Changes(w) == watch->wokenAt) return false;
      watch->WakeSleepers();
      return true;
    });
  }

  std::shared_ptr<ParentWatch> For(const Transform* parent) {
    if (auto it = byParent.find(parent); it != byParent.end())
      if (auto live = it->second.lock()) return live;
    if (byParent.size() >= 64) std::erase_if(byParent, [](const auto& e) { return e.second.expired(); });
    auto made = std::make_shared<ParentWatch>(parent);
    byParent[parent] = made;
    return made;
  }
};
}  // namespace

void ScreenPlacement::Link() {
  world_ = &world();
  // An element that holds a canvas itself may be its own root: it is placed by the walk.
  const bool ownCanvas = GetComponent<Canvas>() != nullptr;
  ParentWatches& watches = world_->Service<ParentWatches>();  // before the revision is read
  watch_ = ownCanvas ? nullptr : watches.For(transform().parent());
  linkedAt_ = world_->structureRevision();
}

bool ScreenPlacement::Linked() const {
  return applied_ && watch_ && world_->structureRevision() == linkedAt_;
}

void ScreenPlacement::LateUpdate() {
  if (!Linked() || watch_->Changes(*world_) != watchSeen_) Apply();
  // In place: asleep until the watch sees a change (an element with no watch looks every frame).
  if (Linked()) {
    if (watch_->AddSleeper(*this)) world_->Service<ParentWatches>().armed.push_back(watch_);
    SetLateUpdateAsleep(true);
  }
}

void ScreenPlacement::Apply() {
  SetLateUpdateAsleep(false);  // the next LateUpdate settles it with the watch it has now
  if (!world_ || linkedAt_ != world_->structureRevision()) Link();
  if (watch_) watchSeen_ = watch_->Changes(*world_);
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const bool wide = OnLandscapeCanvas(*this);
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
