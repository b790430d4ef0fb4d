// capture_flash.cpp - the burst and the word on a captured token.
#include "scenes/capture_flash.h"

#include <algorithm>

#include "board/BoardEvents.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"

namespace ys {

// Shows a brief burst and a word where a token was captured. Start subscribes to board events; a
// capture moves the hidden box onto the event's other token, shows it, refills the countdown and
// wakes LateUpdate. LateUpdate animates from the time left, then hides the box and goes back to
// sleep. A capture during a flash restarts it at the new place.
void CaptureFlash::Start() {
  subscription_ = world().Service<BoardEvents>().Subscribe([ref = Ref<CaptureFlash>(this)](const BoardEvent& e) {
    CaptureFlash* self = ref.get();
    if (!self || e.kind != BoardEventKind::Capture || !e.other) return;
    GameObject* box = self->flash.get();
    if (!box) return;
    const glm::vec3 at = e.other->transform().position();
    box->transform().SetPosition({at.x, at.y, 0});
    box->SetActive(true);
    self->left_ = self->seconds;
    self->SetLateUpdateAsleep(false);
  });
}

void CaptureFlash::OnDestroy() {
  if (auto* ev = world().GetService<BoardEvents>()) ev->Unsubscribe(subscription_);
}

void CaptureFlash::LateUpdate() {
  GameObject* box = flash.get();
  if (!box) return;
  if (left_ <= 0) {
    if (box->activeSelf()) box->SetActive(false);
    SetLateUpdateAsleep(true);  // until the next capture
    return;
  }
  left_ = std::max(0.0f, left_ - world().time().deltaTime);  // stands still while paused
  // Runs from 0 to 1 over the flash; at 0.5 the ring has scale 1.2 and alpha 0.45.
  const float done = 1 - left_ / seconds;
  if (Image* r = ring.get()) {
    r->transform().localScale = glm::vec3(0.6f + 1.2f * done);
    r->color.a = 0.9f * (1 - done);
  }
  if (Text* t = word.get()) {
    // Full until 0.7, then a straight fade to 0; at 0.85 it is about half.
    const float a = done < 0.7f ? 1 : std::max(0.0f, 1 - (done - 0.7f) / 0.3f);
    t->color.a = a;
    if (Transform* strip = t->transform().parent()) {
      // Climbs from 70, the height the strip is built at, to 120.
      strip->localPosition = glm::vec3(0, 70 + 50 * done, 0);
      if (auto* back = strip->gameObject().GetComponent<Image>()) back->color.a = 0.9f * a;
    }
  }
}

CaptureFlash* BuildCaptureFlash(World& w, Transform* root, const GameArt& art) {
  using namespace sceneui;
  GameObject* holder = Element(w, "CaptureFlashHolder", root, {0, 0}, {10, 10});
  // Sits on the holder, not on the box, so hiding the box leaves the component's own object
  // active.
  auto* fx = holder->AddComponent<CaptureFlash>();
  GameObject* box = Element(w, scene::kCaptureFlash, &holder->transform(), {0, 0}, {10, 10});
  fx->ring = ImageElement(w, "Burst", &box->transform(), {0, 0}, {120, 120}, art.disc, {1, 0.95f, 0.7f, 0.9f})
                 ->GetComponent<Image>();
  // The word on a dark strip, readable over every colour of the board.
  GameObject* strip = ImageElement(w, "Strip", &box->transform(), {0, 70}, {300, 72}, art.button, {0.08f, 0.1f, 0.14f, 0.9f});
  fx->word = Label(w, "Word", &strip->transform(), {0, 0}, {300, 70}, "Captured!", 46, {1, 0.45f, 0.4f, 1}, true);
  box->SetActive(false);
  fx->flash = box;
  return fx;
}

}  // namespace ys
