// panel_controls_test.cpp - a finger needs 44 points: the coin panels' and the pause menu's
// controls are at least that on a 540 x 960 window (half the canvas), measured on screen.
#include "screens/screen_fixture.h"

#include "platform/host/host.h"
#include "scenes/pause_menu.h"

namespace ys::screens {
namespace {

// The smaller side of an active control on screen, in points.
float Side(const GameObject& g) {
  const glm::vec2 size = g.GetComponent<RectTransform>()->size();
  const glm::vec3 scale = g.transform().lossyScale();
  return std::min(size.x * scale.x, size.y * scale.y) * 0.5f;
}

void ExpectButtonsAtLeast44(GameObject* root, const char* what) {
  ASSERT_NE(root, nullptr) << what;
  int n = 0;
  for (Button* b : root->GetComponentsInChildren<Button>(false)) {
    if (!b->gameObject().activeInHierarchy()) continue;
    EXPECT_GE(Side(b->gameObject()), 44.0f) << what << ": " << b->gameObject().name;
    ++n;
  }
  EXPECT_GT(n, 1) << what << ": no buttons on screen";
}

TEST(ControlSize, CoinPanelsAndPauseMenuControlsAreAtLeast44PointsAt540x960) {
  ScreenWorld s(540, 960);
  s.world().AddService(std::make_unique<HostFlags>());
  s.Tap("WheelButton");
  s.Run(5);
  ExpectButtonsAtLeast44(s.gm().spinnerpnlObj.get(), "wheel");
  s.Tap("CloseButton");
  s.Tap("RewardButton");
  s.Run(5);
  ExpectButtonsAtLeast44(s.gm().dailrewardpnlObj.get(), "calendar");
  s.Tap("ClaimButton");
  ExpectButtonsAtLeast44(s.gm().dailrewardpnlObj.get(), "calendar with its pop-up");
  s.Tap("OkButton");
  ExpectButtonsAtLeast44(s.gm().dailrewardpnlObj.get(), "calendar, claimed");
  s.Tap("CloseButton");

  s.StartMatch("Computer", 4, "Red");
  s.Run(10);
  s.Tap(scene::kPauseButton);
  ExpectButtonsAtLeast44(s.world().Find(scene::kPausePanel), "pause menu");
  s.Tap(scene::kRulesButton);
  ExpectButtonsAtLeast44(s.world().Find(scene::kRulesPanel), "rules");
}

}  // namespace
}  // namespace ys::screens
