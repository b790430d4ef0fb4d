// MusicButton.h - the music toggle: a click (when the input gate is open) blocks input for
// half a second, plays the click effect and toggles the music preference; the button's
// picture follows the music event.
// Depends on: engine, ui (Button, Image), shell/PreferenceToggle.h.
#pragma once
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "shell/PreferenceToggle.h"

namespace ys {

class Button;
class Image;

class MusicButton : public Behaviour {
 public:
  MusicButton();

  Ref<Button> btnMusic;
  Ref<Image> btnMusicImage;
  std::shared_ptr<Sprite> musicOnSprite;
  std::shared_ptr<Sprite> musicOffSprite;

  // Shows the on picture for true, the off picture for false.
  void OnMusicStatusChanged(bool enabled);
  // What a press of btnMusic does.
  void OnClick();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  PreferenceToggle toggle_{Preference::Music};
};

}  // namespace ys
