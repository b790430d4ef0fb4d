// colour_choice.cpp - the colour buttons' shapes, the ring and the name of the chosen colour.
#include "scenes/colour_choice.h"

#include "board/GameManager.h"
#include "platform/ui/controls.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"

namespace ys {

void ColourChoiceView::LateUpdate() {
  const GameManager* g = gm.get();
  if (!g || g->Selectedcolor == shown_) return;
  shown_ = g->Selectedcolor;
  const int chosen = ColourIndex(shown_);
  for (size_t c = 0; c < rings.size(); ++c)
    if (GameObject* r = rings[c].get()) r->SetActive(static_cast<int>(c) == chosen);
  if (Text* t = name.get()) t->text = chosen >= 0 ? "You play " + shown_ : "Tap a colour";
}

ColourChoiceView* AddColourChoiceView(World& w, GameObject* panel, const std::vector<Button*>& buttons,
                                      const GameArt& art, GameManager* gm) {
  using namespace sceneui;
  auto* view = panel->AddComponent<ColourChoiceView>();
  view->gm = gm;
  // After each button's label (its child 0), drawn over the token: the colour's shape, as on
  // the board's tokens, and a ring just outside it.
  for (size_t c = 0; c < buttons.size(); ++c) {
    Button* b = buttons[c];
    if (c < art.shapeCaps.size()) ImageElement(w, "Shape", &b->transform(), {0, 0}, {150, 150}, art.shapeCaps[c]);
    GameObject* ring = ImageElement(w, "ChosenRing", &b->transform(), {0, 0}, {186, 186}, art.tokenHighlight, kGold);
    ring->SetActive(false);
    view->rings.emplace_back(ring);
  }
  // The last child of the panel, after every child the game reads by index.
  view->name = Label(w, "ChosenColour", &panel->transform(), {0, -148}, {600, 44}, "Tap a colour", 34,
                     {1, 1, 1, 1}, true);
  return view;
}

}  // namespace ys
