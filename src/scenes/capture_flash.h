// capture_flash.h - what a capture looks like: a ring of light bursts on the captured token's
// square and "Captured!" rises over it for under a second (the capture's sound is the game's
// own). It listens to the board's events.
// Depends on: engine, ui; BoardEvents (board); game_art.h.
#pragma once
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

struct GameArt;

namespace scene {
inline constexpr const char* kCaptureFlash = "CaptureFlash";
}

class CaptureFlash : public Behaviour {
 public:
  Ref<GameObject> flash;  // the ring and the word, placed on the victim's square
  Ref<Image> ring;
  Ref<Text> word;
  float seconds = 0.9f;

  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;
  [[nodiscard]] bool Showing() const { return left_ > 0; }

 private:
  int subscription_ = 0;
  float left_ = 0;
};

// The flash under `root` (the canvas), drawn over the boards.
CaptureFlash* BuildCaptureFlash(World& w, Transform* root, const GameArt& art);

}  // namespace ys
