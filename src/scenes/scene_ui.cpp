// scene_ui.cpp - interface object builders. Depends on: scene_ui.h.
#include "scenes/scene_ui.h"

namespace ys::sceneui {

// Callers may rely on the RectTransform being there: Stretched fetches it straight back without a
// null check.
GameObject* Element(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform().localPosition = glm::vec3(pos, 0.0f);
  g->AddComponent<RectTransform>()->sizeDelta = size;
  return g;
}

GameObject* Stretched(World& w, const std::string& name, Transform* parent) {
  GameObject* g = Element(w, name, parent, {0, 0}, {0, 0});
  g->GetComponent<RectTransform>()->stretch = true;
  return g;
}

// The last argument makes the image a raycast target, which AddImage leaves off by default;
// without it taps would reach the controls beneath.
Image* Shade(World& w, Transform* parent, Color color) {
  return AddImage(Stretched(w, "Shade", parent), nullptr, color, true);
}

Image* AddImage(GameObject* g, std::shared_ptr<Sprite> sprite, Color color, bool raycast) {
  auto* img = g->AddComponent<Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->raycastTarget = raycast;
  return img;
}

GameObject* ImageElement(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                         std::shared_ptr<Sprite> sprite, Color color) {
  GameObject* g = Element(w, name, parent, pos, size);
  AddImage(g, std::move(sprite), color);
  return g;
}

Text* Label(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
            const std::string& text, int fontSize, Color color, bool bold) {
  GameObject* g = Element(w, name, parent, pos, size);
  auto* t = g->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  // Text takes no taps, so a caption laid over a control does not block it.
  t->raycastTarget = false;
  return t;
}

Button* MakeButton(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                   std::shared_ptr<Sprite> sprite, Color tint, const std::string& label, int fontSize) {
  GameObject* g = Element(w, name, parent, pos, size);
  Image* img = AddImage(g, std::move(sprite), tint, true);
  auto* b = g->AddComponent<Button>();
  b->targetGraphic = img;
  // An empty label creates no child at all, so code that looks up "Label" must accept null, as for
  // the colour buttons.
  if (!label.empty()) {
    GameObject* l = Stretched(w, "Label", &g->transform());
    auto* t = l->AddComponent<Text>();
    t->text = label;
    t->fontSize = fontSize;
    t->bold = true;
    t->raycastTarget = false;
  }
  return b;
}

// Each call adds one more listener, so a button can hide one panel and show another with two
// calls. The value of show is fixed here; a second press does not toggle it.
void ShowOnClick(Button* b, GameObject* target, bool show) {
  b->onClick.AddListener([ref = Ref<GameObject>(target), show] {
    if (GameObject* g = ref.get()) g->SetActive(show);
  });
}

Color ColourOf(int colourIndex) {
  // The mask keeps the two low bits, so any index maps to a colour: 5 gives 1, green, and -1 gives
  // 3, blue.
  switch (colourIndex & 3) {
    case 0: return kRed;
    case 1: return kGreen;
    case 2: return kYellow;
    default: return kBlue;
  }
}

}  // namespace ys::sceneui
