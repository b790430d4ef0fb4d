// pinchzoom_test.cpp - pinch zoom, one-finger pan and the double-tap reset of a board on a
// canvas, from injected touches; and the desktop's mouse gestures that stand in for them.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/camera.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "shell/DesktopTouch.h"
#include "shell/PinchZoom.h"

namespace ys {
namespace {

// Drives PinchZoom with injected touches, and DesktopTouch with mouse and key input that it turns
// into touches, in steps of 1/60 s. ZoomWorld builds the scene and offers finger gestures; after
// each, a test reads the scale of the pivot and the world position of the board. The pivot is an
// object that PinchZoom puts between canvas and board, so zooming scales the pivot and the board
// follows. The expected numbers come from three rules: 0.07 of scale per pinch frame, scale kept
// from 0.6 to 2, and pans at a tenth of the finger's movement.
constexpr float kDt = 1.0f / 60;

// A 1080x1920 canvas and screen, the main camera at the origin, a board at `boardPos` with
// a sibling before and after it.
struct ZoomWorld {
  World world;
  Ref<PinchZoom> zoom;
  Ref<GameObject> board, canvas;
  glm::vec3 boardPos;

  // DesktopTouch is created only for the desktop tests, so in the others the mouse makes no
  // touches. The step at the end lets PinchZoom set up its pivot, which scale() reads.
  explicit ZoomWorld(glm::vec3 pos = {0, 0, 0}, bool desktop = false) : boardPos(pos) {
    world.Service<Input>();
    if (desktop) world.Service<DesktopTouch>();
    world.Service<Screen>();
    world.Service<UiService>();
    world.RegisterScene(0, "Zoom", [this](World& w) {
      GameObject* cam = w.CreateGameObject("Main Camera");
      cam->tag = "MainCamera";
      cam->AddComponent<Camera>();
      w.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
      GameObject* c = w.CreateGameObject("Canvas");
      c->AddComponent<Canvas>();
      c->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
      canvas = c;
      w.CreateGameObject("Before", &c->transform())->AddComponent<RectTransform>();
      GameObject* b = w.CreateGameObject("Board", &c->transform());
      b->transform().localPosition = boardPos;
      b->AddComponent<RectTransform>()->sizeDelta = {960, 960};
      b->AddComponent<Image>();
      zoom = b->AddComponent<PinchZoom>();
      board = b;
      w.CreateGameObject("After", &c->transform())->AddComponent<RectTransform>();
    });
    world.LoadScene(0);
    world.Step(kDt);
  }
  Input& in() { return world.Service<Input>(); }
  void Step() { world.Step(kDt); }
  [[nodiscard]] glm::vec3 scale() const { return zoom->parentObject->transform().localScale; }
  // The world position, so a shift of the pivot shows here as well as a shift of the board itself.
  [[nodiscard]] glm::vec3 pos() const { return board->transform().position(); }

  // Two fingers down about `mid`, `gap` apart horizontally.
  void TwoDown(glm::vec2 mid, float gap) {
    in().InjectTouch(0, TouchPhase::Began, mid - glm::vec2(gap / 2, 0));
    in().InjectTouch(1, TouchPhase::Began, mid + glm::vec2(gap / 2, 0));
    Step();
    mid_ = mid;
    gap_ = gap;
  }
  // `frames` frames of both fingers moving apart (step > 0) or together (step < 0).
  void Spread(int frames, float step) {
    // Each finger moves by step, so the gap changes by twice that, while the midpoint stays where
    // TwoDown put it. TwoDown must come first, as it sets mid_ and gap_.
    for (int i = 0; i < frames; ++i) {
      gap_ += 2 * step;
      in().InjectTouch(0, TouchPhase::Moved, mid_ - glm::vec2(gap_ / 2, 0));
      in().InjectTouch(1, TouchPhase::Moved, mid_ + glm::vec2(gap_ / 2, 0));
      Step();
    }
  }
  void TwoUp() {
    in().InjectTouch(0, TouchPhase::Ended, mid_ - glm::vec2(gap_ / 2, 0));
    in().InjectTouch(1, TouchPhase::Ended, mid_ + glm::vec2(gap_ / 2, 0));
    Step();
    Step();
  }
  // Two frames long, so two calls in a row are 4 frames, or about 0.07 s, and count as a double
  // tap.
  void Tap(glm::vec2 p) {
    in().InjectTouch(0, TouchPhase::Began, p);
    Step();
    in().InjectTouch(0, TouchPhase::Ended, p);
    Step();
  }
  glm::vec2 mid_{0.0f};
  float gap_ = 0;
};

TEST(PinchZoom, SetUpMakesAPivotInTheBoardsPlaceAndKeepsItWhereItWas) {
  ZoomWorld z({30, -40, 0});
  GameObject* pivot = z.zoom->parentObject.get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->name, "ParentObject");
  EXPECT_EQ(pivot->transform().parent(), &z.canvas->transform());
  EXPECT_EQ(pivot->transform().GetSiblingIndex(), 1) << "drawn where the board was drawn";
  EXPECT_EQ(z.board->transform().parent(), &pivot->transform());
  // The pivot starts at the board's position with both signs turned round. The board's offset from
  // it makes up the difference, so the board does not move on screen.
  EXPECT_EQ(pivot->transform().position(), glm::vec3(-30, 40, 0));
  EXPECT_EQ(z.pos(), glm::vec3(30, -40, 0));
  EXPECT_EQ(z.zoom->originalPos, glm::vec3(30, -40, 0));
  EXPECT_EQ(z.zoom->ScreenSize, glm::vec2(540, 960));
}

TEST(PinchZoom, SpreadingGrowsBySevenHundredthsPerFrameUpToTwoAndPinchingShrinksToPointSix) {
  ZoomWorld z;
  z.TwoDown({540, 960}, 200);
  z.Spread(1, 5);
  EXPECT_NEAR(z.scale().x, 1.07f, 1e-5f);
  EXPECT_NEAR(z.scale().y, 1.07f, 1e-5f);
  EXPECT_EQ(z.scale().z, 1.0f);
  // Without a limit, 31 frames would give 1 + 31 x 0.07 = 3.17, so the scale stops at 2.
  z.Spread(30, 5);
  EXPECT_EQ(z.scale().x, 2.0f);
  EXPECT_EQ(z.scale().y, 2.0f);
  // Going from 2 down to 0.6 takes 1.4 / 0.07 = 20 frames. The other 20 push against the lower
  // limit.
  z.Spread(40, -2);
  EXPECT_NEAR(z.scale().x, 0.6f, 1e-5f);
  z.Spread(3, -1);
  EXPECT_NEAR(z.scale().x, 0.6f, 1e-5f) << "never below the smallest scale";
}

TEST(PinchZoom, ReleaseBelowOneResetsAndAtOneOrAboveKeepsTheZoomInsideTheBounds) {
  ZoomWorld z;
  z.TwoDown({540, 960}, 300);
  // Three frames of pinching give 1 - 3 x 0.07 = 0.79, which is below 1, so lifting the fingers
  // resets the zoom.
  z.Spread(3, -5);
  EXPECT_LT(z.scale().x, 1.0f);
  z.TwoUp();
  EXPECT_EQ(z.scale(), glm::vec3(1, 1, 1));
  EXPECT_EQ(z.pos(), glm::vec3(0, 0, 0));

  // Zoom about a point off the centre: the board moves; on release it is pulled back into
  // the bounds of the zoom (540 x (s - 1), 960 x (s - 1)).
  z.TwoDown({1000, 1800}, 100);
  // Five frames give about 1.35, for which the bounds are 540 x 0.35 = 189 and 960 x 0.35 = 336.
  z.Spread(5, 5);
  const glm::vec3 s = z.scale();
  ASSERT_GE(s.x, 1.3f);
  z.TwoUp();
  EXPECT_EQ(z.scale(), s);
  const glm::vec3 p = z.pos();
  EXPECT_LE(std::fabs(p.x), 540 * (s.x - 1) + 1e-3f);
  EXPECT_LE(std::fabs(p.y), 960 * (s.y - 1) + 1e-3f);
}

TEST(PinchZoom, AZoomStepKeepsTheBoardWhereItIsOnScreenWhileThePivotMovesUnderTheFingers) {
  ZoomWorld z;
  const glm::vec3 before = z.pos();
  // The scale is still 1, so this call only moves the pivot. The board must be shifted back by the
  // same amount, or it would jump on screen.
  z.zoom->scaleFromPosition({1, 1, 1}, {200, 100, 0});
  EXPECT_EQ(z.zoom->parentObject->transform().position(), glm::vec3(200, 100, 0));
  EXPECT_NEAR(z.pos().x, before.x, 1e-4f);
  EXPECT_NEAR(z.pos().y, before.y, 1e-4f);
  // Zooming about the same point again moves only the scale.
  z.zoom->scaleFromPosition({1.5f, 1.5f, 1}, {200, 100, 0});
  EXPECT_EQ(z.zoom->parentObject->transform().position(), glm::vec3(200, 100, 0));
  EXPECT_EQ(PinchZoom::prevPos(z.world), glm::vec3(200, 100, 0));
  // The board's centre lies (-200, -100) from the pivot. At scale 1.5 that becomes (-300, -150),
  // and from (200, 100) this leads to (-100, -50).
  EXPECT_NEAR(z.pos().x, -100, 1e-3f) << "the board grows away from the pivot point";
  EXPECT_NEAR(z.pos().y, -50, 1e-3f);
}

TEST(PinchZoom, OneFingerPansATenthOfItsMovementWithinTheZoomBounds) {
  ZoomWorld z;
  z.TwoDown({540, 960}, 100);
  z.Spread(20, 5);
  ASSERT_EQ(z.scale().x, 2.0f);
  z.TwoUp();
  const glm::vec3 start = z.pos();
  z.in().InjectTouch(0, TouchPhase::Began, {500, 500});
  z.Step();
  z.in().InjectTouch(0, TouchPhase::Moved, {600, 450});
  z.Step();
  // The finger moved by (100, -50), and a tenth of that is (10, -5).
  EXPECT_NEAR(z.pos().x, start.x + 10, 1e-3f);
  EXPECT_NEAR(z.pos().y, start.y - 5, 1e-3f);
  // Far drags stop at the bounds: +-540 and +-960 at scale 2.
  float x = 600;
  // Each frame asks for 8 units, 1200 over the loop, far more than the 540 allowed, so the board
  // ends exactly on the bound.
  for (int i = 0; i < 150; ++i) {
    x += 80;
    z.in().InjectTouch(0, TouchPhase::Moved, {x, 450});
    z.Step();
  }
  EXPECT_EQ(z.pos().x, 540.0f);
  z.in().InjectTouch(0, TouchPhase::Ended, {x, 450});
  z.Step();
}

TEST(PinchZoom, AtScaleOneAPanHoldsTheBoardAtTheCentre) {
  ZoomWorld z;
  z.in().InjectTouch(0, TouchPhase::Began, {500, 500});
  z.Step();
  z.in().InjectTouch(0, TouchPhase::Moved, {700, 300});
  z.Step();
  // At scale 1 the bounds are 540 x 0 and 960 x 0, so the 20 units this drag asks for are cut to
  // nothing.
  EXPECT_EQ(z.pos(), glm::vec3(0, 0, 0));
}

TEST(PinchZoom, DoubleTapRestoresScaleOneAndTheStartingPosition) {
  ZoomWorld z({0, 50, 0});
  z.TwoDown({900, 1500}, 100);
  z.Spread(8, 6);
  z.TwoUp();
  ASSERT_NE(z.scale().x, 1.0f);
  z.Tap({300, 300});
  EXPECT_NE(z.scale().x, 1.0f) << "a single tap changes nothing";
  z.Tap({300, 300});
  EXPECT_EQ(z.scale(), glm::vec3(1, 1, 1));
  EXPECT_EQ(z.pos(), glm::vec3(0, 50, 0));
  EXPECT_EQ(z.zoom->parentObject->transform().position(), glm::vec3(0, -50, 0));

  // A pinch about the point used before the reset zooms about the fingers again: the
  // board point under the fingers stays under them.
  const glm::vec3 fingers = Camera::main(z.world)->ScreenToWorldPoint({900, 1500, 0});
  // The point in the board's own coordinates, which do not change with zoom. Turning it back into
  // world coordinates after the pinch shows how far it slid from the fingers.
  const glm::vec3 under = z.board->transform().InverseTransformPoint(fingers);
  z.TwoDown({900, 1500}, 100);
  z.Spread(4, 6);
  const glm::vec3 after = z.board->transform().TransformPoint(under);
  EXPECT_NEAR(after.x, fingers.x, 0.5f);
  EXPECT_NEAR(after.y, fingers.y, 0.5f);
}

TEST(DesktopTouch, CtrlWheelPinchesAboutThePointerAndLiftsWithoutAClick) {
  ZoomWorld z({0, 0, 0}, true);
  Input& in = z.in();
  in.InjectMouseMove({540, 960});
  in.InjectKey(Key::LeftControl, true);
  z.Step();
  // Two notches at three zoom steps each are six steps, which bring the scale to 1.42. The notch
  // down afterwards takes three off, leaving 1.21.
  in.InjectScroll(2);  // two notches up: spread
  for (int i = 0; i < 4; ++i) z.Step();
  EXPECT_EQ(in.touchCount(), 2);
  for (int i = 0; i < 10; ++i) z.Step();
  EXPECT_NEAR(z.scale().x, 1.0f + 6 * 0.07f, 1e-4f) << "three zoom steps a notch";
  in.InjectScroll(-1);
  for (int i = 0; i < 6; ++i) z.Step();
  EXPECT_NEAR(z.scale().x, 1.0f + 3 * 0.07f, 1e-4f);
  for (int i = 0; i < 20; ++i) z.Step();
  EXPECT_EQ(in.touchCount(), 0) << "the fingers lift once the wheel rests";
  EXPECT_FALSE(z.world.Service<DesktopTouch>().pinching());
  EXPECT_NEAR(z.scale().x, 1.21f, 1e-4f) << "released at 1 or above: the zoom stays";

  // Without Ctrl the wheel pinches nothing.
  in.InjectKey(Key::LeftControl, false);
  // A step for the released key to be noticed before the wheel turns.
  z.Step();
  in.InjectScroll(3);
  for (int i = 0; i < 12; ++i) z.Step();
  EXPECT_NEAR(z.scale().x, 1.21f, 1e-4f);
}

TEST(DesktopTouch, RightDragPansTheZoomedBoardAndARightDoubleClickResetsIt) {
  ZoomWorld z({0, 0, 0}, true);
  // Sets scale 2 directly, without a gesture. At scale 1 the bounds would hold the board still and
  // the drag would show nothing.
  z.zoom->scaleFromPosition({2, 2, 1}, {0, 0, 0});
  Input& in = z.in();
  in.InjectMouseMove({500, 500});
  in.InjectMouseButton(1, true);
  z.Step();
  z.Step();  // the finger goes down
  // Five moves of 40 pixels in separate frames, so the pan adds up over several small movements.
  for (int i = 1; i <= 5; ++i) {
    in.InjectMouseMove({500.0f + 40 * i, 500});
    z.Step();
  }
  z.Step();
  EXPECT_NEAR(z.pos().x, 20, 1e-3f) << "200 pixels of drag move the board 20 units";
  in.InjectMouseButton(1, false);
  z.Step();
  z.Step();
  z.Step();
  EXPECT_EQ(in.touchCount(), 0);

  // Two right clicks of three frames each, close enough together to count as a double tap. Both
  // the scale of 2 and the 20 units of pan must be gone afterwards.
  for (int k = 0; k < 2; ++k) {
    in.InjectMouseButton(1, true);
    z.Step();
    in.InjectMouseButton(1, false);
    z.Step();
    z.Step();
  }
  z.Step();
  EXPECT_EQ(z.scale(), glm::vec3(1, 1, 1));
  EXPECT_EQ(z.pos(), glm::vec3(0, 0, 0));
}

}  // namespace
}  // namespace ys
