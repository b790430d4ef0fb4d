// titlescene.cpp - the title scene's layout, its tap counter and its generated art.
// Depends on: engine, ui, media.
#include "platform/host/titlescene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

// Generates the title screen's pictures and click sound in memory and wires them into a tappable
// scene. BuildTitleScene is the entry point, handed over by RegisterTitleScene: it lays out the
// canvas, makes each texture and the clip, then connects the button to a TitleTapCounter. From
// then on a tap runs the button's listener, which calls OnTap to raise the count, rewrite the
// label and play the click. Shapes are drawn white with their outline in alpha, so one picture can
// take any tint from its Image.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// White with the given coverage as alpha.
void PutWhite(Texture& t, int x, int y, float coverage) {
  // Four bytes per pixel, rows in order. There is no bounds check, so x and y must lie inside the
  // texture.
  uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
  // Colour stays white even where alpha is 0, so smoothing between neighbouring texels brings no
  // dark fringe to the edge.
  p[0] = p[1] = p[2] = 255;
  p[3] = Byte(coverage);
}

// An interface element under `parent`, centred at `pos` with `size` (canvas units).
GameObject* Element(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform().localPosition = glm::vec3(pos, 0.0f);
  g->AddComponent<RectTransform>()->sizeDelta = size;
  return g;
}

}  // namespace

TitleTapCounter::TitleTapCounter() { Expose("OnTap", &TitleTapCounter::OnTap); }

// The count rises first, so the first tap shows 1. It keeps rising when the label is gone, and the
// sound needs both a live source and a clip.
void TitleTapCounter::OnTap() {
  ++taps;
  if (Text* t = label.get()) t->text = "Tapped " + std::to_string(taps);
  if (AudioSource* s = clickSource.get(); s && click) s->PlayOneShot(click);
}

std::shared_ptr<Texture> MakeRoundedRectTexture(const std::string& name, int width, int height, float radius) {
  auto t = std::make_shared<Texture>(name, width, height);
  t->pixels().assign(static_cast<size_t>(width) * height * 4, 0);
  // At most half the shorter side, so the inner box that the corners are measured from never has a
  // negative size.
  const float r = std::clamp(radius, 0.0f, std::min(width, height) * 0.5f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance outside the rounded outline, measured at the pixel centre.
      const float px = x + 0.5f, py = y + 0.5f;
      // Zero within the inner box's span, so only corner pixels have both qx and qy above zero and
      // get a round edge.
      const float qx = std::max(std::abs(px - width * 0.5f) - (width * 0.5f - r), 0.0f);
      const float qy = std::max(std::abs(py - height * 0.5f) - (height * 0.5f - r), 0.0f);
      const float d = std::hypot(qx, qy) - r;
      // Coverage falls from 1 to 0 over the one pixel around the outline: d = -0.5 gives alpha
      // 255, d = 0 gives 128, d = 0.5 gives 0.
      PutWhite(*t, x, y, 0.5f - d);
    }
  }
  return t;
}

std::shared_ptr<Texture> MakeDiscTexture(const std::string& name, int diameter) {
  // With a radius of half the side the inner box shrinks to a point, which leaves a circle.
  return MakeRoundedRectTexture(name, diameter, diameter, diameter * 0.5f);
}

std::shared_ptr<Texture> MakeGradientTexture(const std::string& name, int height, Color top, Color bottom) {
  auto t = std::make_shared<Texture>(name, 1, height);
  t->pixels().resize(static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly `bottom`; a single row takes `top` and
    // avoids dividing by zero.
    const float f = height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f;
    uint8_t* p = &t->pixels()[static_cast<size_t>(y) * 4];
    p[0] = Byte(top.r + (bottom.r - top.r) * f);
    p[1] = Byte(top.g + (bottom.g - top.g) * f);
    p[2] = Byte(top.b + (bottom.b - top.b) * f);
    p[3] = Byte(top.a + (bottom.a - top.a) * f);
  }
  return t;
}

std::shared_ptr<AudioClip> MakeClickClip(int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "click";
  clip->sampleRate = sampleRate;
  // A twentieth of a second: 2205 samples at 44100 Hz.
  const int n = sampleRate / 20;
  clip->samples.resize(static_cast<size_t>(n));
  constexpr double kTau = 2 * std::numbers::pi;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // Falls to about 0.011 by the end of the clip, so it stops without an audible cut.
    const double env = std::exp(-t * 90.0);
    // The weights 0.7 and 0.3 sum to 1, so the peak stays within 0.5. Both sines start at zero, so
    // the sound begins without a jump.
    clip->samples[static_cast<size_t>(i)] =
        static_cast<float>(0.5 * env * (0.7 * std::sin(kTau * 1760.0 * t) + 0.3 * std::sin(kTau * 880.0 * t)));
  }
  return clip;
}

void BuildTitleScene(World& w) {
  GameObject* canvasObj = w.CreateGameObject("Canvas");
  auto* canvas = canvasObj->AddComponent<Canvas>();
  canvasObj->AddComponent<RectTransform>()->sizeDelta = canvas->referenceResolution;
  Transform* root = &canvasObj->transform();

  GameObject* bg = Element(w, "Background", root, {0, 0}, {0, 0});
  bg->GetComponent<RectTransform>()->stretch = true;
  auto* bgImage = bg->AddComponent<Image>();
  // One texel wide, since the colour changes only downwards. Blue moves most, 58 levels over 256
  // rows, so neighbouring rows differ by at most one level.
  bgImage->sprite = Sprite::Whole("TitleBackground", MakeGradientTexture("TitleBackground", 256, Color::RGBA8(24, 46, 92), Color::RGBA8(10, 16, 34)));

  GameObject* title = Element(w, "Title", root, {0, 560}, {1000, 260});
  auto* titleText = title->AddComponent<Text>();
  titleText->text = "Yardstar";
  titleText->fontSize = 170;
  titleText->bold = true;
  titleText->color = Color::RGBA8(255, 214, 92);
  titleText->raycastTarget = false;

  // One disc for each colour of the board, under the title.
  auto disc = Sprite::Whole("TitleDisc", MakeDiscTexture("TitleDisc", 96));
  const Color colours[] = {Color::RGBA8(226, 60, 60), Color::RGBA8(64, 180, 90), Color::RGBA8(240, 200, 50),
                           Color::RGBA8(60, 120, 230)};
  const char* names[] = {"Red", "Green", "Yellow", "Blue"};
  for (int i = 0; i < 4; ++i) {
    // Centres at -240, -80, 80 and 240: symmetric about the middle, with gaps of 64 between discs
    // 96 wide.
    GameObject* d = Element(w, names[i], root, {-240.0f + 160.0f * i, 330}, {96, 96});
    auto* img = d->AddComponent<Image>();
    // All four share one white texture; only the tint differs.
    img->sprite = disc;
    img->color = colours[i];
    img->raycastTarget = false;
  }

  GameObject* button = Element(w, "Button", root, {0, -260}, {640, 200});
  auto* buttonImage = button->AddComponent<Image>();
  // Half the element's size in the same proportions, so the corners stay round and the radius of
  // 34 shows as 68 units.
  buttonImage->sprite = Sprite::Whole("TitleButton", MakeRoundedRectTexture("TitleButton", 320, 100, 34));
  buttonImage->color = Color::RGBA8(46, 170, 98);
  auto* btn = button->AddComponent<Button>();
  btn->targetGraphic = buttonImage;
  auto* source = button->AddComponent<AudioSource>();
  auto* counter = button->AddComponent<TitleTapCounter>();

  GameObject* label = Element(w, "Label", &button->transform(), {0, 0}, {0, 0});
  label->GetComponent<RectTransform>()->stretch = true;
  auto* labelText = label->AddComponent<Text>();
  labelText->text = "Tap me";
  labelText->fontSize = 76;
  labelText->bold = true;
  // The label lies over the button, so it must not take the taps meant for it.
  labelText->raycastTarget = false;

  counter->label = labelText;
  counter->clickSource = source;
  counter->click = MakeClickClip();
  // Holds a Ref and checks it on each click, so a tap after the counter is gone does nothing.
  btn->onClick.AddListener([ref = Ref<TitleTapCounter>(counter)] {
    if (TitleTapCounter* c = ref.get()) c->OnTap();
  });

  w.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  w.CreateGameObject("Audio Listener")->AddComponent<AudioListener>();
}

void RegisterTitleScene(World& world) { world.RegisterScene(0, "Title", BuildTitleScene); }

}  // namespace ys
