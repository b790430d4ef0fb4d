// behaviour.h - components and behaviours: lifecycle hooks, calls by name, Invoke and
// coroutines. Depends on: object.h, value.h, coroutine.h.
//
// A behaviour declares the operations that may be scheduled (Invoke) or called remotely
// by name with Expose(), and the routines that may be started by name with ExposeRoutine().
// An unknown name or arguments of the wrong types are logged and dropped.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/coroutine.h"
#include "platform/engine/object.h"
#include "platform/engine/value.h"

namespace ys {

class GameObject;
class Transform;
class Behaviour;
class Collider2D;
struct Collision;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }
  [[nodiscard]] Transform& transform() const;
  // Convenience forwarding to the owning object.
  template <class T> [[nodiscard]] T* GetComponent() const;
  [[nodiscard]] const std::string& objectName() const;
  // This component as a Behaviour, or nullptr: the engine's frame code asks this instead of
  // running dynamic_cast on every component it walks.
  [[nodiscard]] virtual Behaviour* AsBehaviour() { return nullptr; }

 protected:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
};

class Behaviour : public Component {
 public:
  static constexpr int kHookCount = 4;  // Update, FixedUpdate, LateUpdate, OnGUI
  Behaviour();
  ~Behaviour() override;

  [[nodiscard]] Behaviour* AsBehaviour() override { return this; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  [[nodiscard]] bool isActiveAndEnabled() const;
  // While asleep the World passes this behaviour over for Update, keeping its place in the
  // Update order, so waking it changes nothing of who runs when. For a behaviour whose Update
  // has nothing to do until something wakes it (a token standing on its square).
  void SetUpdateAsleep(bool asleep);
  [[nodiscard]] bool updateAsleep() const { return updateAsleep_; }
  // The same for LateUpdate (an element that places itself only when its screen changes).
  void SetLateUpdateAsleep(bool asleep);
  [[nodiscard]] bool lateUpdateAsleep() const { return lateUpdateAsleep_; }

  // Lifecycle hooks (see the frame order in World::Step).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { skip_ |= kSkipUpdate; }
  virtual void FixedUpdate() { skip_ |= kSkipFixed; }
  virtual void LateUpdate() { skip_ |= kSkipLate; }
  virtual void OnGUI() { skip_ |= kSkipGUI; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  virtual void OnCollisionEnter(Collision&) {}

  // Calls by name ------------------------------------------------------------------
  // Runs an exposed operation now. False (and one log line) for an unknown name or
  // arguments of the wrong types.
  bool CallByName(std::string_view method, const Args& args = {});
  [[nodiscard]] bool HasMethod(std::string_view method) const;
  [[nodiscard]] bool HasRoutine(std::string_view routine) const;

  // Scheduler ----------------------------------------------------------------------
  // Calls an exposed operation without arguments after `delay` scaled seconds.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  [[nodiscard]] bool IsInvoking() const;
  [[nodiscard]] bool IsInvoking(std::string_view method) const;

  // Coroutines ---------------------------------------------------------------------
  // Starts an exposed routine by name; it can be stopped by that name.
  RoutineHandle StartCoroutine(std::string_view routine, const Args& args = {});
  // Starts a routine object (for example `StartCoroutine(Walk())`).
  RoutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(std::string_view routine);
  void StopCoroutine(RoutineHandle h);
  void StopAllCoroutines();

 protected:
  // Declares `name` as an operation that may be called by name.
  template <class T, class R, class... P> void Expose(std::string name, R (T::*fn)(P...)) {
    methods_.push_back({std::move(name), sizeof...(P),
                        [fn](Behaviour& self, const Args& a, std::string& err) {
                          return Apply<T, R, P...>(static_cast<T&>(self), fn, a, err,
                                                   std::index_sequence_for<P...>{});
                        }});
  }
  template <class T, class... P> void ExposeRoutine(std::string name, Coroutine (T::*fn)(P...)) {
    routines_.push_back({std::move(name), [fn](Behaviour& self, const Args& a, std::string& err) -> Coroutine {
                           Coroutine out;
                           ApplyRoutine<T, P...>(static_cast<T&>(self), fn, a, err, out,
                                                 std::index_sequence_for<P...>{});
                           return out;
                         }});
  }

 private:
  friend class World;
  friend class GameObject;
  static constexpr uint8_t kSkipUpdate = 1, kSkipFixed = 2, kSkipLate = 4, kSkipGUI = 8;

  struct Method {
    std::string name;
    size_t arity;
    std::function<bool(Behaviour&, const Args&, std::string&)> call;
  };
  struct Routine {
    std::string name;
    std::function<Coroutine(Behaviour&, const Args&, std::string&)> make;
  };

  template <class V> static bool ArgAt(const Args& a, size_t i, V& out, std::string& err) {
    using D = std::decay_t<V>;
    if (i >= a.size()) { err = "missing argument " + std::to_string(i); return false; }
    if constexpr (std::is_same_v<D, Value>) { out = a[i]; return true; }
    else {
      if (ReadValue<D>(a[i], out)) return true;
      err = "argument " + std::to_string(i) + " is " + TypeName(a[i]);
      return false;
    }
  }
  template <class T, class R, class... P, size_t... I>
  static bool Apply(T& self, R (T::*fn)(P...), const Args& a, std::string& err, std::index_sequence<I...>) {
    if (a.size() != sizeof...(P)) { err = "expects " + std::to_string(sizeof...(P)) + " arguments, got " + std::to_string(a.size()); return false; }
    std::tuple<std::decay_t<P>...> vals;
    if (!(ArgAt(a, I, std::get<I>(vals), err) && ...)) return false;
    (self.*fn)(std::get<I>(vals)...);
    return true;
  }
  template <class T, class... P, size_t... I>
  static void ApplyRoutine(T& self, Coroutine (T::*fn)(P...), const Args& a, std::string& err, Coroutine& out, std::index_sequence<I...>) {
    if (a.size() != sizeof...(P)) { err = "expects " + std::to_string(sizeof...(P)) + " arguments, got " + std::to_string(a.size()); return; }
    std::tuple<std::decay_t<P>...> vals;
    if (!(ArgAt(a, I, std::get<I>(vals), err) && ...)) return;
    out = (self.*fn)(std::get<I>(vals)...);
  }

  std::vector<Method> methods_;
  std::vector<Routine> routines_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;        // OnEnable ran and OnDisable has not
  bool inStartQueue_ = false;
  uint8_t skip_ = 0;         // hooks found not overridden
  bool updateAsleep_ = false;
  bool lateUpdateAsleep_ = false;
  int hookIndex_[kHookCount] = {-1, -1, -1, -1};  // positions in the World's hook lists
};

}  // namespace ys

