// partial_redraw_test.cpp - the window draws only what changed between frames; over a whole
// stretch of a real match (dice, walking tokens, turn timers, scene load) the kept picture
// must stay equal to one drawn afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen_fixture.h"

namespace ys::screens {
namespace {

// Where two pictures differ by more than two levels in a channel: "same", or the box of
// those pixels (top-left origin). A smooth backdrop cut by a redrawn rectangle may land one
// level off along the cut (its texels are sampled a row apart); nothing else may differ.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  if (a.size() != b.size()) return "different sizes";
  int x0 = w, y0 = h, x1 = -1, y1 = -1, n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 4;
      if (std::abs(a[i] - b[i]) <= 2 && std::abs(a[i + 1] - b[i + 1]) <= 2 && std::abs(a[i + 2] - b[i + 2]) <= 2)
        continue;
      ++n;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (n == 0) return "same";
  return std::to_string(n) + " pixels differ in x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " +
         std::to_string(y0) + ".." + std::to_string(y1);
}

TEST(PartialRedraw, AMatchDrawnByChangesEqualsWholeFrames) {
  ScreenWorld s;
  OffscreenTarget kept(540, 960);
  ASSERT_TRUE(kept.valid());
  (void)kept.DrawChanged(s.world());
  s.StartMatch("Computer", 4, "Red");
  int compared = 0;
  for (int f = 0; f < 1800; ++f) {
    s.Run(1);
    (void)kept.DrawChanged(s.world());
    if (f % 7 != 0) continue;
    const Picture whole = s.Draw();
    ASSERT_EQ(Difference(kept.ReadPixels(), whole.rgba, 540, 960), "same") << "frame " << f;
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

// The coin counter of the top bar changes alone (another window on the same store paid a
// table): its narrow rectangle over the plain backdrop is drawn as a whole frame would.
TEST(PartialRedraw, ACounterChangingOverTheBackdropKeepsTheBackdrop) {
  ScreenWorld s;
  OffscreenTarget kept(540, 960);
  ASSERT_TRUE(kept.valid());
  s.StartMatch("Computer", 4, "Red");
  for (int f = 0; f < 30; ++f) {
    s.Run(1);
    (void)kept.DrawChanged(s.world());
  }
  for (const char* text : {"900", "1", "12345"}) {
    s.world().Find("MatchCoinText")->GetComponent<Text>()->text = text;
    (void)kept.DrawChanged(s.world());
    const Picture whole = s.Draw();
    EXPECT_EQ(Difference(kept.ReadPixels(), whole.rgba, 540, 960), "same") << text;
  }
}

}  // namespace
}  // namespace ys::screens
