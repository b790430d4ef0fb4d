// movable_cue.h - the cue round a token the player may move: the token's highlight (its
// child 1, shown by its seat while the token is movable) drawn as a white ring edged in dark,
// so it reads on every colour, kept at least a finger's size round a token shrunk in a
// stack, and pulsing at the slow pace of animations (pace.h) while a tap on this device
// would move the token. It stops with the highlight: when the token is tapped or the turn
// changes. Where the token cannot be tapped here (another device's seat) it stands still.
// Depends on: engine, ui, host/pace.h; token_taps.h; art/raster.h.
#pragma once
#include <memory>

#include "platform/engine/engine.h"

namespace ys {

class TokenTaps;
struct Sprite;

class MovableCue : public Behaviour {
 public:
  // The middle of the ring's white band, as a fraction of the picture's side.
  static constexpr float kBandRadius = 36.0f / 96.0f;
  // The ring's drawn size at scale 1 (canvas units), and the least it is drawn at in a stack.
  float size = 92;
  float least = 64;
  Ref<TokenTaps> taps;

  void LateUpdate() override;

  // The ring's picture, drawn once per process.
  [[nodiscard]] static std::shared_ptr<Sprite> RingSprite();
  // How much larger than its rest size the ring is drawn at a slow tick (a one-second pulse).
  [[nodiscard]] static float PulseAt(int64_t tick);
};

}  // namespace ys
