// Colour panel: the chosen colour is ringed and named, and the ring follows a second choice.
#include "platform/media/texture.h"
#include "scenes/colour_choice.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

TEST(ColourChoice, TheChosenColourIsRingedAndNamed) {
  ScreenWorld s;
  const auto presses = scene::StartPresses(false, true, "Blue");
  for (size_t i = 0; i < 3; ++i) s.Tap(presses[i]);  // mode, count, Next
  ColourChoiceView& view = *s.world().FindObjectOfType<ColourChoiceView>(true);
  s.Run(2);
  // Set-up may already pick a default colour; whatever is chosen is the one ringed.
  for (const char* colour : {"Blue", "Green"}) {
    s.Tap(scene::ColourButton(colour));
    s.Run(2);
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(view.rings[static_cast<size_t>(c)]->activeSelf(), c == ColourIndex(colour)) << colour << " " << c;
    EXPECT_EQ(view.name->text, std::string("You play ") + colour);
  }
  if (const char* d = std::getenv("YS_SHOTS")) WritePNG(std::string(d) + "/colour_choice.png", 540, 960, s.Draw().rgba);
  s.Tap(scene::kStartButton);
  EXPECT_EQ(s.gm().Selectedcolor, "Green");
}

}  // namespace
}  // namespace ys::screens
