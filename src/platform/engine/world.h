// world.h - one device: its scenes, objects, time, random numbers, scheduler, log and
// services. There is no process-wide mutable state; tests run several Worlds side by side.
//
// World::Step(dt) runs one frame in this order:
//   1 input snapshot (services)        2 a requested scene load takes effect
//   3 Start of newly enabled behaviours 4 fixed steps: FixedUpdate, then the physics services
//   5 network dispatch (services)      6 event system (services), then Update
//   7 due Invoke calls                 8 due coroutines
//   9 LateUpdate, OnGUI                10 render (services), end-of-frame coroutines
//   11 destroyed objects are removed
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/gameobject.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/service.h"
#include "platform/engine/time.h"
#include "platform/engine/typecast.h"

namespace ys {

struct WorldDef {
  uint64_t seed = 1;
  float fixedDeltaTime = 0;  // 0: one fixed step per frame
  int maxFixedStepsPerFrame = 8;
};

class World {
 public:
  explicit World(const WorldDef& def = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs one frame of `dt` real seconds.
  void Step(float dt);

  [[nodiscard]] Time& time() { return time_; }
  [[nodiscard]] const Time& time() const { return time_; }
  [[nodiscard]] Random& random() { return random_; }
  [[nodiscard]] Log& log() { return log_; }
  [[nodiscard]] Resources& resources() { return resources_; }
  [[nodiscard]] ObjectRegistry& registry() { return registry_; }
  // What component lookups by type have learnt about this World's types (see typecast.h).
  [[nodiscard]] CastMemo& casts() const { return casts_; }
  // A number never handed out before in this World (stamps of cached transform matrices).
  [[nodiscard]] uint64_t NextTransformStamp() { return ++transformStamps_; }
  // Changes whenever an object gets a new parent or place among its siblings, a component
  // joins or leaves one, or a service is installed: what was found by walking the hierarchy (or asking for a service)
  // stays true while it stands still.
  [[nodiscard]] uint64_t structureRevision() const { return structureRevision_; }
  void StructureChanged() { ++structureRevision_; }
  // Changes whenever an object is shown or hidden or gets a new parent: objects keep their
  // activeInHierarchy answer while it stands still.
  [[nodiscard]] uint64_t activityRevision() const { return activityRevision_; }
  void ActivityChanged() { ++activityRevision_; }

  // Objects ------------------------------------------------------------------------
  // Creates an active object in the scene being built or the active scene, under `parent`.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Removes the object (with its children) at the end of the frame, or after `delay`.
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* c);
  // Keeps a root object alive across scene loads.
  void DontDestroyOnLoad(GameObject* obj);

  // First active object with that name (depth first in scene order), or nullptr.
  [[nodiscard]] GameObject* Find(std::string_view name) const;
  // First object with that name, shown or hidden (depth first in scene order), or nullptr.
  [[nodiscard]] GameObject* FindAny(std::string_view name) const;
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  [[nodiscard]] std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // First component of that type on an active object, or nullptr.
  template <class T> [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitUntil([&](GameObject& g) {
      if (!includeInactive && !g.activeInHierarchy()) return false;
      found = g.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }
  template <class T> [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject([&](GameObject& g) {
      if (!includeInactive && !g.activeInHierarchy()) return;
      for (T* c : g.GetComponents<T>()) out.push_back(c);
    });
    return out;
  }
  // Visits every object of the loaded scenes, depth first, in scene order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  // The same walk with the visitor inlined (no std::function per object).
  template <class F> void ForEachObject(F&& fn) const {
    VisitUntil([&fn](GameObject& g) {
      fn(g);
      return false;
    });
  }

  // Clones the prefab registered under `name`; the clone is named "name(Clone)". With a
  // parent and worldPositionStays false, the prefab's local layout is kept under it.
  GameObject* Instantiate(const std::string& prefab, Transform* parent = nullptr, bool worldPositionStays = false);
  GameObject* Instantiate(const std::string& prefab, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);

  // Scenes -------------------------------------------------------------------------
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  // Requests a load; it takes effect at the start of the next frame. False when unknown.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  [[nodiscard]] const Scene& activeScene() const { return *active_; }
  [[nodiscard]] const std::string& activeSceneName() const { return active_->name; }
  [[nodiscard]] int sceneLoadCount() const { return sceneLoads_; }

  // Services -----------------------------------------------------------------------
  template <class S> S* AddService(std::unique_ptr<S> s) {
    S* raw = s.get();
    if (WorldService** slot = FindServiceSlot(typeid(S))) *slot = raw;
    else serviceIndex_.emplace_back(&typeid(S), raw);
    services_.push_back(std::move(s));
    for (auto& list : serviceHooks_) list.push_back(raw);
    serviceMemo_ = {};
    ++structureRevision_;
    return raw;
  }
  template <class S> [[nodiscard]] S* GetService() const {
    // Components ask for services every frame, several of them for one that is not there:
    // the answers are remembered by type until the next service is installed.
    // A type has four places in its set, so the few asked every frame that share a set do not
    // push each other out (each miss walks the list comparing type names).
    const std::type_info* t = &typeid(S);
    constexpr size_t kWays = 4;
    ServiceMemo* set = &serviceMemo_[(reinterpret_cast<uintptr_t>(t) >> 4) % (serviceMemo_.size() / kWays) * kWays];
    for (size_t i = 0; i < kWays; ++i)
      if (set[i].type == t) return static_cast<S*>(set[i].service);
    WorldService* const* slot = FindServiceSlot(*t);
    for (size_t i = kWays - 1; i > 0; --i) set[i] = set[i - 1];
    set[0] = {t, slot ? *slot : nullptr};
    return static_cast<S*>(set[0].service);
  }
  // The service, created with its default constructor on first use.
  template <class S> S& Service() {
    if (auto* s = GetService<S>()) return *s;
    return *AddService(std::make_unique<S>());
  }

  // Application --------------------------------------------------------------------
  void Quit() { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  // Tells every live behaviour (OnApplicationPause).
  void SetPaused(bool paused);

  // Scheduler (used by Behaviour) --------------------------------------------------
  void ScheduleInvoke(Behaviour& b, std::string method, float delay, float rate);
  void CancelInvokes(const Behaviour& b, std::string_view method, bool all);
  [[nodiscard]] bool HasInvoke(const Behaviour& b, std::string_view method, bool any) const;
  RoutineHandle AddRoutine(Behaviour& b, std::string name, Coroutine co);
  void StopRoutines(const Behaviour* b, std::string_view name, uint64_t id, bool all);
  [[nodiscard]] bool RoutineRunning(uint64_t id) const;
  [[nodiscard]] size_t routineCount() const { return routines_.size(); }

  // Lifecycle plumbing (used by GameObject and Behaviour) ---------------------------
  void OnComponentAdded(Component& c);
  void OnActiveChanged(GameObject& g, bool nowActive);
  void OnEnabledChanged(Behaviour& b);
  void OnUpdateSleepChanged(Behaviour& b);

 private:
  struct Invocation {
    Ref<Behaviour> target;
    std::string method;
    double due;
    float rate;  // < 0: once
    uint64_t order;
  };
  struct RoutineEntry {
    uint64_t id;
    Ref<Behaviour> owner;
    std::string name;
    std::unique_ptr<Coroutine> co;  // stable address while the list grows
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> obj;
    double due;
  };
  struct SceneInfo {
    int index;
    std::string name;
    SceneBuilder builder;
  };

  enum ServiceHook : uint8_t { kInputHook, kFixedHook, kNetworkHook, kPreUpdateHook, kRenderHook, kServiceHookCount };
  template <class F> void ForEachService(ServiceHook hook, F&& fn);
  // The index entry of a service type. The type_info address nearly always matches (one
  // per type in a program); only a miss compares the types themselves.
  WorldService* const* FindServiceSlot(const std::type_info& t) const {
    for (const auto& e : serviceIndex_)
      if (e.first == &t) return &e.second;
    for (const auto& e : serviceIndex_)
      if (*e.first == t) return &e.second;
    return nullptr;
  }
  WorldService** FindServiceSlot(const std::type_info& t) {
    return const_cast<WorldService**>(std::as_const(*this).FindServiceSlot(t));
  }
  // Depth first in scene order until `fn` returns true; objects being destroyed and their
  // subtrees are skipped. Children are walked by index, so a visitor that adds objects does
  // not invalidate the walk.
  template <class F> bool VisitUntil(F&& fn) const {
    for (const Scene* s : {static_cast<const Scene*>(active_.get()), &persistent_})
      for (size_t i = 0; i < s->roots.size(); ++i)
        if (VisitTree(*s->roots[i], fn)) return true;
    return false;
  }
  template <class F> static bool VisitTree(GameObject& g, F& fn) {
    if (g.pendingDestroy()) return false;
    if (fn(g)) return true;
    const auto& kids = g.transform().children();
    for (size_t i = 0; i < kids.size(); ++i)
      if (VisitTree(kids[i]->gameObject(), fn)) return true;
    return false;
  }
  GameObject* BuildPrefab(const std::string& prefab, const std::function<void(GameObject&)>& place);
  void ApplySceneLoad();
  void RunStarts();
  void RunHook(int list, void (Behaviour::*hook)());
  void AddToHookLists(Behaviour& b);
  void RunInvokes();
  void RunRoutines(bool endOfFrame);
  bool WaitOver(const WaitState& w, bool endOfFrame) const;
  void ResumeRoutine(size_t index);
  void SweepRoutines();
  void RemoveDestroyed();
  void DestroyNow(GameObject* obj);
  void ActivateSubtree(GameObject& g);
  void DeactivateSubtree(GameObject& g);
  void GoLive(Behaviour& b);
  void GoDead(Behaviour& b);
  void FlushPendingAwake();
  void BeginBuild() { ++building_; }
  void EndBuild() { if (--building_ == 0) FlushPendingAwake(); }
  void MarkDestroy(GameObject* obj);
  const SceneInfo* FindSceneInfo(int index, std::string_view name) const;

  WorldDef def_;
  Time time_;
  Random random_;
  Log log_;
  Resources resources_;
  ObjectRegistry registry_;

  std::vector<SceneInfo> sceneInfos_;
  std::unique_ptr<Scene> active_;
  Scene persistent_;  // DontDestroyOnLoad objects
  const SceneInfo* pendingLoad_ = nullptr;
  int sceneLoads_ = 0;

  // Enabled, active, started behaviours, one list per frame hook (Update, FixedUpdate,
  // LateUpdate, OnGUI). A behaviour whose hook turns out not to be overridden leaves that
  // list, so a frame only visits behaviours with work to do.
  struct HookEntry {
    Behaviour* behaviour;  // nullptr: left the list (removed at the end of the frame)
    bool asleep;           // Update only: passed over without touching the behaviour
  };
  std::vector<HookEntry> hooks_[Behaviour::kHookCount];
  std::vector<Behaviour*> startQueue_; // enabled since the last Start pass
  bool hookHoles_ = false;
  int building_ = 0;
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<Invocation> invokes_;
  std::vector<Invocation> runningInvokes_;  // the batch being called this frame
  float fixedAccumulator_ = 0;
  uint64_t invokeOrder_ = 0;
  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  bool routinesDirty_ = false;

  std::vector<std::unique_ptr<WorldService>> services_;
  std::vector<std::pair<const std::type_info*, WorldService*>> serviceIndex_;
  // Per frame hook, the services in install order that may override it; one found not to
  // leaves the list, so a frame visits only services with work to do.
  std::vector<WorldService*> serviceHooks_[kServiceHookCount];
  struct ServiceMemo {
    const std::type_info* type = nullptr;
    WorldService* service = nullptr;  // nullptr: none of that type
  };
  mutable std::array<ServiceMemo, 128> serviceMemo_{};  // 32 sets of four places
  mutable CastMemo casts_;
  uint64_t structureRevision_ = 1;
  uint64_t activityRevision_ = 1;
  uint64_t transformStamps_ = 0;
  bool quitRequested_ = false;
};

// The World of an object, for component code: `WorldOf(*this).log()`.
inline World& WorldOf(const Object& o) { return o.world(); }

}  // namespace ys
