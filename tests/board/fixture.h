// fixture.h - a small menu-and-board scene for the board tests: a 52-square track with star
// squares, four home columns, yards, four seats ("PlayerOne" first) with their fixed children,
// the die, the game-over panel, the main camera with both dice controllers, SoundControl and
// GameManager wired as the real scene wires them; plus a tapper that plays PlayerOne.
// Depends on: board components, engine, ui, media, physics2d, input, prefs.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/HUDHandler.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "board/locationManager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "shell/SoundControl.h"

namespace ys::test {

constexpr float kDt = 1.0f / 60;
constexpr int kTrack = 52;
constexpr float kSpacing = 80;  // distance between neighbouring squares, world units

// Handles into the built scene (refilled on every load of scene 0).
struct BoardScene {
  Ref<GameManager> gm;
  Ref<DiceRoll> dice;
  Ref<HUDHandler> hud;
  Ref<SoundControl> sound;
  Ref<GameObject> camera, seatList, board, onlineBoard, gameOver, sixCheat, diceSixBtn, lobby;
  std::array<Ref<GameObject>, 4> seats;
  std::vector<Ref<GameObject>> track;                  // 52 track squares
  std::array<std::vector<Ref<GameObject>>, 4> home;    // per colour: 6 home-column squares
  std::array<std::vector<Ref<GameObject>>, 4> yard;    // per colour: 4 yard slots
  std::array<std::vector<Ref<cookie>>, 4> tokens;      // per colour (Red, Green, Yellow, Blue)

  [[nodiscard]] cookie& token(int colour, int i) const { return *tokens[static_cast<size_t>(colour)][static_cast<size_t>(i)]; }
  [[nodiscard]] Player& seat(int i) const { return *seats[static_cast<size_t>(i)]->GetComponent<Player>(); }
  [[nodiscard]] Image& ring(int i) const {
    return *seats[static_cast<size_t>(i)]->transform().GetChildObject(6)->GetComponent<Image>();
  }
  [[nodiscard]] Button& dieButton() const { return *dice->die->gameObject().GetComponent<Button>(); }
};

// A World with the services a device has in the tests (in-memory store, input, physics).
struct BoardWorld {
  explicit BoardWorld(uint64_t seed = 1);
  World world;
  BoardScene scene;
  // Plays `frames` frames of 1/60 s.
  void Run(int frames);
  // Plays frames until `done` holds (checked after each frame) or `limit` frames passed;
  // returns the frames played.
  template <class F> int RunUntil(F done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      world.Step(kDt);
      if (done()) return i;
    }
    return limit;
  }
  // Start screens then StartGame, then one frame so the match components start.
  void StartMatch(const std::string& mode, int players, const std::string& colour);
  [[nodiscard]] const std::string& GameOverText() const;
  // Throws the forced value `v` and plays frames until the throw has ended.
  void ForceThrow(int v);
  // Passes the turn until the seat object `seat` (index into the seat list) has it.
  void GiveTurn(int seat);
  // Index of the seat (in the seat list) that has the turn, or -1.
  [[nodiscard]] int TurnSeat() const;
  [[nodiscard]] bool GameOver() const { return scene.gameOver->activeSelf(); }
};

// Builds the scene into `w`, filling `out`.
void BuildBoardScene(World& w, BoardScene& out);

// PlayerOne's taps: a highlighted token of the seat when one is offered, otherwise the die
// when it is PlayerOne's turn and the die button takes taps. With `anySeat` it taps for
// whichever seat has the turn (every seat human, "Local Multiplayer"). True when it tapped.
bool TapForPlayerOne(BoardScene& s, bool anySeat = false);

// Puts a token on path index `idx` as if it had walked there (collider on, record kept).
void PlaceToken(BoardScene& s, int colour, int i, int idx);

}  // namespace ys::test
