// Pictures of the duel scene at 540x960 (software drawing, no display): the base and both
// supplies, a tree being built with the confirm/cancel panel up, and the result screen.
// Set YS_DUEL_SHOTS=DIR to keep the pictures.
#include <cstdlib>
#include <set>
#include <filesystem>

#include "duel_fixture.h"
#include "platform/host/offscreen.h"
#include "platform/media/texture.h"
#include "platform/prefs/temp_dir.h"
#include "platform/ui/rect.h"

namespace ys::dueltest {
namespace {

using namespace duel;

struct Picture {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Pixel at (x, y) from the top left.
  [[nodiscard]] glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // Distinct colours in a rectangle (a flat area has one or two).
  [[nodiscard]] size_t Colours(int x0, int y0, int x1, int y1) const {
    std::set<int> seen;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const glm::ivec3 c = At(x, y);
        seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
      }
    return seen.size();
  }
};

struct DuelScreens : DuelFixture {
  TempDir tmp;
  std::string dir;
  void SetUp() override {
    DuelFixture::SetUp();
    const char* keep = std::getenv("YS_DUEL_SHOTS");
    dir = keep ? keep : tmp.path();
    std::filesystem::create_directories(dir);
  }
  Picture Shot(DuelDevice& d, const std::string& name) {
    OffscreenTarget target(540, 960);
    EXPECT_TRUE(target.valid()) << target.error();
    target.Draw(d.world);
    Picture p{target.ReadPixels(), target.width(), target.height()};
    EXPECT_TRUE(WritePNG(dir + "/" + name + ".png", p.w, p.h, p.px, false));
    return p;
  }
};

TEST_F(DuelScreens, TheTableTheTreeThePanelAndTheResult) {
  // The base and both supplies on the table, the names and bars on top.
  const Picture start = Shot(*m, "duel-start");
  EXPECT_GT(start.Colours(0, 200, 540, 800), 20u) << "the table, the base and the nodes are drawn";
  EXPECT_GT(start.Colours(0, 0, 540, 90), 3u) << "names and turn bars";

  // A half-built tree, the client's node pending with its panel up.
  Place(*m, "M-DoubleNode0", kTopSocket);
  Confirm(*m);
  Place(*c, "C-SingleNode1", "LeftNode_M-DoubleNode0");
  Confirm(*c);
  Place(*m, "M-SingleNode2", "RightNode_M-DoubleNode0");
  Confirm(*m);
  Place(*c, "C-DoubleNode3", "LeftNode_C-SingleNode1");
  Rounds(30);
  const Picture building = Shot(*c, "duel-building");
  ASSERT_TRUE(c->Any(kConfirmPanel)->activeSelf());
  // The confirm button (green) and the cancel button (red) above the pending node.
  auto pixelOf = [&](int child) {
    GameObject* panel = c->Any(kConfirmPanel);
    const glm::vec2 s = panel->GetComponent<Canvas>()->CanvasToScreen(
        glm::vec2(panel->transform().GetChild(child)->position()), building.w, building.h);
    return glm::ivec2(static_cast<int>(s.x), building.h - 1 - static_cast<int>(s.y));
  };
  const glm::ivec2 confirmAt = pixelOf(0), cancelAt = pixelOf(1);
  EXPECT_LT(confirmAt.y, 480 + 300) << "no longer fixed at the bottom";
  // (beside the words on them)
  const glm::ivec3 confirm = building.At(confirmAt.x - 60, confirmAt.y);
  const glm::ivec3 cancel = building.At(cancelAt.x + 60, cancelAt.y);
  EXPECT_GT(confirm.g, confirm.r) << "confirm is green";
  EXPECT_GT(cancel.r, cancel.g) << "cancel is red";

  // The result after a fall.
  Confirm(*c);
  m->gm().DestroyJointOnthisNode("C-DoubleNode3");
  Rounds(static_cast<int>(2.5f / kDt));
  const Picture over = Shot(*m, "duel-result");
  const glm::ivec3 card = over.At(270, 560);
  EXPECT_LT(card.r + card.g + card.b, 200) << "the dark result card covers the middle";
  EXPECT_GT(over.Colours(60, 380, 480, 520), 2u) << "the result text is on it";
}

}  // namespace
}  // namespace ys::dueltest
