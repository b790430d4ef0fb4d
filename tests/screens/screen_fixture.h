// screen_fixture.h - the game's own board scene in a World with the device services, drawn
// offscreen with the software renderer and probed pixel by pixel; taps go in as real
// pointer events (touches) at a control's place on the screen.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/cookie.h"
#include "platform/engine/engine.h"
#include "platform/host/host.h"
#include "platform/host/offscreen.h"
#include "platform/input/input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/board_layout.h"
#include "scenes/scenes.h"

namespace ys::screens {

constexpr float kDt = 1.0f / 60;

struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
// The four board colours, by colour index (Red, Green, Yellow, Blue).
inline constexpr Rgb kColour[4] = {{226, 56, 56}, {38, 164, 84}, {246, 196, 32}, {38, 112, 214}};

inline int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
inline bool Near(Rgb a, Rgb b, int tol = 40) { return Distance(a, b) <= tol; }
inline bool Whitish(Rgb a) { return a.r > 225 && a.g > 225 && a.b > 225; }

// One drawn frame.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The pixel at screen point (x, y) with the origin at the bottom left, as the engine counts.
  [[nodiscard]] Rgb At(glm::vec2 screen) const {
    const int x = static_cast<int>(std::floor(screen.x));
    const int y = height - 1 - static_cast<int>(std::floor(screen.y));
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1000, -1000, -1000};
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

class ScreenWorld {
 public:
  explicit ScreenWorld(int width = 540, int height = 960, uint64_t seed = 7) : world_(WorldDef{seed}), w_(width), h_(height) {
    world_.AddService(std::make_unique<Prefs>());
    InstallHostServices(world_);
    world_.Service<Physics2D>();
    Screen& s = world_.Service<Screen>();
    s.width = width;
    s.height = height;
    RegisterGameScenes(world_);
    world_.LoadScene(kBoardSceneIndex);
    Run(2);
  }

  World& world() { return world_; }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_.Step(kDt);
  }
  template <class F> bool RunUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world_.Step(kDt);
    }
    return done();
  }
  [[nodiscard]] Picture Draw() { return {w_, h_, RenderToPixels(world_, w_, h_)}; }

  // The screen pixel of a canvas point (canvas units, origin at the centre, y up), as the
  // scene's canvas maps it (it lies down on a landscape screen).
  [[nodiscard]] glm::vec2 CanvasToScreen(glm::vec2 canvas) const {
    if (const GameObject* g = world_.Find(scene::kCanvas))
      if (const auto* c = g->GetComponent<Canvas>()) return c->CanvasToScreen(canvas, w_, h_);
    const float scale = std::min(w_ / 1080.0f, h_ / 1920.0f);
    return {w_ / 2.0f + canvas.x * scale, h_ / 2.0f + canvas.y * scale};
  }
  [[nodiscard]] glm::vec2 ScreenOf(const GameObject& g) const {
    const glm::vec3 p = g.transform().position();
    return CanvasToScreen({p.x, p.y});
  }
  // A finger tap at the control's centre: down in one frame, up in the next.
  void TapAt(glm::vec2 screen) {
    Input& in = world_.Service<Input>();
    in.InjectTouch(0, TouchPhase::Began, screen);
    world_.Step(kDt);
    in.InjectTouch(0, TouchPhase::Ended, screen);
    world_.Step(kDt);
    world_.Step(kDt);
  }
  void Tap(const std::string& objectName) {
    GameObject* g = world_.Find(objectName);
    ASSERT_NE(g, nullptr) << objectName << " is not on screen";
    TapAt(ScreenOf(*g));
  }
  // Mode, player count, next, colour, start: every control tapped as a finger would.
  void StartMatch(const std::string& mode, int players, const std::string& colour) {
    for (const std::string& control : scene::StartPresses(mode != "Computer", players == 4, colour)) Tap(control);
  }

  [[nodiscard]] GameManager& gm() { return *world_.FindObjectOfType<GameManager>(true); }
  [[nodiscard]] DiceRoll& dice() { return *world_.FindObjectOfType<DiceRoll>(true); }
  // The tokens of a colour on the single-device board, in group order.
  [[nodiscard]] std::vector<cookie*> Tokens(int colour) {
    std::vector<cookie*> out;
    GameObject* b = gm().GameBoardObj.get();
    if (!b) return out;
    if (Transform* group = b->transform().Find(board::kColourNames[colour]))
      for (Transform* t : group->children())
        if (auto* c = t->gameObject().GetComponent<cookie>()) out.push_back(c);
    return out;
  }

 private:
  World world_;
  int w_, h_;
};

// An object's place on the canvas (canvas units, origin at the centre, y up).
inline glm::vec2 CanvasOf(const GameObject& g) {
  const glm::vec3 p = g.transform().position();
  return {p.x, p.y};
}

// Counts the pixels in a canvas rectangle (centre, half sizes) that satisfy `pick`.
template <class Pick> int Count(ScreenWorld& s, const Picture& pic, glm::vec2 centre, glm::vec2 half, Pick pick) {
  int n = 0;
  const glm::vec2 a = s.CanvasToScreen(centre - half), b = s.CanvasToScreen(centre + half);
  for (float y = a.y; y < b.y; y += 1)
    for (float x = a.x; x < b.x; x += 1) n += pick(pic.At({x, y}));
  return n;
}

// The canvas point of the board's corner yard areas: a point inside each corner's coloured
// block, outside its white court (bottom-left, top-left, top-right, bottom-right).
inline glm::vec2 YardCorner(int corner) {
  const float e = 480 - 0.45f * 64;
  switch (corner) {
    case 0: return {-e, -e};
    case 1: return {-e, e};
    case 2: return {e, e};
    default: return {e, -e};
  }
}

}  // namespace ys::screens
