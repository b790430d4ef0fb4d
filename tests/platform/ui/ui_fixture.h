// ui_fixture.h - a World with input, a screen canvas and helpers to build widgets and to
// press, move and release pointers frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys::uitest {

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  UiFixture() {
    w.log().SetSink({});
    w.log().Capture(true);
    input = &w.Service<Input>();
    screen = &w.Service<Screen>();  // 1080 x 1920: one canvas unit per pixel
    GameObject* es = w.CreateGameObject("EventSystem");
    events = es->AddComponent<EventSystem>();
    canvasObj = w.CreateGameObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
  }

  // A rectangle element (size w x h) at a local position under `parent`.
  GameObject* Rect(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    GameObject* g = w.CreateGameObject(name, parent ? parent : &canvasObj->transform());
    g->transform().localPosition = glm::vec3(pos, 0.0f);
    g->AddComponent<RectTransform>()->sizeDelta = size;
    return g;
  }

  // An image with a button whose clicks are recorded by name in `clicks`.
  Button* MakeButton(const std::string& name, glm::vec2 pos, glm::vec2 size = {200, 100}, Transform* parent = nullptr) {
    GameObject* g = Rect(name, parent, pos, size);
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // Canvas point -> screen pixel for the fixture's canvas.
  glm::vec2 Px(glm::vec2 canvasPoint) const {
    return canvas->CanvasToScreen(canvasPoint, screen->width, screen->height);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) w.Step(kDt);
  }

  // Mouse button 0 pressed at `from`, released at `to` (canvas points), a frame each.
  void MouseClick(glm::vec2 from, glm::vec2 to) {
    input->InjectMouseMove(Px(from));
    input->InjectMouseButton(0, true);
    Step();
    input->InjectMouseMove(Px(to));
    input->InjectMouseButton(0, false);
    Step();
  }

  void TouchClick(int finger, glm::vec2 from, glm::vec2 to) {
    input->InjectTouch(finger, TouchPhase::Began, Px(from));
    Step();
    input->InjectTouch(finger, TouchPhase::Ended, Px(to));
    Step();
  }

  World w;
  Input* input = nullptr;
  Screen* screen = nullptr;
  EventSystem* events = nullptr;
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace ys::uitest
