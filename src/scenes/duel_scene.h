// duel_scene.h - the tree duel's scene (build index 1, "TreeDuel") and its resources: the
// tree base "Green_01Base", the single and double nodes, the socket highlight and the
// confirmation effect, generated in code. docs/treeduel.md describes the layout.
// Depends on: engine.
#pragma once
#include "platform/engine/engine.h"

namespace ys {

// Registers the duel's prefabs (idempotent).
void RegisterDuelPrefabs(World& world);
// Builds the duel scene into the World (a SceneBuilder).
void BuildDuelScene(World& world);

namespace scene {
inline constexpr const char* kDuelCanvas = "Canvas2";
inline constexpr const char* kDuelSingle = "Single";
inline constexpr const char* kDuelDouble = "Double";
inline constexpr const char* kRotationUp = "RotationUp";
inline constexpr const char* kRotationDown = "RotationDown";
inline constexpr const char* kShareButton = "ShareButton";
inline constexpr const char* kPlayAgain = "PlayAgainButton";
inline constexpr const char* kDuelMenu = "DuelMenuButton";
inline constexpr const char* kInstructions = "FirstTimeInstruction";
inline constexpr const char* kModeTreeDuel = "ModeTreeDuel";  // the start screen's control
}  // namespace scene

}  // namespace ys
