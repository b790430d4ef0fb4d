// titlescene.h - the first scene of the game window (build index 0, "Title"): a
// background, the title "Yardstar", and a button whose label counts taps ("Tapped 1",
// "Tapped 2", ...) with a short click sound. It proves the host end to end until the
// game's own scenes take its place. Art and sound are generated here, no files.
// Depends on: engine, ui, media.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/media/audio.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"

namespace ys {

// Counts the button's taps on its label and plays the click.
class TitleTapCounter : public Behaviour {
 public:
  Ref<Text> label;
  Ref<AudioSource> clickSource;
  std::shared_ptr<const AudioClip> click;
  int taps = 0;

  TitleTapCounter();
  // The button's click: "Tapped N" on the label, and the click sound.
  void OnTap();
};

// Builds the title scene's objects into the World (a SceneBuilder).
void BuildTitleScene(World& world);
// Registers the title scene as build index 0, "Title".
void RegisterTitleScene(World& world);

// Generated art: a white rounded rectangle with soft edges, a white disc, and a vertical
// gradient (top colour to bottom colour).
std::shared_ptr<Texture> MakeRoundedRectTexture(const std::string& name, int width, int height, float radius);
std::shared_ptr<Texture> MakeDiscTexture(const std::string& name, int diameter);
std::shared_ptr<Texture> MakeGradientTexture(const std::string& name, int height, Color top, Color bottom);
// A 50 ms click: two decaying tones.
std::shared_ptr<AudioClip> MakeClickClip(int sampleRate = 44100);

}  // namespace ys
