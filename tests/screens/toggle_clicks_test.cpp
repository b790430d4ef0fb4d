// toggle_clicks_test.cpp - the top bar's toggles as they sound: one press of the music or
// click toggle plays the interface click once (while clicks are on), every other menu
// button plays it once too, and a press that switches clicks back on plays none.
#include "screens/screen_fixture.h"

#include <algorithm>

#include "platform/media/audio.h"

namespace ys::screens {
namespace {

size_t Clicks(ScreenWorld& s) {
  const auto& log = s.world().Service<AudioMixer>().playLog();
  return static_cast<size_t>(std::count(log.begin(), log.end(), "click"));
}

// Taps a control and returns the clicks it played; waits out the toggles' 0.5 s input block.
size_t ClicksOf(ScreenWorld& s, const char* control) {
  const size_t before = Clicks(s);
  s.Tap(control);
  s.Run(40);
  return Clicks(s) - before;
}

TEST(ToggleClicks, EachPressPlaysTheClickOnceAndNoneWhenClicksComeBackOn) {
  ScreenWorld s;
  EXPECT_EQ(ClicksOf(s, "MusicButton"), 1u) << "music off";
  EXPECT_EQ(ClicksOf(s, "MusicButton"), 1u) << "music on";
  EXPECT_EQ(ClicksOf(s, "SoundButton"), 1u) << "clicks off: judged before the switch";
  EXPECT_EQ(ClicksOf(s, "ModeComputer"), 0u) << "a menu button while clicks are off";
  EXPECT_EQ(ClicksOf(s, "SoundButton"), 0u) << "clicks on: judged before the switch";
  EXPECT_EQ(ClicksOf(s, scene::kPlayersFour), 1u) << "a menu button while clicks are on";
}

// The coin panels' buttons click like the menu's: open, close, claim, the pop-up's OK.
TEST(ToggleClicks, CoinPanelButtonsClickOnce) {
  ScreenWorld s;
  for (const char* control : {"WheelButton", "CloseButton", "RewardButton", "ClaimButton", "OkButton", "CloseWindow"})
    EXPECT_EQ(ClicksOf(s, control), 1u) << control;
}

}  // namespace
}  // namespace ys::screens
