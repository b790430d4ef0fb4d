// Coroutines: waits, start/stop by name, stop on deactivate, nested waits.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
class Walker : public Behaviour {
 public:
  Walker() {
    // Names registered here can be started and stopped by string; the other routines are started
    // by passing the coroutine object itself.
    ExposeRoutine("Wait", &Walker::Wait);
    ExposeRoutine("Steps", &Walker::Steps);
  }
  Coroutine Wait(float seconds) {
    // The first mark is made at the start and the second on resuming, so the size of marks tells
    // how far the routine got.
    marks.push_back(world().time().frameCount);
    co_await WaitForSeconds{seconds};
    marks.push_back(world().time().frameCount);
  }
  Coroutine Steps() {
    for (int i = 0; i < 1000; ++i) {
      ++steps;
      co_await NextFrame{};
    }
  }
  Coroutine Realtime() {
    co_await WaitForSecondsRealtime{1.0f};
    realDone = world().time().frameCount;
  }
  Coroutine EndOfFrame() {
    co_await WaitForEndOfFrame{};
    eof = true;
  }
  Coroutine Outer() {
    RoutineHandle inner = StartCoroutine("Wait", {0.5f});
    co_await inner;
    outerDone = world().time().frameCount;
  }
  // Copies the flag as LateUpdate sees it, which reveals whether the end-of-frame wait resumed
  // before or after this hook. A later frame would copy true, so the test must check after exactly
  // one.
  void LateUpdate() override { lateSawEof = eof; }
  std::vector<int64_t> marks;
  int steps = 0;
  int64_t realDone = -1, outerDone = -1;
  bool eof = false, lateSawEof = false;
};

struct Coroutines : ::testing::Test {
  World w;
  Walker* k = nullptr;
  void SetUp() override {
    w.log().SetSink(nullptr);
    w.log().Capture(true);
    k = w.CreateGameObject("k")->AddComponent<Walker>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Step(1.0f / 60);
  }
};
}  // namespace

TEST_F(Coroutines, WaitForSecondsCountsScaledTime) {
  k->StartCoroutine("Wait", {0.3f});
  ASSERT_EQ(k->marks.size(), 1u) << "runs to its first wait at once";
  // 17 frames of 1/60 s make about 0.283 s, short of the 0.3 s wait; the 18th reaches it.
  Frames(17);
  EXPECT_EQ(k->marks.size(), 1u);
  Frames(1);
  ASSERT_EQ(k->marks.size(), 2u);
  EXPECT_EQ(k->marks[1], 18);
}

TEST_F(Coroutines, RealtimeIgnoresTimeScale) {
  // With scaled time frozen, only unscaled time can end the wait: 60 steps of 1/60 s make the one
  // second.
  w.time().timeScale = 0;
  k->StartCoroutine(k->Realtime());
  Frames(59);
  EXPECT_EQ(k->realDone, -1);
  Frames(1);
  EXPECT_EQ(k->realDone, 60);
}

TEST_F(Coroutines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  Frames(1);
  k->StartCoroutine(k->EndOfFrame());
  EXPECT_FALSE(k->eof);
  Frames(1);
  EXPECT_TRUE(k->eof);
  EXPECT_FALSE(k->lateSawEof);
}

TEST_F(Coroutines, StopByNameAndStopOnDeactivate) {
  k->StartCoroutine("Steps");
  Frames(3);
  // One step runs at once inside StartCoroutine, then one in each of the three frames.
  EXPECT_EQ(k->steps, 4);
  k->StopCoroutine("Steps");
  Frames(3);
  EXPECT_EQ(k->steps, 4);

  k->StartCoroutine("Steps");
  Frames(2);
  // The restart begins a fresh routine: 4 + 1 at once + 2 frames = 7.
  EXPECT_EQ(k->steps, 7);
  k->gameObject().SetActive(false);
  k->gameObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(k->steps, 7) << "deactivating the object stops its routines for good";
  EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(Coroutines, DisablingTheBehaviourKeepsItsRoutinesRunning) {
  k->StartCoroutine("Steps");
  k->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(k->steps, 3);
}

TEST_F(Coroutines, AwaitingAnotherRoutine) {
  k->StartCoroutine(k->Outer());
  // The inner 0.5 s wait ends in frame 30, so Outer is still waiting after 29 frames and resumes
  // in frame 31.
  Frames(29);
  EXPECT_EQ(k->outerDone, -1);
  Frames(2);
  EXPECT_EQ(k->outerDone, 31) << "resumes the frame after the inner routine ended";
}

TEST_F(Coroutines, UnknownNamesAndBadArgumentsAreLoggedAndIgnored) {
  EXPECT_FALSE(k->StartCoroutine("Nope"));
  // A string where a float is expected, and below it a missing argument, each yield a false handle
  // and leave no routine behind.
  EXPECT_FALSE(k->StartCoroutine("Wait", {std::string("soon")}));
  EXPECT_FALSE(k->StartCoroutine("Wait"));
  EXPECT_TRUE(w.log().Contains("Nope"));
  EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(Coroutines, DestroyingTheOwnerEndsItsRoutines) {
  k->StartCoroutine("Steps");
  // Steps would go on for 1000 frames, so a count of zero after two can come only from the
  // destruction.
  w.Destroy(&k->gameObject());
  Frames(2);
  EXPECT_EQ(w.routineCount(), 0u);
}
