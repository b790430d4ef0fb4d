// square_chooser.cpp - the chooser between tokens on neighbouring squares.
// Depends on: square_chooser.h, token_taps.h, scene_ui.h, game_art.h.
#include "scenes/square_chooser.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/board_layout.h"
#include "scenes/scene_ui.h"
#include "scenes/token_taps.h"

namespace ys {

namespace {

constexpr float kChoice = 112;     // a choice's button, canvas units (56 points at 540 x 960)
constexpr float kGap = 44;
constexpr float kPanelHigh = 236;

}  // namespace

SquareChooser* SquareChooser::Build(World& w, Transform* root, TokenTaps* taps, const GameArt& art) {
  using namespace sceneui;
  GameObject* g = Element(w, "SquareChooser", root, {0, 0}, {board::kBoardSize, board::kBoardSize});
  auto* ch = g->AddComponent<SquareChooser>();
  ch->taps = taps;
  // The shade catches every tap outside the panel: it closes the chooser.
  GameObject* shade = ImageElement(w, "Backdrop", &g->transform(), {0, 0}, {4000, 4000}, nullptr, {0, 0, 0, 0.25f});
  shade->GetComponent<Image>()->raycastTarget = true;
  OnClick<SquareChooser>(shade->AddComponent<Button>(), ch, [](SquareChooser& c) { c.Close(); });
  GameObject* panel = ImageElement(w, "Panel", &g->transform(), {0, 0}, {200, kPanelHigh}, art.panel, kInk);
  panel->GetComponent<Image>()->raycastTarget = true;  // a tap on the panel's edge closes nothing
  ch->panel_ = panel;
  Label(w, "Title", &panel->transform(), {0, kPanelHigh / 2 - 30}, {600, 40}, "Which token?", 30, kPaper, true);
  for (int i = 0; i < kMaxChoices; ++i) {
    Button* b = MakeButton(w, "Choice" + std::to_string(i + 1), &panel->transform(), {0, 0}, {kChoice, kChoice}, art.disc,
                           kPaper, "", 10);
    GameObject* pic = ImageElement(w, "Picture", &b->transform(), {0, 0}, {kChoice * 0.8f, kChoice * 0.8f}, nullptr);
    GameObject* cap = ImageElement(w, "Cap", &pic->transform(), {0, 0}, {kChoice * 0.8f, kChoice * 0.8f}, nullptr);
    Text* toGo = Label(w, "ToGo", &b->transform(), {0, -kChoice / 2 - 22}, {220, 34}, "", 26, kPaper, true);
    OnClick<SquareChooser>(b, ch, [i](SquareChooser& c) { c.Choose(i); });
    ch->slots_.push_back({&b->gameObject(), pic->GetComponent<Image>(), cap->GetComponent<Image>(), toGo});
  }
  g->SetActive(false);
  return ch;
}

void SquareChooser::Open(const std::vector<GameObject*>& tokens, glm::vec2 near) {
  choices_.clear();
  for (GameObject* t : tokens)
    if (t && choices_.size() < static_cast<size_t>(kMaxChoices)) choices_.emplace_back(t);
  if (choices_.size() < 2 || !panel_) return;
  const int n = static_cast<int>(choices_.size());
  // Upright and at full size on a turned or zoomed board.
  Transform& self = transform();
  if (Transform* parent = self.parent()) {
    const glm::vec3 s = parent->lossyScale();
    self.localScale = glm::vec3(s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, 1);
  }
  self.SetRotation(glm::quat(1, 0, 0, 0));
  self.SetPosition(glm::vec3(0, 0, 0));
  // The panel sits beside the finger on the side of the board's centre (so it stays on the
  // board, clear of the panels round it), and inside the screen's width.
  const float wide = std::max(n * kChoice + (n + 1) * kGap, 300.0f);
  panel_->GetComponent<RectTransform>()->sizeDelta = {wide, kPanelHigh};
  const float centreY = self.parent() ? self.parent()->position().y : 0.0f;
  const float side = near.y > centreY ? -1.0f : 1.0f;
  glm::vec2 at = near + glm::vec2(0, side * (kPanelHigh / 2 + 70));
  at.x = std::clamp(at.x, -540 + wide / 2, 540 - wide / 2);
  panel_->transform().SetPosition(glm::vec3(at, 0));
  for (int i = 0; i < kMaxChoices; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    const bool used = i < n;
    s.object->SetActive(used);
    if (!used) continue;
    GameObject* tok = choices_[static_cast<size_t>(i)].get();
    s.object->transform().localPosition = glm::vec3(-(n - 1) * (kChoice + kGap) / 2 + i * (kChoice + kGap), -4, 0);
    // The token as the board draws it: its body and the cap over it (child 0).
    if (Image* pic = s.picture.get())
      if (auto* img = tok->GetComponent<Image>()) {
        pic->sprite = img->sprite;
        pic->color = img->color;
      }
    if (Image* cap = s.cap.get()) {
      GameObject* c0 = tok->transform().GetChildObject(0);
      auto* img = c0 ? c0->GetComponent<Image>() : nullptr;
      cap->sprite = img ? img->sprite : nullptr;
      cap->SetEnabled(img != nullptr);
    }
    if (Text* t = s.toGo.get()) t->text = std::to_string(TokenTaps::SquaresToGo(tok)) + " to go";
  }
  gameObject().SetActive(true);
}

void SquareChooser::Close() {
  choices_.clear();
  gameObject().SetActive(false);
}

void SquareChooser::Choose(int i) {
  if (i < 0 || static_cast<size_t>(i) >= choices_.size()) return;
  GameObject* tok = choices_[static_cast<size_t>(i)].get();
  Close();
  if (tok && taps && taps->TappableHere(tok))
    if (auto* b = tok->GetComponent<Button>()) b->Press();
}

void SquareChooser::Update() {
  // The chance to move ended while the chooser was open: it has nothing left to offer.
  TokenTaps* t = taps.get();
  for (const Ref<GameObject>& c : choices_)
    if (!c || !t || !t->TappableHere(c.get())) {
      Close();
      return;
    }
}

}  // namespace ys
