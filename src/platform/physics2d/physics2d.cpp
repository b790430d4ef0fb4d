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
//   two colliders that both stood still are kept as they were. A step in which nothing
//   moved and no exit is owed ends there: no sort, no search, no pair diff.
// - The parents of colliders (a board, a square container, a colour group) are shared, so
//   each one is checked once per step, not once per child: a node per parent transform keeps
//   its local values and world pose, validated up the chain by comparing local values (a
//   handful of compares, no matrix or quaternion work). A node's version moves on only when
//   its world pose really changed; a collider remembers the version its bounds were made
//   from. Nodes are found by the live parent pointer and trust nothing but the values they
//   compare, so a node whose transform died and whose address came back does no harm.
// - Static boxes (squares) that share a parent form a group made from that parent's node
//   and version: while the version stands, no box of the group is looked at. When it moves
//   on, every box of the group is placed again, and one that no longer belongs leaves.
// - Most steps nothing moves at all. After a step that looked at everything, the transforms
//   its placement rested on (the loose boxes, the parents of groups and every ancestor of
//   both) are listed with the values seen. The next step first runs down that list: when
//   every value is still the same and no collider came, went or had a setting written (its
//   settings report their writes), nothing can have moved and the step ends there, without
//   reading a collider or walking the nodes. When only loose boxes changed their own local
//   values (a token walking) or boxes joined (a token arriving), those boxes alone are placed
//   and listed: the nodes are as the list found them. The list runs from the boxes up: an
//   ancestor is read only after
//   a transform known to be alive was found still under it, and any other difference ends
//   the check, so a transform that died since is never read.
// - Local values are compared bit for bit: equal bits are equal floats. The only floats that
//   differ in bits but compare equal are +0 and -0; such a change re-decides the pairs with
//   the same bounds, which gives the same pairs. A NaN placement never overlaps anything.
// - The broadphase keeps one proxy per collider sorted by its left edge (an insertion sort
//   restores the order in about linear time). A moved collider's partners lie between
//   "left edge minus the widest box" and its own right edge, found by binary search. Each
//   collider's place in that order is kept, so a step touches the proxies of the colliders
//   that moved, not all of them.
// - Callbacks can disable, destroy or create colliders. Every callback list is built first,
//   holding handles, and the tables are never touched while game code runs.
// - A collider that leaves the world (disabled, deactivated, destroyed) takes its pairs
//   with it; their exits are owed and delivered at the next fixed step. When the collider
//   is destroyed, that step would come too late to name it as `other`, so its owed exits
//   go out from its OnDestroy while it still exists, to the objects that stay.
#include "platform/physics2d/physics2d.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/physics2d/pose.h"

namespace ys {

namespace {

// A transform's local values as last seen.
struct LocalValues {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

static_assert(sizeof(glm::vec2) == 8 && sizeof(glm::vec3) == 12 && sizeof(glm::quat) == 16);

// The bits of 8 or 4 bytes at `p` (memcpy: no alignment or aliasing assumptions).
[[nodiscard]] inline uint64_t Bits8(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
[[nodiscard]] inline uint32_t Bits4(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Non-zero when two vec2, vec3 or quat differ in any bit; folded with | so that a whole
// placement is decided by one branch.
[[nodiscard]] inline uint64_t Diff(const glm::vec2& a, const glm::vec2& b) { return Bits8(&a) ^ Bits8(&b); }
[[nodiscard]] inline uint64_t Diff(const glm::vec3& a, const glm::vec3& b) {
  return (Bits8(&a) ^ Bits8(&b)) | (Bits4(&a.z) ^ Bits4(&b.z));
}
[[nodiscard]] inline uint64_t Diff(const glm::quat& a, const glm::quat& b) {
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  return (Bits8(pa) ^ Bits8(pb)) | (Bits8(pa + 8) ^ Bits8(pb + 8));
}

// Bit-equal local values (see the note at the top of the file).
[[nodiscard]] inline bool SameLocal(const LocalValues& was, const Transform& t) {
  return (Diff(was.position, t.localPosition) | Diff(was.rotation, t.localRotation) | Diff(was.scale, t.localScale)) == 0;
}

inline void Remember(LocalValues& was, const Transform& t) {
  was.position = t.localPosition;
  was.rotation = t.localRotation;
  was.scale = t.localScale;
}

bool SamePose(const physics2d::Pose& a, const physics2d::Pose& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// A transform that is the parent (or an ancestor of the parent) of a collider.
struct Node {
  const Transform* transform = nullptr;
  const Transform* parent = nullptr;  // the transform's parent when last checked
  int parentNode = -1;
  uint32_t parentVersion = 0;
  uint32_t version = 0;               // moves on whenever `world` changes
  uint64_t checked = 0;               // the step it was last brought up to date in
  bool valid = false;
  LocalValues local;
  physics2d::Pose world;
};

struct Entry {
  Collider2D* collider = nullptr;
  uint64_t id = 0;               // 0: free slot
  int watch = -1;                // a box: its index in `boxes`; -1 for other shapes
  bool trigger = false;          // the trigger flag of the last step (colliders of other shapes)
  bool placed = false;           // bounds are valid (colliders of other shapes)
  Bounds2D bounds;
};

// What a box's bounds were made from, packed densely so that the per-step check of a box
// that stood still reads one record and the two objects it compares against.
struct BoxWatch {
  const Transform* transform = nullptr;
  const BoxCollider2D* box = nullptr;
  const Transform* parent = nullptr;
  int parentNode = -1;
  uint32_t parentVersion = 0;
  uint32_t slot = 0;
  bool trigger = false;
  bool placed = false;  // the placement below and the bounds are valid
  bool still = false;   // the collider is static: only its parent's pose can move it
  bool grouped = false; // one of a StillGroup's members, not in the loose list
  LocalValues local;
  glm::vec2 size{0.0f}, offset{0.0f};
};

// Static boxes placed from one parent node at one version of its pose (slots).
struct StillGroup {
  int node = -1;
  uint32_t version = 0;
  std::vector<uint32_t> members;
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

}  // namespace

struct Physics2D::Impl {
  std::vector<Entry> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<BoxWatch> boxes;  // every registered box, in no particular order
  std::vector<uint32_t> loose;  // slots of the boxes not in a group, looked at every step
  std::vector<StillGroup> groups;
  std::vector<uint32_t> others; // slots of registered colliders that are not boxes
  std::vector<Proxy> proxies;  // sorted by minX after each step that moved something
  std::vector<uint32_t> proxyAt;  // by slot: the index of its proxy
  std::vector<Pair> pairs;     // overlapping pairs found by the last step, sorted
  std::vector<Pair> found, kept, ended;
  std::vector<uint8_t> movedSlot;   // by slot, this step
  std::vector<uint32_t> movedList;  // the slots marked in movedSlot
  std::vector<Event> owed;     // exits of colliders that left the world since the last step
  std::vector<Event> exits, enters;
  std::vector<Node> nodes;
  std::unordered_map<const Transform*, int> nodeIndex;
  uint64_t step = 0;
  uint64_t nextId = 1;
  size_t count = 0;
  float widest = 0;            // widest proxy on x, bounds the backward search
  bool widestGone = false;     // a proxy left: the widest may be narrower now
  const Scene* unloadingScene = nullptr;  // the scene being torn down by a load, if any

  // The idle check (see the note at the top of the file).
  struct Watched {
    const Transform* transform;
    const Transform* parent;
    LocalValues local;
  };
  std::vector<Watched> watched;    // loose boxes (in `loose` order), group parents, ancestors
  size_t looseListed = 0;          // the loose boxes at the head of `watched`
  std::vector<uint32_t> changed;   // entries of loose boxes whose local values changed
  std::vector<uint32_t> added;     // slots of boxes registered since, not yet listed
  std::vector<int> watchedParent;  // node of each watched transform's parent, -1 for none
  std::vector<uint64_t> nodeListed;  // by node: the step it was put on the list in
  bool settled = false;            // the list describes the colliders as they are now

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
      Behaviour* b = g->components()[i]->AsBehaviour();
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

  // The node of a live transform, made on first sight.
  int NodeOf(const Transform& t) {
    auto [it, added] = nodeIndex.try_emplace(&t, static_cast<int>(nodes.size()));
    if (added) {
      nodes.emplace_back();
      nodes.back().transform = &t;
    }
    return it->second;
  }

  // `cached` when it still names the node of `t`, else the node found by pointer.
  int NodeOf(const Transform& t, int cached) {
    return cached >= 0 && nodes[static_cast<size_t>(cached)].transform == &t ? cached : NodeOf(t);
  }

  // Brings a node's world pose up to date for this step, its ancestors first.
  void Check(int n) {
    if (nodes[static_cast<size_t>(n)].checked != step) Refresh(n);
  }
  void Refresh(int n) {
    const Transform& t = *nodes[static_cast<size_t>(n)].transform;
    const Transform* p = t.parent();
    int pn = -1;
    uint32_t pv = 0;
    if (p) {
      pn = NodeOf(*p, nodes[static_cast<size_t>(n)].parentNode);  // may grow `nodes`
      Check(pn);
      pv = nodes[static_cast<size_t>(pn)].version;
    }
    Node& d = nodes[static_cast<size_t>(n)];
    d.checked = step;
    if (d.valid && d.parent == p && d.parentNode == pn && d.parentVersion == pv && SameLocal(d.local, t)) return;
    const physics2d::Pose world =
        p ? physics2d::Compose(nodes[static_cast<size_t>(pn)].world, t)
          : physics2d::Pose{t.localPosition, t.localRotation, t.localScale};
    if (!d.valid || !SamePose(world, d.world)) {
      d.world = world;
      ++d.version;
    }
    d.valid = true;
    Remember(d.local, t);
    d.parent = p;
    d.parentNode = pn;
    d.parentVersion = pv;
  }

  // Nodes of parents that have no colliders any more pile up over scene loads; they are
  // dropped when they outnumber the colliders well. Every box then re-checks its parent.
  void TrimNodes() {
    if (nodes.size() <= 64 + 4 * count) return;
    nodes.clear();
    nodeIndex.clear();
    for (BoxWatch& b : boxes) {
      b.parentNode = -1;
      b.grouped = false;
    }
    for (StillGroup& g : groups) loose.insert(loose.end(), g.members.begin(), g.members.end());
    groups.clear();
  }

  BoxWatch& WatchOf(uint32_t slot) { return boxes[static_cast<size_t>(slots[slot].watch)]; }

  // A box placed as static from its parent's node joins the group of that node and version.
  // Every group's version is the node's version of this step when boxes join.
  void Join(BoxWatch& w) {
    for (StillGroup& g : groups)
      if (g.node == w.parentNode) {
        g.members.push_back(w.slot);
        w.grouped = true;
        return;
      }
    groups.push_back({w.parentNode, w.parentVersion, {w.slot}});
    w.grouped = true;
  }
  [[nodiscard]] static bool Groupable(const BoxWatch& w) { return w.still && w.placed && w.parentNode >= 0; }

  void Leave(uint32_t slot) {
    for (size_t g = 0; g < groups.size(); ++g) {
      auto& m = groups[g].members;
      auto it = std::find(m.begin(), m.end(), slot);
      if (it == m.end()) continue;
      m.erase(it);
      if (m.empty()) groups.erase(groups.begin() + static_cast<long>(g));
      return;
    }
  }

  // The boxes of every group whose parent moved are placed again; those that stay static
  // under the same node stay, the others go to the loose list.
  void PlaceGroups() {
    for (size_t g = 0; g < groups.size(); ++g) {
      Check(groups[g].node);
      const uint32_t version = nodes[static_cast<size_t>(groups[g].node)].version;
      if (version == groups[g].version) continue;
      StillGroup& grp = groups[g];
      grp.version = version;
      for (size_t i = 0; i < grp.members.size();) {
        const uint32_t slot = grp.members[i];
        BoxWatch& w = WatchOf(slot);
        if (PlaceBox(w)) MarkMoved(slot);
        if (Groupable(w) && w.parentNode == grp.node) {
          ++i;
          continue;
        }
        w.grouped = false;
        loose.push_back(slot);
        grp.members.erase(grp.members.begin() + static_cast<long>(i));
      }
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const StillGroup& g) { return g.members.empty(); }),
                 groups.end());
  }

  void MarkMoved(uint32_t slot) {
    if (movedSlot[slot]) return;
    movedSlot[slot] = 1;
    movedList.push_back(slot);
  }

  // Whether a box's placement (trigger flag, parent, parent pose, size, offset, local
  // values) changed since its bounds were made; new bounds if so. The common case, a box
  // that stood still, is decided by one branch on the folded differences.
  bool PlaceBox(BoxWatch& w) {
    if (w.still && w.placed && w.parentNode >= 0) {
      // A static box is not read at all: its parent's node alone says whether it moved.
      Check(w.parentNode);
      if (nodes[static_cast<size_t>(w.parentNode)].version == w.parentVersion) return false;
    }
    const Transform& t = *w.transform;
    const BoxCollider2D& box = *w.box;
    const Transform* parent = t.parent();
    uint64_t diff = static_cast<uint64_t>(!w.placed) | static_cast<uint64_t>(box.isTrigger != w.trigger) |
                    static_cast<uint64_t>(parent != w.parent);
    if (parent && parent == w.parent && w.parentNode >= 0) {
      // While `parent` is unchanged, the node at that index is its node (nodes are only ever
      // dropped all together, and then every box forgets its index). A changed parent is a
      // move already, and the old one may be gone: its node is not looked at.
      Check(w.parentNode);
      diff |= nodes[static_cast<size_t>(w.parentNode)].version != w.parentVersion;
    } else {
      diff |= parent != nullptr;
    }
    diff |= Diff(w.size, box.size) | Diff(w.offset, box.offset) | Diff(w.local.position, t.localPosition) |
            Diff(w.local.rotation, t.localRotation) | Diff(w.local.scale, t.localScale);
    if (diff == 0) return false;

    int pn = -1;
    uint32_t pv = 0;
    if (parent) {
      pn = NodeOf(*parent, w.parentNode);
      Check(pn);
      pv = nodes[static_cast<size_t>(pn)].version;
    }
    Remember(w.local, t);
    w.size = box.size;
    w.offset = box.offset;
    w.parent = parent;
    w.parentNode = pn;
    w.parentVersion = pv;
    w.trigger = box.isTrigger;
    w.still = box.isStatic && parent;
    w.placed = true;
    const physics2d::Pose pose = parent ? physics2d::Compose(nodes[static_cast<size_t>(pn)].world, t)
                                        : physics2d::Pose{t.localPosition, t.localRotation, t.localScale};
    Entry& e = slots[w.slot];
    e.bounds = physics2d::BoxBounds(pose, w.size, w.offset);
    e.trigger = w.trigger;
    return true;
  }

  // Lists what this step's placement rested on, for the next step's idle check.
  void Settle() {
    watched.clear();
    watchedParent.clear();
    added.clear();
    settled = others.empty();
    if (!settled) return;
    for (uint32_t slot : loose) {
      const BoxWatch& w = WatchOf(slot);
      watched.push_back({w.transform, w.parent, w.local});
      watchedParent.push_back(w.parentNode);
    }
    looseListed = loose.size();
    for (const StillGroup& g : groups) ListNode(g.node);
    ListAncestors(0);
  }

  // Lists node `n` once per full placement. Nodes checked in this step are exactly the
  // listed ones: their values were compared by this step's scan or placed by this step.
  void ListNode(int n) {
    if (nodeListed.size() < nodes.size()) nodeListed.resize(nodes.size(), 0);
    if (nodeListed[static_cast<size_t>(n)] == step) return;
    nodeListed[static_cast<size_t>(n)] = step;
    const Node& d = nodes[static_cast<size_t>(n)];
    watched.push_back({d.transform, d.parent, d.local});
    watchedParent.push_back(d.parent ? d.parentNode : -1);
  }
  // Each entry from `from` on brings its parent's node; those bring theirs in turn.
  void ListAncestors(size_t from) {
    for (size_t i = from; i < watched.size(); ++i)
      if (watchedParent[i] >= 0) ListNode(watchedParent[i]);
  }

  // What changed since the list was made (see Settle).
  enum class Since { kNothing, kLooseBoxes, kMore };
  Since Scan() {
    if (!settled) return Since::kMore;
    const size_t n = watched.size();
    size_t i = 0;
    // The transforms lie all over the scene and seldom in a near cache after a frame of game
    // code: asking for them all first lets their reads overlap. A prefetch reads nothing, so
    // one of a transform that died since does no harm.
    for (const Watched& e : watched) __builtin_prefetch(&e.transform->localScale);
    // Most steps end in this loop.
    while (i < n && watched[i].transform->parent() == watched[i].parent && SameLocal(watched[i].local, *watched[i].transform))
      ++i;
    if (i == n) return Since::kNothing;
    changed.clear();
    for (; i < n; ++i) {
      const Watched& e = watched[i];
      if (e.transform->parent() != e.parent) return Since::kMore;
      if (!SameLocal(e.local, *e.transform)) {
        if (i >= looseListed) return Since::kMore;
        changed.push_back(static_cast<uint32_t>(i));
      }
    }
    return Since::kLooseBoxes;
  }

  // After a scan that found nothing but loose boxes changed (`changed`, when `since` says so),
  // places those and the boxes added since, alone: every other transform the list names is
  // as it was, so the nodes and groups stand. The added boxes join the list with the nodes
  // they bring. False, having changed nothing, when one of them is static and would join a
  // group: a full placement does that.
  bool PlaceNarrow(Since since) {
    if (since == Since::kLooseBoxes)
      for (uint32_t i : changed)
        if (WatchOf(loose[i]).box->isStatic) return false;
    for (uint32_t slot : added)
      if (WatchOf(slot).box->isStatic) return false;
    if (since == Since::kLooseBoxes)
      for (uint32_t i : changed) {
        const uint32_t slot = loose[i];
        BoxWatch& w = WatchOf(slot);
        if (PlaceBox(w)) MarkMoved(slot);
        watched[i].local = w.local;
      }
    // The added boxes follow the listed ones in `loose`, in the order they came.
    for (uint32_t slot : added) {
      BoxWatch& w = WatchOf(slot);
      if (PlaceBox(w)) MarkMoved(slot);
      watched.insert(watched.begin() + static_cast<long>(looseListed), {w.transform, w.parent, w.local});
      watchedParent.insert(watchedParent.begin() + static_cast<long>(looseListed), w.parentNode);
      ++looseListed;
      const size_t from = watched.size();
      if (w.parentNode >= 0) ListNode(w.parentNode);
      ListAncestors(from);
    }
    added.clear();
    return true;
  }

  void ClearMoved() {
    for (uint32_t s : movedList) {
      movedSlot[s] = 0;
      // A collider that left since has no proxy; one that took its slot starts unmoved.
      if (proxyAt[s] < proxies.size() && proxies[proxyAt[s]].slot == s) proxies[proxyAt[s]].moved = false;
    }
    movedList.clear();
  }

  // Puts `p` at index `i` of the proxies.
  void PutProxy(size_t i, const Proxy& p) {
    proxies[i] = p;
    proxyAt[p.slot] = static_cast<uint32_t>(i);
  }

  // Brings every collider's bounds up to date and marks those that moved.
  void PlaceAll() {
    ++step;
    TrimNodes();
    PlaceGroups();
    for (size_t i = 0; i < loose.size();) {
      const uint32_t slot = loose[i];
      BoxWatch& w = WatchOf(slot);
      // A box that left a group this step was placed already: it finds nothing changed here.
      if (PlaceBox(w)) MarkMoved(slot);
      if (Groupable(w)) {
        Join(w);
        loose[i] = loose.back();
        loose.pop_back();
      } else {
        ++i;
      }
    }
    for (uint32_t slot : others) {
      Entry& e = slots[slot];
      const bool trigger = e.collider->isTrigger;
      const Bounds2D b = e.collider->worldBounds();
      const bool changed = !e.placed || trigger != e.trigger || b.min != e.bounds.min || b.max != e.bounds.max;
      e.bounds = b;
      e.placed = true;
      e.trigger = trigger;
      if (changed) MarkMoved(slot);
    }
    Settle();
  }

  // Carries the bounds of the colliders that moved to the broadphase. False when nothing
  // moved: the proxies are then as they were.
  bool RefreshProxies() {
    if (movedList.empty()) return false;
    bool narrowed = widestGone;  // the widest proxy may have become narrower
    widestGone = false;
    for (uint32_t slot : movedList) {
      Proxy& p = proxies[proxyAt[slot]];
      const Entry& e = slots[slot];
      const float was = p.maxX - p.minX;
      p.minX = e.bounds.min.x;
      p.maxX = e.bounds.max.x;
      p.minY = e.bounds.min.y;
      p.maxY = e.bounds.max.y;
      p.trigger = e.trigger;
      p.moved = true;
      const float now = p.maxX - p.minX;
      if (now >= widest) widest = now;
      else if (was == widest) narrowed = true;
    }
    if (narrowed) {
      float wide = 0;
      for (const Proxy& p : proxies) wide = std::max(wide, p.maxX - p.minX);
      widest = wide;
    }
    // Insertion sort: the order of the last step is nearly right.
    for (size_t i = 1; i < proxies.size(); ++i) {
      if (!(proxies[i].minX < proxies[i - 1].minX)) continue;
      const Proxy p = proxies[i];
      size_t j = i;
      while (j > 0 && p.minX < proxies[j - 1].minX) {
        PutProxy(j, proxies[j - 1]);
        --j;
      }
      PutProxy(j, p);
    }
    return true;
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
    for (uint32_t slot : movedList) {
      const size_t i = proxyAt[slot];
      const Proxy& p = proxies[i];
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
    m.movedSlot.push_back(0);
    m.proxyAt.push_back(0);
  }
  Entry& e = m.slots[slot];
  e = {};
  e.collider = &c;
  e.id = m.nextId++;
  if (auto* box = dynamic_cast<BoxCollider2D*>(&c)) {
    e.watch = static_cast<int>(m.boxes.size());
    BoxWatch& w = m.boxes.emplace_back();
    w.transform = &c.transform();
    w.box = box;
    w.slot = slot;
    m.loose.push_back(slot);
  } else {
    m.others.push_back(slot);
  }
  c.physicsSlot_ = static_cast<int>(slot);
  // A box arriving is placed and listed by the next step alone.
  if (e.watch >= 0 && m.settled) m.added.push_back(slot);
  else m.settled = false;
  // Bounds are filled in by the next step; until then the proxy overlaps nothing.
  // It is marked as moved when the step places it.
  m.proxyAt[slot] = static_cast<uint32_t>(m.proxies.size());
  m.proxies.push_back({1.0f, -1.0f, 1.0f, -1.0f, slot, c.isTrigger, false, &c.gameObject()});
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
  const size_t at = m.proxyAt[slot];
  m.proxies.erase(m.proxies.begin() + static_cast<long>(at));
  for (size_t i = at; i < m.proxies.size(); ++i) m.proxyAt[m.proxies[i].slot] = static_cast<uint32_t>(i);
  m.widestGone = true;
  if (const int wi = m.slots[slot].watch; wi >= 0) {
    if (m.boxes[static_cast<size_t>(wi)].grouped) m.Leave(slot);
    else m.loose.erase(std::find(m.loose.begin(), m.loose.end(), slot));
    // The last watch record takes the freed place.
    if (static_cast<size_t>(wi) + 1 != m.boxes.size()) {
      m.boxes[static_cast<size_t>(wi)] = m.boxes.back();
      m.slots[m.boxes[static_cast<size_t>(wi)].slot].watch = wi;
    }
    m.boxes.pop_back();
  } else {
    m.others.erase(std::find(m.others.begin(), m.others.end(), slot));
  }
  m.slots[slot] = {};
  m.freeSlots.push_back(slot);
  c.physicsSlot_ = -1;
  m.settled = false;
  --m.count;
}

void Physics2D::ShapeChanged() { impl_->settled = false; }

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
  m.ClearMoved();
  const Impl::Since since = m.Scan();
  if (since == Impl::Since::kNothing && m.added.empty() && m.owed.empty()) return;  // the common step
  std::vector<Event> owed;
  owed.swap(m.owed);

  // Walking tokens alone are placed again by themselves. When nothing moved, every pair
  // stays as it was and only owed exits go out.
  if (since == Impl::Since::kMore || !m.PlaceNarrow(since)) m.PlaceAll();
  const bool moved = m.RefreshProxies();
  std::vector<Event> exits = std::move(m.exits), enters = std::move(m.enters);
  exits.clear();
  enters.clear();
  if (moved) {
    m.FindMovedPairs(m.found);
    // Old pairs with a moved collider are re-decided: gone ones exit, new ones enter. Pairs
    // of two colliders that stood still stay as they were.
    m.kept.clear();
    m.ended.clear();
    for (const Pair& p : m.pairs) (m.movedSlot[p.slotLo] || m.movedSlot[p.slotHi] ? m.ended : m.kept).push_back(p);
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
  }

  // Exits before enters, so that a token moving from one square to the next leaves the
  // first before it is counted on the second.
  for (const Event& e : owed) m.Deliver(e, false);
  for (const Event& e : exits) m.Deliver(e, false);
  for (const Event& e : enters) m.Deliver(e, true);
  // The lists keep their room for the next step.
  exits.clear();
  enters.clear();
  m.exits = std::move(exits);
  m.enters = std::move(enters);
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
