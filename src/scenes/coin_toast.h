// coin_toast.h - "+200" by the coin counter whenever this window pays coins (an advert, the
// wheel, the calendar, a won table): the amount rises from under the counter and fades in
// about a second and a half. A balance that grows because another window on the same store
// paid is shown without a toast.
// Depends on: engine, ui, prefs; GameManager (board).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class GameManager;
struct GameArt;

namespace scene {
inline constexpr const char* kCoinToast = "CoinToast";
}

class CoinToast : public Behaviour {
 public:
  Ref<GameManager> gm;
  Ref<Text> label;
  Ref<GameObject> toast;  // the label and its coin, moved and faded together
  glm::vec2 from{0, 0};   // where it starts (canvas units); it rises 70 units
  float seconds = 1.6f;

  void LateUpdate() override;
  [[nodiscard]] bool Showing() const { return left_ > 0; }
  [[nodiscard]] int32_t Amount() const { return amount_; }

 private:
  bool seen_ = false;
  int32_t last_ = 0;
  uint64_t othersVersion_ = 0;
  int32_t amount_ = 0;
  float left_ = 0;
  std::vector<float> baseAlpha_;  // each part's own alpha, faded together
};

// The toast under the coin counter at `counter` (canvas units) under `root`.
CoinToast* BuildCoinToast(World& w, Transform* root, const GameArt& art, glm::vec2 counter, GameManager* gm);

}  // namespace ys
