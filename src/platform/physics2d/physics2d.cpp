// physics2d.cpp - the 2D trigger world: registration, the sort-and-sweep broadphase, the
// pair diff and the enter/exit callbacks. Depends on: engine, collider2d.h, pose.h.
//
// Why it is built this way:
// - Colliders keep a slot in a table; every registration gets a fresh, increasing id, and
//   pairs are ordered by (lower id, higher id). Enter and exit callbacks therefore come in
//   registration order, the same on every run and on every device.
// - The broadphase keeps one proxy per collider sorted by its left edge. Boards barely
//   move between steps, so an insertion sort restores the order in about linear time and
//   the sweep only compares boxes whose x ranges meet.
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

struct Entry {
  Collider2D* collider = nullptr;
  BoxCollider2D* box = nullptr;  // set when the collider is a box: its bounds use the parent cache
  uint64_t id = 0;               // 0: free slot
};

struct Proxy {
  float minX, maxX, minY, maxY;
  uint32_t slot;
  bool trigger;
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

// Direct-mapped cache of parent poses for one step: siblings share their parent's pose.
class PoseCache {
 public:
  const physics2d::Pose& Get(const Transform& t) {
    const size_t i = (reinterpret_cast<uintptr_t>(&t) >> 4) % kSize;
    if (keys_[i] != &t || epochs_[i] != epoch_) {
      keys_[i] = &t;
      epochs_[i] = epoch_;
      poses_[i] = physics2d::WorldPose(t);
    }
    return poses_[i];
  }
  void NextStep() { ++epoch_; }

 private:
  static constexpr size_t kSize = 64;
  const Transform* keys_[kSize] = {};
  uint64_t epochs_[kSize] = {};
  physics2d::Pose poses_[kSize];
  uint64_t epoch_ = 1;
};

}  // namespace

struct Physics2D::Impl {
  std::vector<Entry> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<Proxy> proxies;  // sorted by minX after each step
  std::vector<Pair> pairs;     // overlapping pairs found by the last step, sorted
  std::vector<Pair> scratch;
  std::vector<Event> owed;     // exits of colliders that left the world since the last step
  uint64_t nextId = 1;
  size_t count = 0;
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

  // Refreshes every proxy's bounds and trigger flag from its collider.
  void UpdateProxies() {
    poses.NextStep();
    for (Proxy& p : proxies) {
      const Entry& e = slots[p.slot];
      Bounds2D b;
      if (e.box) {
        const Transform& t = e.box->transform();
        const physics2d::Pose pose = t.parent() ? physics2d::Compose(poses.Get(*t.parent()), t)
                                                : physics2d::Pose{t.localPosition, t.localRotation, t.localScale};
        b = physics2d::BoxBounds(pose, e.box->size, e.box->offset);
      } else {
        b = e.collider->worldBounds();
      }
      p.minX = b.min.x;
      p.maxX = b.max.x;
      p.minY = b.min.y;
      p.maxY = b.max.y;
      p.trigger = e.collider->isTrigger;
      p.object = &e.collider->gameObject();
    }
    // Insertion sort: the order of the last step is nearly right.
    for (size_t i = 1; i < proxies.size(); ++i) {
      Proxy p = proxies[i];
      size_t j = i;
      while (j > 0 && p.minX < proxies[j - 1].minX) {
        proxies[j] = proxies[j - 1];
        --j;
      }
      proxies[j] = p;
    }
  }

  // Overlapping pairs with at least one trigger, two colliders of one object excepted.
  void FindPairs(std::vector<Pair>& out) const {
    out.clear();
    const size_t n = proxies.size();
    for (size_t i = 0; i < n; ++i) {
      const Proxy& p = proxies[i];
      for (size_t j = i + 1; j < n && proxies[j].minX <= p.maxX; ++j) {
        const Proxy& q = proxies[j];
        if (!(p.trigger || q.trigger) || p.object == q.object) continue;
        if (p.minY > q.maxY || q.minY > p.maxY) continue;
        const uint64_t ip = slots[p.slot].id, iq = slots[q.slot].id;
        if (ip < iq) out.push_back({ip, iq, p.slot, q.slot});
        else out.push_back({iq, ip, q.slot, p.slot});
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
  m.slots[slot] = {&c, dynamic_cast<BoxCollider2D*>(&c), m.nextId++};
  c.physicsSlot_ = static_cast<int>(slot);
  // Bounds are filled in by the next step; until then the proxy overlaps nothing.
  m.proxies.push_back({1.0f, -1.0f, 1.0f, -1.0f, slot, c.isTrigger, &c.gameObject()});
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
  m.FindPairs(m.scratch);

  // Merge the old and new sorted pair lists: only-old pairs exit, only-new pairs enter.
  std::vector<Event> exits, enters;
  size_t i = 0, j = 0;
  const auto& old = m.pairs;
  const auto& now = m.scratch;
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
  m.pairs.swap(m.scratch);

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
