// The online board in the middle of a two-device match, drawn offscreen: both devices show
// the same two players, each with itself in seat 0, and the die with the turn holder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "online/DiceRollMultiplayer.h"
#include "online/Playermul.h"
#include "platform/host/offscreen.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/online_runner.h"

namespace {

using namespace ys;

TEST(OnlineBoardScreen, BothDevicesDrawTheMatchFromTheirOwnSeat) {
  OnlineOptions o;
  o.devices = 2;
  o.seed = 6;
  o.maxFrames = 2400;
  OnlineRunner runner(o);
  const OnlineMatchResult r = runner.RunMatch();
  ASSERT_TRUE(r.problems.empty());
  for (int d = 0; d < 2; ++d) {
    World& w = runner.device(d);
    Screen& screen = w.Service<Screen>();
    screen.width = 540;
    screen.height = 960;
    const std::vector<uint8_t> px = RenderToPixels(w, 540, 960);
    ASSERT_EQ(px.size(), 540u * 960u * 4u);
    if (const char* dir = std::getenv("YS_SCREEN_DIR"))
      (void)WritePNG(std::string(dir) + "/online_board_" + std::to_string(d) + ".png", 540, 960, px);
    // The seats in play carry the players' names; seat 0 is the device's own player.
    Playermul* s0 = OnlineDiceOf(w)->LocalSeat();
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(s0->gameObject().transform().GetChildObject(2)->GetComponent<Text>()->text, d == 0 ? "Ann" : "Bob");
    GameObject* seat2 = s0->gameObject().transform().parent()->GetChildObject(2);
    EXPECT_EQ(seat2->transform().GetChildObject(2)->GetComponent<Text>()->text, d == 0 ? "Bob" : "Ann");
    EXPECT_TRUE(seat2->activeInHierarchy());
    EXPECT_FALSE(s0->gameObject().transform().parent()->GetChildObject(1)->activeSelf());  // out of play
    // Something other than the background is drawn in the board's middle (the tokens and squares).
    int lit = 0;
    for (size_t i = 0; i < px.size(); i += 4) lit += (px[i] > 200 || px[i + 1] > 200 || px[i + 2] > 200) ? 1 : 0;
    EXPECT_GT(lit, 1000);
  }
}

}  // namespace
