// rules_pages.h - the rules of the board game in four short pages drawn in code: leaving the
// yard, moving, capturing and safe squares, reaching home and winning. Internal to src/scenes.
// Depends on: engine, ui; game_art.h.
#pragma once
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

struct GameArt;

// The pages under `parent`, each an element centred on it; all but the first hidden.
std::vector<GameObject*> BuildRulesPages(World& w, Transform* parent, const GameArt& art);

}  // namespace ys
