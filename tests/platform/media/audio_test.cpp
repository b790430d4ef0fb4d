// Audio: voice lifetime without a device, one-shots, the listener, and Mix from another
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/media/audio.h"

using namespace ys;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A sine tone of `seconds` at 8 kHz.
std::shared_ptr<AudioClip> Tone(std::string name, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->sampleRate = 8000;
  c->samples.resize(static_cast<size_t>(seconds * 8000));
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
  return c;
}

float Peak(AudioMixer& m, int frames) {
  std::vector<float> buf(static_cast<size_t>(frames) * 2, 9.0f);
  m.Mix(buf.data(), frames, 44100);
  float peak = 0;
  for (float x : buf) peak = std::max(peak, std::fabs(x));
  return peak;
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    w.log().SetSink({});
    w.log().Capture(true);
    GameObject* cam = w.CreateGameObject("Main Camera");
    listener = cam->AddComponent<AudioListener>();
    source = cam->AddComponent<AudioSource>();
    mixer = w.GetService<AudioMixer>();
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
  }
  World w;
  AudioListener* listener;
  AudioSource* source;
  AudioMixer* mixer;
};

TEST_F(AudioTest, ANonLoopingClipStopsPlayingOnceItHasPlayedOut) {
  ASSERT_NE(mixer, nullptr);  // installed by the listener and source with no wiring
  source->clip = Tone("dice", 0.5f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Step(29);  // 0.483 s
  EXPECT_TRUE(source->isPlaying());
  Step(2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(mixer->activeVoices(), 0);
  // Looping keeps it going until Stop.
  source->loop = true;
  source->Play();
  Step(120);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(mixer->playLog(), (std::vector<std::string>{"dice", "dice"}));
}

TEST_F(AudioTest, PlayReplacesTheClipAndOneShotsPlayOnTop) {
  source->clip = Tone("music", 2.0f);
  source->Play();
  source->PlayOneShot(Tone("click", 0.1f));
  source->PlayOneShot(Tone("click2", 0.1f));
  EXPECT_EQ(mixer->activeVoices(), 3);
  source->clip = Tone("win", 0.2f);
  source->Play();  // one clip at a time: the music is cut, the one-shots go on
  EXPECT_EQ(mixer->activeVoices(), 3);
  Step(7);  // the one-shots (0.1 s) are over, the clip still plays
  EXPECT_EQ(mixer->activeVoices(), 1);
  EXPECT_TRUE(source->isPlaying());
  // A one-shot alone does not count as the source playing.
  Step(20);
  source->PlayOneShot(Tone("tap", 0.3f));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(mixer->activeVoices(), 1);
  source->PlayOneShot(nullptr);  // nothing to play
  EXPECT_EQ(mixer->playLog(), (std::vector<std::string>{"music", "click", "click2", "win", "tap"}));
}

TEST_F(AudioTest, DisabledSourcesDoNotPlayAndDisablingStopsThem) {
  source->clip = Tone("a", 1.0f);
  source->Play();
  source->PlayOneShot(Tone("b", 1.0f));
  source->SetEnabled(false);
  EXPECT_EQ(mixer->activeVoices(), 0);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(w.log().Contains("disabled"));
  // Play on awake starts it when it comes back.
  source->playOnAwake = true;
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  Step(120);  // paused voices do not run out
  EXPECT_EQ(mixer->activeVoices(), 1);
  w.Destroy(&source->gameObject());
  Step(1);
  EXPECT_EQ(mixer->activeVoices(), 0);
}

TEST_F(AudioTest, NoListenerMeansSilenceButTimeStillPasses) {
  EXPECT_FALSE(mixer->deviceAttached());
  Peak(*mixer, 0);  // a device pulling samples: only Mix moves the voices now
  EXPECT_TRUE(mixer->deviceAttached());
  source->clip = Tone("tone", 0.25f);
  source->Play();
  Step(60);
  EXPECT_TRUE(source->isPlaying());  // no pulls, no progress
  EXPECT_GT(Peak(*mixer, 441), 0.2f);
  listener->SetEnabled(false);
  EXPECT_FALSE(mixer->listenerEnabled());
  EXPECT_EQ(Peak(*mixer, 441), 0.0f);
  EXPECT_TRUE(source->isPlaying());
  Peak(*mixer, 44100 / 4);  // a quarter second more, unheard
  EXPECT_FALSE(source->isPlaying());
  listener->SetEnabled(true);
  EXPECT_EQ(Peak(*mixer, 441), 0.0f);  // nothing left to hear
}

TEST_F(AudioTest, VolumeAndMuteAreReadEveryFrame) {
  mixer->AttachDevice(true);
  source->clip = Tone("tone", 5.0f);
  source->loop = true;
  source->Play();
  const float full = Peak(*mixer, 882);
  source->volume = 0.25f;
  Step(1);
  EXPECT_NEAR(Peak(*mixer, 882), full * 0.25f, 0.02f);
  source->mute = true;
  Step(1);
  EXPECT_EQ(Peak(*mixer, 882), 0.0f);
}

TEST_F(AudioTest, MixFromTheDeviceThreadWhileTheGamePlaysAndStops) {
  mixer->AttachDevice(true);
  auto clip = Tone("blip", 0.05f);
  std::atomic<bool> stop{false};
  std::atomic<int> pulls{0};
  std::thread device([&] {
    std::vector<float> buf(512);
    while (!stop.load()) {
      mixer->Mix(buf.data(), 256, 44100);
      for (float x : buf) ASSERT_LE(std::fabs(x), 1.0f);
      ++pulls;
    }
  });
  for (int i = 0; i < 400; ++i) {
    source->PlayOneShot(clip);
    if (i % 3 == 0) source->clip = clip, source->Play();
    if (i % 7 == 0) source->Stop();
    (void)source->isPlaying();
    w.Step(kDt);
  }
  while (pulls.load() < 10) std::this_thread::yield();
  stop = true;
  device.join();
  mixer->AttachDevice(false);
  Step(10);  // without the device the frame clock finishes the short voices
  EXPECT_EQ(mixer->activeVoices(), 0);
  EXPECT_EQ(mixer->playLog().size(), 400u + 134u);
}

}  // namespace
