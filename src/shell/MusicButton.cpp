// MusicButton.cpp - the music toggle button. Depends on: ui (Button), shell/PreferenceToggle.h.
#include "shell/MusicButton.h"

#include "platform/ui/controls.h"

namespace ys {

// Ties a button to the music preference. OnClick never touches the picture: it asks toggle_ to
// flip the preference, and OnMusicStatusChanged, subscribed from OnEnable to OnDisable, sets the
// picture when the change event arrives.
MusicButton::MusicButton() {
  Expose("OnClick", &MusicButton::OnClick);
  Expose("OnMusicStatusChanged", &MusicButton::OnMusicStatusChanged);
}

void MusicButton::Start() { PreferenceToggle::BindPress(btnMusic.get(), *this); }

void MusicButton::OnEnable() { toggle_.ListenAndShow(*this, &MusicButton::OnMusicStatusChanged); }

void MusicButton::OnDisable() { toggle_.Leave(world()); }

void MusicButton::OnMusicStatusChanged(bool enabled) {
  PreferenceToggle::ShowFace(btnMusicImage, enabled, musicOnSprite, musicOffSprite);
}

void MusicButton::OnClick() { toggle_.Press(world()); }

}  // namespace ys
