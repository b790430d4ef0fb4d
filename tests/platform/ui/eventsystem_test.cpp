// Clicks, focus and drags through the EventSystem with injected mouse and touch input.
#include <gtest/gtest.h>

#include "ui_fixture.h"

using namespace ys;
using ys::uitest::UiFixture;

namespace {

using EventSystemTest = UiFixture;

enum class Pointer { Mouse, Touch };

class PointerKinds : public UiFixture, public ::testing::WithParamInterface<Pointer> {
 protected:
  void Click(glm::vec2 from, glm::vec2 to) {
    if (GetParam() == Pointer::Mouse) MouseClick(from, to);
    else TouchClick(3, from, to);
  }
};

TEST_P(PointerKinds, PressAndReleaseOnTheButtonClicksIt) {
  MakeButton("ok", {100, 200});
  Click({100, 200}, {150, 230});  // release may move within the button
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_P(PointerKinds, ReleaseElsewhereOrPressElsewhereDoesNotClick) {
  MakeButton("ok", {100, 200});
  Click({100, 200}, {400, 200});  // pressed on it, released outside
  Click({400, 200}, {100, 200});  // pressed outside, released on it
  EXPECT_TRUE(clicks.empty());
  Click({100, 200}, {100, 200});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_P(PointerKinds, DisabledEventSystemClicksNothing) {
  MakeButton("ok", {0, 0});
  events->SetEnabled(false);
  Click({0, 0}, {0, 0});
  EXPECT_TRUE(clicks.empty());
  // A press made while input was off is not completed by a release after it comes back.
  if (GetParam() == Pointer::Mouse) {
    input->InjectMouseMove(Px({0, 0}));
    input->InjectMouseButton(0, true);
    Step();
    events->SetEnabled(true);
    input->InjectMouseButton(0, false);
    Step();
  } else {
    input->InjectTouch(1, TouchPhase::Began, Px({0, 0}));
    Step();
    events->SetEnabled(true);
    input->InjectTouch(1, TouchPhase::Ended, Px({0, 0}));
    Step();
  }
  EXPECT_TRUE(clicks.empty());
  Click({0, 0}, {0, 0});
  EXPECT_EQ(clicks.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerKinds, ::testing::Values(Pointer::Mouse, Pointer::Touch),
                         [](const ::testing::TestParamInfo<Pointer>& i) {
                           return i.param == Pointer::Mouse ? "Mouse" : "Touch";
                         });

TEST_F(EventSystemTest, PressDisabledMidwayLosesTheClick) {
  MakeButton("ok", {0, 0});
  input->InjectTouch(0, TouchPhase::Began, Px({0, 0}));
  Step();
  events->SetEnabled(false);
  Step();
  events->SetEnabled(true);
  input->InjectTouch(0, TouchPhase::Ended, Px({0, 0}));
  Step();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(EventSystemTest, NonInteractableDisabledOrHiddenButtonsDoNotClick) {
  Button* a = MakeButton("a", {-300, 0});
  Button* b = MakeButton("b", {0, 0});
  Button* c = MakeButton("c", {300, 0});
  a->interactable = false;
  b->SetEnabled(false);
  c->gameObject().SetActive(false);
  for (float x : {-300.0f, 0.0f, 300.0f}) MouseClick({x, 0}, {x, 0});
  EXPECT_TRUE(clicks.empty());
  // Interactable is judged at the release: turned off between press and release, no click.
  a->interactable = true;
  input->InjectMouseMove(Px({-300, 0}));
  input->InjectMouseButton(0, true);
  Step();
  a->interactable = false;
  input->InjectMouseButton(0, false);
  Step();
  EXPECT_TRUE(clicks.empty());
  a->interactable = true;
  MouseClick({-300, 0}, {-300, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(EventSystemTest, TopMostOfOverlappingButtonsWins) {
  MakeButton("under", {0, 0});
  MakeButton("over", {50, 0});  // later sibling: drawn later, on top
  MouseClick({20, 0}, {20, 0});
  MouseClick({-80, 0}, {-80, 0});  // only the lower one is there
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(EventSystemTest, CanvasSortingOrderBeatsSceneOrder) {
  MakeButton("low", {0, 0});
  GameObject* top = w.CreateGameObject("PopupCanvas");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* other = w.CreateGameObject("BackCanvas");  // created last but drawn first
  other->AddComponent<Canvas>()->sortingOrder = -1;
  MakeButton("popup", {0, 0}, {200, 100}, &top->transform());
  MakeButton("back", {0, 0}, {200, 100}, &other->transform());
  MouseClick({0, 0}, {0, 0});
  top->SetActive(false);
  MouseClick({0, 0}, {0, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"popup", "low"}));
}

TEST_F(EventSystemTest, BlockingPanelsChildLabelsAndRaycastTargets) {
  MakeButton("ok", {0, 0});
  // A label on top of the button passes the press to the button above it.
  GameObject* label = Rect("label", &w.Find("ok")->transform(), {0, 0}, {150, 50});
  label->AddComponent<Text>()->text = "OK";
  MouseClick({0, 0}, {0, 0});
  // A full-screen panel without a button swallows presses while it is a raycast target.
  GameObject* panel = Rect("panel", nullptr, {0, 0}, {1080, 1920});
  auto* img = panel->AddComponent<Image>();
  MouseClick({0, 0}, {0, 0});
  img->raycastTarget = false;
  MouseClick({0, 0}, {0, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok"}));
}

TEST_F(EventSystemTest, RotatedAndScaledParentsAreHitWhereTheyAreDrawn) {
  GameObject* board = Rect("board", nullptr, {0, 0}, {1000, 1000});
  for (float deg : {90.0f, 180.0f, 270.0f}) {
    SCOPED_TRACE(deg);
    board->transform().SetLocalEulerAngles({0, 0, deg});
    for (auto* old : board->transform().children()) w.Destroy(&old->gameObject());
    Step();
    MakeButton("square", {300, 0}, {100, 40}, &board->transform());
    clicks.clear();
    const float r = glm::radians(deg);
    const glm::vec2 drawn(300 * std::cos(r), 300 * std::sin(r));
    MouseClick({300, 0}, {300, 0});  // where it would be unrotated: nothing there
    EXPECT_TRUE(clicks.empty());
    MouseClick(drawn, drawn);
    ASSERT_EQ(clicks.size(), 1u);
    // The 100 x 40 rectangle turns with the board: 45 units off along its long side hits,
    // 30 units off across it misses.
    const glm::vec2 along(std::cos(r), std::sin(r)), across(-std::sin(r), std::cos(r));
    MouseClick(drawn + 45.0f * along, drawn + 45.0f * along);
    MouseClick(drawn + 30.0f * across, drawn + 30.0f * across);
    EXPECT_EQ(clicks.size(), 2u);
  }
  board->transform().SetLocalEulerAngles({0, 0, 0});
  board->transform().localScale = {2, 2, 1};
  clicks.clear();
  MouseClick({600 + 90, 0}, {600 + 90, 0});  // 45 local units right of the centre, scaled twice
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventSystemTest, ListenersRunInOrderAndMayRebind) {
  Button* b = MakeButton("ok", {0, 0});
  std::vector<int> order;
  b->onClick.AddListener([&] { order.push_back(1); });
  b->onClick.AddListener([&] {
    order.push_back(2);
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { order.push_back(9); });
  });
  b->onClick.AddListener([&] { order.push_back(3); });
  MouseClick({0, 0}, {0, 0});
  MouseClick({0, 0}, {0, 0});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(EventSystemTest, TwoFingersClickTwoButtons) {
  MakeButton("left", {-300, 0});
  MakeButton("right", {300, 0});
  input->InjectTouch(1, TouchPhase::Began, Px({-300, 0}));
  input->InjectTouch(2, TouchPhase::Began, Px({300, 0}));
  Step();
  input->InjectTouch(2, TouchPhase::Ended, Px({300, 0}));
  input->InjectTouch(1, TouchPhase::Ended, Px({300, 0}));  // finger 1 slid off its button
  Step();
  EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));
}

TEST_F(EventSystemTest, TouchIsNotAlsoClickedAsTheSimulatedMouse) {
  ASSERT_TRUE(input->simulateMouseWithTouches);
  MakeButton("ok", {0, 0});
  TouchClick(0, {0, 0}, {0, 0});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventSystemTest, TapNeedsARunningEventSystem) {
  MakeButton("ok", {0, 0});
  UiService::Tap(w, Px({0, 0}));
  events->gameObject().SetActive(false);
  UiService::Tap(w, Px({0, 0}));
  EXPECT_EQ(UiService::Current(w), nullptr);
  events->gameObject().SetActive(true);
  UiService::Tap(w, Px({0, 0}));
  EXPECT_EQ(clicks.size(), 2u);
}

TEST(EventSystemInstall, EnablingAnEventSystemInstallsTheService) {
  World w;
  EXPECT_EQ(w.GetService<UiService>(), nullptr);
  w.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  ASSERT_NE(w.GetService<UiService>(), nullptr);
  EXPECT_NE(UiService::Current(w), nullptr);
}

TEST_F(EventSystemTest, PointerOverInterface) {
  MakeButton("ok", {0, 0});
  input->InjectMouseMove(Px({0, 0}));
  Step();
  EXPECT_TRUE(events->IsPointerOverGameObject(-1));
  input->InjectMouseMove(Px({0, 500}));
  input->InjectTouch(4, TouchPhase::Began, Px({50, 0}));
  input->InjectTouch(5, TouchPhase::Began, Px({0, 500}));
  Step();
  EXPECT_TRUE(events->IsPointerOverGameObject(4));
  EXPECT_FALSE(events->IsPointerOverGameObject(5));
  EXPECT_FALSE(events->IsPointerOverGameObject(7));  // no such finger
  events->SetEnabled(false);
  EXPECT_FALSE(events->IsPointerOverGameObject(4));
}

TEST_F(EventSystemTest, InputFieldFocusTypingAndEndEdit) {
  GameObject* g = Rect("name", nullptr, {0, 300}, {600, 100});
  g->AddComponent<Image>();
  auto* field = g->AddComponent<InputField>();
  GameObject* label = Rect("label", &g->transform(), {0, 0}, {600, 100});
  field->textComponent = label->AddComponent<Text>();
  field->characterLimit = 5;
  int ended = 0;
  field->onEndEdit.AddListener([&] { ++ended; });

  TouchClick(0, {0, 300}, {0, 300});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(UiService::FocusedInputField(w), field);
  field->AppendText("h\xC3\xA9llo\nworld");  // "héllo" fills the five characters; the line break is dropped
  EXPECT_EQ(field->text, "h\xC3\xA9llo");
  input->InjectKey(Key::Backspace, true);
  Step();
  input->InjectKey(Key::Backspace, false);
  Step();
  EXPECT_EQ(field->text, "h\xC3\xA9ll");
  field->Backspace();
  field->Backspace();
  field->Backspace();  // removes both bytes of the accented letter
  EXPECT_EQ(field->text, "h");
  EXPECT_EQ(field->textComponent->text, "h");

  // A press anywhere else ends the edit, once.
  TouchClick(0, {0, -500}, {0, -500});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, 1);
  // Return ends it too.
  TouchClick(0, {0, 300}, {0, 300});
  input->InjectKey(Key::Return, true);
  Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, 2);
  // A field that is not interactable does not take the focus.
  field->interactable = false;
  TouchClick(0, {0, 300}, {0, 300});
  EXPECT_FALSE(field->isFocused());
}

}  // namespace
