// AudioManager.cpp - sound and music preferences, the click effect, the input gate and the
// touch / back-key events. Depends on: engine, media/audio.h, ui/eventsystem.h, input,
// prefs.
#include "shell/AudioManager.h"

#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"

namespace ys {

AudioManager::AudioManager() {
  Expose("initAudioStatus", &AudioManager::initAudioStatus);
  Expose("ToggleSoundStatus", &AudioManager::ToggleSoundStatus);
  Expose("ToggleMusicStatus", &AudioManager::ToggleMusicStatus);
  Expose("DisableTouchForDelay", &AudioManager::DisableTouchForDelay);
  Expose("EnableTouch", &AudioManager::EnableTouch);
  Expose("AddButtonTouchEffect", static_cast<void (AudioManager::*)()>(&AudioManager::AddButtonTouchEffect));
  ExposeRoutine("EnbaleTouchAfterDelay", &AudioManager::EnbaleTouchAfterDelay);
}

AudioManager* AudioManager::instance(World& w) {
  AudioShared& s = Shared(w);
  if (!s._instance) s._instance = w.FindObjectOfType<AudioManager>();
  return s._instance.get();
}

// One AudioManager per scene: a second one on another object removes itself. An instance
// that takes over from one gone with its scene also reopens the gate, since the routine
// that would have reopened it went with the old scene.
void AudioManager::Awake() {
  AudioShared& s = Shared(world());
  if (s._instance && &s._instance->gameObject() != &gameObject()) {
    world().Destroy(&gameObject());
    return;
  }
  const bool takingOver = !s._instance;
  AudioManager* found = world().FindObjectOfType<AudioManager>();
  s._instance = found ? found : this;
  if (takingOver && !s.isTouchAvailable) s.isTouchAvailable = true;
}

void AudioManager::OnEnable() {
  if (gameObject().pendingDestroy()) return;  // a duplicate on its way out
  initAudioStatus();
}

void AudioManager::initAudioStatus() {
  Prefs& prefs = world().Service<Prefs>();
  isSoundEnabled = prefs.GetInt("isSoundEnabled", 0) == 0;
  isMusicEnabled = prefs.GetInt("isMusicEnabled", 0) == 0;
  AudioShared& s = Shared(world());
  if (!isSoundEnabled) s.OnSoundStatusChangedEvent.Invoke(false);
  if (!isMusicEnabled) s.OnMusicStatusChangedEvent.Invoke(false);
}

// The stored value is the flag before the toggle, so it reads 1 exactly while now off.
void AudioManager::Toggle(bool& flag, const char* key, Signal<bool>& event) {
  const bool was = flag;
  flag = !was;
  world().Service<Prefs>().SetInt(key, was ? 1 : 0);
  event.Invoke(flag);
}

void AudioManager::ToggleSoundStatus() {
  Toggle(isSoundEnabled, "isSoundEnabled", Shared(world()).OnSoundStatusChangedEvent);
}

void AudioManager::ToggleMusicStatus() {
  Toggle(isMusicEnabled, "isMusicEnabled", Shared(world()).OnMusicStatusChangedEvent);
}

void AudioManager::Block(float delay) {
  Shared(world()).isTouchAvailable = false;
  if (eventSystem) eventSystem->SetEnabled(false);
  StopCoroutine("EnbaleTouchAfterDelay");
  StartCoroutine("EnbaleTouchAfterDelay", {delay});
}

bool AudioManager::canInput(float delay, bool disableOnAvailable) {
  const bool open = Shared(world()).isTouchAvailable;
  if (open && disableOnAvailable) Block(delay);
  return open;
}

void AudioManager::DisableTouchForDelay(float delay) { Block(delay); }

void AudioManager::EnableTouch() {
  Shared(world()).isTouchAvailable = true;
  if (eventSystem) eventSystem->SetEnabled(true);
}

Coroutine AudioManager::EnbaleTouchAfterDelay(float delay) {
  co_await WaitForSeconds{delay};
  EnableTouch();
}

void AudioManager::AddButtonTouchEffect() {
  AudioManager* inst = instance(world());
  if (!inst || !inst->isSoundEnabled || !ClickSound) return;
  if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(ClickSound);
}

void AudioManager::AddButtonTouchEffect(Button*) { AddButtonTouchEffect(); }

// Raises the touch events for this frame's fingers and the back event for Escape.
void AudioManager::Update() {
  if (!input_) input_ = world().GetService<Input>();
  Input* in = input_;
  if (!in) return;
  AudioShared& s = Shared(world());
  const int n = in->touchCount();
  for (int i = 0; i < n; ++i) {
    const Touch t = in->GetTouch(i);
    if (t.phase == TouchPhase::Began) s.OnTouchDownEvent.Invoke(t.position);
    else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) s.OnTouchUpEvent.Invoke(t.position);
  }
  if (in->GetKeyDown(Key::Escape)) s.OnBackButtonPressedEvent.Invoke();
}

}  // namespace ys
