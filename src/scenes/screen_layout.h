// screen_layout.h - the board scene on screens of either shape. Portrait screens keep the
// scene as built (the top bar, the seats above and below the board, the controls under it);
// on landscape screens the board fills the height in the middle, the seats sit beside it
// in its corners' columns, the top bar's controls go to the top corners and the start-screen
// panels are centred, scaled to the height. The board's area clips a zoomed board.
// Depends on: engine, ui (placement).
#pragma once
#include <glm/vec2.hpp>

#include "platform/engine/engine.h"

namespace ys {

namespace scene {
inline constexpr const char* kBoardArea = "BoardArea";
}  // namespace scene

// The board's area under the canvas `root`: the boards are built inside it; it keeps them
// inside its rectangle (between the seats and under the top bar) when they are zoomed.
GameObject* BuildBoardArea(World& w, Transform* root);

// Gives the built board scene its landscape places. Runs last, once every part is built.
void LayOutForScreens(World& w);

}  // namespace ys
