// duel_slides.h - the tree duel's first-run slides (six pictures drawn in code): two players
// share one tree; touch one of your own nodes; drag it onto a lit socket; twist it; confirm
// or cancel before your bar runs out; the one whose node came last before the fall loses.
// Internal to src/scenes. Depends on: engine, media.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

// Made once per World and kept in its Resources.
const std::array<std::shared_ptr<Sprite>, 6>& LoadDuelSlides(World& w);

}  // namespace ys
