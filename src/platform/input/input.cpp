// input.cpp - the per-frame input snapshot: injected events queue up and are applied when
// the frame begins. Depends on: engine (World time), GLM.
//
// Every button, key and finger changes state at most once per snapshot. An event that would
// change it a second time (a press and release both injected between two frames) waits for
// the next snapshot, and so do the events of that button, key or finger behind it. So a
// quick tap is seen as Down in one frame and Up in the next, never lost, and a finger's
// first position is kept for its Began frame.
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>

namespace ys {

namespace {

struct Event {
  enum Kind { TouchEv, MouseMove, MouseButton, Scroll, KeyEv } kind;
  int id = 0;  // finger, button or key
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};
  float amount = 0;
  bool down = false;
};

struct ButtonState {
  bool held = false, down = false, up = false;
  bool changed = false;  // changed in this snapshot
  bool blocked = false;  // an event of this button waits for the next snapshot
  // Applies a press or release; false when it must wait for the next snapshot.
  bool Apply(bool press) {
    if (blocked) return false;
    if (press == held) return true;  // repeated press or release of a button already there
    if (changed) return false;
    held = press;
    (press ? down : up) = true;
    changed = true;
    return true;
  }
  void NextFrame() { down = up = changed = blocked = false; }
};

struct Finger {
  int id;
  glm::vec2 position, previous, start;
  double beganAt;
  int tapCount;
  bool began = false, ended = false, canceled = false;
  bool blocked = false;
};

struct LastTap {
  bool valid = false;
  double at = 0;
  glm::vec2 position{0.0f};
  int count = 0;
};

}  // namespace

struct Input::Impl {
  Input* self;
  std::vector<Event> queue, carry;
  std::vector<Finger> fingers;  // in the order they went down
  std::array<ButtonState, kMouseButtons> mouse{};
  std::array<ButtonState, static_cast<size_t>(Key::Count)> keys{};
  glm::vec2 mousePosition{0.0f};
  float scroll = 0;
  int primaryFinger = -1;  // the finger driving mouse button 0, or -1
  bool primaryActive = false;
  LastTap lastTap;
  double now = 0;

  Finger* FindFinger(int id) {
    for (auto& f : fingers)
      if (f.id == id) return &f;
    return nullptr;
  }

  void Handle(const Event& e) {
    switch (e.kind) {
      case Event::MouseMove: mousePosition = e.position; return;
      case Event::Scroll: scroll += e.amount; return;
      case Event::MouseButton: Button(mouse[static_cast<size_t>(e.id)], e); return;
      case Event::KeyEv: Button(keys[static_cast<size_t>(e.id)], e); return;
      case Event::TouchEv: TouchEvent(e); return;
    }
  }

  void Button(ButtonState& b, const Event& e) {
    if (!b.Apply(e.down)) {
      b.blocked = true;
      carry.push_back(e);
    }
  }

  // Mouse button 0 and the mouse position follow the primary finger.
  void Pointer(glm::vec2 pos, int press) {
    if (!self->simulateMouseWithTouches) return;
    Handle({Event::MouseMove, 0, TouchPhase::Moved, pos, 0, false});
    if (press >= 0) Handle({Event::MouseButton, 0, TouchPhase::Moved, pos, 0, press == 1});
  }

  void TouchEvent(const Event& e) {
    Finger* f = FindFinger(e.id);
    if (f && (f->blocked || f->began || f->ended)) {  // one change of state per snapshot
      f->blocked = true;
      carry.push_back(e);
      return;
    }
    const bool lift = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    if (!f) {
      if (lift) return;  // a lift of a finger that is not down
      Finger n{e.id, e.position, e.position, e.position, now, 1};
      n.began = true;
      if (lastTap.valid && now - lastTap.at <= self->multiTapTime &&
          glm::distance(e.position, lastTap.position) <= self->multiTapDistance)
        n.tapCount = lastTap.count + 1;
      fingers.push_back(n);
      if (!primaryActive) {
        primaryActive = true;
        primaryFinger = e.id;
        Pointer(e.position, 1);
      }
      return;
    }
    f->position = e.position;
    const bool primary = primaryActive && primaryFinger == e.id;
    if (!lift) {
      if (primary) Pointer(e.position, -1);
      return;
    }
    f->ended = true;
    f->canceled = e.phase == TouchPhase::Canceled;
    const bool tap = !f->canceled && now - f->beganAt <= self->tapMaxDuration &&
                     glm::distance(f->position, f->start) <= self->multiTapDistance;
    lastTap = tap ? LastTap{true, now, f->position, f->tapCount} : LastTap{};
    if (primary) {
      primaryActive = false;
      Pointer(e.position, 0);
    }
  }

  void Snapshot(double time) {
    now = time;
    // Fingers that lifted in the last frame are gone; the others keep their place.
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [](const Finger& f) { return f.ended; }),
                  fingers.end());
    for (auto& f : fingers) {
      f.previous = f.position;
      f.began = f.blocked = false;
    }
    for (auto& b : mouse) b.NextFrame();
    for (auto& k : keys) k.NextFrame();
    scroll = 0;
    std::vector<Event> batch;
    batch.swap(carry);
    batch.insert(batch.end(), queue.begin(), queue.end());
    queue.clear();
    for (const Event& e : batch) Handle(e);
  }
};

Input::Input() : impl_(std::make_unique<Impl>()) { impl_->self = this; }
Input::~Input() = default;

void Input::OnInput(World& w) { impl_->Snapshot(w.time().unscaledTime); }

int Input::touchCount() const { return static_cast<int>(impl_->fingers.size()); }

// Out of range gives a touch with finger id -1 in phase Canceled.
Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return {-1, {0, 0}, {0, 0}, TouchPhase::Canceled, 0};
  const Finger& f = impl_->fingers[static_cast<size_t>(index)];
  Touch t;
  t.fingerId = f.id;
  t.position = f.position;
  t.deltaPosition = f.began ? glm::vec2(0.0f) : f.position - f.previous;
  t.tapCount = f.tapCount;
  if (f.began) t.phase = TouchPhase::Began;
  else if (f.ended) t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  else t.phase = t.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
  return t;
}

namespace {
bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
bool ValidKey(Key k) { return static_cast<int>(k) >= 0 && k < Key::Count; }
}  // namespace

bool Input::GetMouseButtonDown(int b) const { return ValidButton(b) && impl_->mouse[static_cast<size_t>(b)].down; }
bool Input::GetMouseButton(int b) const { return ValidButton(b) && impl_->mouse[static_cast<size_t>(b)].held; }
bool Input::GetMouseButtonUp(int b) const { return ValidButton(b) && impl_->mouse[static_cast<size_t>(b)].up; }
glm::vec2 Input::mousePosition() const { return impl_->mousePosition; }
float Input::mouseScrollDelta() const { return impl_->scroll; }
bool Input::GetKeyDown(Key k) const { return ValidKey(k) && impl_->keys[static_cast<size_t>(k)].down; }
bool Input::GetKey(Key k) const { return ValidKey(k) && impl_->keys[static_cast<size_t>(k)].held; }
bool Input::GetKeyUp(Key k) const { return ValidKey(k) && impl_->keys[static_cast<size_t>(k)].up; }

// Any key or mouse button that went down this frame.
bool Input::anyKeyDown() const {
  auto down = [](const ButtonState& b) { return b.down; };
  return std::any_of(impl_->keys.begin(), impl_->keys.end(), down) ||
         std::any_of(impl_->mouse.begin(), impl_->mouse.end(), down);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
  impl_->queue.push_back({Event::TouchEv, fingerId, phase, position, 0, false});
}
void Input::InjectMouseMove(glm::vec2 position) {
  impl_->queue.push_back({Event::MouseMove, 0, TouchPhase::Moved, position, 0, false});
}
// Buttons outside 0..kMouseButtons-1 are ignored.
void Input::InjectMouseButton(int button, bool down) {
  if (ValidButton(button)) impl_->queue.push_back({Event::MouseButton, button, TouchPhase::Moved, {}, 0, down});
}
void Input::InjectScroll(float dy) { impl_->queue.push_back({Event::Scroll, 0, TouchPhase::Moved, {}, dy, false}); }
void Input::InjectKey(Key k, bool down) {
  if (ValidKey(k)) impl_->queue.push_back({Event::KeyEv, static_cast<int>(k), TouchPhase::Moved, {}, 0, down});
}

}  // namespace ys
