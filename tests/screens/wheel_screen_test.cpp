// wheel_screen_test.cpp - the spin wheel panel as a new player meets it: while the wheel is
// shut its panel says why (a first visit, a spin today) and when it opens, counting down to
// the moment the button really opens, and says nothing while the wheel is open or spinning.
#include "screens/screen_fixture.h"

#include "coins/WheelControl.h"
#include "platform/app/clock.h"

namespace ys::screens {
namespace {

const char* kFirst = "The wheel opens 24 hours after your first visit\nFirst spin in ";
const char* kSpun = "You have had today's free spin\nNext spin in ";

struct WheelScreen {
  ScreenWorld s;
  Clock& clock = s.world().Service<Clock>();
  Transform* frame = nullptr;
  Text* line = nullptr;
  Button* spin = nullptr;
  WheelControl* wheel = nullptr;

  explicit WheelScreen(const std::function<void(WheelScreen&)>& before = {}) {
    clock.SetNow(*DateTime::FromCivil({2026, 3, 7, 10, 0, 0, 0}, 60));
    if (before) before(*this);
    s.Tap("WheelButton");
    s.Run(30);
    GameObject* panel = s.gm().spinnerpnlObj.get();
    EXPECT_TRUE(panel && panel->activeInHierarchy());
    frame = panel->transform().Find("Frame");
    line = frame->Find("NextSpin")->gameObject().GetComponent<Text>();
    spin = frame->Find("SpinButton")->gameObject().GetComponent<Button>();
    wheel = frame->Find("Wheel")->gameObject().GetComponent<WheelControl>();
  }
  // Moves the clock and lets the panel's once-a-second check run.
  void Advance(TimeSpan by) {
    clock.Advance(by);
    s.Run(70);
  }
};

TEST(WheelScreen, AFirstVisitSaysWhyAndWhenAndASpinSaysItWasToday) {
  WheelScreen ws;
  EXPECT_FALSE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, std::string(kFirst) + "24:00:00");

  // Both lines are drawn under the button, in light letters on the panel.
  const Picture pic = ws.s.Draw();
  const glm::vec3 at = ws.line->transform().position();
  for (float dy : {-24.0f, 24.0f}) {
    int letters = 0;
    for (float x = -380; x <= 380; x += 2)
      for (float y = -12; y <= 12; y += 2) letters += pic.At(ws.s.CanvasToScreen({at.x + x, at.y + dy + y})).r > 180;
    EXPECT_GT(letters, 30) << "line at " << dy;
  }

  ws.Advance(TimeSpan::FromHours(23) + TimeSpan::FromMinutes(58) + TimeSpan::FromSeconds(30.5));
  EXPECT_FALSE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, std::string(kFirst) + "00:01:30") << "whole seconds, rounded up";
  ws.Advance(TimeSpan::FromSeconds(90));
  EXPECT_TRUE(ws.spin->interactable) << "24 hours after the first showing";
  EXPECT_EQ(ws.line->text, "");

  // Spinning: nothing to explain; at rest the wheel is shut for a day because of the spin.
  ws.s.Tap("SpinButton");
  EXPECT_TRUE(ws.wheel->Spinning());
  EXPECT_EQ(ws.line->text, "");
  ASSERT_TRUE(ws.s.RunUntil([&] { return !ws.wheel->Spinning(); }, 3000));
  ws.s.Run(2);
  EXPECT_FALSE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, std::string(kSpun) + "24:00:00");
}

// A clock set back puts the stored spin time ahead of it: the wheel then opens only when the
// clock has passed the stamp and 24 hours more, and the panel says that time, not a shorter one.
TEST(WheelScreen, AClockSetBackShowsTheTimeTheWheelReallyOpens) {
  WheelScreen ws;
  ws.Advance(TimeSpan::FromHours(-2));
  EXPECT_EQ(ws.line->text, std::string(kFirst) + "26:00:00");
  ws.Advance(TimeSpan::FromHours(26) - TimeSpan::FromSeconds(2));
  EXPECT_FALSE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, std::string(kFirst) + "00:00:02");
  ws.Advance(TimeSpan::FromSeconds(2));
  EXPECT_TRUE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, "");
}

// A stamp kept from before the first showing was recorded cannot say which it was: the panel
// gives the rule and the time, and claims no reason it cannot know.
TEST(WheelScreen, AStampOfUnknownOriginGivesTheRuleAndTheTime) {
  WheelScreen ws([](WheelScreen& w) {
    const DateTime then = w.clock.Now() + TimeSpan::FromHours(-3);
    w.s.world().Service<Prefs>().SetString(WheelControl::kStampKey, std::to_string(ToPacked(then)));
  });
  EXPECT_FALSE(ws.spin->interactable);
  EXPECT_EQ(ws.line->text, "One free spin every 24 hours\nNext spin in 21:00:00");
}

}  // namespace
}  // namespace ys::screens
