// movable_cue.cpp - the pulsing ring round a movable token.
// Depends on: movable_cue.h, token_taps.h, host/pace.h, art/raster.h.
#include "scenes/movable_cue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/host/pace.h"
#include "platform/media/texture.h"
#include "scenes/art/raster.h"
#include "scenes/token_taps.h"

namespace ys {

std::shared_ptr<Sprite> MovableCue::RingSprite() {
  static const std::shared_ptr<Sprite> ring = [] {
    // Dark edges on both sides of a white band: seen on white squares, in every yard colour
    // and over the tokens of a stack.
    art::Raster r("movable-cue", 96, 96);
    const float band = kBandRadius * 96;
    r.StrokeCircle(48, 48, band, 22, art::Rgba{20, 24, 32, 230});
    r.StrokeCircle(48, 48, band, 10, art::Rgba{255, 255, 255, 255});
    std::shared_ptr<Texture> tex = r.Take();
    tex->name = "movable-cue";
    return Sprite::Whole("movable-cue", tex);
  }();
  return ring;
}

float MovableCue::PulseAt(int64_t tick) {
  const int64_t period = static_cast<int64_t>(pace::kSlowTicksPerSecond);
  const double phase = static_cast<double>(((tick % period) + period) % period) / static_cast<double>(period);
  return static_cast<float>(1.0 + 0.22 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase)));
}

void MovableCue::LateUpdate() {
  Transform* token = transform().parent();
  if (!token) return;
  const float s = std::abs(token->localScale.x) > 0 ? std::abs(token->localScale.x) : 1.0f;
  const float sy = std::abs(token->localScale.y) > 0 ? std::abs(token->localScale.y) : 1.0f;
  const bool pulse = taps && taps->TappableHere(&token->gameObject());
  const float k = pulse ? PulseAt(pace::SlowTick(world().time().realtimeSinceStartup)) : 1.0f;
  // Drawn round the token as it is shown, never smaller than `least`: the token's own scale is
  // undone so a stack's small token keeps a ring a finger can see.
  const float drawn = std::max(size * std::max(s, sy), least) * k / size;
  const glm::vec3 want(drawn / s, drawn / sy, 1.0f);
  if (transform().localScale != want) transform().localScale = want;
}

}  // namespace ys
