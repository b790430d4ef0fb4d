// SoundButton.h - the sound toggle (button click effect): a click (when the input gate is open) blocks input for
// half a second, plays the click effect and toggles the sound preference; the button's
// picture follows the sound event.
// Depends on: engine, ui (Button, Image), shell/PreferenceToggle.h.
#pragma once
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "shell/PreferenceToggle.h"

namespace ys {

class Button;
class Image;

class SoundButton : public Behaviour {
 public:
  SoundButton();

  Ref<Button> btnSound;
  Ref<Image> btnSoundImage;
  std::shared_ptr<Sprite> soundOnSprite;
  std::shared_ptr<Sprite> soundOffSprite;

  // Shows the on picture for true, the off picture for false.
  void OnSoundStatusChanged(bool enabled);
  // What a press of btnSound does.
  void OnClick();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  PreferenceToggle toggle_{Preference::Sound};
};

}  // namespace ys
