// coroutine.h - multi-frame routines as C++20 coroutines, with the engine's waits.
// Depends on: nothing. A routine runs to its first wait when started, then the World
// resumes it once its wait is over: next-frame, scaled seconds, real seconds, end of frame,
// a condition, or another routine's end.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ys {

struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct WaitForEndOfFrame {};
struct NextFrame {};  // `co_await NextFrame{}` resumes on the next frame
struct WaitUntil { std::function<bool()> condition; };
struct WaitWhile { std::function<bool()> condition; };

// Handle to a started routine (see Behaviour::StartCoroutine); awaiting it waits for its end.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

enum class WaitKind : uint8_t { NextFrame, Seconds, Realtime, EndOfFrame, Until, Routine };

struct WaitState {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;       // Seconds / Realtime: time at which to resume
  int64_t setFrame = 0;   // frame in which the wait began
  uint64_t routine = 0;   // Routine: id waited for
  bool invert = false;    // WaitWhile
  std::function<bool()> condition;
};

class World;

class Coroutine {
 public:
  struct promise_type {
    WaitState wait;
    World* world = nullptr;  // set by the scheduler before the first resume

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitForSeconds w);
    Awaiter await_transform(WaitForSecondsRealtime w);
    Awaiter await_transform(WaitForEndOfFrame);
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(WaitUntil w);
    Awaiter await_transform(WaitWhile w);
    Awaiter await_transform(RoutineHandle h);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  [[nodiscard]] bool valid() const { return static_cast<bool>(h_); }
  [[nodiscard]] bool done() const { return !h_ || h_.done(); }
  [[nodiscard]] promise_type& promise() const { return h_.promise(); }
  void Resume() { if (h_ && !h_.done()) h_.resume(); }
  void Reset() { if (h_) { h_.destroy(); h_ = {}; } }

 private:
  Handle h_;
};

}  // namespace ys
