// AudioManager.h - the sound and music preferences ("isSoundEnabled", "isMusicEnabled",
// stored inverted: 1 while off), the button click effect, the interface input gate that
// blocks every control for a moment after a toggle, and the touch and back-key events.
// Depends on: engine, media/audio.h, ui/eventsystem.h, input, prefs, coins/Signal.h.
//
// What the game calls "shared" lives once per World in AudioShared: the five events, the
// scene-wide instance `_instance` and the gate flag `isTouchAvailable` (true when the World
// begins, kept across scene loads).
#pragma once
#include <glm/vec2.hpp>
#include <memory>

#include "coins/Signal.h"
#include "platform/engine/engine.h"
#include "platform/media/audio.h"

namespace ys {

class AudioManager;
class EventSystem;
class Button;
class Input;

// The state every AudioManager of one World shares.
class AudioShared : public WorldService {
 public:
  Signal<bool> OnSoundStatusChangedEvent;
  Signal<bool> OnMusicStatusChangedEvent;
  Signal<glm::vec2> OnTouchDownEvent;
  Signal<glm::vec2> OnTouchUpEvent;
  Signal<> OnBackButtonPressedEvent;
  Ref<AudioManager> _instance;
  bool isTouchAvailable = true;
};

class AudioManager : public Behaviour {
 public:
  AudioManager();

  bool isSoundEnabled = true;
  bool isMusicEnabled = true;
  Ref<EventSystem> eventSystem;                 // disabled while input is blocked
  std::shared_ptr<const AudioClip> ClickSound;  // button click effect

  // The World's shared events and flags.
  static AudioShared& Shared(World& w) { return w.Service<AudioShared>(); }
  // The scene-wide instance; looked up in the scene when not yet known (nullptr if none).
  static AudioManager* instance(World& w);

  // Reads both preferences and raises the event of each one that is off.
  void initAudioStatus();
  void ToggleSoundStatus();
  void ToggleMusicStatus();
  // The gate: returns whether input was open; with disableOnAvailable it also closes it
  // for `delay` seconds when it was open.
  bool canInput(float delay, bool disableOnAvailable);
  // Closes the gate for `delay` seconds from now (restarting a pending block).
  void DisableTouchForDelay(float delay);
  void EnableTouch();
  // Routine "EnbaleTouchAfterDelay": waits `delay` seconds of game time, then opens the gate.
  Coroutine EnbaleTouchAfterDelay(float delay);
  // Plays the click once on top of this object's source, when the click sound is on.
  void AddButtonTouchEffect();
  void AddButtonTouchEffect(Button* ignored);

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Block(float delay);
  Input* input_ = nullptr;  // the World's input service, found once (services outlive scenes)
  void Toggle(bool& flag, const char* key, Signal<bool>& event);
};

}  // namespace ys
