// The input snapshot: buttons and keys across frames, presses shorter than a frame, touch
// phases, deltas and tap counts, the mouse driven by the first finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"

using namespace ys;

namespace {

// Sixty steps of this length make one second, which the tap count test relies on for its long
// pause and its long press.
constexpr float kDt = 1.0f / 60;

// Mouse button 0 as "D" (down this frame), "H" (held), "U" (up this frame), joined.
std::string Button0(const Input& in) {
  // The letters are added in a fixed order, so the frame of a press reads "DH", later held frames
  // read "H", the release frame reads "U" because the button no longer counts as held, and an idle
  // frame reads "".
  std::string s;
  if (in.GetMouseButtonDown(0)) s += "D";
  if (in.GetMouseButton(0)) s += "H";
  if (in.GetMouseButtonUp(0)) s += "U";
  return s;
}

// Same letters for the Space key. The signature matches Button0, so either one can be passed to
// Frames as the reader.
std::string Space(const Input& in) {
  std::string s;
  if (in.GetKeyDown(Key::Space)) s += "D";
  if (in.GetKey(Key::Space)) s += "H";
  if (in.GetKeyUp(Key::Space)) s += "U";
  return s;
}

// Reads one frame's state of mouse button 0 after stepping.
std::vector<std::string> Frames(World& w, Input& in, int n, std::string (*read)(const Input&)) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    // The step comes before the read, so events injected before the call already show in the first
    // entry.
    w.Step(kDt);
    out.push_back(read(in));
  }
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(Input, ServiceIsCreatedOnFirstUseAndEventsWaitForTheNextFrame) {
  World w;
  Input& in = w.Service<Input>();
  // Comparing addresses proves that both calls return one object, so a test may keep the reference
  // for the life of its World.
  EXPECT_EQ(&in, &w.Service<Input>());
  in.InjectMouseButton(0, true);
  in.InjectMouseMove({10, 20});
  EXPECT_FALSE(in.GetMouseButton(0)) << "the snapshot changes only when the frame begins";
  EXPECT_EQ(in.mousePosition(), glm::vec2(0, 0));
  w.Step(kDt);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition(), glm::vec2(10, 20));
}

TEST(Input, ButtonsAndKeysGoDownStayHeldAndComeUpOneFrameEach) {
  World w;
  Input& in = w.Service<Input>();
  in.InjectMouseButton(0, true);
  in.InjectKey(Key::Space, true);
  Strings mouse, keys;
  w.Step(kDt);
  mouse.push_back(Button0(in));
  keys.push_back(Space(in));
  w.Step(kDt);
  mouse.push_back(Button0(in));
  keys.push_back(Space(in));
  // The release is injected after the second frame was read, so it can only show in the third
  // entry.
  in.InjectMouseButton(0, false);
  in.InjectKey(Key::Space, false);
  in.InjectMouseButton(0, false);  // a repeated release changes nothing
  w.Step(kDt);
  mouse.push_back(Button0(in));
  keys.push_back(Space(in));
  w.Step(kDt);
  mouse.push_back(Button0(in));
  keys.push_back(Space(in));
  EXPECT_EQ(mouse, (Strings{"DH", "H", "U", ""}));
  EXPECT_EQ(keys, (Strings{"DH", "H", "U", ""}));
  EXPECT_FALSE(in.GetKey(Key::Escape));
}

TEST(Input, APressAndReleaseBetweenTwoFramesIsNotLost) {
  World w;
  Input& in = w.Service<Input>();
  in.InjectMouseButton(0, true);
  in.InjectMouseButton(0, false);
  in.InjectKey(Key::Space, true);
  in.InjectKey(Key::Space, false);
  in.InjectKey(Key::Space, true);  // a double press inside one frame: two taps, in order
  in.InjectKey(Key::Space, false);
  // Press and release arrive before one step but are spread over two frames, because code that
  // polls once per frame would otherwise miss the click.
  EXPECT_EQ(Frames(w, in, 3, Button0), (Strings{"DH", "U", ""}));

  // A fresh World is needed because Frames has already stepped the first one past its Space
  // events. Four queued key events take four frames here, and the fifth is idle.
  World w2;
  Input& in2 = w2.Service<Input>();
  in2.InjectKey(Key::Space, true);
  in2.InjectKey(Key::Space, false);
  in2.InjectKey(Key::Space, true);
  in2.InjectKey(Key::Space, false);
  EXPECT_EQ(Frames(w2, in2, 5, Space), (Strings{"DH", "U", "DH", "U", ""}));

  // A release and a new press of a held button between frames: up, then down again.
  World w3;
  Input& in3 = w3.Service<Input>();
  in3.InjectMouseButton(0, true);
  // This step uses up the first press, so the button is already held when the release and new
  // press arrive together. The release shows first, the press waits one frame, and the last entry
  // stays "H" as no further release comes.
  w3.Step(kDt);
  in3.InjectMouseButton(0, false);
  in3.InjectMouseButton(0, true);
  EXPECT_EQ(Frames(w3, in3, 3, Button0), (Strings{"U", "DH", "H"}));
}

TEST(Input, AnyKeyDownScrollAndInvalidIndices) {
  World w;
  Input& in = w.Service<Input>();
  // Scroll reports within one frame are summed: 1.5 - 0.5 = 1.0.
  in.InjectScroll(1.5f);
  in.InjectScroll(-0.5f);
  in.InjectKey(Key::Escape, true);
  w.Step(kDt);
  EXPECT_FLOAT_EQ(in.mouseScrollDelta(), 1.0f);
  EXPECT_TRUE(in.anyKeyDown());
  // Escape is still held after this step, yet anyKeyDown turns false: it reports new presses, not
  // held keys.
  w.Step(kDt);
  EXPECT_FLOAT_EQ(in.mouseScrollDelta(), 0.0f) << "scroll is per frame";
  EXPECT_FALSE(in.anyKeyDown());
  EXPECT_TRUE(in.GetKey(Key::Escape));

  in.InjectMouseButton(1, true);
  w.Step(kDt);
  EXPECT_TRUE(in.anyKeyDown()) << "a mouse button counts as a key";

  // Bad indices must be harmless both when injected and when queried. The step in between makes
  // the frame update run with them as well.
  in.InjectMouseButton(-1, true);
  in.InjectMouseButton(99, true);
  in.InjectKey(Key::Count, true);
  w.Step(kDt);
  EXPECT_FALSE(in.GetMouseButton(-1));
  EXPECT_FALSE(in.GetMouseButton(99));
  EXPECT_FALSE(in.GetKey(Key::Count));
  EXPECT_EQ(in.GetTouch(0).fingerId, -1) << "no touch: an empty one, no crash";
}

TEST(Input, TouchPhasesAndDeltasOverAFingersLife) {
  World w;
  Input& in = w.Service<Input>();
  in.InjectTouch(3, TouchPhase::Began, {100, 100});
  w.Step(kDt);
  // ASSERT stops the test here if the touch is absent, since GetTouch would then hand back an
  // empty touch and the later checks would fail confusingly.
  ASSERT_EQ(in.touchCount(), 1);
  Touch t = in.GetTouch(0);
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.deltaPosition, glm::vec2(0, 0));

  // The delta is measured from the position of the previous frame, not from the last report: (110,
  // 98) - (100, 100) = (10, -2).
  in.InjectTouch(3, TouchPhase::Moved, {104, 101});
  in.InjectTouch(3, TouchPhase::Moved, {110, 98});  // moves within a frame add up
  w.Step(kDt);
  t = in.GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, glm::vec2(110, 98));
  EXPECT_EQ(t.deltaPosition, glm::vec2(10, -2));

  w.Step(kDt);  // held without a report
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(0, 0));

  // The lift carries its own movement, 112 - 110 = 2, and the touch stays listed for one frame so
  // that Ended can be read.
  in.InjectTouch(3, TouchPhase::Ended, {112, 98});
  w.Step(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(2, 0));
  w.Step(kDt);
  EXPECT_EQ(in.touchCount(), 0) << "gone the frame after it ended";

  in.InjectTouch(9, TouchPhase::Ended, {0, 0});  // a lift of a finger that is not down
  w.Step(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, AFingerThatTouchesAndLiftsWithinOneFrameIsSeenBeganThenEnded) {
  World w;
  Input& in = w.Service<Input>();
  // The first frame shows only the press at x = 50. The move and the lift are held over to the
  // next frame, where the delta covers both: 58 - 50 = 8.
  in.InjectTouch(0, TouchPhase::Began, {50, 60});
  in.InjectTouch(0, TouchPhase::Moved, {55, 60});
  in.InjectTouch(0, TouchPhase::Ended, {58, 60});
  w.Step(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, glm::vec2(50, 60)) << "the press point is kept";
  w.Step(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).position, glm::vec2(58, 60));
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(8, 0));
  w.Step(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TwoFingersKeepTheirOrderAndCancelIsReported) {
  World w;
  Input& in = w.Service<Input>();
  in.InjectTouch(7, TouchPhase::Began, {10, 10});
  w.Step(kDt);
  // Finger 2 has the lower id and its event is queued first, yet finger 7 keeps index 0 because it
  // touched down earlier.
  in.InjectTouch(2, TouchPhase::Began, {90, 90});
  in.InjectTouch(7, TouchPhase::Moved, {12, 10});
  w.Step(kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 7);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(1).fingerId, 2);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  in.InjectTouch(7, TouchPhase::Canceled, {12, 10});
  w.Step(kDt);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Stationary);
  // Once the canceled touch is dropped, finger 2 moves from index 1 to index 0. A finger must
  // therefore be followed by fingerId, not by index.
  w.Step(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
}

TEST(Input, TapCountCountsQuickTapsOfOnePlace) {
  World w;
  Input& in = w.Service<Input>();
  // Returns the tap count of a tap at `at`, after `gap` idle frames.
  auto tap = [&](glm::vec2 at, int gap, int holdFrames = 1) {
    for (int i = 0; i < gap; ++i) w.Step(kDt);
    in.InjectTouch(0, TouchPhase::Began, at);
    w.Step(kDt);
    const int count = in.GetTouch(0).tapCount;
    // Counting starts at 1 because the step after Began is already the first held frame.
    for (int i = 1; i < holdFrames; ++i) w.Step(kDt);
    in.InjectTouch(0, TouchPhase::Ended, at);
    w.Step(kDt);
    EXPECT_EQ(in.GetTouch(0).tapCount, count) << "the count holds for the whole touch";
    return count;
  };
  EXPECT_EQ(tap({100, 100}, 0), 1);
  // A few pixels of drift and two idle frames still count as the same series of taps.
  EXPECT_EQ(tap({105, 102}, 2), 2);  // a double tap
  EXPECT_EQ(tap({103, 100}, 2), 3);
  EXPECT_EQ(tap({100, 100}, 60), 1) << "a second later it starts again";
  EXPECT_EQ(tap({400, 100}, 1), 1) << "elsewhere it starts again";
  // The count is fixed at the press, so this tap reads 2 although it is then held for 60 frames.
  // The long hold only shows in the next tap, which falls back to 1.
  EXPECT_EQ(tap({400, 100}, 1, 60), 2);
  EXPECT_EQ(tap({400, 100}, 1), 1) << "after a long press it starts again";
}

TEST(Input, TheFirstFingerDrivesMouseButtonZero) {
  World w;
  Input& in = w.Service<Input>();
  in.InjectTouch(4, TouchPhase::Began, {30, 40});
  w.Step(kDt);
  EXPECT_EQ(Button0(in), "DH");
  EXPECT_EQ(in.mousePosition(), glm::vec2(30, 40));
  in.InjectTouch(5, TouchPhase::Began, {300, 400});  // a second finger is not the pointer
  in.InjectTouch(4, TouchPhase::Moved, {35, 40});
  w.Step(kDt);
  EXPECT_EQ(Button0(in), "H");
  EXPECT_EQ(in.mousePosition(), glm::vec2(35, 40));
  // Finger 5 is still down when finger 4 lifts, but it does not take over the pointer, so the
  // button comes up.
  in.InjectTouch(4, TouchPhase::Ended, {35, 40});
  w.Step(kDt);
  EXPECT_EQ(Button0(in), "U");
  // Lifting the remaining finger leaves no touch down, so the next one is a first finger again.
  in.InjectTouch(5, TouchPhase::Ended, {300, 400});
  w.Step(kDt);
  EXPECT_EQ(Button0(in), "");

  // A touch shorter than a frame gives the pointer a whole click too.
  in.InjectTouch(1, TouchPhase::Began, {5, 5});
  in.InjectTouch(1, TouchPhase::Ended, {5, 5});
  EXPECT_EQ(Frames(w, in, 3, Button0), (Strings{"DH", "U", ""}));

  // With the switch off, the same kind of touch that gave "DH" above leaves the button idle.
  in.simulateMouseWithTouches = false;
  in.InjectTouch(1, TouchPhase::Began, {5, 5});
  w.Step(kDt);
  EXPECT_EQ(Button0(in), "");
}
