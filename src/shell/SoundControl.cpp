// SoundControl.cpp - the board game's effect clips, muted by the "SoundOn" key.
// Depends on: engine, media/audio.h, prefs.
#include "shell/SoundControl.h"

#include "platform/prefs/prefs.h"

namespace ys {

// Maps each game event to a fixed slot of Music and passes it, with an audio source, to PlayOn,
// which decides whether anything is heard. The home page and game start clips share the main
// camera's source, so one replaces the other there; the remaining handlers share this object's own
// source in the same way.
SoundControl::SoundControl() {
  Expose("OnButtonTapped", &SoundControl::OnButtonTapped);
  Expose("OnHomePage", &SoundControl::OnHomePage);
  Expose("OnGamePlayStart", &SoundControl::OnGamePlayStart);
  Expose("OnCookieTap", &SoundControl::OnCookieTap);
  Expose("OnPlayerMoving", &SoundControl::OnPlayerMoving);
  Expose("OnTieSound", &SoundControl::OnTieSound);
  Expose("OnGameOver", &SoundControl::OnGameOver);
  Expose("OnGameWin", &SoundControl::OnGameWin);
  Expose("OnTurnPass", &SoundControl::OnTurnPass);
  Expose("OnDiceRotation", &SoundControl::OnDiceRotation);
}

void SoundControl::Start() { OnHomePage(); }

AudioSource* SoundControl::OwnSource() {
  if (!own_) own_ = GetComponent<AudioSource>();
  return own_.get();
}

AudioSource* SoundControl::CameraSource() {
  // The lookup runs only while the reference is empty, so a camera that was absent on one call is
  // looked for again on the next.
  if (!camera_)
    if (GameObject* cam = world().FindWithTag("MainCamera")) camera_ = cam->GetComponent<AudioSource>();
  return camera_.get();
}

void SoundControl::PlayOn(AudioSource* src, size_t index) {
  // Non-zero mutes, despite the key's name, and an absent key reads as 0, so sound starts on. The
  // key is read on each call: a change affects the next clip and does not stop one already
  // playing.
  if (world().Service<Prefs>().GetInt("SoundOn", 0) != 0) return;  // muted
  if (!src || index >= Music.size() || !Music[index]) return;     // a missing clip plays nothing
  src->clip = Music[index];
  src->Play();
}

void SoundControl::OnButtonTapped() { PlayOn(OwnSource(), 0); }
void SoundControl::OnHomePage() { PlayOn(CameraSource(), 1); }
void SoundControl::OnGamePlayStart() { PlayOn(CameraSource(), 2); }
void SoundControl::OnCookieTap() { PlayOn(OwnSource(), 3); }
void SoundControl::OnPlayerMoving() { PlayOn(OwnSource(), 5); }
void SoundControl::OnTieSound() { PlayOn(OwnSource(), 6); }
void SoundControl::OnGameOver() { PlayOn(OwnSource(), 7); }
void SoundControl::OnGameWin() { PlayOn(OwnSource(), 8); }
void SoundControl::OnTurnPass() { PlayOn(OwnSource(), 9); }
void SoundControl::OnDiceRotation() { PlayOn(OwnSource(), 10); }

}  // namespace ys
