// rules_pages.cpp - the illustrated rules pages: each a title, a picture made of the game's
// own tokens, dice and squares, and two or three short lines.
#include "scenes/rules_pages.h"

#include <string>

#include "platform/ui/graphic.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"

namespace ys {

namespace {

using namespace sceneui;

constexpr Color kSquare{0.97f, 0.97f, 0.97f, 1};
constexpr Color kArrow{1, 1, 1, 0.85f};

// A row of `n` track squares centred at `y`, 90 units each.
void Squares(World& w, Transform* p, int n, float y, Color tint = kSquare) {
  // Square centres lie 90 apart, so a row spans 90 * (n - 1) and starts half of that left of
  // centre: n = 6 runs from -225 to 225, n = 3 gives -90, 0 and 90. The pages place their tokens
  // by these same numbers, so a change of spacing must be made there too.
  const float x0 = -45.0f * (n - 1);
  for (int i = 0; i < n; ++i)
    ImageElement(w, "Square", p, {x0 + 90.0f * i, y}, {84, 84}, nullptr, tint);
}

// The title doubles as the object's name. Each page sits at the parent's origin, so pages overlap
// and the caller has to keep just one active. Pictures go between the heading and the body text.
GameObject* Page(World& w, Transform* parent, const char* title, const char* text) {
  GameObject* page = Element(w, title, parent, {0, 0}, {700, 760});
  Transform* t = &page->transform();
  Label(w, "Title", t, {0, 300}, {680, 80}, title, 50, kGold, true);
  Text* body = Label(w, "Text", t, {0, -190}, {640, 240}, text, 36, {1, 1, 1, 1});
  body->alignment = Text::Align::Center;
  return page;
}

}  // namespace

// The order of the returned vector is the reading order: PauseMenu::TurnPage uses its index as the
// page number and its size as the page count. The objects are created under `parent`.
std::vector<GameObject*> BuildRulesPages(World& w, Transform* parent, const GameArt& art) {
  std::vector<GameObject*> pages;

  // 1. Out of the yard: a six brings a token onto its start square.
  GameObject* p1 = Page(w, parent, "Leave the yard",
                        "Tap the die on your turn. A six brings a token out of its yard and gives another throw.");
  {
    Transform* t = &p1->transform();
    // Yard, inner field and token share one centre and shrink from 220 to 160 to 90, added from
    // back to front.
    ImageElement(w, "Yard", t, {-220, 110}, {220, 220}, art.panel, ColourOf(0));
    ImageElement(w, "YardInner", t, {-220, 110}, {160, 160}, art.panel, kPaper);
    ImageElement(w, "Token", t, {-220, 110}, {90, 90}, art.tokens[0]);
    Label(w, "Arrow", t, {-40, 140}, {120, 100}, "\u2192", 80, kArrow, true);
    // The second index is the face less one, so 5 shows the six that the text asks for.
    ImageElement(w, "Die", t, {-40, 50}, {90, 90}, art.diceFaces[0][5]);
    ImageElement(w, "Start", t, {150, 110}, {100, 100}, nullptr, ColourOf(0));
    ImageElement(w, "Token", t, {150, 110}, {90, 90}, art.tokens[0]);
  }
  pages.push_back(p1);

  // 2. Moving: the token walks as many squares as the die shows.
  GameObject* p2 = Page(w, parent, "Move",
                        "Then tap a token: it walks as many squares as the die shows, round the board and up your home column.");
  {
    Transform* t = &p2->transform();
    Squares(w, t, 6, 120);
    ImageElement(w, "Token", t, {-225, 120}, {76, 76}, art.tokens[3]);
    // Five squares on from the start: -225 + 5 * 90 = 225, the last of the six.
    ImageElement(w, "Ghost", t, {225, 120}, {76, 76}, art.tokens[3], {1, 1, 1, 0.45f});
    // Counting begins at the square after the token's own, so 1 stands at x = -135 and 5 above the
    // ghost.
    for (int i = 1; i <= 5; ++i)
      Label(w, "Step", t, {-225.0f + 90.0f * i, 200}, {80, 60}, std::to_string(i), 40, kArrow, true);
    // Index 4 is the five, which must match the steps counted above.
    ImageElement(w, "Die", t, {0, 10}, {90, 90}, art.diceFaces[3][4]);
  }
  pages.push_back(p2);

  // 3. Capture and safe squares.
  GameObject* p3 = Page(w, parent, "Capture",
                        "Land on another colour's token to send it back to its yard, and throw again. On a star square nobody is captured.");
  {
    Transform* t = &p3->transform();
    Squares(w, t, 3, 110);
    ImageElement(w, "Hunter", t, {-90, 110}, {76, 76}, art.tokens[1]);
    Label(w, "Arrow", t, {0, 180}, {200, 70}, "\u2192", 60, kArrow, true);
    ImageElement(w, "Victim", t, {90, 110}, {76, 76}, art.tokens[2]);
    Label(w, "Captured", t, {90, 180}, {200, 60}, "\u2715", 50, kRed, true);
    // Set at 240 instead of the row's next place, 180, so that it reads as a separate example.
    ImageElement(w, "StarSquare", t, {240, 110}, {84, 84}, nullptr, kSquare);
    ImageElement(w, "Star", t, {240, 110}, {70, 70}, art.star, {0.55f, 0.55f, 0.6f, 1});
  }
  pages.push_back(p3);

  // 4. Home and the win.
  GameObject* p4 = Page(w, parent, "Reach home",
                        "A token needs the exact count to reach the centre; getting home gives another throw. Four tokens home wins the game.");
  {
    Transform* t = &p4->transform();
    ImageElement(w, "Trophy", t, {0, 140}, {170, 170}, art.trophy);
    for (int i = 0; i < 4; ++i)
      ImageElement(w, "Token", t, {-165.0f + 110.0f * i, 10}, {70, 70}, art.tokens[0]);
  }
  pages.push_back(p4);

  // Leaves the first page showing, which matches the menu's starting page index of 0.
  for (size_t i = 1; i < pages.size(); ++i) pages[i]->SetActive(false);
  return pages;
}

}  // namespace ys
