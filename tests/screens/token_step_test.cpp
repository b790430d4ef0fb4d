// token_step_test.cpp - a walking token ends every step exactly on its square, whatever the
// frame rate (its easing is paced by time, its steps by frames).
#include "screens/screen_fixture.h"

#include <algorithm>

#include "board/DiceScript.h"
#include "platform/media/audio.h"
#include "scenes/tapper.h"

namespace ys::screens {
namespace {

// The step ticks heard so far.
size_t StepTicks(World& w) {
  const auto& log = w.Service<AudioMixer>().playLog();
  return static_cast<size_t>(std::count(log.begin(), log.end(), "token_step"));
}

// Every step of a walk of several squares ends exactly on its square, at every frame rate,
// and is heard as one tick.
TEST(TokenStep, EveryStepOfAWalkEndsOnItsSquareAtEveryFrameRate) {
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    ScreenWorld s;
    s.world().AddService(std::make_unique<DiceScript>(std::vector<int>{6, 5}));
    s.StartMatch("Computer", 2, "Red");
    World& w = s.world();
    cookie* token = s.Tokens(board::kRed)[0];
    for (int move = 0; move < 2; ++move) {
      ASSERT_TRUE(s.RunUntil([&] { return s.dice().CanThrow() && !s.dice().isRolling; }, 900)) << fps;
      s.TapAt(s.ScreenOf(*w.Find(scene::kDie)));
      ASSERT_TRUE(s.RunUntil([&] { return !s.dice().isRolling && (s.dice().ThrowInPlay() || token->isMoving); }, 600)) << fps;
      if (move == 0) ASSERT_NE(TapControl(w, &token->gameObject()), TapResult::None) << fps;
      // The five is the seat's only move with one token out: it is made for the player.
      const int from = token->currentStepOnpath;
      const size_t ticks = StepTicks(w);
      int steps = 0, last = 0;
      bool started = false;
      for (int f = 0; f < 4000 && !(started && !token->isMoving); ++f) {
        w.Step(1.0f / fps);
        started = started || token->isMoving;
        const int at = token->isMoving ? token->Stepmove : -1;
        // The frame a step ends, the token stands on the square it was heading for.
        if (token->isMoving && at != last) {
          const glm::vec3 p = token->transform().position(), sq = token->path[from + last]->transform().position();
          EXPECT_NEAR(p.x, sq.x, 0.01f) << fps << " fps, step " << last;
          EXPECT_NEAR(p.y, sq.y, 0.01f) << fps << " fps, step " << last;
          ++steps;
        }
        if (token->isMoving) last = at;
      }
      ASSERT_TRUE(started && !token->isMoving) << fps;
      EXPECT_EQ(StepTicks(w) - ticks, static_cast<size_t>(steps)) << fps << " fps, move " << move;
      const glm::vec3 p = token->transform().position(), sq = token->path[token->currentStepOnpath]->transform().position();
      EXPECT_NEAR(p.x, sq.x, 0.01f) << fps << " fps, arrival";
      EXPECT_NEAR(p.y, sq.y, 0.01f) << fps << " fps, arrival";
      if (move == 1) {
        EXPECT_EQ(token->currentStepOnpath, 6) << fps;
        EXPECT_EQ(steps, 5) << fps;
      }
    }
  }
}

TEST(TokenStep, AYardExitEndsOnTheStartSquareAtEveryFrameRate) {
  for (const float fps : {30.0f, 60.0f, 144.0f}) {
    ScreenWorld s;
    s.StartMatch("Computer", 2, "Red");
    s.world().AddService(std::make_unique<DiceScript>(std::vector<int>{6, 2}));
    World& w = s.world();
    const float dt = 1.0f / fps;
    s.TapAt(s.ScreenOf(*w.Find(scene::kDie)));
    ASSERT_TRUE(s.RunUntil([&] { return !s.dice().isRolling; }, 600)) << fps;
    cookie* token = s.Tokens(board::kRed)[0];
    ASSERT_NE(TapControl(w, &token->gameObject()), TapResult::None) << fps;
    bool started = false;
    for (int f = 0; f < 2000 && !(started && !token->isMoving); ++f) {
      w.Step(dt);
      started = started || token->isMoving;
    }
    ASSERT_TRUE(started && !token->isMoving) << fps << " fps: the token walked and stopped";
    const glm::vec3 at = token->transform().position(), square = token->path[1]->transform().position();
    EXPECT_NEAR(at.x, square.x, 0.01f) << fps << " fps";
    EXPECT_NEAR(at.y, square.y, 0.01f) << fps << " fps";
  }
}

}  // namespace
}  // namespace ys::screens
