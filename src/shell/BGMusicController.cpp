// BGMusicController.cpp - background music that stops when music is switched off.
// Depends on: engine, media/audio.h, shell/PreferenceToggle.h.
#include "shell/BGMusicController.h"

#include "platform/media/audio.h"

namespace ys {

BGMusicController::BGMusicController() {
  Expose("StartBGMusic", &BGMusicController::StartBGMusic);
  Expose("StopBGMusic", &BGMusicController::StopBGMusic);
  Expose("OnMusicStatusChanged", &BGMusicController::OnMusicStatusChanged);
}

// A second controller while one is alive removes its own object.
void BGMusicController::Awake() {
  BGMusicShared& s = world().Service<BGMusicShared>();
  if (s.instance && s.instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  s.instance = this;
}

void BGMusicController::OnEnable() {
  if (gameObject().pendingDestroy()) return;
  music_.Listen(*this, &BGMusicController::OnMusicStatusChanged);
  Invoke("StartBGMusic", 0.2f);
}

void BGMusicController::OnDisable() { music_.Leave(world()); }

void BGMusicController::StartBGMusic() {}

void BGMusicController::StopBGMusic() {
  if (auto* src = GetComponent<AudioSource>()) src->Stop();
}

void BGMusicController::OnMusicStatusChanged(bool enabled) {
  if (!enabled) StopBGMusic();
}

}  // namespace ys
