// Capture flash: a real capture on the board (a token one square behind another colour's,
// then a throw of one) bursts on the victim's square with "Captured!", which then goes.
#include "board/Player.h"
#include "platform/media/texture.h"
#include "scenes/capture_flash.h"
#include "scenes/match_save.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

TEST(CaptureFlash, ACaptureFlashesOnTheVictimAndSaysSo) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 2, "Red");  // Red and Yellow
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().CanThrow(); }, 120));
  cookie* red = s.Tokens(0)[0];
  cookie* yellow = s.Tokens(2)[0];
  // A track square, not a safe one, that Red reaches at i + 1 and Yellow stands on at j.
  int ri = -1, yj = -1;
  for (size_t j = 2; j + 1 < yellow->path.size() && ri < 0; ++j) {
    GameObject* sq = yellow->path[j].get();
    if (!sq || sq->tag == "Star" || sq->tag == "Home") continue;
    for (size_t i = 2; i + 1 < red->path.size(); ++i)
      if (red->path[i + 1].get() == sq) {
        ri = static_cast<int>(i);
        yj = static_cast<int>(j);
        break;
      }
  }
  ASSERT_GE(ri, 0) << "no shared square";
  SavedMatch m;
  m.local = true;
  m.fourPlayers = false;
  m.colour = "Red";
  m.steps[0][0] = ri;
  m.steps[2][0] = yj;
  ASSERT_TRUE(ApplyMatch(s.gm(), s.dice(), m));
  s.Run(30);  // the squares lay out their tokens
  const glm::vec2 victimAt = CanvasOf(yellow->gameObject());
  CaptureFlash& fx = *s.world().FindObjectOfType<CaptureFlash>(true);
  s.dice().Set6DiceValue(1);
  ASSERT_TRUE(s.RunUntil([&] { return fx.Showing(); }, 300)) << "no capture seen";
  GameObject* box = s.world().Find(scene::kCaptureFlash);
  ASSERT_NE(box, nullptr);
  EXPECT_LT(glm::distance(CanvasOf(*box), victimAt), 40.0f) << "on the victim's square";
  EXPECT_EQ(fx.word->text, "Captured!");
  s.Run(10);
  if (const char* d = std::getenv("YS_SHOTS")) WritePNG(std::string(d) + "/capture.png", 540, 960, s.Draw().rgba);
  ASSERT_TRUE(s.RunUntil([&] { return !fx.Showing(); }, 120));
  s.Run(2);
  EXPECT_EQ(s.world().Find(scene::kCaptureFlash), nullptr);
  EXPECT_TRUE(s.RunUntil([&] { return yellow->currentStepOnpath == 0; }, 600)) << "the victim goes home to its yard";
}

}  // namespace
}  // namespace ys::screens
