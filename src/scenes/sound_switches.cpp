// sound_switches.cpp - the music and click switches with their faces drawn once per World.
#include "scenes/sound_switches.h"

#include <memory>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "scenes/art/shell_art.h"
#include "shell/MusicButton.h"
#include "shell/SoundButton.h"

namespace ys {
namespace {

// Looks the sprite up first, so `draw` runs only when nothing is stored under `name`. The new
// sprite is stored under the texture's own name, not under `name`, so the two must be equal or the
// next call would draw the face again.
template <class Draw> std::shared_ptr<Sprite> Face(Resources& res, const char* name, Draw draw) {
  if (auto s = res.Load<Sprite>(name)) return s;
  // `draw` must not return null, as the texture's name is read right away.
  std::shared_ptr<Texture> tex = draw();
  auto s = Sprite::Whole(tex->name, tex);
  res.Add<Texture>(tex->name, tex);
  res.Add<Sprite>(tex->name, s);
  return s;
}

}  // namespace

SoundSwitches AddSoundSwitches(World& w, Button& musicButton, Button& clickButton) {
  Resources& res = w.resources();
  SoundSwitches s;
  s.music = musicButton.gameObject().AddComponent<MusicButton>();
  s.music->btnMusic = &musicButton;
  s.music->btnMusicImage = musicButton.gameObject().GetComponent<Image>();
  s.music->musicOnSprite = Face(res, art::MusicFaceName(true), [] { return art::MusicFace(true); });
  s.music->musicOffSprite = Face(res, art::MusicFaceName(false), [] { return art::MusicFace(false); });
  s.click = clickButton.gameObject().AddComponent<SoundButton>();
  s.click->btnSound = &clickButton;
  s.click->btnSoundImage = clickButton.gameObject().GetComponent<Image>();
  s.click->soundOnSprite = Face(res, art::ClickFaceName(true), [] { return art::ClickFace(true); });
  s.click->soundOffSprite = Face(res, art::ClickFaceName(false), [] { return art::ClickFace(false); });
  // The two status calls stay last: the images and faces they work with must already be assigned
  // to the behaviours above.
  s.music->OnMusicStatusChanged(true);
  s.click->OnSoundStatusChanged(true);
  return s;
}

}  // namespace ys
