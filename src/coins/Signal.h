// Signal.h - an event with typed arguments that components subscribe to and leave again
// (the calendar's claim and initialise events). Depends on: nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ys {

template <class... A> class Signal {
 public:
  using Token = uint64_t;
  // Adds a listener; the token removes it again.
  Token AddListener(std::function<void(A...)> fn) {
    listeners_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void RemoveListener(Token t) {
    std::erase_if(listeners_, [t](const Entry& e) { return e.token == t; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }
  // Calls the listeners in the order they were added. A listener may subscribe or leave.
  void Invoke(A... args) const {
    auto copy = listeners_;
    for (auto& e : copy) e.fn(args...);
  }

 private:
  struct Entry {
    Token token;
    std::function<void(A...)> fn;
  };
  std::vector<Entry> listeners_;
  Token next_ = 0;
};

}  // namespace ys
