// Invoke by name: timing, cancellation, repeat, and unknown names.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

using namespace ys;

namespace {
class Target : public Behaviour {
 public:
  // Invoke and CallByName look methods up by string, so a method must be exposed here before a
  // test can call it by name.
  Target() {
    Expose("Fire", &Target::Fire);
    Expose("Add", &Target::Add);
  }
  // Storing the frame number lets a test check both how often and on which frame the call came.
  void Fire() { fired.push_back(world().time().frameCount); }
  void Add(int n, std::string s) { sum += n; last = s; }
  std::vector<int64_t> fired;
  int sum = 0;
  std::string last;
};

struct Scheduler : ::testing::Test {
  World w;
  Target* t = nullptr;
  // Runs before each test, which has its own World, so frame counts start afresh and no pending
  // call carries over.
  void SetUp() override {
    w.log().SetSink(nullptr);
    w.log().Capture(true);
    t = w.CreateGameObject("t")->AddComponent<Target>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Step(1.0f / 60);
  }
};
}  // namespace

TEST_F(Scheduler, InvokeFiresOnTheFrameItsDelayIsOver) {
  t->Invoke("Fire", 1.0f);
  EXPECT_TRUE(t->IsInvoking("Fire"));
  // After 59 steps of 1/60 s about 0.983 s have passed, so the call is still pending; step 60
  // completes the second.
  Frames(59);
  EXPECT_TRUE(t->fired.empty());
  Frames(1);
  ASSERT_EQ(t->fired.size(), 1u);
  EXPECT_EQ(t->fired[0], 60);
  EXPECT_FALSE(t->IsInvoking());
}

TEST_F(Scheduler, ZeroDelayRunsThisFrameAfterUpdateAndSeveralMayBePending) {
  t->Invoke("Fire", 0);
  t->Invoke("Fire", 0.5f);
  t->Invoke("Fire", 0.5f);
  Frames(1);
  EXPECT_EQ(t->fired.size(), 1u);
  // The half-second calls are due around frame 30, and 31 frames have run by now.
  Frames(30);
  EXPECT_EQ(t->fired.size(), 3u) << "pending calls to one name are independent";
}

TEST_F(Scheduler, CancelInvokeByNameAndAll) {
  t->Invoke("Fire", 0.1f);
  t->CancelInvoke("Fire");
  EXPECT_FALSE(t->IsInvoking("Fire"));
  t->InvokeRepeating("Fire", 0.0f, 0.25f);
  Frames(31);  // fires at 0, 0.25, 0.5
  EXPECT_EQ(t->fired.size(), 3u);
  t->CancelInvoke();
  // A repeat left alive would fire about four more times in this second.
  Frames(60);
  EXPECT_EQ(t->fired.size(), 3u);
}

TEST_F(Scheduler, TimeScaleStretchesInvokeDelays) {
  w.time().timeScale = 0.5f;
  t->Invoke("Fire", 1.0f);
  // At half speed 119 frames add up to 119/120 s of scaled time, just short of the delay; frame
  // 120 completes it.
  Frames(119);
  EXPECT_TRUE(t->fired.empty());
  Frames(1);
  EXPECT_EQ(t->fired.size(), 1u);
}

TEST_F(Scheduler, UnknownNamesAndWrongArgumentsAreLoggedAndDropped) {
  t->Invoke("Nope", 0);
  EXPECT_FALSE(t->IsInvoking());
  EXPECT_TRUE(w.log().Contains("Nope"));
  // One argument too few here and the two types swapped below: both calls must be turned down
  // before Add runs, which is why sum is still 0.
  EXPECT_FALSE(t->CallByName("Add", {int32_t{2}}));
  EXPECT_FALSE(t->CallByName("Add", {std::string("x"), int32_t{2}}));
  EXPECT_EQ(t->sum, 0);
  EXPECT_TRUE(t->CallByName("Add", {int32_t{2}, std::string("x")}));
  EXPECT_EQ(t->sum, 2);
  EXPECT_EQ(t->last, "x");
}

TEST_F(Scheduler, InvokeOnADestroyedTargetIsDropped) {
  t->Invoke("Fire", 0.1f);
  w.Destroy(&t->gameObject());
  // Destroy is carried out by the end of the frame, so this step has to come before the newcomer
  // is made.
  Frames(1);
  // A newcomer may reuse the freed slots; the old call must not reach it.
  Target* next = w.CreateGameObject("n")->AddComponent<Target>();
  // A third of a second, well past the 0.1 s delay of the old call.
  Frames(20);
  EXPECT_TRUE(next->fired.empty());
}
