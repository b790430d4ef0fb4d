// MusicButton.cpp - the music toggle button. Depends on: ui (Button, Image),
// shell/AudioManager.h, shell/ToggleButtonLogic.h.
#include "shell/MusicButton.h"

#include "platform/ui/controls.h"
#include "shell/ToggleButtonLogic.h"

namespace ys {

MusicButton::MusicButton() {
  Expose("OnClick", &MusicButton::OnClick);
  Expose("OnMusicStatusChanged", &MusicButton::OnMusicStatusChanged);
}

void MusicButton::Start() {
  if (!btnMusic) return;
  Ref<MusicButton> self(this);
  btnMusic->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

void MusicButton::OnEnable() {
  Ref<MusicButton> self(this);
  token_ = AudioManager::Shared(world()).OnMusicStatusChangedEvent.AddListener([self](bool on) {
    if (self) self->OnMusicStatusChanged(on);
  });
  subscribed_ = true;
  if (AudioManager* am = AudioManager::instance(world())) OnMusicStatusChanged(am->isMusicEnabled);
}

void MusicButton::OnDisable() {
  if (!subscribed_) return;
  AudioManager::Shared(world()).OnMusicStatusChangedEvent.RemoveListener(token_);
  subscribed_ = false;
}

void MusicButton::OnMusicStatusChanged(bool enabled) {
  shell_detail::ShowFace(btnMusicImage, enabled, musicOnSprite, musicOffSprite);
}

void MusicButton::OnClick() {
  shell_detail::GatedToggle(world(), [](AudioManager& am) { am.ToggleMusicStatus(); });
}

}  // namespace ys
