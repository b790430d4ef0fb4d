// audio_test.cpp - sound effects and the mute key, the sound and music preferences, their
// buttons, the background music and the interface input gate, headless on a real World.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/audio/clips.h"
#include "shell/AudioManager.h"
#include "shell/BGMusicController.h"
#include "shell/MusicButton.h"
#include "shell/PreferenceToggle.h"
#include "shell/SoundButton.h"
#include "shell/SoundControl.h"

namespace ys {
namespace {

// Runs the sound and music code in a small scene built by AudioWorld, with time moved in fixed
// steps of 1/60 s. A test acts through injected touches, direct calls on components or values put
// in the preferences, then reads flags, stored keys, button sprites, listener counts and the
// mixer's play log. Preferences, mixer and the shared event object are looked up by world, while
// the Refs in AudioScene belong to one loaded scene and are filled again by Build. Delays are
// counted in steps, so 30 steps stand for half a second. The clip tests at the end need no scene.
constexpr float kDt = 1.0f / 60;

// Handles into the scene loaded last. Build assigns them again on a reload, so a raw pointer taken
// from them earlier must not be used after LoadScene.
struct AudioScene {
  Ref<AudioManager> manager;
  Ref<BGMusicController> music;
  Ref<MusicButton> musicButton;
  Ref<SoundButton> soundButton;
  Ref<SoundControl> sound;
  Ref<EventSystem> events;
  Ref<AudioListener> listener;
};

// A scene like the game's: a canvas with the two toggle buttons, the music object ahead of
// the audio manager (so it hears the stored "off" when the scene starts), the main camera
// with the listener and SoundControl.
struct AudioWorld {
  World world;
  AudioScene s;
  // The argument is the sample rate. Being a member initialiser, this runs before the constructor
  // body, so the clips exist by the time Build hands them out.
  audio::GameClips clips = audio::SynthesizeClips(8000);
  // Two separate objects, because the tests tell the on face from the off face by comparing
  // pointers.
  std::shared_ptr<Sprite> onFace = std::make_shared<Sprite>(), offFace = std::make_shared<Sprite>();

  // The stored callback runs before the scene is loaded, so the components already find its values
  // when they start. The final step gives them that start, and a test can check the result
  // straight after construction. The scene callback captures this, so an AudioWorld must stay
  // where it was built.
  explicit AudioWorld(std::function<void(Prefs&)> stored = {}) {
    world.Service<Input>();
    world.Service<Screen>();
    world.Service<UiService>();
    world.Service<AudioMixer>();
    if (stored) stored(world.Service<Prefs>());
    world.RegisterScene(0, "Audio", [this](World& w) { Build(w); });
    world.LoadScene(0);
    world.Step(kDt);
  }

  // Makes a 160 x 160 button centred at pos, measured from the middle of the canvas. The caller
  // adds the component that reacts to it.
  Button* AddButton(World& w, Transform* canvas, const char* name, glm::vec2 pos) {
    GameObject* g = w.CreateGameObject(name, canvas);
    g->transform().localPosition = {pos.x, pos.y, 0};
    g->AddComponent<RectTransform>()->sizeDelta = {160, 160};
    g->AddComponent<Image>();
    return g->AddComponent<Button>();
  }

  // Runs on each load of scene 0. The order of creation matters: BGMusic comes before
  // AudioManager, or the controller would not yet be listening when the manager raises a stored
  // "off".
  void Build(World& w) {
    GameObject* cam = w.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    s.listener = cam->AddComponent<AudioListener>();
    cam->AddComponent<AudioSource>();
    GameObject* es = w.CreateGameObject("EventSystem");
    s.events = es->AddComponent<EventSystem>();
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};

    GameObject* bg = w.CreateGameObject("BGMusic");
    auto* src = bg->AddComponent<AudioSource>();
    src->clip = clips.music;
    src->loop = true;
    src->playOnAwake = true;
    s.music = bg->AddComponent<BGMusicController>();

    GameObject* am = w.CreateGameObject("AudioManager");
    am->AddComponent<AudioSource>();
    s.manager = am->AddComponent<AudioManager>();
    // The manager switches this event system off while input is blocked, which is what stops taps
    // from reaching the buttons.
    s.manager->eventSystem = s.events;
    s.manager->ClickSound = clips.click;

    Button* mb = AddButton(w, &canvas->transform(), "MusicBtn", {-200, 0});
    s.musicButton = mb->gameObject().AddComponent<MusicButton>();
    s.musicButton->btnMusic = mb;
    s.musicButton->btnMusicImage = mb->gameObject().GetComponent<Image>();
    s.musicButton->musicOnSprite = onFace;
    s.musicButton->musicOffSprite = offFace;
    Button* sb = AddButton(w, &canvas->transform(), "SoundBtn", {200, 0});
    s.soundButton = sb->gameObject().AddComponent<SoundButton>();
    s.soundButton->btnSound = sb;
    s.soundButton->btnSoundImage = sb->gameObject().GetComponent<Image>();
    s.soundButton->soundOnSprite = onFace;
    s.soundButton->soundOffSprite = offFace;

    GameObject* sc = w.CreateGameObject("SoundControl");
    sc->AddComponent<AudioSource>();
    s.sound = sc->AddComponent<SoundControl>();
    // The list holds the clips in the order audio::SoundControlList gives them. The first effects
    // test checks which clip each method plays.
    s.sound->Music = audio::SoundControlList(clips);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  Prefs& prefs() { return world.Service<Prefs>(); }
  AudioMixer& mixer() { return world.Service<AudioMixer>(); }
  // Counts the entries in the play log with this clip name. Earlier plays stay in the count, so a
  // test compares it with a count taken before or knows what has played so far.
  [[nodiscard]] int Played(const std::string& clip) {
    const auto& log = mixer().playLog();
    return static_cast<int>(std::count(log.begin(), log.end(), clip));
  }
  // A tap on a screen point through the event system, as a finger would do it.
  void TapAt(glm::vec2 screen) {
    // Press and release go into separate steps, so the event system sees a press in one frame and
    // a release in the next. A tap therefore uses 2 of the frames that a test counts against a
    // delay.
    Input& in = world.Service<Input>();
    in.InjectTouch(0, TouchPhase::Began, screen);
    world.Step(kDt);
    in.InjectTouch(0, TouchPhase::Ended, screen);
    world.Step(kDt);
  }
  // Screen points of the two buttons: the middle of the 1080 x 1920 canvas is (540, 960), and the
  // buttons sit 200 to either side, at x = 340 and x = 740.
  static constexpr glm::vec2 kMusicBtn{540 - 200, 960}, kSoundBtn{540 + 200, 960};
};

TEST(SoundEffects, FirstStartEverythingOnAndEachEffectPlaysItsClip) {
  AudioWorld a;
  EXPECT_TRUE(a.s.manager->isSoundEnabled);
  EXPECT_TRUE(a.s.manager->isMusicEnabled);
  EXPECT_EQ(a.Played("home_jingle"), 1) << "SoundControl starting plays the home jingle on the camera";
  EXPECT_TRUE(a.s.music->GetComponent<AudioSource>()->isPlaying());

  // Pairs a method with the clip it must play. OnHomePage is left out because its jingle has
  // already sounded at scene start, as checked above.
  struct Case { void (SoundControl::*op)(); const char* clip; };
  const Case cases[] = {{&SoundControl::OnButtonTapped, "click"},  {&SoundControl::OnGamePlayStart, "game_start"},
                        {&SoundControl::OnCookieTap, "token_tap"}, {&SoundControl::OnPlayerMoving, "token_step"},
                        {&SoundControl::OnTieSound, "capture"},    {&SoundControl::OnGameOver, "game_over"},
                        {&SoundControl::OnGameWin, "win"},         {&SoundControl::OnTurnPass, "turn_pass"},
                        {&SoundControl::OnDiceRotation, "dice_rattle"}};
  for (const Case& c : cases) {
    // The log keeps growing, so the check is for one more play than before and not for a fixed
    // number.
    const int before = a.Played(c.clip);
    (a.s.sound.get()->*c.op)();
    EXPECT_EQ(a.Played(c.clip), before + 1) << c.clip;
  }
  // A new effect replaces the previous clip on the same source.
  a.s.sound->OnTieSound();
  a.s.sound->OnDiceRotation();
  // Both calls come without a step between them, and the source must hold the clip of the later
  // one.
  EXPECT_EQ(a.s.sound->GetComponent<AudioSource>()->clip->name, "dice_rattle");
}

TEST(SoundEffects, SoundOnKeyMutesEveryEffectButLeavesTheListenerAsTheSceneHasIt) {
  // The key works the opposite way to its name: 1 silences the effects, while a missing key lets
  // them play, as the test above shows.
  AudioWorld a([](Prefs& p) { p.SetInt("SoundOn", 1); });
  EXPECT_EQ(a.Played("home_jingle"), 0);
  // Comparing the size of the whole log catches a play under whatever name, not just the clip a
  // method is meant to use.
  const size_t before = a.mixer().playLog().size();
  for (auto op : {&SoundControl::OnButtonTapped, &SoundControl::OnHomePage, &SoundControl::OnGamePlayStart,
                  &SoundControl::OnCookieTap, &SoundControl::OnPlayerMoving, &SoundControl::OnTieSound,
                  &SoundControl::OnGameOver, &SoundControl::OnGameWin, &SoundControl::OnTurnPass,
                  &SoundControl::OnDiceRotation})
    (a.s.sound.get()->*op)();
  EXPECT_EQ(a.mixer().playLog().size(), before);
  // The music is not a SoundControl effect: with the listener on it is still heard.
  EXPECT_TRUE(a.mixer().listenerEnabled());
  EXPECT_TRUE(a.s.music->GetComponent<AudioSource>()->isPlaying());
}

TEST(AudioPreferences, TogglesStoreTheOldFlagAndRaiseTheNewOne) {
  AudioWorld a;
  std::vector<std::pair<char, bool>> seen;
  AudioShared& sh = AudioManager::Shared(a.world);
  sh.OnSoundStatusChangedEvent.AddListener([&](bool v) { seen.push_back({'s', v}); });
  sh.OnMusicStatusChangedEvent.AddListener([&](bool v) { seen.push_back({'m', v}); });
  // Called on the manager directly, the toggles do not go through the half-second gate: these two
  // have no frame between them and both take effect.
  a.s.manager->ToggleSoundStatus();
  EXPECT_FALSE(a.s.manager->isSoundEnabled);
  // The stored value is the reverse of the flag: 1 means off and 0 means on. The default of -1
  // tells a key that was never written from a stored 0.
  EXPECT_EQ(a.prefs().GetInt("isSoundEnabled", -1), 1);
  a.s.manager->ToggleSoundStatus();
  EXPECT_EQ(a.prefs().GetInt("isSoundEnabled", -1), 0);
  a.s.manager->ToggleMusicStatus();
  EXPECT_EQ(a.prefs().GetInt("isMusicEnabled", -1), 1);
  // The two sound toggles give false and then true, and the one music toggle gives false. The
  // letter shows that neither event is raised for the other's change.
  EXPECT_EQ(seen, (std::vector<std::pair<char, bool>>{{'s', false}, {'s', true}, {'m', false}}));
}

TEST(AudioPreferences, StoredOffRaisesEachEventOnceAndButtonsShowOff) {
  int soundFalse = 0, musicFalse = 0;
  AudioWorld a([](Prefs& p) {
    p.SetInt("isSoundEnabled", 1);
    p.SetInt("isMusicEnabled", 1);
  });
  EXPECT_FALSE(a.s.manager->isSoundEnabled);
  EXPECT_FALSE(a.s.manager->isMusicEnabled);
  EXPECT_EQ(a.s.soundButton->btnSoundImage->sprite, a.offFace);
  EXPECT_EQ(a.s.musicButton->btnMusicImage->sprite, a.offFace);
  // The music object enabled before the manager, heard "off" and stopped its source.
  EXPECT_FALSE(a.s.music->GetComponent<AudioSource>()->isPlaying());

  // Re-enabling reads the preferences again and raises each "off" once.
  AudioShared& sh = AudioManager::Shared(a.world);
  // Adds 1 for a false and 0 for a true, so these counters follow the "off" events alone.
  sh.OnSoundStatusChangedEvent.AddListener([&](bool v) { soundFalse += !v; });
  sh.OnMusicStatusChangedEvent.AddListener([&](bool v) { musicFalse += !v; });
  // The world has already started, so the listeners above missed the first "off". Disabling and
  // enabling makes the manager read the preferences and raise it once more.
  a.s.manager->SetEnabled(false);
  a.s.manager->SetEnabled(true);
  EXPECT_EQ(soundFalse, 1);
  EXPECT_EQ(musicFalse, 1);

  // Nothing is raised for a preference that is on.
  a.prefs().SetInt("isSoundEnabled", 0);
  // Written straight to the preferences, past the manager, so its flags change only when it is
  // enabled again below.
  a.prefs().SetInt("isMusicEnabled", 0);
  a.s.manager->SetEnabled(false);
  a.s.manager->SetEnabled(true);
  EXPECT_EQ(soundFalse, 1);
  EXPECT_EQ(musicFalse, 1);
  EXPECT_TRUE(a.s.manager->isSoundEnabled);
}

TEST(AudioButtons, TwoMusicPressesWithinHalfASecondToggleOnce) {
  AudioWorld a;
  // The tap goes through the event system to the button, which toggles the music and closes the
  // gate for half a second.
  a.TapAt(AudioWorld::kMusicBtn);
  EXPECT_FALSE(a.s.manager->isMusicEnabled);
  EXPECT_FALSE(a.s.events->enabled()) << "the event system is off while input is blocked";
  EXPECT_EQ(a.s.musicButton->btnMusicImage->sprite, a.offFace);
  a.TapAt(AudioWorld::kMusicBtn);             // blocked: nothing reaches the button
  // This call skips the event system, so it shows that the button asks the gate itself and does
  // not rely on taps being cut off.
  a.s.musicButton->OnClick();                 // even a direct press finds the gate closed
  EXPECT_FALSE(a.s.manager->isMusicEnabled);
  // The blocked tap took 2 frames, and these 30 make 32, or about 0.53 s, just past the block.
  a.Run(30);                                  // the half second runs out
  EXPECT_TRUE(a.s.events->enabled());
  a.TapAt(AudioWorld::kMusicBtn);
  EXPECT_TRUE(a.s.manager->isMusicEnabled);
  EXPECT_EQ(a.s.musicButton->btnMusicImage->sprite, a.onFace);
}

TEST(AudioButtons, ClickIsHeardWhenSwitchingSoundOffButNotOn) {
  AudioWorld a;
  a.TapAt(AudioWorld::kSoundBtn);
  EXPECT_FALSE(a.s.manager->isSoundEnabled);
  // The click follows the flag as it was before the press. Sound was on at the first press, so it
  // is heard; at the second it was still off, so the count stays at 1.
  EXPECT_EQ(a.Played("click"), 1);
  // 31 frames are about 0.52 s, enough for the gate to open again. Without them the second tap
  // would be lost.
  a.Run(31);
  a.TapAt(AudioWorld::kSoundBtn);
  EXPECT_TRUE(a.s.manager->isSoundEnabled);
  EXPECT_EQ(a.Played("click"), 1);
  EXPECT_EQ(a.s.soundButton->btnSoundImage->sprite, a.onFace);
}

TEST(AudioButtons, MusicOffStopsAtOnceAndOnAgainStaysSilentUntilTheSceneReloads) {
  AudioWorld a;
  AudioSource* src = a.s.music->GetComponent<AudioSource>();
  ASSERT_TRUE(src->isPlaying());
  // A direct call with no step after it, so the next check shows that the source stops within the
  // press itself.
  a.s.musicButton->OnClick();
  EXPECT_FALSE(src->isPlaying());
  a.Run(31);
  a.s.musicButton->OnClick();
  EXPECT_TRUE(a.s.manager->isMusicEnabled);
  a.Run(30);  // past the scheduled StartBGMusic, which starts nothing
  EXPECT_FALSE(src->isPlaying());
  // The reload builds a new music object whose source plays on awake, and the preference is on
  // again. src belonged to the old scene, so the source is fetched afresh through a.s.music.
  a.world.LoadScene(0);
  a.Run(2);
  EXPECT_TRUE(a.s.music->GetComponent<AudioSource>()->isPlaying());
}

// The music button, the sound button and the music controller each hold one subscription
// while enabled, none while disabled; a button enabled again shows the flag as it is now.
TEST(PreferenceToggle, EachComponentListensOnceWhileEnabled) {
  AudioWorld a;
  AudioShared& sh = AudioManager::Shared(a.world);
  EXPECT_EQ(sh.OnMusicStatusChangedEvent.listenerCount(), 2u);  // button and music controller
  EXPECT_EQ(sh.OnSoundStatusChangedEvent.listenerCount(), 1u);
  // Two rounds of off and on: a subscription left behind on disabling, or added twice on enabling,
  // would show in the counts below.
  for (int i = 0; i < 2; ++i) {
    a.s.musicButton->SetEnabled(false);
    a.s.musicButton->SetEnabled(true);
    a.s.soundButton->SetEnabled(false);
    a.s.soundButton->SetEnabled(true);
  }
  EXPECT_EQ(sh.OnMusicStatusChangedEvent.listenerCount(), 2u);
  EXPECT_EQ(sh.OnSoundStatusChangedEvent.listenerCount(), 1u);

  a.s.musicButton->SetEnabled(false);
  a.s.music->SetEnabled(false);
  EXPECT_EQ(sh.OnMusicStatusChangedEvent.listenerCount(), 0u);
  // The flag changes while nobody listens, so the on face and the running music are both out of
  // date until the button is enabled again.
  a.s.manager->ToggleMusicStatus();
  EXPECT_EQ(a.s.musicButton->btnMusicImage->sprite, a.onFace) << "a disabled button does not follow";
  EXPECT_TRUE(a.s.music->GetComponent<AudioSource>()->isPlaying()) << "a disabled controller does not stop";
  a.s.musicButton->SetEnabled(true);
  EXPECT_EQ(a.s.musicButton->btnMusicImage->sprite, a.offFace);
}

// Records what the preference event hands it, into a list that outlives it.
class PreferenceProbe : public Behaviour {
 public:
  // Not owned. It must be set before the first event arrives, since On writes through it without a
  // null check.
  std::vector<bool>* seen = nullptr;
  void On(bool v) { seen->push_back(v); }
};

// One piece serves either preference: its own event, its own flag, its own key.
TEST(PreferenceToggle, EachPreferenceHasItsOwnEventFlagAndKey) {
  // A fresh world for each preference, so neither the stored keys nor the closed gate of the first
  // round reach the second.
  for (Preference pref : {Preference::Sound, Preference::Music}) {
    const bool sound = pref == Preference::Sound;
    SCOPED_TRACE(sound ? "sound" : "music");
    AudioWorld a;
    std::vector<bool> seen;
    auto* probe = a.world.CreateGameObject("Probe")->AddComponent<PreferenceProbe>();
    probe->seen = &seen;
    PreferenceToggle t(pref);
    t.ListenAndShow(*probe, &PreferenceProbe::On);
    t.Listen(*probe, &PreferenceProbe::On);  // again: still one subscription
    EXPECT_EQ(seen, std::vector<bool>{true}) << "the current flag is shown once";
    // One press flips the flag, stores 1 for off, tells the probe and closes the gate. The checks
    // below take these in turn and make sure that the other preference is untouched.
    t.Press(a.world);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(a.prefs().GetInt(sound ? "isSoundEnabled" : "isMusicEnabled", 0), 1);
    EXPECT_EQ(a.prefs().GetInt(sound ? "isMusicEnabled" : "isSoundEnabled", 0), 0);
    EXPECT_EQ(sound ? a.s.manager->isMusicEnabled : a.s.manager->isSoundEnabled, true);
    t.Press(a.world);  // within the half second: blocked
    EXPECT_EQ(seen.size(), 2u);

    // The other preference's event does not reach it; a destroyed owner is not called.
    sound ? a.s.manager->ToggleMusicStatus() : a.s.manager->ToggleSoundStatus();
    EXPECT_EQ(seen.size(), 2u);
    a.world.Destroy(&probe->gameObject());
    // One step lets the destruction take effect. The 31 after it outlast the block from the press,
    // so that the next press is not simply turned away by the gate.
    a.Run(1);
    a.Run(31);
    t.Press(a.world);
    EXPECT_EQ(seen.size(), 2u);
    // The toggle keeps its own record of listening, which the death of the owner does not clear.
    // Leave clears it, and needs only the world.
    EXPECT_TRUE(t.listening());
    t.Leave(a.world);
    EXPECT_FALSE(t.listening());
  }
}

TEST(InputGate, BlocksForTheLatestDelayAndOpensOnEnableTouch) {
  AudioWorld a;
  AudioManager& am = *a.s.manager;
  AudioShared& sh = AudioManager::Shared(a.world);
  // With false as the second argument canInput only reports the state of the gate. With true it
  // also closes an open gate for the given time.
  EXPECT_TRUE(am.canInput(1.0f, false));
  EXPECT_TRUE(sh.isTouchAvailable) << "asking without disabling leaves the gate open";

  EXPECT_TRUE(am.canInput(0.5f, true));
  EXPECT_FALSE(sh.isTouchAvailable);
  EXPECT_FALSE(am.canInput(0.5f, true)) << "a closed gate says so and is not restarted";
  a.Run(20);
  // The new block starts at frame 20 and ends near frame 50. The first would have ended near frame
  // 30, so the check at frame 40 finds the gate shut only if the block was restarted. Twelve more
  // frames make 32 since the restart, or about 0.53 s.
  am.DisableTouchForDelay(0.5f);  // restarts the block from now
  a.Run(20);
  EXPECT_FALSE(sh.isTouchAvailable) << "the first block would have ended by now";
  a.Run(12);
  EXPECT_TRUE(sh.isTouchAvailable);
  EXPECT_TRUE(a.s.events->enabled());

  am.DisableTouchForDelay(10.0f);
  // Opens the gate at once, with no step in between, although nearly all of the 10 seconds are
  // left.
  am.EnableTouch();
  EXPECT_TRUE(sh.isTouchAvailable);
  EXPECT_TRUE(a.s.events->enabled());
}

TEST(InputGate, ASceneReloadDuringABlockDoesNotLeaveTheButtonsDeadForGood) {
  AudioWorld a;
  a.s.manager->DisableTouchForDelay(0.5f);
  a.world.LoadScene(0);  // the routine that would reopen the gate goes with the old scene
  // Two frames are far less than the half second, so an open gate here comes from the reload and
  // not from the delay running out.
  a.Run(2);
  EXPECT_TRUE(AudioManager::Shared(a.world).isTouchAvailable);
  a.s.musicButton->OnClick();
  EXPECT_FALSE(a.s.manager->isMusicEnabled);
}

TEST(AudioManagerInstance, OneInstancePerSceneAndASecondRemovesItself) {
  AudioWorld a;
  EXPECT_EQ(AudioManager::instance(a.world), a.s.manager.get());
  GameObject* extra = a.world.CreateGameObject("AudioManager2");
  extra->AddComponent<AudioManager>();
  // The second manager needs a step to go. Its whole object disappears, not just the component,
  // and the first stays the instance.
  a.Run(1);
  EXPECT_EQ(a.world.Find("AudioManager2"), nullptr);
  EXPECT_EQ(AudioManager::instance(a.world), a.s.manager.get());
  // The same holds for the music controller.
  GameObject* extraMusic = a.world.CreateGameObject("BGMusic2");
  extraMusic->AddComponent<BGMusicController>();
  a.Run(1);
  EXPECT_EQ(a.world.Find("BGMusic2"), nullptr);
  EXPECT_EQ(BGMusicController::instance(a.world), a.s.music.get());
}

TEST(AudioManagerEvents, TouchesAndTheBackKeyRaiseTheirEvents) {
  AudioWorld a;
  AudioShared& sh = AudioManager::Shared(a.world);
  std::vector<std::string> seen;
  // Only the x coordinate is noted, so the touches are given different x values to tell them
  // apart.
  sh.OnTouchDownEvent.AddListener([&](glm::vec2 p) { seen.push_back("down " + std::to_string(int(p.x))); });
  sh.OnTouchUpEvent.AddListener([&](glm::vec2 p) { seen.push_back("up " + std::to_string(int(p.x))); });
  sh.OnBackButtonPressedEvent.AddListener([&] { seen.push_back("back"); });
  Input& in = a.world.Service<Input>();
  in.InjectTouch(0, TouchPhase::Began, {10, 10});
  a.Run(1);
  in.InjectTouch(0, TouchPhase::Moved, {20, 10});  // moving raises nothing
  in.InjectTouch(1, TouchPhase::Began, {50, 10});
  a.Run(1);
  a.Run(1);  // stationary: nothing
  in.InjectTouch(0, TouchPhase::Ended, {30, 10});
  in.InjectTouch(1, TouchPhase::Canceled, {60, 10});
  // Sent in the same frame as the two lifted fingers. The expected list has the touch events first
  // and the key after them, and a cancelled touch counts as an "up".
  in.InjectKey(Key::Escape, true);
  a.Run(1);
  in.InjectKey(Key::Escape, false);
  a.Run(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 10", "down 50", "up 30", "up 60", "back"}));
}

TEST(Clips, EverySoundIsAudibleBoundedAndTheSameOnEveryRun) {
  const audio::GameClips c = audio::SynthesizeClips(22050);
  const auto list = audio::SoundControlList(c);
  ASSERT_EQ(list.size(), 11u);
  for (const audio::Clip& clip : list) {
    ASSERT_TRUE(clip);
    float peak = 0;
    double energy = 0;
    for (float v : clip->samples) {
      peak = std::max(peak, std::fabs(v));
      energy += v * v;
    }
    EXPECT_LE(peak, 1.0f) << clip->name;
    // The root mean square of the samples: squares summed in a double, divided by their number,
    // then the root. A lone spike in a silent clip would pass a test on the peak but not this one.
    EXPECT_GT(std::sqrt(energy / clip->samples.size()), 0.01) << clip->name << " is silent";
    EXPECT_EQ(clip->sampleRate, 22050);
  }
  EXPECT_NEAR(c.diceRattle->length(), 0.5f, 0.1f) << "the rattle lasts about as long as the throw";
  EXPECT_GT(c.music->length(), 5.0f);
  const audio::GameClips again = audio::SynthesizeClips(22050);
  // Exact equality of the samples: at the same rate, synthesis must not depend on a clock or on a
  // random seed that changes.
  EXPECT_EQ(again.diceRattle->samples, c.diceRattle->samples);
  EXPECT_EQ(again.music->samples, c.music->samples);
}

TEST(Clips, LoadGameClipsRegistersThemByNameOnce) {
  World w;
  const audio::GameClips& c = audio::LoadGameClips(w);
  EXPECT_EQ(w.resources().Load<const AudioClip>("dice_rattle"), c.diceRattle);
  EXPECT_EQ(w.resources().Load<const AudioClip>("music_loop"), c.music);
  // Compares addresses: a second call for the same world must return the same object, not an equal
  // copy.
  EXPECT_EQ(&audio::LoadGameClips(w), &c);
}

}  // namespace
}  // namespace ys
