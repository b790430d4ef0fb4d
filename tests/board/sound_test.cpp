// sound_test.cpp - SoundControl: effects by index on their sources, muted by "SoundOn".
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

namespace ys::test {
namespace {

// Fires SoundControl's handlers in a board scene and checks two places: the clip left on an
// AudioSource and the mixer's play log. The log is searched from its start and the tests never
// clear it, so a clip counts as played however early it sounded. The second test therefore
// compares log sizes, which also shows when a call added nothing.
bool Played(World& w, const std::string& clip) {
  const auto& log = w.Service<AudioMixer>().playLog();
  return std::find(log.begin(), log.end(), clip) != log.end();
}

TEST(Sound, EffectsPlayTheirClipsOnTheirSources) {
  BoardWorld bw;
  SoundControl& sc = *bw.scene.sound;
  EXPECT_TRUE(Played(bw.world, "fx1"));  // the home page sound at start, on the camera
  EXPECT_EQ(bw.scene.camera->GetComponent<AudioSource>()->clip->name, "fx1");
  struct Row {
    void (SoundControl::*op)();
    const char* clip;
  };
  const Row rows[] = {{&SoundControl::OnButtonTapped, "fx0"}, {&SoundControl::OnCookieTap, "fx3"},
                      {&SoundControl::OnPlayerMoving, "fx5"}, {&SoundControl::OnTieSound, "fx6"},
                      {&SoundControl::OnGameOver, "fx7"},     {&SoundControl::OnGameWin, "fx8"},
                      {&SoundControl::OnTurnPass, "fx9"},     {&SoundControl::OnDiceRotation, "fx10"}};
  for (const Row& r : rows) {
    (sc.*r.op)();
    EXPECT_EQ(sc.GetComponent<AudioSource>()->clip->name, r.clip);  // replaces the source's clip
    EXPECT_TRUE(Played(bw.world, r.clip)) << r.clip;
  }
  sc.OnGamePlayStart();
  EXPECT_EQ(bw.scene.camera->GetComponent<AudioSource>()->clip->name, "fx2");
  // None of the handlers called above should reach fx4, so finding it would reveal a wrong index.
  EXPECT_FALSE(Played(bw.world, "fx4"));
}

TEST(Sound, MutedKeySilencesEveryEffectAndMissingClipsPlayNothing) {
  BoardWorld bw;
  SoundControl& sc = *bw.scene.sound;
  bw.scene.gm->SoundONOff();  // "SoundOn" = 1
  const size_t before = bw.world.Service<AudioMixer>().playLog().size();
  sc.OnDiceRotation();
  sc.OnTurnPass();
  sc.OnHomePage();
  EXPECT_EQ(bw.world.Service<AudioMixer>().playLog().size(), before);
  // Sound goes back on first, so the silence below comes from the clip list and not from the mute.
  bw.scene.gm->SoundONOff();
  // Indices 0 to 3 remain, which leaves the dice sound, index 10, out of range.
  sc.Music.resize(4);
  sc.Music[3] = nullptr;
  sc.OnCookieTap();     // null clip
  sc.OnDiceRotation();  // past the list
  EXPECT_EQ(bw.world.Service<AudioMixer>().playLog().size(), before);
  EXPECT_TRUE(sc.CallByName("OnButtonTapped"));
  EXPECT_EQ(bw.world.Service<AudioMixer>().playLog().size(), before + 1);
}

}  // namespace
}  // namespace ys::test
