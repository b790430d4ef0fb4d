// scenes.h - the game's scenes and the names of the scene objects that programs drive.
// Build index 0 is "Board": the start screens, both boards (single-device and online), the
// seat list, the main camera with both dice controllers, the game-over panel and the test
// controls. docs/scene.md describes the layout.
// Depends on: engine.
#pragma once
#include <array>
#include <string>

#include "platform/engine/engine.h"

namespace ys {

inline constexpr int kBoardSceneIndex = 0;

// Settings the scene copies into its components when it is built (filled by the app).
class GameSettings : public WorldService {
 public:
  std::string privacyPolicyUrl;  // opened by the privacy-policy control; empty: does nothing
};

// Builds the menu-and-board scene into the World (a SceneBuilder).
void BuildBoardScene(World& world);
// Registers every scene of the game: 0 "Board".
void RegisterGameScenes(World& world);

// Names of controls and objects of the board scene (exact object names).
namespace scene {
inline constexpr const char* kCanvas = "Canvas";
inline constexpr const char* kMainCamera = "Main Camera";
inline constexpr const char* kGameBoard = "GameBoardObj";
inline constexpr const char* kOnlineBoard = "multiplayerGameBoardObj";
inline constexpr const char* kSeatList = "playerlistobj";
inline constexpr const char* kDie = "Die";
inline constexpr const char* kGameOverPanel = "Gameoverpnl";
inline constexpr const char* kDiePanel = "DiePanel";
// Start screens: one button per mode, per player count, per colour, then start.
inline constexpr const char* kModeComputer = "ModeComputer";
inline constexpr const char* kModeLocal = "ModeLocalMultiplayer";
inline constexpr const char* kModeOnline = "ModeOnlineMultiplayer";
inline constexpr const char* kModeFriends = "ModePlayWithFriends";
inline constexpr const char* kPlayersTwo = "PlayersTwo";
inline constexpr const char* kPlayersFour = "PlayersFour";
inline constexpr const char* kPlayersConfirm = "PlayersConfirm";
inline constexpr const char* kStartButton = "StartGameButton";
inline constexpr const char* kRestartButton = "RestartButton";        // game over: same settings again
inline constexpr const char* kStartScreenButton = "StartScreenButton";  // game over: back to the start
inline constexpr const char* kTurnPrompt = "TurnPrompt";                // the line saying whose turn it is
inline constexpr const char* kCountBackButton = "CountBackButton";   // player count -> start screen
inline constexpr const char* kColourBackButton = "ColourBackButton"; // colour choice -> start screen
// "ColourRed", "ColourGreen", "ColourYellow", "ColourBlue".
[[nodiscard]] std::string ColourButton(const std::string& colour);
// The start-screen controls a player presses, in order, to start a match: mode (local play
// or against the computer), player count (four or two), "Next", colour, "Start".
[[nodiscard]] std::array<std::string, 5> StartPresses(bool local, bool fourPlayers, const std::string& colour);
}  // namespace scene

}  // namespace ys
