// physics2d.cpp - the 2D trigger world: registration, the sort-and-sweep broadphase, the
// pair diff and the enter/exit callbacks. Depends on: engine, collider2d.h, pose.h.
//
// Why it is built this way:
// - Colliders keep a slot in a table; every registration gets a fresh, increasing id, and
//   pairs are ordered by (lower id, higher id). Enter and exit callbacks therefore come in
//   registration order, the same on every run and on every device.
// - Most of a board stands still. Each step a collider's placement (its own local values,
//   its parent's world pose, size, offset, trigger flag) is compared with the last step's;
//   only colliders whose placement changed get new bounds and look for partners. Pairs of
//   two colliders that both stood still are kept as they were.
// - The broadphase keeps one proxy per collider sorted by its left edge (an insertion sort
//   restores the order in about linear time). A moved collider's partners lie between
//   "left edge minus the widest box" and its own right edge, found by binary search.
// - Callbacks can disable, destroy or create colliders. Every callback list is built first,
//   holding handles, and the tables are never touched while game code runs.
// - A collider that leaves the world (disabled, deactivated, destroyed) takes its pairs
//   with it; their exits are owed and delivered at the next fixed step. When the collider
//   is destroyed, that step would come too late to name it as `other`, so its owed exits
//   go out from its OnDestroy while it still exists, to the objects that stay.
#include "platform/physics2d/physics2d.h"

#include <algorithm>
#include <cstdint>

#include "platform/physics2d/pose.h"

namespace ys {

namespace {

// What a box's bounds are made of; equal placements give equal bounds. Compared with ==,
// so a NaN placement counts as moved every step (and overlaps nothing).
struct Placement {
  physics2d::Pose local;   // the collider object's local values
  physics2d::Pose parent;  // its parent's world pose (identity at the root)
  glm::vec2 size{0.0f}, offset{0.0f};
  const Transform* parentTransform = nullptr;
};

struct Entry {
  Collider2D* collider = nullptr;
  BoxCollider2D* box = nullptr;  // set when the collider is a box: its bounds use the parent cache
  const Transform* transform = nullptr;
  uint64_t id = 0;               // 0: free slot
  Placement placement;
  bool placed = false;           // `placement` and the proxy's bounds are valid
};

struct Proxy {
  float minX, maxX, minY, maxY;
  uint32_t slot;
  bool trigger;
  bool moved;  // placement or trigger flag changed this step (or newly registered)
  const GameObject* object;
};

struct Pair {
  uint64_t lo, hi;         // registration ids, lo < hi
  uint32_t slotLo, slotHi;
  bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
};

// One enter or exit of a pair, `a` being the earlier registered collider.
struct Event {
  Ref<Collider2D> a, b;
};

bool SamePose(const physics2d::Pose& a, const physics2d::Pose& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// Direct-mapped cache of parent poses for one step: siblings share their parent's pose.
// It also tells whether a parent's pose is the one it had in the step before, so that
// children of a board that stands still need not compare it themselves.
class PoseCache {
 public:
  struct Result {
    const physics2d::Pose& pose;
    bool sameAsLastStep;
  };
  Result Get(const Transform& t) {
    const size_t i = (reinterpret_cast<uintptr_t>(&t) >> 4) % kSize;
    Slot& s = slots_[i];
    if (s.key != &t || s.epoch != epoch_) {
      const physics2d::Pose pose = physics2d::WorldPose(t);
      s.same = s.key == &t && s.epoch + 1 == epoch_ && SamePose(s.pose, pose);
      s.key = &t;
      s.epoch = epoch_;
      s.pose = pose;
    }
    return {s.pose, s.same};
  }
  void NextStep() { ++epoch_; }

 private:
  struct Slot {
    const Transform* key = nullptr;
    uint64_t epoch = 0;
    physics2d::Pose pose;
    bool same = false;
  };
  static constexpr size_t kSize = 64;
  Slot slots_[kSize];
  uint64_t epoch_ = 1;
};

}  // namespace

struct Physics2D::Impl {
  std::vector<Entry> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<Proxy> proxies;  // sorted by minX after each step
  std::vector<Pair> pairs;     // overlapping pairs found by the last step, sorted
  std::vector<Pair> found, kept, ended;
  std::vector<uint8_t> movedSlot;
  std::vector<Event> owed;     // exits of colliders that left the world since the last step
  uint64_t nextId = 1;
  size_t count = 0;
  float widest = 0;            // widest proxy on x, bounds the backward search
  const Scene* unloadingScene = nullptr;  // the scene being torn down by a load, if any
  PoseCache poses;

  [[nodiscard]] bool ObjectDying(const GameObject& g) const {
    return g.pendingDestroy() || (unloadingScene && g.scene() == unloadingScene);
  }

  // Calls the hook on every behaviour of `self`'s object, disabled ones included; the
  // object's components may change meanwhile, so each step re-checks by handle and index.
  void Notify(Collider2D& self, Collider2D& other, bool enter) const {
    Ref<GameObject> obj(&self.gameObject());
    Ref<Collider2D> otherRef(&other);
    if (ObjectDying(*obj)) return;  // a destroyed object's callbacks are skipped
    const size_t n = obj->components().size();
    for (size_t i = 0; i < n; ++i) {
      GameObject* g = obj.get();
      Collider2D* o = otherRef.get();
      if (!g || !o || i >= g->components().size()) return;
      auto* b = dynamic_cast<Behaviour*>(g->components()[i].get());
      if (!b || b->pendingDestroy()) continue;
      if (enter) b->OnTriggerEnter2D(*o);
      else b->OnTriggerExit2D(*o);
    }
  }

  void Deliver(const Event& e, bool enter) const {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) return;  // one side is gone: there is no `other` left to name
    Notify(*a, *b, enter);
    a = e.a.get();
    b = e.b.get();
    if (a && b) Notify(*b, *a, enter);
  }

  // Refreshes the bounds of the colliders that moved and marks them; re-sorts the proxies.
  void UpdateProxies() {
    poses.NextStep();
    movedSlot.assign(slots.size(), 0);
    float wide = 0;
    for (Proxy& p : proxies) {
      Entry& e = slots[p.slot];
      const bool trigger = e.collider->isTrigger;
      bool changed = !e.placed || trigger != p.trigger;
      Bounds2D b{{p.minX, p.minY}, {p.maxX, p.maxY}};
      if (e.box) {
        const Transform& t = *e.transform;
        Placement& was = e.placement;
        const Transform* parent = t.parent();
        bool same = e.placed && parent == was.parentTransform && t.localPosition == was.local.position &&
                    t.localRotation == was.local.rotation && t.localScale == was.local.scale &&
                    e.box->size == was.size && e.box->offset == was.offset;
        if (same && parent) {
          const auto got = poses.Get(*parent);
          same = got.sameAsLastStep || SamePose(got.pose, was.parent);
        }
        if (!same) {
          was.local = {t.localPosition, t.localRotation, t.localScale};
          was.parentTransform = parent;
          was.parent = parent ? poses.Get(*parent).pose : physics2d::Pose{};
          was.size = e.box->size;
          was.offset = e.box->offset;
          b = physics2d::BoxBounds(parent ? physics2d::Compose(was.parent, t) : was.local, was.size, was.offset);
          changed = true;
        }
      } else {
        b = e.collider->worldBounds();
        changed = changed || b.min != glm::vec2(p.minX, p.minY) || b.max != glm::vec2(p.maxX, p.maxY);
      }
      e.placed = true;
      p.minX = b.min.x;
      p.maxX = b.max.x;
      p.minY = b.min.y;
      p.maxY = b.max.y;
      p.trigger = trigger;
      p.moved = changed;
      if (changed) movedSlot[p.slot] = 1;
      wide = std::max(wide, p.maxX - p.minX);
    }
    widest = wide;
    // Insertion sort: the order of the last step is nearly right.
    for (size_t i = 1; i < proxies.size(); ++i) {
      if (!(proxies[i].minX < proxies[i - 1].minX)) continue;
      Proxy p = proxies[i];
      size_t j = i;
      while (j > 0 && p.minX < proxies[j - 1].minX) {
        proxies[j] = proxies[j - 1];
        --j;
      }
      proxies[j] = p;
    }
  }

  void AddPair(const Proxy& p, const Proxy& q, std::vector<Pair>& out) const {
    const uint64_t ip = slots[p.slot].id, iq = slots[q.slot].id;
    if (ip < iq) out.push_back({ip, iq, p.slot, q.slot});
    else out.push_back({iq, ip, q.slot, p.slot});
  }

  // Overlapping pairs with at least one trigger and at least one moved collider, two
  // colliders of one object excepted; sorted.
  void FindMovedPairs(std::vector<Pair>& out) const {
    out.clear();
    const size_t n = proxies.size();
    for (size_t i = 0; i < n; ++i) {
      const Proxy& p = proxies[i];
      if (!p.moved) continue;
      // Everything whose left edge lies in [p.minX - widest, p.maxX] may reach p.
      const float from = p.minX - widest;
      size_t j = static_cast<size_t>(std::lower_bound(proxies.begin(), proxies.end(), from,
                                                      [](const Proxy& a, float x) { return a.minX < x; }) -
                                     proxies.begin());
      for (; j < n && proxies[j].minX <= p.maxX; ++j) {
        const Proxy& q = proxies[j];
        if (j == i || (q.moved && j < i)) continue;  // a pair of two moved ones is found once
        if (!(p.trigger || q.trigger) || p.object == q.object) continue;
        if (q.maxX < p.minX || p.minY > q.maxY || q.minY > p.maxY) continue;
        AddPair(p, q, out);
      }
    }
    std::sort(out.begin(), out.end());
  }

  [[nodiscard]] Event MakeEvent(const Pair& p) const {
    return {Ref<Collider2D>(slots[p.slotLo].collider), Ref<Collider2D>(slots[p.slotHi].collider)};
  }
};

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

size_t Physics2D::colliderCount() const { return impl_->count; }

void Physics2D::Register(Collider2D& c) {
  if (c.physicsSlot_ >= 0) return;
  Impl& m = *impl_;
  uint32_t slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(m.slots.size());
    m.slots.emplace_back();
  }
  m.slots[slot] = {};
  m.slots[slot].collider = &c;
  m.slots[slot].box = dynamic_cast<BoxCollider2D*>(&c);
  m.slots[slot].transform = &c.transform();
  m.slots[slot].id = m.nextId++;
  c.physicsSlot_ = static_cast<int>(slot);
  // Bounds are filled in by the next step; until then the proxy overlaps nothing.
  m.proxies.push_back({1.0f, -1.0f, 1.0f, -1.0f, slot, c.isTrigger, true, &c.gameObject()});
  ++m.count;
}

void Physics2D::Unregister(Collider2D& c) {
  if (c.physicsSlot_ < 0) return;
  Impl& m = *impl_;
  const auto slot = static_cast<uint32_t>(c.physicsSlot_);
  const uint64_t id = m.slots[slot].id;
  // Its pairs end now; their exits are owed to the next step.
  auto ends = std::stable_partition(m.pairs.begin(), m.pairs.end(),
                                    [id](const Pair& p) { return p.lo != id && p.hi != id; });
  for (auto it = ends; it != m.pairs.end(); ++it) m.owed.push_back(m.MakeEvent(*it));
  m.pairs.erase(ends, m.pairs.end());
  m.proxies.erase(std::find_if(m.proxies.begin(), m.proxies.end(), [slot](const Proxy& p) { return p.slot == slot; }));
  m.slots[slot] = {};
  m.freeSlots.push_back(slot);
  c.physicsSlot_ = -1;
  --m.count;
}

void Physics2D::ColliderDestroyed(Collider2D& c) {
  Impl& m = *impl_;
  Unregister(c);
  // Outside a Destroy or a scene load (the World itself going away) nobody is told.
  if (!c.pendingDestroy() && !m.ObjectDying(c.gameObject())) return;
  std::vector<Event> now;
  auto keep = std::stable_partition(m.owed.begin(), m.owed.end(), [&c](const Event& e) {
    return e.a.get() != &c && e.b.get() != &c;
  });
  now.assign(keep, m.owed.end());
  m.owed.erase(keep, m.owed.end());
  for (const Event& e : now) m.Deliver(e, false);
}

void Physics2D::OnSceneUnload(World& w) { impl_->unloadingScene = &w.activeScene(); }

void Physics2D::OnFixedStep(World&, float) {
  Impl& m = *impl_;
  m.unloadingScene = nullptr;
  std::vector<Event> owed;
  owed.swap(m.owed);

  m.UpdateProxies();
  m.FindMovedPairs(m.found);

  // Old pairs with a moved collider are re-decided: gone ones exit, new ones enter. Pairs
  // of two colliders that stood still stay as they were.
  m.kept.clear();
  m.ended.clear();
  for (const Pair& p : m.pairs) (m.movedSlot[p.slotLo] || m.movedSlot[p.slotHi] ? m.ended : m.kept).push_back(p);
  std::vector<Event> exits, enters;
  size_t i = 0, j = 0;
  const auto& old = m.ended;
  const auto& now = m.found;
  while (i < old.size() || j < now.size()) {
    if (j == now.size() || (i < old.size() && old[i] < now[j])) {
      exits.push_back(m.MakeEvent(old[i++]));
    } else if (i == old.size() || now[j] < old[i]) {
      enters.push_back(m.MakeEvent(now[j++]));
    } else {
      ++i;
      ++j;
    }
  }
  m.pairs.clear();
  std::merge(m.kept.begin(), m.kept.end(), m.found.begin(), m.found.end(), std::back_inserter(m.pairs));

  // Exits before enters, so that a token moving from one square to the next leaves the
  // first before it is counted on the second.
  for (const Event& e : owed) m.Deliver(e, false);
  for (const Event& e : exits) m.Deliver(e, false);
  for (const Event& e : enters) m.Deliver(e, true);
}

std::vector<Collider2D*> Physics2D::Touching(const Collider2D& c) const {
  std::vector<Collider2D*> out;
  if (c.physicsSlot_ < 0) return out;
  const auto slot = static_cast<uint32_t>(c.physicsSlot_);
  for (const Pair& p : impl_->pairs) {
    if (p.slotLo == slot) out.push_back(impl_->slots[p.slotHi].collider);
    else if (p.slotHi == slot) out.push_back(impl_->slots[p.slotLo].collider);
  }
  return out;
}

}  // namespace ys
