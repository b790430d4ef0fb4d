// connection_overlay.h - the screens of a dropped connection during an online match: a line
// over the board while the game reconnects, and the card that says the match is over for this
// player with its way back. Drawn over everything else of the board scene.
// Depends on: engine, ui; online (ConnectionWatch); scenes (art, interface builders).
#pragma once
#include "platform/engine/engine.h"

namespace ys {

namespace scene {
inline constexpr const char* kConnectionWatch = "ConnectionWatch";
inline constexpr const char* kConnectionLine = "ConnectionLine";
inline constexpr const char* kConnectionCard = "ConnectionCard";
inline constexpr const char* kConnectionBack = "ConnectionBack";
}  // namespace scene

// Builds the line and the card on the scene's canvas and the ConnectionWatch that runs them.
void AddConnectionWatchToBoardScene(World& w);

}  // namespace ys
