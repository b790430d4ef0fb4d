// coin_toast.cpp - the "+N" toast at the coin counter.
#include "scenes/coin_toast.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "coins/Wallet.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"

namespace ys {

// Watches the wallet balance each frame and turns a rise paid by this window into a short rising,
// fading label. BuildCoinToast makes the objects and hands over the game manager; LateUpdate then
// compares the balance with the last frame's and drives the animation from the time left.
void CoinToast::LateUpdate() {
  GameManager* g = gm.get();
  if (!g) return;
  const uint64_t version = world().Service<CoinSync>().othersVersion();
  const int32_t now = g->mycoins;
  // The first frame only learns the balance; another window's payment is not ours to show.
  if (seen_ && now > last_ && version == othersVersion_) {
    // A second payment during a toast joins it and restarts the clock: +200, then 50 more, reads
    // "+250".
    amount_ = (left_ > 0 ? amount_ : 0) + (now - last_);
    left_ = seconds;
    if (Text* t = label.get()) t->text = "+" + std::to_string(amount_);
  }
  // Updated even when no toast is shown, so a skipped rise isn't counted in a later one.
  seen_ = true;
  last_ = now;
  othersVersion_ = version;

  GameObject* box = toast.get();
  if (!box) return;
  if (left_ <= 0) {
    if (box->activeSelf()) box->SetActive(false);
    return;
  }
  if (!box->activeSelf()) box->SetActive(true);
  // Real time: the toast also runs out while a match is paused.
  left_ = std::max(0.0f, left_ - world().time().unscaledDeltaTime);
  // With 1.6 seconds, the climb ends at 0.8 and fading starts at 0.96.
  const float done = 1 - left_ / seconds;
  box->transform().localPosition = glm::vec3(from.x, from.y + 70 * std::min(1.0f, done * 2), 0);
  const float alpha = done < 0.6f ? 1 : std::max(0.0f, 1 - (done - 0.6f) / 0.4f);
  const auto parts = box->GetComponentsInChildren<Graphic>(true);
  // Taken once, before the first fade; reading later would compound the dimming. Matched to parts
  // by index.
  if (baseAlpha_.empty())
    for (Graphic* gr : parts) baseAlpha_.push_back(gr->color.a);
  for (size_t i = 0; i < parts.size() && i < baseAlpha_.size(); ++i) parts[i]->color.a = baseAlpha_[i] * alpha;
}

CoinToast* BuildCoinToast(World& w, Transform* root, const GameArt& art, glm::vec2 counter, GameManager* gm) {
  using namespace sceneui;
  // The behaviour sits on this holder, which stays active, so it keeps watching while the box is
  // hidden.
  GameObject* holder = Element(w, "CoinToastHolder", root, {0, 0}, {10, 10});
  auto* toast = holder->AddComponent<CoinToast>();
  toast->gm = gm;
  toast->from = counter + glm::vec2(110, -140);
  GameObject* box = Element(w, scene::kCoinToast, &holder->transform(), toast->from, {300, 90});
  ImageElement(w, "Back", &box->transform(), {0, 0}, {300, 90}, art.button, {0.08f, 0.1f, 0.14f, 0.9f});
  ImageElement(w, "Coin", &box->transform(), {-100, 0}, {60, 60}, art.coin);
  toast->label = Label(w, "Amount", &box->transform(), {30, 0}, {200, 80}, "+0", 48, kGold, true);
  box->SetActive(false);
  toast->toast = box;
  return toast;
}

}  // namespace ys
