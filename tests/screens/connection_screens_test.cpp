// The screens of a dropped connection, drawn offscreen from a real two-device match at the
// phone's two sizes: the reconnecting line over the board and the card that says the match is
// over for this player. Each text must fit inside its own box and the box inside the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/GameManager.h"
#include "online/ConnectionWatch.h"
#include "online/DiceRollMultiplayer.h"
#include "platform/host/offscreen.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/connection_overlay.h"
#include "scenes/online_runner.h"

namespace {

using namespace ys;

// The screen rectangle of an interface element (pixels, origin bottom left).
struct Box {
  float x0, y0, x1, y1;
  [[nodiscard]] bool Inside(const Box& o, float slack = 0.5f) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
};
Box BoxOf(const GameObject& g, int width, int height) {
  const auto* rt = g.GetComponent<RectTransform>();
  if (!rt) return {0, 0, 0, 0};
  const auto c = rt->WorldCorners();
  const float scale = std::min(width / 1080.0f, height / 1920.0f);
  return {width / 2.0f + c[0].x * scale, height / 2.0f + c[0].y * scale, width / 2.0f + c[2].x * scale,
          height / 2.0f + c[2].y * scale};
}

void Save(const std::vector<uint8_t>& px, int w, int h, const std::string& name) {
  if (const char* dir = std::getenv("YS_SCREEN_DIR"))
    (void)WritePNG(std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h, px);
}

TEST(ConnectionScreens, TheLineAndTheCardFitAtBothSizes) {
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    OnlineOptions o;
    o.devices = 2;
    o.seed = 6;
    o.drops = {{1, 1500}};
    o.rejoinAfterFrames = 2400;  // past the window: the seat is lost
    o.maxFrames = 1500 + 2400 + 60;
    bool lineSeen = false, cardSeen = false;
    o.onFrame = [&](OnlineRunner& r) {
      World& dev = r.device(1);
      ConnectionWatch* watch = ConnectionWatchOf(dev);
      if (!watch) return;
      const bool line = !lineSeen && r.frame() == 1500 + 120;
      const bool card = !cardSeen && watch->state() == ConnectionWatch::State::Over;
      if (!line && !card) return;
      Screen& screen = dev.Service<Screen>();
      screen.width = w;
      screen.height = h;
      const std::vector<uint8_t> px = RenderToPixels(dev, w, h);
      const Box screenBox{0, 0, static_cast<float>(w), static_cast<float>(h)};
      // Nothing says it is this player's turn while it cannot act on it, and the die is at
      // rest (a throw cut off by the drop does not leave the seat without a die).
      Transform* yourTurn = dev.FindObjectOfType<GameManager>()->playerlistobj->transform().Find("rpcpass");
      ASSERT_NE(yourTurn, nullptr);
      EXPECT_FALSE(yourTurn->gameObject().activeInHierarchy()) << "\"Your turn\" is shown";
      EXPECT_TRUE(OnlineDiceOf(dev)->die->enabled());
      EXPECT_TRUE(OnlineDiceOf(dev)->die->gameObject().activeInHierarchy());
      if (line) {
        lineSeen = true;
        Save(px, w, h, "connection_line");
        GameObject* banner = dev.Find(scene::kConnectionLine);
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->activeInHierarchy());
        EXPECT_TRUE(BoxOf(*banner, w, h).Inside(screenBox));
      } else {
        cardSeen = true;
        Save(px, w, h, "connection_card");
        GameObject* cardObj = dev.Find(scene::kConnectionCard);
        ASSERT_NE(cardObj, nullptr);
        GameObject* panel = cardObj->transform().Find("Card") ? &cardObj->transform().Find("Card")->gameObject() : nullptr;
        ASSERT_NE(panel, nullptr);
        const Box cardBox = BoxOf(*panel, w, h);
        EXPECT_TRUE(cardBox.Inside(screenBox));
        for (const char* part : {"Headline", "Reason", scene::kConnectionBack}) {
          Transform* t = cardObj->transform().Find(part);
          ASSERT_NE(t, nullptr) << part;
          EXPECT_TRUE(BoxOf(t->gameObject(), w, h).Inside(cardBox)) << part << " sticks out of the card";
        }
      }
    };
    OnlineRunner runner(o);
    (void)runner.RunMatch();
    EXPECT_TRUE(lineSeen);
    EXPECT_TRUE(cardSeen);
  }
}

}  // namespace
