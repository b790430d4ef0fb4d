// token_step_test.cpp - a walking token ends every step exactly on its square, whatever the
// frame rate (its easing is paced by time, its steps by frames).
#include "screens/screen_fixture.h"

#include "board/DiceScript.h"
#include "scenes/tapper.h"

namespace ys::screens {
namespace {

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
