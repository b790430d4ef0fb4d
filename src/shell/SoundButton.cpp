// SoundButton.cpp - the sound toggle button. Depends on: ui (Button, Image),
// shell/AudioManager.h, shell/ToggleButtonLogic.h.
#include "shell/SoundButton.h"

#include "platform/ui/controls.h"
#include "shell/ToggleButtonLogic.h"

namespace ys {

SoundButton::SoundButton() {
  Expose("OnClick", &SoundButton::OnClick);
  Expose("OnSoundStatusChanged", &SoundButton::OnSoundStatusChanged);
}

void SoundButton::Start() {
  if (!btnSound) return;
  Ref<SoundButton> self(this);
  btnSound->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

void SoundButton::OnEnable() {
  Ref<SoundButton> self(this);
  token_ = AudioManager::Shared(world()).OnSoundStatusChangedEvent.AddListener([self](bool on) {
    if (self) self->OnSoundStatusChanged(on);
  });
  subscribed_ = true;
  if (AudioManager* am = AudioManager::instance(world())) OnSoundStatusChanged(am->isSoundEnabled);
}

void SoundButton::OnDisable() {
  if (!subscribed_) return;
  AudioManager::Shared(world()).OnSoundStatusChangedEvent.RemoveListener(token_);
  subscribed_ = false;
}

void SoundButton::OnSoundStatusChanged(bool enabled) {
  shell_detail::ShowFace(btnSoundImage, enabled, soundOnSprite, soundOffSprite);
}

void SoundButton::OnClick() {
  shell_detail::GatedToggle(world(), [](AudioManager& am) { am.ToggleSoundStatus(); });
}

}  // namespace ys
