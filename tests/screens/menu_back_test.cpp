// menu_back_test.cpp - a player who picked the wrong mode, count or colour panel can go
// back: the back control on the player-count and colour panels returns to a fresh start
// screen (the board hidden again), and a match can be started from there as usual.
#include "screens/screen_fixture.h"

#include <algorithm>

namespace ys::screens {
namespace {

bool Showing(ScreenWorld& s, const char* name) {
  GameObject* g = s.world().Find(name);
  return g && g->activeInHierarchy();
}

TEST(MenuBackScreen, BackFromTheCountAndColourPanelsReturnsToTheStartScreen) {
  ScreenWorld s;
  ASSERT_TRUE(Showing(s, "ModePanel"));
  const Rgb startPixel = s.Draw().At(s.CanvasToScreen({0, -600}));

  struct Way {
    const char* mode;
    bool toColour;  // go on to the colour panel before going back
    const char* back;
  };
  for (const Way& w : {Way{scene::kModeComputer, false, scene::kCountBackButton},
                       Way{scene::kModeLocal, true, scene::kColourBackButton}}) {
    SCOPED_TRACE(w.back);
    s.Tap(w.mode);
    ASSERT_TRUE(Showing(s, "playerselectionforonlineMultpnl"));
    if (w.toColour) {
      s.Tap(scene::kPlayersFour);
      s.Tap(scene::kPlayersConfirm);
      ASSERT_TRUE(Showing(s, "colorselectionpnl"));
    }
    s.Tap(w.back);
    s.Run(2);
    EXPECT_TRUE(Showing(s, "ModePanel"));
    EXPECT_FALSE(Showing(s, "playerselectionforonlineMultpnl"));
    EXPECT_FALSE(Showing(s, "colorselectionpnl"));
    EXPECT_FALSE(s.gm().GameBoardObj && s.gm().GameBoardObj->activeInHierarchy()) << "the board is hidden again";
    const Rgb now = s.Draw().At(s.CanvasToScreen({0, -600}));
    EXPECT_TRUE(now.r == startPixel.r && now.g == startPixel.g && now.b == startPixel.b)
        << now << " where the start screen had " << startPixel;
  }

  // From the fresh start screen a match starts as usual.
  s.StartMatch("Computer", 2, "Blue");
  EXPECT_TRUE(s.RunUntil([&] { return s.dice().isGameStart; }, 60));
}

// A finger needs 44 points: at 540 x 960 (half the canvas) that is 88 canvas units a side.
TEST(ControlSize, StartScreenControlsAreAtLeast44PointsAt540x960) {
  ScreenWorld s(540, 960);
  auto side = [&](const char* name) {
    GameObject* g = s.world().Find(name);
    if (!g) return -1.0f;
    const glm::vec2 size = g->GetComponent<RectTransform>()->size();
    const glm::vec3 scale = g->transform().lossyScale();
    return std::min(size.x * scale.x, size.y * scale.y) * 0.5f;  // canvas units to points
  };
  for (const char* name : {"RewardButton", "WheelButton"}) EXPECT_GE(side(name), 44.0f) << name;
  s.Tap(scene::kModeComputer);
  EXPECT_GE(side(scene::kCountBackButton), 44.0f);
  s.Tap(scene::kPlayersFour);
  s.Tap(scene::kPlayersConfirm);
  EXPECT_GE(side(scene::kColourBackButton), 44.0f);
}

}  // namespace
}  // namespace ys::screens
