// SoundButton.cpp - the sound toggle button. Depends on: ui (Button), shell/PreferenceToggle.h.
#include "shell/SoundButton.h"

#include "platform/ui/controls.h"

namespace ys {

// Wires a button to the shared sound preference: Start binds the press, OnEnable registers for the
// sound event and OnDisable leaves it. OnClick sets no picture itself; the face changes only in
// OnSoundStatusChanged.
SoundButton::SoundButton() {
  Expose("OnClick", &SoundButton::OnClick);
  Expose("OnSoundStatusChanged", &SoundButton::OnSoundStatusChanged);
}

void SoundButton::Start() { PreferenceToggle::BindPress(btnSound.get(), *this); }

void SoundButton::OnEnable() { toggle_.ListenAndShow(*this, &SoundButton::OnSoundStatusChanged); }

void SoundButton::OnDisable() { toggle_.Leave(world()); }

void SoundButton::OnSoundStatusChanged(bool enabled) {
  PreferenceToggle::ShowFace(btnSoundImage, enabled, soundOnSprite, soundOffSprite);
}

void SoundButton::OnClick() { toggle_.Press(world()); }

}  // namespace ys
