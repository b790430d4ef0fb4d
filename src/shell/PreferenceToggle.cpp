// PreferenceToggle.cpp - the preference event, the gated press and the picture switch.
// Depends on: shell/PreferenceToggle.h, shell/AudioManager.h, ui (Button, Image).
#include "shell/PreferenceToggle.h"

#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/AudioManager.h"

namespace ys {

// Maps one of two preferences to its event, flag and toggle call in the audio code. Event uses the
// World's shared audio state, whereas Current and Press go through the manager instance and give
// up without one.
Signal<bool>& PreferenceToggle::Event(World& w) const {
  AudioShared& s = AudioManager::Shared(w);
  return pref_ == Preference::Sound ? s.OnSoundStatusChangedEvent : s.OnMusicStatusChangedEvent;
}

bool PreferenceToggle::Current(World& w, bool& on) const {
  AudioManager* am = AudioManager::instance(w);
  if (!am) return false;
  on = pref_ == Preference::Sound ? am->isSoundEnabled : am->isMusicEnabled;
  return true;
}

void PreferenceToggle::Leave(World& w) {
  // The token means something only while subscribed_ is true, so a second Leave removes nothing.
  if (!subscribed_) return;
  Event(w).RemoveListener(token_);
  subscribed_ = false;
}

void PreferenceToggle::Press(World& w) const {
  AudioManager* am = AudioManager::instance(w);
  if (!am) return;
  // A refused press ends here, before DisableTouchForDelay, the click and the toggle.
  if (!am->canInput(0.5f, true)) return;
  am->DisableTouchForDelay(0.5f);
  // The click comes before the toggle, so switching the sound off is still heard.
  am->AddButtonTouchEffect();
  if (pref_ == Preference::Sound) am->ToggleSoundStatus();
  else am->ToggleMusicStatus();
}

void PreferenceToggle::ShowFace(const Ref<Image>& image, bool on, const std::shared_ptr<Sprite>& onSprite,
                                const std::shared_ptr<Sprite>& offSprite) {
  if (image) image->sprite = on ? onSprite : offSprite;
}

void PreferenceToggle::AddPressListener(Button& button, std::function<void()> fn) {
  button.onClick.AddListener(std::move(fn));
}

}  // namespace ys
