// scene_ui.h - small builders for interface objects used by the scene builders: an element
// with a rectangle, images, labels and buttons whose press runs a listener. Internal to
// src/scenes. Depends on: engine, ui.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys::sceneui {

// An interface object under `parent`, its pivot at `pos` (parent units), `size` wide and high.
GameObject* Element(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size);
// An element that fills its parent's rectangle.
GameObject* Stretched(World& w, const std::string& name, Transform* parent);
// A dark shade over the whole of its parent that takes every tap, so nothing under it can be
// pressed.
Image* Shade(World& w, Transform* parent, Color color = {0, 0, 0, 0.6f});
// An element with an Image.
Image* AddImage(GameObject* g, std::shared_ptr<Sprite> sprite, Color color = {1, 1, 1, 1}, bool raycast = false);
GameObject* ImageElement(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                         std::shared_ptr<Sprite> sprite, Color color = {1, 1, 1, 1});
// An element with a Text.
Text* Label(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
            const std::string& text, int fontSize, Color color = {1, 1, 1, 1}, bool bold = false);
// A button: an Image (the button sprite, tinted) with a centred label as child 0.
Button* MakeButton(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                   std::shared_ptr<Sprite> sprite, Color tint, const std::string& label, int fontSize);
// Adds a listener that runs `fn` with the component while it still exists.
template <class T> void OnClick(Button* b, T* target, std::function<void(T&)> fn) {
  b->onClick.AddListener([ref = Ref<T>(target), fn = std::move(fn)] {
    if (T* t = ref.get()) fn(*t);
  });
}
// Adds a listener that shows (or hides) an object while it still exists.
void ShowOnClick(Button* b, GameObject* target, bool show);

// Colours of the interface.
inline constexpr Color kRed{0.886f, 0.220f, 0.220f, 1}, kGreen{0.149f, 0.643f, 0.329f, 1},
    kYellow{0.965f, 0.769f, 0.125f, 1}, kBlue{0.149f, 0.439f, 0.839f, 1};
inline constexpr Color kInk{0.12f, 0.14f, 0.18f, 1}, kPaper{0.99f, 0.98f, 0.95f, 1},
    kAccent{0.16f, 0.67f, 0.38f, 1}, kShade{0, 0, 0, 0.6f}, kGold{1.0f, 0.84f, 0.25f, 1};
[[nodiscard]] Color ColourOf(int colourIndex);

}  // namespace ys::sceneui
