// Canvas letterboxing, rectangle sizes, draw order, fill amounts and scroll positions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/ui/camera.h"
#include "platform/ui/placement.h"
#include "ui_fixture.h"

using namespace ys;
using ys::uitest::UiFixture;

namespace {

using LayoutTest = UiFixture;

TEST(CanvasMapping, LetterboxesTheReferenceIntoTheScreen) {
  World w;
  Canvas* c = w.CreateGameObject("c")->AddComponent<Canvas>();  // 1080 x 1920 reference
  struct Case {
    int sw, sh;
    float scale;
  } cases[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}, {1080, 1080, 0.5625f}, {2160, 1920, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh);
    EXPECT_FLOAT_EQ(c->ScaleFor(k.sw, k.sh), k.scale);
    // The canvas centre is the screen centre; the reference's corners stay on screen.
    const glm::vec2 centre = c->CanvasToScreen({0, 0}, k.sw, k.sh);
    EXPECT_FLOAT_EQ(centre.x, k.sw / 2.0f);
    EXPECT_FLOAT_EQ(centre.y, k.sh / 2.0f);
    const glm::vec2 lo = c->CanvasToScreen({-540, -960}, k.sw, k.sh);
    const glm::vec2 hi = c->CanvasToScreen({540, 960}, k.sw, k.sh);
    EXPECT_GE(lo.x, -1e-3f);
    EXPECT_GE(lo.y, -1e-3f);
    EXPECT_LE(hi.x, k.sw + 1e-3f);
    EXPECT_LE(hi.y, k.sh + 1e-3f);
    EXPECT_TRUE(std::fabs(hi.x - lo.x - k.sw) < 1e-3f || std::fabs(hi.y - lo.y - k.sh) < 1e-3f);
    const glm::vec2 back = c->ScreenToCanvas(c->CanvasToScreen({123, -456}, k.sw, k.sh), k.sw, k.sh);
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, -456, 1e-3);
  }
  // No screen: no scale, and a point that hits nothing.
  EXPECT_EQ(c->ScaleFor(0, 1920), 0.0f);
  EXPECT_TRUE(std::isnan(c->ScreenToCanvas({10, 10}, 0, 0).x));
}

TEST_F(LayoutTest, TapsLandInCanvasUnitsOnAnyScreen) {
  screen->width = 1080;
  screen->height = 1080;  // scale 0.5625, bars left and right
  MakeButton("corner", {440, 860}, {200, 200});
  UiService::Tap(w, {540 + 440 * 0.5625f, 540 + 860 * 0.5625f});
  UiService::Tap(w, {540 + 440, 540 + 860});  // off the canvas: nothing
  EXPECT_EQ(clicks, (std::vector<std::string>{"corner"}));
}

// A canvas fitted to the screen lies down on a landscape screen (the scale the reference turned
// gives) and spans the whole screen; the main camera that turns with the screen agrees.
TEST(CanvasMapping, AScreenFittedCanvasTurnsWithTheScreenAndFillsIt) {
  World w;
  Screen& screen = w.Service<Screen>();
  Canvas* c = w.CreateGameObject("c")->AddComponent<Canvas>();  // 1080 x 1920 design
  c->fit = Canvas::Fit::Screen;
  GameObject* camObj = w.CreateGameObject("cam");
  camObj->tag = "MainCamera";
  Camera* cam = camObj->AddComponent<Camera>();
  cam->turnsWithScreen = true;
  struct Case {
    int sw, sh;
    float scale;
    bool landscape;
  } cases[] = {{540, 960, 0.5f, false},       {1080, 1920, 1.0f, false}, {1280, 720, 720 / 1080.0f, true},
               {1920, 1080, 1.0f, true},      {1024, 768, 1024 / 1920.0f, true}, {768, 1024, 1024 / 1920.0f, false},
               {2520, 1080, 1.0f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh);
    screen.width = k.sw;
    screen.height = k.sh;
    EXPECT_FLOAT_EQ(c->ScaleFor(k.sw, k.sh), k.scale);
    EXPECT_EQ(c->landscape(), k.landscape);
    const glm::vec2 size = c->size();
    EXPECT_NEAR(size.x * k.scale, k.sw, 1e-2) << "no bars left and right";
    EXPECT_NEAR(size.y * k.scale, k.sh, 1e-2) << "no bars above and below";
    // The design fits whole inside, turned to the screen.
    const glm::vec2 design = k.landscape ? glm::vec2(1920, 1080) : glm::vec2(1080, 1920);
    EXPECT_GE(size.x + 1e-3f, design.x);
    EXPECT_GE(size.y + 1e-3f, design.y);
    for (glm::vec2 p : {glm::vec2{0, 0}, glm::vec2{k.sw - 1.0f, 3}, glm::vec2{17, k.sh - 5.0f}}) {
      const glm::vec2 onCanvas = c->ScreenToCanvas(p, k.sw, k.sh);
      const glm::vec3 onWorld = cam->ScreenToWorldPoint({p, 0});
      EXPECT_NEAR(onWorld.x, onCanvas.x, 1e-2) << "camera and canvas agree";
      EXPECT_NEAR(onWorld.y, onCanvas.y, 1e-2);
    }
  }
  c->fit = Canvas::Fit::Letterbox;  // the default keeps its reference whatever the screen
  EXPECT_EQ(c->size(), glm::vec2(1080, 1920));
}

// An element placed by orientation takes its landscape place when the screen turns and its
// built place when it turns back; a place with `fit` shrinks a panel taller than the screen;
// between turns, what other code does to the element stands.
TEST_F(LayoutTest, PlacementsFollowTheScreensShape) {
  canvas->fit = Canvas::Fit::Screen;
  GameObject* bar = Rect("bar", nullptr, {-440, 880}, {72, 72});
  Place corner;
  corner.anchor = {-1, 1};
  corner.offset = {100, -60};
  corner.scale = 0.8f;
  PlaceByOrientation(bar, corner);
  GameObject* panel = Rect("panel", nullptr, {0, 0}, {980, 1500});
  Place fitted;
  fitted.fit = true;
  fitted.margin = {20, 20};
  PlaceByOrientation(panel, fitted);
  auto at = [](GameObject* g) { return glm::vec2(g->transform().localPosition); };

  EXPECT_EQ(at(bar), glm::vec2(-440, 880)) << "portrait: as built";
  EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1.0f);
  screen->width = 1280;
  screen->height = 720;
  Step();
  EXPECT_EQ(at(bar), glm::vec2(-960 + 100, 540 - 60)) << "the top-left corner of a 1920 x 1080 canvas";
  EXPECT_FLOAT_EQ(bar->transform().localScale.x, 0.8f);
  EXPECT_NEAR(panel->transform().localScale.x, (1080 - 40) / 1500.0f, 1e-4) << "shrunk to the height";
  screen->width = 1440;  // wider: the corner follows the edge
  Step();
  EXPECT_NEAR(at(bar).x, -1440 * 1.5f / 2 + 100, 1e-3);
  bar->transform().localPosition = {5, 5, 0};  // moved by the game: kept until the screen changes
  Step(3);
  EXPECT_EQ(at(bar), glm::vec2(5, 5));
  screen->width = 1080;
  screen->height = 1920;
  Step();
  EXPECT_EQ(at(bar), glm::vec2(-440, 880));
  EXPECT_FLOAT_EQ(bar->transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1.0f);
}

// A placement is kept while nothing it stands on changes, and follows every change of its
// parent's rectangle on a screen that stays the same: a stretched parent resized, a parent
// that stops stretching, a new parent, a canvas whose reference changes.
TEST_F(LayoutTest, PlacementsFollowTheirParentsRectangleWithoutAScreenChange) {
  canvas->fit = Canvas::Fit::Screen;
  screen->width = 1280;
  screen->height = 720;  // a 1920 x 1080 canvas
  GameObject* outer = Rect("outer", nullptr, {0, 0}, {0, 0});
  outer->GetComponent<RectTransform>()->stretch = true;
  GameObject* inner = Rect("inner", &outer->transform(), {0, 0}, {-200, -100});
  inner->GetComponent<RectTransform>()->stretch = true;
  GameObject* fixed = Rect("fixed", nullptr, {0, 0}, {400, 300});
  GameObject* tag = Rect("tag", &inner->transform(), {0, 0}, {50, 50});
  Place corner;
  corner.anchor = {1, 1};
  corner.offset = {-10, -10};
  PlaceByOrientation(tag, corner);
  auto at = [&] { return glm::vec2(tag->transform().localPosition); };
  Step();
  EXPECT_EQ(at(), glm::vec2(860 - 10, 490 - 10)) << "the corner of 1720 x 980";

  struct Change {
    const char* what;
    std::function<void()> make;
    glm::vec2 expected;
  } changes[] = {
      {"the outer parent shrinks", [&] { outer->GetComponent<RectTransform>()->sizeDelta = {-400, 0}; }, {650, 480}},
      {"the inner parent stops stretching", [&] { inner->GetComponent<RectTransform>()->stretch = false; }, {-110, -60}},
      {"a new parent", [&] { tag->transform().SetParent(&fixed->transform(), false); }, {190, 140}},
      {"back on the canvas", [&] { tag->transform().SetParent(&canvasObj->transform(), false); }, {950, 530}},
      {"the canvas reference grows", [&] { canvas->referenceResolution = {2160, 3840}; }, {1910, 1070}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    tag->transform().localPosition = {1, 1, 0};  // moved by the game: stands while nothing changes
    Step(2);
    EXPECT_EQ(at(), glm::vec2(1, 1));
    c.make();
    Step();
    EXPECT_EQ(at(), c.expected);
  }
}

// A mask's children are tapped only inside the mask.
TEST_F(LayoutTest, AMaskedChildIsTappedOnlyInsideTheMask) {
  GameObject* area = Rect("area", nullptr, {0, 0}, {400, 400});
  area->AddComponent<RectMask>();
  MakeButton("token", {200, 0}, {200, 100}, &area->transform());  // x 100..300, half outside
  UiService::Tap(w, Px({150, 0}));
  UiService::Tap(w, Px({250, 0}));  // on the token but outside the area: nothing
  EXPECT_EQ(clicks, (std::vector<std::string>{"token"}));
  area->GetComponent<RectMask>()->SetEnabled(false);
  UiService::Tap(w, Px({250, 0}));
  EXPECT_EQ(clicks.size(), 2u) << "no mask, no clip";
}

TEST_F(LayoutTest, StretchedRectanglesFollowTheirParents) {
  GameObject* panel = Rect("panel", nullptr, {0, 0}, {400, 300});
  GameObject* fill = Rect("fill", &panel->transform(), {0, 0}, {-20, -20});
  auto* rt = fill->GetComponent<RectTransform>();
  rt->stretch = true;
  EXPECT_EQ(rt->size(), glm::vec2(380, 280));
  panel->GetComponent<RectTransform>()->sizeDelta = {100, 50};
  EXPECT_EQ(rt->size(), glm::vec2(80, 30));
  // Directly under the canvas the parent rectangle is the reference resolution.
  auto* full = Rect("full", nullptr, {0, 0}, {0, 0})->GetComponent<RectTransform>();
  full->stretch = true;
  EXPECT_EQ(full->size(), glm::vec2(1080, 1920));
  // Shrunk past zero it covers nothing.
  rt->sizeDelta = {-200, -200};
  EXPECT_FALSE(rt->Contains({0, 0}));
}

TEST_F(LayoutTest, PivotPlacesTheRectangle) {
  auto* rt = Rect("r", nullptr, {100, 100}, {50, 20})->GetComponent<RectTransform>();
  rt->pivot = {0, 0};  // the position is the bottom-left corner
  EXPECT_TRUE(rt->Contains({149, 119}));
  EXPECT_FALSE(rt->Contains({99, 110}));
  const auto corners = rt->WorldCorners();
  EXPECT_EQ(corners[0], glm::vec2(100, 100));
  EXPECT_EQ(corners[2], glm::vec2(150, 120));
  // Seen edge-on (turned 90 degrees about y) it has no area on screen.
  rt->transform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(rt->Contains({100, 110}));
}

TEST_F(LayoutTest, DrawOrderIsParentsFirstChildrenInOrderCanvasesBySortingOrder) {
  GameObject* a = Rect("a", nullptr, {0, 0}, {10, 10});
  a->AddComponent<Image>();
  GameObject* a1 = Rect("a1", &a->transform(), {0, 0}, {10, 10});
  a1->AddComponent<Image>();
  GameObject* a2 = Rect("a2", &a->transform(), {0, 0}, {10, 10});
  a2->AddComponent<Text>();
  GameObject* b = Rect("b", nullptr, {0, 0}, {10, 10});
  b->AddComponent<RawImage>()->SetEnabled(false);
  GameObject* under = w.CreateGameObject("under");
  under->AddComponent<Canvas>()->sortingOrder = -3;
  Rect("u", &under->transform(), {0, 0}, {10, 10})->AddComponent<Image>();
  a1->transform().SetAsFirstSibling();
  std::vector<std::string> names;
  for (const CanvasGraphic& cg : GraphicsInDrawOrder(w)) names.push_back(cg.graphic->objectName());
  EXPECT_EQ(names, (std::vector<std::string>{"u", "a", "a1", "a2"}));
  // A Graphic with no Canvas above it is neither drawn nor hit.
  GameObject* loose = w.CreateGameObject("loose");
  loose->AddComponent<RectTransform>();
  loose->AddComponent<Image>();
  EXPECT_EQ(GraphicsInDrawOrder(w).size(), 4u);

  // The canvases found follow the hierarchy after they were first asked for: one that comes,
  // one hidden, one moved under another canvas, one removed.
  auto order = [&] {
    std::vector<std::string> n;
    for (const CanvasGraphic& cg : GraphicsInDrawOrder(w)) n.push_back(cg.graphic->objectName());
    return n;
  };
  loose->AddComponent<Canvas>()->sortingOrder = 5;
  EXPECT_EQ(order(), (std::vector<std::string>{"u", "a", "a1", "a2", "loose"}));
  under->SetActive(false);
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "a1", "a2", "loose"}));
  loose->transform().SetParent(&a->transform(), false);  // drawn with a now, after its children
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "a1", "a2", "loose"}));
  loose->transform().SetAsFirstSibling();
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "loose", "a1", "a2"}));
  w.Destroy(loose->GetComponent<Canvas>());
  w.Step(0.016f);
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "loose", "a1", "a2"}));
}

TEST(ImageFill, SetFillClampsToZeroOne) {
  World w;
  auto* img = w.CreateGameObject("i")->AddComponent<Image>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {3.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {nan, 0.0f},
               {-std::numeric_limits<float>::infinity(), 0.0f}, {0.7f, 0.7f}, {nan, 0.7f}};
  for (const Case& k : cases) {
    img->SetFill(k.in);
    EXPECT_FLOAT_EQ(img->fillAmount, k.out) << "in " << k.in;
  }
}

class ScrollTest : public UiFixture {
 protected:
  // A 400 x 300 view with a 400 x 1300 content list (1000 units of vertical travel).
  ScrollTest() {
    view = Rect("view", nullptr, {0, 0}, {400, 300});
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollRect>();
    content = Rect("content", &view->transform(), {0, 0}, {400, 1300});
    scroll->content = content;
    contentRt = content->GetComponent<RectTransform>();
  }
  float Top() const { return content->transform().localPosition.y + (1 - contentRt->pivot.y) * 1300; }
  GameObject* view;
  ScrollRect* scroll;
  GameObject* content;
  RectTransform* contentRt;
};

TEST_F(ScrollTest, NormalizedPositionPlacesTheContent) {
  scroll->SetVerticalNormalizedPosition(1);  // top of the list in view
  EXPECT_FLOAT_EQ(Top(), 150);
  scroll->SetVerticalNormalizedPosition(0);  // bottom in view
  EXPECT_FLOAT_EQ(Top() - 1300, -150);
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(Top(), 150 + 750);
  contentRt->pivot = {0.5f, 1.0f};  // the pivot does not move the list
  scroll->Apply();
  EXPECT_FLOAT_EQ(Top(), 900);
  // Out of range is clamped; not a number is ignored.
  scroll->SetVerticalNormalizedPosition(7);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition.y, 1);
  scroll->SetVerticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(scroll->normalizedPosition.y, 1);
  EXPECT_FLOAT_EQ(Top(), 150);
  // A list shorter than the view sits at the top, whatever the position.
  contentRt->sizeDelta.y = 100;
  scroll->SetVerticalNormalizedPosition(0.3f);
  EXPECT_FLOAT_EQ(content->transform().localPosition.y + 0 * 100, 150);  // pivot y is 1
}

TEST_F(ScrollTest, HorizontalOnlyMovesWhenEnabled) {
  contentRt->sizeDelta = {1400, 300};
  scroll->SetHorizontalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(content->transform().localPosition.x, 0);  // horizontal is off
  scroll->horizontal = true;
  scroll->Apply();
  EXPECT_FLOAT_EQ(content->transform().localPosition.x, 200 - 700);  // right edge at the view's right
}

TEST_F(ScrollTest, DragScrollsAndClicksNothing) {
  scroll->SetVerticalNormalizedPosition(1);
  // Near the top of the list: drawn at y 100 while the list shows its top.
  MakeButton("row", {0, 600}, {400, 100}, &content->transform());
  input->InjectTouch(0, TouchPhase::Began, Px({0, 100}));
  Step();
  for (int i = 1; i <= 5; ++i) {
    input->InjectTouch(0, TouchPhase::Moved, Px({0, 100.0f + 40 * i}));
    Step();
  }
  input->InjectTouch(0, TouchPhase::Ended, Px({0, 300}));
  Step();
  EXPECT_TRUE(clicks.empty());
  // 200 units up out of 1000 of travel.
  EXPECT_NEAR(scroll->normalizedPosition.y, 0.8f, 1e-4);
  EXPECT_NEAR(Top(), 350, 1e-3);
  // A small wobble under the drag threshold is still a click on the row.
  const glm::vec2 row = glm::vec2(0, 100 + 200);  // the row moved up with the list
  input->InjectTouch(0, TouchPhase::Began, Px(row));
  Step();
  input->InjectTouch(0, TouchPhase::Moved, Px(row + glm::vec2(0, 4)));
  Step();
  input->InjectTouch(0, TouchPhase::Ended, Px(row + glm::vec2(0, 4)));
  Step();
  EXPECT_EQ(clicks, (std::vector<std::string>{"row"}));
  EXPECT_NEAR(scroll->normalizedPosition.y, 0.8f, 1e-4);
}

TEST_F(ScrollTest, DragFollowsARotatedView) {
  view->transform().SetLocalEulerAngles({0, 0, 180});  // upside down: dragging down scrolls
  scroll->SetVerticalNormalizedPosition(0.5f);
  input->InjectTouch(0, TouchPhase::Began, Px({0, 0}));
  Step();
  input->InjectTouch(0, TouchPhase::Moved, Px({0, -100}));
  Step();
  input->InjectTouch(0, TouchPhase::Ended, Px({0, -100}));
  Step();
  EXPECT_NEAR(scroll->normalizedPosition.y, 0.4f, 1e-4);
}

}  // namespace
