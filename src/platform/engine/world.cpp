// world.cpp - the frame, object lifecycle, scene loading, the scheduler and coroutines.
#include "platform/engine/world.h"

#include <algorithm>

namespace ys {

// Runs a World frame by frame: Step calls services, scene loading, Start, the behaviour hooks,
// invokes and coroutines in a fixed order, and removes destroyed objects last. A behaviour goes
// from Awake to GoLive, which queues its Start or puts it in the hook lists, and GoDead takes it
// out again. Callbacks may add, disable or destroy things while a list is being walked, so entries
// are nulled or marked and the lists are compacted between passes. Prefabs and scenes are built
// between BeginBuild and EndBuild, which holds Awake back until the tree is complete.
World::World(const WorldDef& def) : def_(def), random_(def.seed) {
  time_.fixedDeltaTime = def.fixedDeltaTime;
  active_ = std::make_unique<Scene>();
  persistent_.name = "DontDestroyOnLoad";
}

World::~World() {
  // Objects go first (their OnDestroy may still talk to services), then the services.
  auto roots = active_->roots;
  // Walks a copy, because DestroyNow takes each root out of the scene's own list.
  for (auto* r : roots) DestroyNow(r);
  auto keep = persistent_.roots;
  for (auto* r : keep) DestroyNow(r);
  // StopRoutines only marks entries dead, so coroutine frames can still exist here; they are
  // released while the services are still there.
  for (auto& r : routines_) r.co.reset();
  routines_.clear();
  services_.clear();
}

// --- frame ------------------------------------------------------------------------

// By index: a service may be installed from inside another service's callback, and is then
// called in the same pass. A service whose hook turned out not to be overridden (its skip
// bit set by the base version) leaves the hook's list.
template <class F> void World::ForEachService(ServiceHook hook, F&& fn) {
  static constexpr uint8_t kBits[kServiceHookCount] = {WorldService::kSkipInput, WorldService::kSkipFixed,
                                                       WorldService::kSkipNetwork, WorldService::kSkipPreUpdate,
                                                       WorldService::kSkipRender};
  auto& list = serviceHooks_[hook];
  bool holes = false;
  for (size_t i = 0; i < list.size(); ++i) {
    WorldService* s = list[i];
    if (!s) continue;
    fn(*s);
    if (s->skip_ & kBits[hook]) {
      // Nulled and not erased, so that the indexes of the services still to come do not shift
      // during the pass.
      list[i] = nullptr;
      holes = true;
    }
  }
  if (holes) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void World::Step(float dt) {
  if (dt < 0) dt = 0;
  // Counted before any callback runs: a coroutine that starts waiting in this frame records this
  // number, and WaitOver holds it until the count has moved on.
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  time_.realtimeSinceStartup += dt;

  ForEachService(kInputHook, [&](WorldService& s) { s.OnInput(*this); });                  // 1
  // Loading before RunStarts lets the objects of the new scene get their Start and first Update in
  // this same frame.
  if (pendingLoad_) ApplySceneLoad();                            // 2
  RunStarts();                                                   // 3

  // 4. fixed steps
  const float frameDt = time_.deltaTime;
  int steps = 1;
  float fdt = frameDt;
  if (def_.fixedDeltaTime > 0) {
    fdt = def_.fixedDeltaTime;
    fixedAccumulator_ += frameDt;
    steps = 0;
    // With a step of 0.02 and a frame of 0.05 this gives two steps and leaves 0.01 for the next
    // frame. The small slack keeps rounding error from delaying a step that is due.
    while (fixedAccumulator_ + 1e-7f >= fdt && steps < def_.maxFixedStepsPerFrame) {
      fixedAccumulator_ -= fdt;
      ++steps;
    }
    // At the cap the leftover time is dropped, so a long frame does not leave a backlog that slows
    // the following ones.
    if (steps == def_.maxFixedStepsPerFrame) fixedAccumulator_ = 0;
  }
  for (int i = 0; i < steps; ++i) {
    time_.inFixedStep = true;
    // Code in a fixed step reads the step length from deltaTime; the frame's value is put back
    // after each step for the later hooks.
    time_.deltaTime = fdt;
    time_.fixedTime += fdt;
    RunHook(1, &Behaviour::FixedUpdate);
    ForEachService(kFixedHook, [&](WorldService& s) { s.OnFixedStep(*this, fdt); });
    time_.inFixedStep = false;
    time_.deltaTime = frameDt;
  }

  ForEachService(kNetworkHook, [&](WorldService& s) { s.OnNetwork(*this); });                // 5
  ForEachService(kPreUpdateHook, [&](WorldService& s) { s.OnPreUpdate(*this); });              // 6
  RunHook(0, &Behaviour::Update);
  RunInvokes();                                                  // 7
  RunRoutines(false);                                            // 8
  SweepRoutines();
  RunHook(2, &Behaviour::LateUpdate);                           // 9
  RunHook(3, &Behaviour::OnGUI);
  ForEachService(kRenderHook, [&](WorldService& s) { s.OnRender(*this); });                 // 10
  // A second pass, for the routines that wait for the end of the frame; the first one passes them
  // over.
  RunRoutines(true);
  SweepRoutines();
  RemoveDestroyed();                                             // 11
}

static constexpr uint8_t kSkipBits[Behaviour::kHookCount] = {1, 2, 4, 8};

void World::RunHook(int list, void (Behaviour::*hook)()) {
  auto& v = hooks_[list];
  const uint8_t bit = kSkipBits[list];
  const size_t n = v.size();  // behaviours that join during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    // Entries are read by index each time because a hook can enable other behaviours, and the list
    // may then reallocate.
    Behaviour* b = v[i].behaviour;
    if (!b || v[i].asleep) continue;
    (b->*hook)();
    // During its own call b may have been disabled and enabled again, which moves it to a new slot
    // at the end. The index check makes sure that slot i still belongs to b.
    if ((b->skip_ & bit) && b->hookIndex_[list] == static_cast<int>(i)) {
      v[i].behaviour = nullptr;  // not overridden: never visit it for this hook again
      b->hookIndex_[list] = -1;
      hookHoles_ = true;
    }
  }
}

void World::AddToHookLists(Behaviour& b) {
  for (int h = 0; h < Behaviour::kHookCount; ++h) {
    // Hooks known not to be overridden are left out, and a behaviour already listed is not added
    // twice.
    if ((b.skip_ & kSkipBits[h]) || b.hookIndex_[h] >= 0) continue;
    b.hookIndex_[h] = static_cast<int>(hooks_[h].size());
    // Sleep flags live on the behaviour, so one put to sleep while out of the lists comes back
    // asleep.
    hooks_[h].push_back({&b, (h == 0 && b.updateAsleep_) || (h == 2 && b.lateUpdateAsleep_)});
  }
}

void World::RunStarts() {
  // Behaviours enabled during a Start pass get their Start in the same frame.
  for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
    std::vector<Behaviour*> queue;
    // The queue is swapped out so that behaviours enabled by a Start collect in a fresh one for
    // the next round.
    queue.swap(startQueue_);
    for (Behaviour* b : queue) {
      if (!b->inStartQueue_) continue;  // disabled meanwhile
      if (b->pendingDestroy()) continue;  // goes at the end of this frame, never started
      b->inStartQueue_ = false;
      // Set before Start runs: a behaviour that disables and enables itself in Start then goes
      // straight to the hook lists and does not queue a second Start.
      b->started_ = true;
      b->Start();
      // Start may have disabled the behaviour, in which case it joins the lists when it goes live
      // again.
      if (b->live_) AddToHookLists(*b);
    }
  }
}

// --- lifecycle --------------------------------------------------------------------

void World::OnComponentAdded(Component& c) {
  if (building_ > 0) {
    pendingAwake_.push_back(Ref<Component>(&c));
    return;
  }
  Behaviour* b = c.AsBehaviour();
  // On an inactive object Awake is put off; ActivateSubtree makes the call when the object becomes
  // active.
  if (!b || !c.gameObject().activeInHierarchy()) return;
  // Marked before the call, so that a change of enabled or active state inside Awake cannot awake
  // it a second time.
  b->awoken_ = true;
  b->Awake();
  // Awake can disable or destroy its behaviour or deactivate the object, so all three are tested
  // after it.
  if (b->enabled_ && !b->pendingDestroy() && c.gameObject().activeInHierarchy()) GoLive(*b);
}

void World::FlushPendingAwake() {
  // An Awake can lead to further pending components, so batches are taken until none is left.
  while (!pendingAwake_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingAwake_);
    for (auto& r : batch) {
      Component* c = r.get();
      Behaviour* b = c ? c->AsBehaviour() : nullptr;
      // Behaviours passed over for an inactive object leave this list too; they are awoken on
      // activation.
      if (!b || b->awoken_ || !b->gameObject().activeInHierarchy()) continue;
      b->awoken_ = true;
      b->Awake();
      if (b->enabled_ && !b->pendingDestroy() && b->gameObject().activeInHierarchy()) GoLive(*b);
    }
  }
}

void World::GoLive(Behaviour& b) {
  if (b.live_) return;
  // Set before OnEnable, because GoDead ignores a behaviour that is not live and a disable from
  // inside OnEnable would be lost.
  b.live_ = true;
  b.OnEnable();
  if (!b.live_) return;  // disabled itself in OnEnable
  // The first time live leads to the start queue and not to the hook lists, so Update cannot run
  // before Start. Later times skip the queue.
  if (!b.started_) {
    if (!b.inStartQueue_) {
      b.inStartQueue_ = true;
      startQueue_.push_back(&b);
    }
  } else {
    AddToHookLists(b);
  }
}

void World::GoDead(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  if (b.inStartQueue_) {
    // A behaviour that dies before its Start leaves the queue: it may be deleted next.
    b.inStartQueue_ = false;
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), &b), startQueue_.end());
  }
  for (int h = 0; h < Behaviour::kHookCount; ++h) {
    if (b.hookIndex_[h] < 0) continue;
    // RunHook may be walking this list, so the slot is only emptied; RemoveDestroyed closes the
    // gaps.
    hooks_[h][static_cast<size_t>(b.hookIndex_[h])].behaviour = nullptr;
    b.hookIndex_[h] = -1;
    hookHoles_ = true;
  }
  b.OnDisable();
}

void World::OnEnabledChanged(Behaviour& b) {
  if (b.enabled_) {
    if (!b.gameObject().activeInHierarchy()) return;
    if (!b.awoken_) {
      if (building_ > 0) return;  // the build's flush awakes it
      b.awoken_ = true;
      b.Awake();
    }
    if (b.enabled_ && !b.pendingDestroy()) GoLive(b);
  } else {
    GoDead(b);
  }
}

void World::OnUpdateSleepChanged(Behaviour& b) {
  // The flag is copied into the list entry, where RunHook tests it. A behaviour not listed now
  // gets it from AddToHookLists.
  if (b.hookIndex_[0] >= 0) hooks_[0][static_cast<size_t>(b.hookIndex_[0])].asleep = b.updateAsleep_;
  if (b.hookIndex_[2] >= 0) hooks_[2][static_cast<size_t>(b.hookIndex_[2])].asleep = b.lateUpdateAsleep_;
}

void World::OnActiveChanged(GameObject& g, bool nowActive) {
  if (nowActive) ActivateSubtree(g);
  else DeactivateSubtree(g);
}

void World::ActivateSubtree(GameObject& g) {
  // An object switched off itself keeps its whole branch inactive, whatever its parent does.
  if (!g.activeSelf_) return;
  // Components may be added while hooks run: walk by index.
  for (size_t i = 0; i < g.components_.size(); ++i) {
    Behaviour* b = g.components_[i]->AsBehaviour();
    if (!b || b->pendingDestroy()) continue;
    if (!b->awoken_) {
      if (building_ > 0) continue;
      b->awoken_ = true;
      b->Awake();
    }
    // Tested for each component, since the hooks of an earlier one may have deactivated the
    // object.
    if (b->enabled_ && g.activeInHierarchy()) GoLive(*b);
  }
  // Copied because the hooks may re-parent or add children during the walk.
  auto kids = g.transform_.children_;
  for (auto* c : kids) ActivateSubtree(c->gameObject());
}

void World::DeactivateSubtree(GameObject& g) {
  for (size_t i = 0; i < g.components_.size(); ++i) {
    if (Behaviour* b = g.components_[i]->AsBehaviour()) {
      GoDead(*b);
      // Disabling a behaviour on its own goes through GoDead alone and leaves its routines
      // running; deactivating the object ends them.
      StopRoutines(b, {}, 0, true);  // routines stop with their object
    }
  }
  auto kids = g.transform_.children_;
  for (auto* c : kids)
    if (c->gameObject().activeSelf_) DeactivateSubtree(c->gameObject());
}

void World::SetPaused(bool paused) {
  // The behaviours are gathered first and held by Ref, so a pause callback can change the
  // hierarchy without disturbing the walk.
  std::vector<Ref<Behaviour>> live;
  ForEachObject([&](GameObject& g) {
    for (auto& c : g.components())
      if (Behaviour* b = c->AsBehaviour(); b && b->live_) live.emplace_back(b);
  });
  for (auto& r : live)
    if (Behaviour* b = r.get()) b->OnApplicationPause(paused);
}

// --- objects ----------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto* g = new GameObject(*this, std::move(name));
  if (parent) {
    g->scene_ = parent->gameObject().scene_;
    g->transform_.parent_ = parent;
    parent->children_.push_back(&g->transform_);
  } else {
    g->scene_ = active_.get();
    active_->roots.push_back(g);
  }
  return g;
}

void World::MarkDestroy(GameObject* obj) {
  obj->pendingDestroy_ = true;
  for (auto& c : obj->components_) c->pendingDestroy_ = true;
  obj->ForgetLookups();
  // The descendants are marked at once, so queuing the topmost object is enough for the whole
  // tree.
  for (auto* ch : obj->transform_.children_) MarkDestroy(&ch->gameObject());
}

void World::Destroy(GameObject* obj, float delay) {
  if (!obj || obj->pendingDestroy_) return;
  if (delay > 0) {
    // The object is not marked yet and behaves as usual until RunInvokes finds the delay over. The
    // Ref covers the case that it is gone by then.
    delayedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delay});
    return;
  }
  MarkDestroy(obj);
  destroyQueue_.push_back(Ref<GameObject>(obj));
}

void World::Destroy(Component* c) {
  if (!c || c->pendingDestroy_) return;
  c->pendingDestroy_ = true;
  c->gameObject().ForgetLookups();
  componentDestroyQueue_.push_back(Ref<Component>(c));
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->transform_.parent_) {
    log_.Warn("DontDestroyOnLoad {}: only root objects can be kept; ignored", obj->name);
    return;
  }
  if (obj->scene_ == &persistent_) return;
  // Detaching comes before the scene change because it looks up the old scene to find the root
  // list to leave.
  obj->transform_.DetachFromParent();
  persistent_.roots.push_back(obj);
  SetSceneOfSubtree(*obj, &persistent_);
}

// Only gathers the behaviours, parents before children; the caller does the disabling.
static void DisableTree(World& w, GameObject& g, std::vector<Behaviour*>& all) {
  for (auto& c : g.components())
    if (Behaviour* b = c->AsBehaviour()) all.push_back(b);
  for (auto* ch : g.transform().children()) DisableTree(w, ch->gameObject(), all);
}

void World::DestroyNow(GameObject* obj) {
  std::vector<Behaviour*> all;
  DisableTree(*this, *obj, all);
  // The whole tree goes dead before the first OnDestroy, so all its OnDisable calls come ahead of
  // that.
  for (Behaviour* b : all) GoDead(*b);
  for (Behaviour* b : all) {
    StopRoutines(b, {}, 0, true);
    CancelInvokes(*b, {}, true);
    // A behaviour that was never awoken, for example on an object that stayed inactive, gets no
    // OnDestroy.
    if (b->awoken_) b->OnDestroy();
  }
  obj->transform_.DetachFromParent();
  // Children first; a GameObject's components go with it.
  std::function<void(GameObject*)> del = [&](GameObject* g) {
    auto kids = g->transform_.children_;
    for (auto* k : kids) {
      k->parent_ = nullptr;
      del(&k->gameObject());
    }
    delete g;
  };
  del(obj);
}

void World::RemoveDestroyed() {
  // Objects that Destroy() marked during the frame; a destroyed object's handles go stale.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      GameObject& g = c->gameObject();
      if (Behaviour* b = c->AsBehaviour()) {
        GoDead(*b);
        StopRoutines(b, {}, 0, true);
        CancelInvokes(*b, {}, true);
        if (b->awoken_) b->OnDestroy();
      }
      // Looked up only after the callbacks, which may have added components and shifted positions.
      auto it = std::find_if(g.components_.begin(), g.components_.end(), [c](auto& p) { return p.get() == c; });
      if (it != g.components_.end()) g.components_.erase(it);
      g.ForgetLookups();
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* g = r.get()) DestroyNow(g);
  }
  if (hookHoles_) {
    for (int h = 0; h < Behaviour::kHookCount; ++h) {
      auto& v = hooks_[h];
      v.erase(std::remove_if(v.begin(), v.end(), [](const HookEntry& e) { return !e.behaviour; }), v.end());
      // hookIndex_ has to equal the position in the list, since GoDead and OnUpdateSleepChanged
      // index with it. Compacting is possible here because Step has finished its hook passes.
      for (size_t i = 0; i < v.size(); ++i) v[i].behaviour->hookIndex_[h] = static_cast<int>(i);
    }
    hookHoles_ = false;
  }
}

static GameObject* FindIn(GameObject& g, std::string_view name) {
  // An inactive object hides its children from the search as well.
  if (!g.activeSelf()) return nullptr;
  if (g.name == name) return &g;
  for (auto* c : g.transform().children())
    if (auto* f = FindIn(c->gameObject(), name)) return f;
  return nullptr;
}

GameObject* World::Find(std::string_view name) const {
  // The active scene is searched first, so its object wins over a kept one of the same name.
  for (const Scene* s : {static_cast<const Scene*>(active_.get()), &persistent_})
    for (auto* r : s->roots)
      if (!r->pendingDestroy_)
        if (auto* f = FindIn(*r, name)) return f;
  return nullptr;
}

GameObject* World::FindAny(std::string_view name) const {
  GameObject* found = nullptr;
  VisitUntil([&](GameObject& g) {
    if (g.name == name) found = &g;
    return found != nullptr;
  });
  return found;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  VisitUntil([&fn](GameObject& g) {
    fn(g);
    return false;
  });
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  VisitUntil([&](GameObject& g) {
    if (g.tag == tag && g.activeInHierarchy()) found = &g;
    return found != nullptr;
  });
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& g) {
    if (g.tag == tag && g.activeInHierarchy()) out.push_back(&g);
  });
  return out;
}

// Builds a prefab's tree as one unit (Awake and OnEnable run once it is complete), names
// its root "X(Clone)" and lets `place` position it first.
GameObject* World::BuildPrefab(const std::string& prefab, const std::function<void(GameObject&)>& place) {
  const PrefabBuilder* builder = resources_.FindPrefab(prefab);
  if (!builder) {
    log_.Warn("Instantiate: no prefab named \"{}\"", prefab);
    return nullptr;
  }
  BeginBuild();
  GameObject* root = (*builder)(*this);
  if (root) {
    root->name = prefab + "(Clone)";
    place(*root);
  }
  // Reached even when the builder returns null, so that each BeginBuild has its EndBuild.
  EndBuild();
  return root;
}

GameObject* World::Instantiate(const std::string& prefab, Transform* parent, bool worldPositionStays) {
  return BuildPrefab(prefab, [&](GameObject& root) {
    if (parent) root.transform().SetParent(parent, worldPositionStays);
  });
}

GameObject* World::Instantiate(const std::string& prefab, glm::vec3 position, glm::quat rotation, Transform* parent) {
  return BuildPrefab(prefab, [&](GameObject& root) {
    // The parent is set first, because the two world setters convert through it; set afterwards,
    // it would move the object.
    if (parent) root.transform().SetParent(parent, false);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
  });
}

// --- scenes -----------------------------------------------------------------------

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  sceneInfos_.push_back({buildIndex, std::move(name), std::move(builder)});
}

// A non-negative index selects by index and -1 selects by name. When two registrations match, the
// earlier one wins.
const World::SceneInfo* World::FindSceneInfo(int index, std::string_view name) const {
  for (auto& s : sceneInfos_)
    if ((index >= 0 && s.index == index) || (index < 0 && s.name == name)) return &s;
  return nullptr;
}

bool World::LoadScene(int buildIndex) {
  // Only records the request, which the next scene step of a frame carries out. A later call
  // replaces it, and a failed one clears it.
  pendingLoad_ = FindSceneInfo(buildIndex, {});
  if (!pendingLoad_) log_.Warn("LoadScene: no scene with build index {}", buildIndex);
  return pendingLoad_ != nullptr;
}

bool World::LoadScene(std::string_view name) {
  pendingLoad_ = FindSceneInfo(-1, name);
  if (!pendingLoad_) log_.Warn("LoadScene: no scene named \"{}\"", name);
  return pendingLoad_ != nullptr;
}

void World::ApplySceneLoad() {
  const SceneInfo* info = pendingLoad_;
  // Cleared before any callback, so a LoadScene made while the old scene goes or the new one is
  // built is kept for the next frame.
  pendingLoad_ = nullptr;
  // Services are told while the old objects still exist; the index loop allows for one being
  // installed meanwhile.
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnSceneUnload(*this);
  auto roots = active_->roots;
  for (auto* r : roots) DestroyNow(r);
  destroyQueue_.clear();
  active_ = std::make_unique<Scene>();
  active_->name = info->name;
  active_->buildIndex = info->index;
  ++sceneLoads_;
  BeginBuild();
  info->builder(*this);
  EndBuild();
}

// --- scheduler --------------------------------------------------------------------

void World::ScheduleInvoke(Behaviour& b, std::string method, float delay, float rate) {
  // A negative delay counts as zero, and the running order number settles ties between equal due
  // times.
  invokes_.push_back({Ref<Behaviour>(&b), std::move(method), time_.time + std::max(0.0f, delay), rate, invokeOrder_++});
}

void World::CancelInvokes(const Behaviour& b, std::string_view method, bool all) {
  auto match = [&](const Invocation& inv) {
    return inv.target.get() == &b && (all || inv.method == method);
  };
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), match), invokes_.end());
  // Calls already taken out for this frame are cancelled too: RunInvokes skips an entry whose
  // target is empty.
  for (auto& inv : runningInvokes_)
    if (match(inv)) inv.target.reset();
}

bool World::HasInvoke(const Behaviour& b, std::string_view method, bool any) const {
  for (auto& inv : invokes_)
    if (inv.target.get() == &b && (any || inv.method == method)) return true;
  return false;
}

void World::RunInvokes() {
  const double now = time_.time + 1e-6;
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= now) {
      GameObject* g = delayedDestroys_[i].obj.get();
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      // Without a delay this only marks and queues the object, which is then removed at the end of
      // the frame.
      if (g) Destroy(g);
    } else {
      ++i;
    }
  }
  runningInvokes_.clear();
  // Due calls are moved out before the first one runs, so one scheduled with zero delay by a
  // callback waits for the next frame.
  for (size_t i = 0; i < invokes_.size();) {
    if (invokes_[i].due <= now) {
      runningInvokes_.push_back(std::move(invokes_[i]));
      invokes_.erase(invokes_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::stable_sort(runningInvokes_.begin(), runningInvokes_.end(), [](const Invocation& a, const Invocation& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (size_t i = 0; i < runningInvokes_.size(); ++i) {
    Behaviour* b = runningInvokes_[i].target.get();
    if (!b) continue;
    std::string method = runningInvokes_[i].method;
    if (runningInvokes_[i].rate >= 0) {
      Invocation again = runningInvokes_[i];
      // Counted from the due time and not from now, so late frames cause no drift: due at 1.0 with
      // rate 0.5 and run at 1.1, it is next due at 1.5. The minimum keeps a rate of 0 moving
      // forward.
      again.due += std::max(0.0001f, again.rate);
      again.order = invokeOrder_++;
      // Put back before the call, so that the method can cancel its own repetition.
      invokes_.push_back(std::move(again));
    }
    b->CallByName(method);
  }
  runningInvokes_.clear();
}

// --- coroutines -------------------------------------------------------------------

RoutineHandle World::AddRoutine(Behaviour& b, std::string name, Coroutine co) {
  if (!co.valid()) return {};
  const uint64_t id = nextRoutineId_++;
  co.promise().world = this;
  co.promise().wait = {WaitKind::NextFrame, 0, time_.frameCount, 0, false, {}};
  routines_.push_back({id, Ref<Behaviour>(&b), std::move(name), std::make_unique<Coroutine>(std::move(co)), false});
  // Runs at once up to its first wait.
  ResumeRoutine(routines_.size() - 1);
  return RoutineHandle{id};
}

void World::ResumeRoutine(size_t index) {
  Coroutine* co = routines_[index].co.get();
  const uint64_t id = routines_[index].id;
  co->Resume();  // may add routines: `routines_` can reallocate, `co` cannot move
  if (co->done()) {
    for (auto& r : routines_)
      if (r.id == id) { r.dead = true; routinesDirty_ = true; break; }
  }
}

bool World::WaitOver(const WaitState& w, bool endOfFrame) const {
  // End-of-frame waits finish only in the late pass, possibly in the frame that set them. The
  // other kinds finish only in the normal pass of a later frame.
  if (w.kind == WaitKind::EndOfFrame) return endOfFrame;
  if (endOfFrame || time_.frameCount <= w.setFrame) return false;
  switch (w.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return time_.time + 1e-6 >= w.until;
    case WaitKind::Realtime: return time_.realtimeSinceStartup + 1e-6 >= w.until;
    case WaitKind::Until: return w.condition ? (w.condition() != w.invert) : true;
    // A routine already swept away counts as not running, so waiting on a finished one ends.
    case WaitKind::Routine: return !RoutineRunning(w.routine);
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void World::RunRoutines(bool endOfFrame) {
  // Routines added during the pass have already run to their first wait, so they are left for a
  // later pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    auto& r = routines_[i];
    if (r.dead) continue;
    if (!r.owner) { r.dead = true; routinesDirty_ = true; continue; }
    if (!WaitOver(r.co->promise().wait, endOfFrame)) continue;
    // The reference r must not be used after this, since resuming can add routines and reallocate
    // the list.
    ResumeRoutine(i);
  }
}

void World::SweepRoutines() {
  if (!routinesDirty_) return;
  routinesDirty_ = false;
  // The coroutines are moved out and destroyed after the erase, so the destructors of their locals
  // find the list in order.
  std::vector<std::unique_ptr<Coroutine>> dead;
  auto it = std::remove_if(routines_.begin(), routines_.end(), [&](RoutineEntry& r) {
    if (!r.dead) return false;
    dead.push_back(std::move(r.co));
    return true;
  });
  routines_.erase(it, routines_.end());
  dead.clear();  // frames are destroyed here, never while one of them runs
}

// A given id takes precedence over the name. Entries are only marked, which lets a routine stop
// itself while it is running.
void World::StopRoutines(const Behaviour* b, std::string_view name, uint64_t id, bool all) {
  for (auto& r : routines_) {
    if (r.dead || r.owner.get() != b) continue;
    if (all || (id && r.id == id) || (!id && !name.empty() && r.name == name)) {
      r.dead = true;
      routinesDirty_ = true;
    }
  }
}

bool World::RoutineRunning(uint64_t id) const {
  // A routine marked dead but not yet swept already counts as stopped, as does an unknown id.
  for (auto& r : routines_)
    if (r.id == id) return !r.dead;
  return false;
}

}  // namespace ys
