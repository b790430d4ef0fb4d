// wheel_screen_test.cpp - the spin wheel panel as a new player meets it: while the wheel is
// shut its panel says when it opens, counting down, and says nothing once it is open.
#include "screens/screen_fixture.h"

#include "coins/WheelControl.h"
#include "platform/app/clock.h"

namespace ys::screens {
namespace {

TEST(WheelScreen, AShutWheelSaysWhenItOpensAndFallsSilentOnceOpen) {
  ScreenWorld s;
  Clock& clock = s.world().Service<Clock>();
  clock.SetNow(*DateTime::FromCivil({2026, 3, 7, 10, 0, 0, 0}, 60));
  s.Tap("WheelButton");  // the first showing stamps the first 24 hours
  s.Run(30);
  GameObject* panel = s.gm().spinnerpnlObj.get();
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  Transform* frame = panel->transform().Find("Frame");
  ASSERT_NE(frame, nullptr);
  Transform* status = frame->Find("NextSpin");
  ASSERT_NE(status, nullptr) << "the panel has a line for when the wheel opens";
  Text& line = *status->gameObject().GetComponent<Text>();
  Button& spin = *frame->Find("SpinButton")->gameObject().GetComponent<Button>();
  EXPECT_FALSE(spin.interactable);
  EXPECT_EQ(line.text, "Next spin in 24:00:00");

  // The line is drawn below the button, in light letters on the panel.
  const Picture pic = s.Draw();
  const glm::vec3 at = status->position();
  int letters = 0;
  for (float x = -300; x <= 300; x += 2)
    for (float y = -14; y <= 14; y += 2) letters += pic.At(s.CanvasToScreen({at.x + x, at.y + y})).r > 180;
  EXPECT_GT(letters, 30);

  clock.Advance(TimeSpan::FromHours(23) + TimeSpan::FromMinutes(58) + TimeSpan::FromSeconds(30.5));
  s.Run(70);
  EXPECT_FALSE(spin.interactable);
  EXPECT_EQ(line.text, "Next spin in 00:01:30") << "whole seconds, rounded up";

  clock.Advance(TimeSpan::FromSeconds(90));
  s.Run(70);
  EXPECT_TRUE(spin.interactable) << "24 hours after the first showing";
  EXPECT_EQ(line.text, "");

  // A spin shuts the wheel for the next 24 hours, and the line says so at once.
  s.Tap("SpinButton");
  EXPECT_FALSE(spin.interactable);
  EXPECT_EQ(line.text, "Next spin in 24:00:00");
}

}  // namespace
}  // namespace ys::screens
