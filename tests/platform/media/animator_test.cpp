// Animator: playing states, events once per crossing, speed, loops, parameters and
// transitions, sprite frames on the Image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/ui/graphic.h"

using namespace ys;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Receives animation events and notes them with the frame they came in.
class Listener : public Behaviour {
 public:
  std::vector<std::string> calls;
  Animator* anim = nullptr;
  Listener() {
    Expose("Tick", &Listener::Tick);
    Expose("Mark", &Listener::Mark);
    Expose("Jump", &Listener::Jump);
    Expose("SlowDown", &Listener::SlowDown);
  }
  void Tick() { calls.push_back("Tick@" + std::to_string(world().time().frameCount)); }
  void Mark(std::string what) { calls.push_back(what); }
  void Jump() {
    calls.push_back("Jump");
    anim->Play("idle");
  }
  void SlowDown() { anim->speed *= 0.5f; }
};

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    w.log().SetSink({});
    w.log().Capture(true);
    obj = w.CreateGameObject("wheel");
    listener = obj->AddComponent<Listener>();
    anim = obj->AddComponent<Animator>();
    listener->anim = anim;
    ctl = std::make_shared<AnimatorController>();
    ctl->defaultState = "idle";
    ctl->states["idle"] = Clip("idle", 1.0f, true);
  }
  static AnimationClip Clip(std::string name, float length, bool loop) {
    AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    return c;
  }
  void Start() {
    anim->controller = ctl;
    w.Step(kDt);  // Start enters the default state
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
  }
  size_t Count(const std::string& what) const {
    size_t n = 0;
    for (auto& c : listener->calls) n += c.rfind(what, 0) == 0;
    return n;
  }

  World w;
  GameObject* obj;
  Listener* listener;
  Animator* anim;
  std::shared_ptr<AnimatorController> ctl;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysStates) {
  ctl->states["spin"] = Clip("spin", 0.5f, false);
  Start();
  EXPECT_EQ(anim->currentState(), "idle");
  anim->Play("spin", 0.5f);
  EXPECT_EQ(anim->currentState(), "spin");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
  Step(30);  // a non-looping clip stops at its end
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
  // An unknown state is logged and changes nothing.
  anim->Play("nope");
  EXPECT_EQ(anim->currentState(), "spin");
  EXPECT_TRUE(w.log().Contains("nope"));
}

TEST_F(AnimatorTest, EventsFireOncePerCrossing) {
  AnimationClip& idle = ctl->states["idle"];
  idle.events = {{0.0f, "Mark", {std::string("start")}}, {0.5f, "Tick", {}}, {1.0f, "Mark", {std::string("end")}}};
  Start();
  Step(50);  // 0.85 s into the first pass
  EXPECT_EQ(Count("start"), 1u);
  EXPECT_EQ(Count("Tick"), 1u);
  EXPECT_EQ(Count("end"), 0u);
  EXPECT_EQ(listener->calls[0], "start");
  Step(120);  // two more passes: 2.85 s
  EXPECT_EQ(Count("start"), 3u);
  EXPECT_EQ(Count("Tick"), 3u);
  EXPECT_EQ(Count("end"), 2u);
  EXPECT_NEAR(anim->normalizedTime(), 2.85f, 1e-3);
  // In time order: the end of a pass comes before the start of the next.
  EXPECT_EQ(listener->calls[2], "end");
  EXPECT_EQ(listener->calls[3], "start");
}

TEST_F(AnimatorTest, ABigStepCrossesEachEventOfEveryPass) {
  ctl->states["idle"].events = {{0.25f, "Tick", {}}};
  Start();
  anim->Advance(3.1f);  // three passes and a bit
  EXPECT_EQ(Count("Tick"), 3u);
  EXPECT_NEAR(anim->normalizedTime(), 3.1f + kDt, 1e-4);
}

TEST_F(AnimatorTest, NonLoopingEventsAtTheEndFireOnceAndNeverAgain) {
  AnimationClip c = Clip("once", 0.5f, false);
  c.events = {{0.5f, "Mark", {std::string("done")}}, {9.0f, "Mark", {std::string("late")}}};
  ctl->states["once"] = c;
  Start();
  anim->Play("once");
  Step(60);
  EXPECT_EQ(Count("done"), 1u);
  EXPECT_EQ(Count("late"), 1u);  // an event past the end fires when the end is reached
  anim->Play("once");  // playing again crosses them again
  Step(60);
  EXPECT_EQ(Count("done"), 2u);
}

TEST_F(AnimatorTest, SpeedScalesTheClockAndZeroHoldsIt) {
  ctl->states["idle"].events = {{0.5f, "Tick", {}}};
  Start();
  anim->speed = 2;
  Step(14);  // 15 frames at double speed: 0.5 s of clip
  EXPECT_EQ(Count("Tick"), 0u);
  Step(1);
  EXPECT_EQ(Count("Tick"), 1u);
  const float t = anim->normalizedTime();
  for (float s : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    anim->speed = s;
    Step(10);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), t) << "speed " << s;
  }
  // Time scale slows it as well.
  anim->speed = 1;
  w.time().timeScale = 0.5f;
  Step(60);
  EXPECT_NEAR(anim->normalizedTime(), t + 0.5f, 1e-4);
}

TEST_F(AnimatorTest, AnEventThatSlowsTheClipTakesEffectNextFrame) {
  // The wheel's deceleration: an event per pass lowers the speed.
  ctl->states["idle"].events = {{0.0f, "SlowDown", {}}};
  Start();  // first frame crosses 0: speed 0.5
  EXPECT_FLOAT_EQ(anim->speed, 0.5f);
  Step(119);  // about one pass at half speed
  EXPECT_FLOAT_EQ(anim->speed, 0.25f);
}

TEST_F(AnimatorTest, AnEventThatChangesStateEndsThatFramesEvents) {
  AnimationClip c = Clip("jumpy", 1.0f, false);
  c.events = {{0.1f, "Jump", {}}, {0.2f, "Mark", {std::string("skipped")}}};
  ctl->states["jumpy"] = c;
  Start();
  anim->Play("jumpy");
  anim->Advance(0.5f);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_EQ(Count("Jump"), 1u);
  EXPECT_EQ(Count("skipped"), 0u);
}

TEST_F(AnimatorTest, EventsReachEveryBehaviourThatHasTheOperation) {
  auto* second = obj->AddComponent<Listener>();
  second->anim = anim;
  ctl->states["idle"].events = {{0.5f, "Tick", {}}, {0.6f, "Missing", {}}};
  Start();
  Step(40);
  EXPECT_EQ(Count("Tick"), 1u);
  EXPECT_EQ(second->calls.size(), 1u);
  EXPECT_TRUE(w.log().Contains("Missing"));  // no receiver: one line, nothing else
}

TEST_F(AnimatorTest, TriggersAndIntegersDriveTransitions) {
  // The wheel: "IsStart" spins it, "WinNumber" set to a slot stops it there.
  ctl->states["spin"] = Clip("spin", 1.0f, true);
  ctl->states["stop3"] = Clip("stop3", 1.0f, false);
  ctl->transitions = {
      {"idle", "spin", {{AnimatorCondition::Kind::Trigger, "IsStart", 0}}, -1},
      {"spin", "stop3", {{AnimatorCondition::Kind::IntEquals, "WinNumber", 3}}, 1.0f},
      {"", "idle", {{AnimatorCondition::Kind::Trigger, "IsOver", 0}, {AnimatorCondition::Kind::IntLess, "WinNumber", 0}}, -1},
  };
  anim->SetInteger("WinNumber", 10);
  Start();
  anim->SetTrigger("IsStart");
  Step(1);
  EXPECT_EQ(anim->currentState(), "spin");
  EXPECT_FALSE(anim->GetTrigger("IsStart"));  // consumed
  anim->SetInteger("WinNumber", 3);
  Step(30);
  EXPECT_EQ(anim->currentState(), "spin");  // waits for the exit time: one full pass
  Step(31);
  EXPECT_EQ(anim->currentState(), "stop3");
  // A trigger with an unmet condition stays set until a transition uses it.
  anim->SetTrigger("IsOver");
  Step(2);
  EXPECT_EQ(anim->currentState(), "stop3");
  EXPECT_TRUE(anim->GetTrigger("IsOver"));
  anim->SetInteger("WinNumber", -1);
  Step(1);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_FALSE(anim->GetTrigger("IsOver"));
  anim->SetTrigger("IsOver");  // any-state transition does not re-enter the state it is in
  const float t = anim->normalizedTime();
  Step(1);
  EXPECT_GT(anim->normalizedTime(), t);
  anim->ResetTrigger("IsOver");
  EXPECT_FALSE(anim->GetTrigger("IsOver"));
  EXPECT_EQ(anim->GetInteger("never set"), 0);
  anim->SetBool("b", true);
  EXPECT_TRUE(anim->GetBool("b"));
}

TEST_F(AnimatorTest, SpriteFramesAndTransformTracks) {
  auto tex = std::make_shared<Texture>("faces", 2, 1);
  auto f0 = std::make_shared<Sprite>(Sprite{"f0", tex, 0, 0, 1, 1});
  auto f1 = std::make_shared<Sprite>(Sprite{"f1", tex, 1, 0, 1, 1});
  auto* img = obj->AddComponent<Image>();
  AnimationClip c = Clip("roll", 0.5f, true);
  c.spriteFrames = {{0.0f, f0}, {0.25f, f1}};
  c.rotationZ = {{0.0f, 0.0f}, {0.5f, 180.0f}};
  c.scale = {{0.0f, 1.0f}, {0.5f, 2.0f}};
  ctl->states["roll"] = c;
  Start();
  anim->Play("roll");
  EXPECT_EQ(img->sprite, f0);
  anim->Advance(0.125f);
  EXPECT_EQ(img->sprite, f0);
  EXPECT_NEAR(obj->transform().localEulerAngles().z, 45.0f, 1e-3);
  EXPECT_NEAR(obj->transform().localScale.x, 1.25f, 1e-5);
  anim->Advance(0.25f);
  EXPECT_EQ(img->sprite, f1);
  // Game code may set the picture; the animator writes only when its frame changes.
  img->sprite = nullptr;
  anim->Advance(0.01f);
  EXPECT_EQ(img->sprite, nullptr);
  anim->Advance(0.2f);  // wraps to frame 0
  EXPECT_EQ(img->sprite, f0);
}

// What an event does to the object or the animator within a frame of a looping clip: the
// object ends the frame in the clip's pose, taken from the controller the animator has then.
TEST_F(AnimatorTest, AfterAnEventTheFrameEndsInThePoseOfTheClipNow) {
  auto grow = [](float from, float to) {
    AnimationClip c = Clip("grow", 1.0f, true);
    c.scale = {{0.0f, from}, {1.0f, to}};
    return c;
  };
  auto other = std::make_shared<AnimatorController>();
  other->states["grow"] = grow(5.0f, 5.0f);
  class Meddler : public Behaviour {
   public:
    Animator* anim = nullptr;
    std::shared_ptr<AnimatorController> swapTo;
    Meddler() {
      Expose("Squash", &Meddler::Squash);
      Expose("Swap", &Meddler::Swap);
    }
    void Squash() { transform().localScale = glm::vec3(0.1f); }
    void Swap() { anim->controller = swapTo; }
  };
  auto* m = obj->AddComponent<Meddler>();
  m->anim = anim;
  m->swapTo = other;
  AnimationClip c = grow(1.0f, 3.0f);
  c.events = {{0.25f, "Squash", {}}, {0.75f, "Swap", {}}};
  ctl->states["grow"] = c;
  Start();
  anim->Play("grow");
  anim->Advance(0.5f);  // crosses the squash
  EXPECT_FLOAT_EQ(obj->transform().localScale.x, 2.0f);
  anim->Advance(0.25f);  // no event: the pose of 0.75
  EXPECT_FLOAT_EQ(obj->transform().localScale.x, 2.5f);
  anim->Advance(0.125f);  // crosses the swap: the other controller's clip
  EXPECT_FLOAT_EQ(obj->transform().localScale.x, 5.0f);
}

TEST(AnimatorNoController, DoesNothingUntilItGetsOne) {
  World w;
  w.log().SetSink({});
  auto* a = w.CreateGameObject("a")->AddComponent<Animator>();
  w.Step(kDt);
  a->SetTrigger("x");
  a->Play("x");
  a->Advance(1);
  EXPECT_EQ(a->currentState(), "");
  EXPECT_EQ(a->normalizedTime(), 0.0f);
  // A controller given after Start begins in its default state at the next frame.
  auto ctl = std::make_shared<AnimatorController>();
  ctl->states["idle"] = AnimationClip{"idle", 1.0f, true, {}, {}, {}, {}, {}, {}};
  ctl->defaultState = "idle";
  a->controller = ctl;
  w.Step(kDt);
  EXPECT_EQ(a->currentState(), "idle");
}

}  // namespace
