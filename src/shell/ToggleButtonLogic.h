// ToggleButtonLogic.h - what the music and sound buttons share: the click handler that
// goes through the input gate, and the picture switch. Internal to src/shell.
// Depends on: shell/AudioManager.h, ui (Image).
#pragma once
#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"
#include "shell/AudioManager.h"

namespace ys::shell_detail {

// A press: nothing while input is blocked; otherwise restart the half-second block, play
// the click (heard only when the click sound was on before this press), then toggle.
template <class ToggleFn> void GatedToggle(World& w, ToggleFn toggle) {
  AudioManager* am = AudioManager::instance(w);
  if (!am) return;
  if (!am->canInput(0.5f, true)) return;
  am->DisableTouchForDelay(0.5f);
  am->AddButtonTouchEffect();
  toggle(*am);
}

// Puts the on or off picture on the button's image.
inline void ShowFace(const Ref<Image>& image, bool on, const std::shared_ptr<Sprite>& onSprite,
                     const std::shared_ptr<Sprite>& offSprite) {
  if (image) image->sprite = on ? onSprite : offSprite;
}

}  // namespace ys::shell_detail
