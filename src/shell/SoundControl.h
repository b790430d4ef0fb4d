// SoundControl.h - the board game's sound effects: eleven clips by index, each played on this
// object's audio source (or the main camera's), silent while "SoundOn" holds a non-zero value.
// Depends on: engine, media/audio.h, prefs.
//
// Clip indexes: 0 OnButtonTapped, 1 OnHomePage (main camera), 2 OnGamePlayStart (main camera),
// 3 OnCookieTap, 4 unused, 5 OnPlayerMoving, 6 OnTieSound, 7 OnGameOver, 8 OnGameWin,
// 9 OnTurnPass, 10 OnDiceRotation. A missing or null clip plays nothing.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/audio.h"

namespace ys {

class Prefs;

class SoundControl : public Behaviour {
 public:
  SoundControl();

  std::vector<std::shared_ptr<const AudioClip>> Music;  // effect clips by index (scene data)

  void OnButtonTapped();
  void OnHomePage();
  void OnGamePlayStart();
  void OnCookieTap();
  void OnPlayerMoving();
  void OnTieSound();
  void OnGameOver();
  void OnGameWin();
  void OnTurnPass();
  void OnDiceRotation();

  void Start() override;

 private:
  // Puts clip `index` on `src` (replacing its clip) and plays it, unless muted.
  void PlayOn(AudioSource* src, size_t index);
  AudioSource* OwnSource();
  AudioSource* CameraSource();
  Ref<AudioSource> own_;
  Ref<AudioSource> camera_;
};

}  // namespace ys
