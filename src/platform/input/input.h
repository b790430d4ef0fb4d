// input.h - touches, mouse and keys of one World, as a per-frame snapshot.
// Depends on: engine. The host (or a test) injects events at any time; the snapshot is taken
// at the start of each frame (World step 1), so every query in a frame sees the same state.
// Screen positions are pixels with the origin at the bottom left, y up.
#pragma once
#include <glm/vec2.hpp>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

enum class Key { Escape, Left, Right, Up, Down, Space, Return, Backspace, LeftControl, RightControl, Count };

class Input : public WorldService {
 public:
  // The first finger down also drives mouse button 0 and the mouse position, so pointer
  // code written for the mouse works on a touch screen.
  bool simulateMouseWithTouches = true;
  // A touch is a tap when it lifts within `tapMaxDuration` seconds without straying more
  // than `multiTapDistance` pixels; a press within `multiTapTime` seconds of a tap's lift
  // and that close to it counts one tap more.
  float multiTapTime = 0.3f;
  float multiTapDistance = 50.0f;
  float tapMaxDuration = 0.5f;
  static constexpr int kMouseButtons = 8;

  Input();
  ~Input() override;
  void OnInput(World& w) override;

  // Queries (this frame's snapshot).
  [[nodiscard]] int touchCount() const;
  [[nodiscard]] Touch GetTouch(int index) const;
  [[nodiscard]] bool GetMouseButtonDown(int button) const;
  [[nodiscard]] bool GetMouseButton(int button) const;
  [[nodiscard]] bool GetMouseButtonUp(int button) const;
  [[nodiscard]] glm::vec2 mousePosition() const;
  [[nodiscard]] float mouseScrollDelta() const;
  [[nodiscard]] bool GetKeyDown(Key k) const;
  [[nodiscard]] bool GetKey(Key k) const;
  [[nodiscard]] bool GetKeyUp(Key k) const;
  [[nodiscard]] bool anyKeyDown() const;

  // Injection (host or tests); takes effect at the next snapshot.
  void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
  void InjectMouseMove(glm::vec2 position);
  void InjectMouseButton(int button, bool down);
  void InjectScroll(float dy);
  void InjectKey(Key k, bool down);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
