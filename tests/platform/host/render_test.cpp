// render_test.cpp - the interface renderer on the software target: placement, rotation,
// fills, tint, sprite regions, texture re-upload, text, draw order, letterboxing and a canvas
// that fills the screen, masks and sliced sprites, probed pixel by pixel. Runs with no display.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/host/offscreen.h"
#include "platform/ui/camera3d.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

struct Rgb {
  int r, g, b;
};

// A World with one 200 x 200 canvas and a blue full-canvas background image.
struct UiFixture : ::testing::Test {
  World world;
  Canvas* canvas = nullptr;
  static constexpr Color kBlue{0, 0, 1, 1};
  static constexpr Color kRed{1, 0, 0, 1};

  void SetUp() override {
    world.log().SetSink({});
    GameObject* c = world.CreateGameObject("Canvas");
    canvas = c->AddComponent<Canvas>();
    canvas->referenceResolution = {200, 200};
    c->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    GameObject* bg = world.CreateGameObject("Background", &c->transform());
    auto* rt = bg->AddComponent<RectTransform>();
    rt->stretch = true;
    rt->sizeDelta = {0, 0};
    bg->AddComponent<Image>()->color = kBlue;
  }

  // An element centred at `pos` (canvas units, origin at the canvas centre).
  template <class G> G* Add(const char* name, glm::vec2 pos, glm::vec2 size, Transform* parent = nullptr) {
    GameObject* g = world.CreateGameObject(name, parent ? parent : &canvas->transform());
    g->transform().localPosition = glm::vec3(pos, 0.0f);
    g->AddComponent<RectTransform>()->sizeDelta = size;
    return g->AddComponent<G>();
  }
  Image* AddImage(const char* name, glm::vec2 pos, glm::vec2 size, Color c = kRed) {
    auto* img = Add<Image>(name, pos, size);
    img->color = c;
    return img;
  }

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  void Render(int width = 200, int height = 200) {
    w = width;
    h = height;
    px = RenderToPixels(world, width, height);
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * height * 4);
  }
  // Pixel at (x, y) with y counted from the top of the output.
  Rgb At(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixel at canvas point (x, y), y up from the canvas centre (scale 1 on a 200 x 200 output).
  Rgb AtCanvas(float x, float y) const { return At(static_cast<int>(100 + x), static_cast<int>(100 - y)); }
};

bool Near(Rgb a, Rgb b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
const Rgb kRedPx{255, 0, 0}, kBluePx{0, 0, 255};

std::string Str(Rgb c) { return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")"; }

TEST_F(UiFixture, ImageIsDrawnWhereItStandsAndTheBackgroundElsewhere) {
  AddImage("Red", {50, 50}, {40, 20});  // covers x 30..70, y 40..60 (y up)
  Render();
  EXPECT_TRUE(Near(AtCanvas(50, 50), kRedPx)) << Str(AtCanvas(50, 50));
  EXPECT_TRUE(Near(AtCanvas(32, 42), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(68, 58), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(50, 65), kBluePx)) << "above the image";
  EXPECT_TRUE(Near(AtCanvas(50, -50), kBluePx)) << "mirrored in y must not be drawn";
  EXPECT_TRUE(Near(AtCanvas(75, 50), kBluePx));
  EXPECT_TRUE(Near(AtCanvas(-50, 50), kBluePx));
}

TEST_F(UiFixture, RotationAndParentScaleFollowTheFullWorldTransform) {
  Image* bar = AddImage("Bar", {0, 0}, {120, 20});
  bar->transform().localRotation = QuatFromEuler({0, 0, 90});  // now upright: x -10..10, y -60..60
  // A child of a parent scaled twice and moved: 10 x 10 becomes 20 x 20 at (70, -70).
  GameObject* parent = world.CreateGameObject("Parent", &canvas->transform());
  parent->transform().localPosition = {70, -70, 0};
  parent->transform().localScale = {2, 2, 1};
  auto* child = Add<Image>("Child", {0, 0}, {10, 10}, &parent->transform());
  child->color = Color{0, 1, 0, 1};
  Render();
  EXPECT_TRUE(Near(AtCanvas(0, 50), kRedPx)) << Str(AtCanvas(0, 50));
  EXPECT_TRUE(Near(AtCanvas(0, -50), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(50, 0), kBluePx)) << "the unrotated bar would be here";
  EXPECT_TRUE(Near(AtCanvas(-50, 0), kBluePx));
  EXPECT_TRUE(Near(AtCanvas(62, -62), Rgb{0, 255, 0})) << Str(AtCanvas(62, -62));
  EXPECT_TRUE(Near(AtCanvas(78, -78), Rgb{0, 255, 0}));
  EXPECT_TRUE(Near(AtCanvas(83, -70), kBluePx));
}

TEST_F(UiFixture, RadialFillDrawsOnlyTheSweptPart) {
  struct Case {
    int origin;
    bool clockwise;
    float amount;
    bool tl, tr, bl, br;  // which quadrants are drawn
  };
  const Case cases[] = {
      {0, true, 0.25f, false, false, true, false},   // from the bottom, clockwise: bottom-left
      {0, false, 0.25f, false, false, false, true},  // from the bottom, counter-clockwise
      {2, true, 0.25f, false, true, false, false},   // from the top, clockwise: top-right
      {1, true, 0.25f, false, false, false, true},   // from the right, clockwise: bottom-right
      {3, true, 0.25f, true, false, false, false},   // from the left, clockwise: top-left
      {0, true, 0.5f, true, false, true, false},     // half: the left side
      {0, true, 0.75f, true, true, true, false},
      {0, true, 0.0f, false, false, false, false},
      {0, true, 1.0f, true, true, true, true},
  };
  Image* img = AddImage("Ring", {0, 0}, {160, 160});
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Radial360;
  for (const Case& c : cases) {
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    Render();
    const std::string what = "origin " + std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") + std::to_string(c.amount);
    // Probe each quadrant well inside it, away from the sweep's edges.
    EXPECT_EQ(Near(AtCanvas(-40, 30), kRedPx), c.tl) << what << " top-left";
    EXPECT_EQ(Near(AtCanvas(40, 30), kRedPx), c.tr) << what << " top-right";
    EXPECT_EQ(Near(AtCanvas(-40, -30), kRedPx), c.bl) << what << " bottom-left";
    EXPECT_EQ(Near(AtCanvas(40, -30), kRedPx), c.br) << what << " bottom-right";
    EXPECT_TRUE(Near(AtCanvas(90, 90), kBluePx)) << what << " outside the image";
  }
}

TEST_F(UiFixture, RadialFillPartWayAlongAnEdgeStopsAtItsAngle) {
  // 1/8 from the bottom clockwise ends at the bottom-left corner's direction (-135 degrees).
  Image* img = AddImage("Ring", {0, 0}, {160, 160});
  img->type = Image::Type::Filled;
  img->fillAmount = 0.125f;
  Render();
  EXPECT_TRUE(Near(AtCanvas(-20, -60), kRedPx)) << "below the diagonal: swept";
  EXPECT_TRUE(Near(AtCanvas(-60, -20), kBluePx)) << "above the diagonal: not yet";
  EXPECT_TRUE(Near(AtCanvas(20, -60), kBluePx)) << "right of the start";
}

TEST_F(UiFixture, LinearFillsKeepTheirOriginSide) {
  struct Case {
    Image::FillMethod method;
    int origin;
    glm::vec2 drawn, empty;
  };
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, {-40, 0}, {40, 0}},
      {Image::FillMethod::Horizontal, 1, {40, 0}, {-40, 0}},
      {Image::FillMethod::Vertical, 0, {0, -40}, {0, 40}},
      {Image::FillMethod::Vertical, 1, {0, 40}, {0, -40}},
  };
  Image* img = AddImage("Bar", {0, 0}, {160, 160});
  img->type = Image::Type::Filled;
  img->fillAmount = 0.5f;
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    Render();
    EXPECT_TRUE(Near(AtCanvas(c.drawn.x, c.drawn.y), kRedPx)) << "origin " << c.origin;
    EXPECT_TRUE(Near(AtCanvas(c.empty.x, c.empty.y), kBluePx)) << "origin " << c.origin;
  }
}

TEST_F(UiFixture, TintAlphaBlendsOverWhatIsBelow) {
  AddImage("Half", {0, 0}, {100, 100}, Color{1, 0, 0, 0.5f});
  Render();
  const Rgb c = AtCanvas(0, 0);
  EXPECT_NEAR(c.r, 128, 4);
  EXPECT_EQ(c.g, 0);
  EXPECT_NEAR(c.b, 128, 4);
}

TEST_F(UiFixture, SpriteRegionShowsOnlyItsPartTintedByTheColour) {
  // A 2 x 1 picture: green on the left, white on the right; the sprite takes the right one.
  auto tex = std::make_shared<Texture>("pair", 2, 1);
  tex->SetPixel(0, 0, 0x00FF00FFu);
  tex->SetPixel(1, 0, 0xFFFFFFFFu);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->x = 1;
  sprite->w = 1;
  sprite->h = 1;
  Image* img = AddImage("Region", {0, 0}, {100, 100}, Color{1, 1, 0, 1});  // yellow tint
  img->sprite = sprite;
  Render();
  EXPECT_TRUE(Near(AtCanvas(-40, 0), Rgb{255, 255, 0})) << Str(AtCanvas(-40, 0));
  EXPECT_TRUE(Near(AtCanvas(40, 0), Rgb{255, 255, 0})) << Str(AtCanvas(40, 0));
}

TEST_F(UiFixture, TextureIsUploadedOnceAndAgainAfterItChanges) {
  auto tex = std::make_shared<Texture>("swatch", 4, 4);
  tex->Fill(0xFF0000FFu);
  auto* raw = Add<RawImage>("Swatch", {0, 0}, {100, 100});
  raw->texture = tex;
  OffscreenTarget target(200, 200);
  ASSERT_TRUE(target.valid()) << target.error();
  auto centre = [&] {
    auto p = target.ReadPixels();
    const uint8_t* c = &p[(100 * 200 + 100) * 4];
    return Rgb{c[0], c[1], c[2]};
  };
  target.Draw(world);
  target.Draw(world);
  EXPECT_EQ(target.renderer()->stats().textureUploads, 1u);
  EXPECT_TRUE(Near(centre(), kRedPx));

  tex->Fill(0x00FF00FFu);  // changed without MarkChanged: the old upload still shows
  target.Draw(world);
  EXPECT_TRUE(Near(centre(), kRedPx));
  tex->MarkChanged();
  target.Draw(world);
  EXPECT_EQ(target.renderer()->stats().textureUploads, 2u);
  EXPECT_TRUE(Near(centre(), Rgb{0, 255, 0})) << Str(centre());
}

// Ink (pixels that are not the background) inside and outside a canvas rectangle.
struct Ink {
  int inside = 0, outside = 0;
  double meanX = 0;
};

TEST_F(UiFixture, TextDrawsInsideItsRectangleAlignedAndCached) {
  auto* t = Add<Text>("Label", {0, 0}, {180, 60});
  t->text = "Hello";
  t->fontSize = 40;
  t->color = Color{1, 1, 1, 1};
  auto ink = [&] {
    Ink k;
    double sum = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (Near(At(x, y), kBluePx, 10)) continue;
        const bool in = x >= 10 && x < 190 && y >= 70 && y < 130;
        (in ? k.inside : k.outside)++;
        if (in) sum += x;
      }
    k.meanX = k.inside ? sum / k.inside : 0;
    return k;
  };
  Render();
  Ink centre = ink();
  EXPECT_GT(centre.inside, 150);
  EXPECT_EQ(centre.outside, 0);
  EXPECT_NEAR(centre.meanX, 100, 8);

  t->alignment = Text::Align::Left;
  Render();
  EXPECT_LT(ink().meanX, 80);
  t->alignment = Text::Align::Right;
  Render();
  EXPECT_GT(ink().meanX, 120);

  // The same string is rasterised once however many frames show it; a new one again.
  OffscreenTarget target(200, 200);
  target.Draw(world);
  target.Draw(world);
  EXPECT_EQ(target.renderer()->stats().textRenders, 1u);
  t->text = "World";
  target.Draw(world);
  EXPECT_EQ(target.renderer()->stats().textRenders, 2u);
}

TEST_F(UiFixture, HiddenAndDisabledGraphicsAreNotDrawnAndHigherCanvasesAreOnTop) {
  Image* hidden = AddImage("Hidden", {-50, 0}, {40, 40});
  hidden->gameObject().SetActive(false);
  Image* off = AddImage("Off", {50, 0}, {40, 40});
  off->SetEnabled(false);
  // A second canvas made first in the scene but sorted above: its green square wins.
  GameObject* top = world.CreateGameObject("Overlay");
  top->AddComponent<Canvas>()->referenceResolution = {200, 200};
  top->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  canvas->sortingOrder = 0;
  top->GetComponent<Canvas>()->sortingOrder = 5;
  GameObject* sq = world.CreateGameObject("Square", &top->transform());
  sq->transform().localPosition = {0, 50, 0};
  sq->AddComponent<RectTransform>()->sizeDelta = {40, 40};
  sq->AddComponent<Image>()->color = Color{0, 1, 0, 1};
  AddImage("Under", {0, 50}, {40, 40});  // red, on the lower canvas
  Render();
  EXPECT_TRUE(Near(AtCanvas(-50, 0), kBluePx));
  EXPECT_TRUE(Near(AtCanvas(50, 0), kBluePx));
  EXPECT_TRUE(Near(AtCanvas(0, 50), Rgb{0, 255, 0})) << Str(AtCanvas(0, 50));
}

TEST_F(UiFixture, CanvasIsLetterboxedWithBarsOnTheLongerSide) {
  AddImage("Corner", {90, 90}, {20, 20});  // top-right corner of the canvas
  Render(200, 400);  // scale 1, the canvas spans rows 100..300
  const RenderOptions defaults;
  const Rgb bar{static_cast<int>(defaults.bars.r * 255 + 0.5f), static_cast<int>(defaults.bars.g * 255 + 0.5f),
                static_cast<int>(defaults.bars.b * 255 + 0.5f)};
  EXPECT_TRUE(Near(At(100, 50), bar)) << Str(At(100, 50));
  EXPECT_TRUE(Near(At(100, 350), bar));
  EXPECT_TRUE(Near(At(100, 200), kBluePx));
  EXPECT_TRUE(Near(At(195, 105), kRedPx)) << "the corner image follows the canvas down";
  Render(400, 200);  // bars left and right
  EXPECT_TRUE(Near(At(50, 100), bar));
  EXPECT_TRUE(Near(At(350, 100), bar));
  EXPECT_TRUE(Near(At(295, 5), kRedPx));
}

TEST_F(UiFixture, PlainCopiesAndTrianglesDrawTheSamePicture) {
  auto tex = std::make_shared<Texture>("swatch", 8, 8);
  tex->Fill(0x20A040FFu);
  Image* a = AddImage("Opaque", {-50, 40}, {80, 80}, Color{1, 1, 1, 1});
  a->sprite = Sprite::Whole("swatch", tex);
  Image* b = AddImage("Tinted", {50, 40}, {80, 80}, Color{1, 0.5f, 0, 0.6f});
  b->sprite = a->sprite;
  AddImage("Plain", {-50, -50}, {60, 40}, Color{0, 1, 1, 0.5f});
  auto* t = Add<Text>("Label", {40, -50}, {100, 50});
  t->text = "Ab";
  t->fontSize = 30;
  auto draw = [&](bool copies, int* copiesDrawn) {
    RenderOptions o;
    o.uprightCopies = copies;
    OffscreenTarget target(200, 200, o);
    target.Draw(world);
    *copiesDrawn = target.renderer()->stats().copiesDrawn;
    return target.ReadPixels();
  };
  int withCopies = 0, without = 0;
  const auto fast = draw(true, &withCopies), slow = draw(false, &without);
  EXPECT_EQ(withCopies, 5) << "background, two pictures, the plain image and the text";
  EXPECT_EQ(without, 0);
  ASSERT_EQ(fast.size(), slow.size());
  // Outside the text the pictures agree but for rounding on edges; the text may sit one
  // pixel apart, so there only the amount of ink is compared.
  int differ = 0, inkFast = 0, inkSlow = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const size_t i = (static_cast<size_t>(y) * 200 + x) * 4;
      const bool inText = x >= 90 && x < 190 && y >= 125 && y < 175;
      if (inText) {
        inkFast += fast[i] > 128;
        inkSlow += slow[i] > 128;
        continue;
      }
      for (int k = 0; k < 3; ++k) differ += std::abs(fast[i + k] - slow[i + k]) > 8;
    }
  EXPECT_LT(differ, 100) << "only edge pixels may round differently";
  EXPECT_GT(inkFast, 50);
  EXPECT_NEAR(inkFast, inkSlow, inkSlow / 10);
}

TEST_F(UiFixture, UprightPictureShowsEveryTexel) {
  // A 4 x 4 checker over 80 x 80 units: 20-unit cells, the last column and row included.
  auto tex = std::make_shared<Texture>("checker", 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF0000FFu);
  Image* img = AddImage("Checker", {0, 0}, {80, 80}, Color{1, 1, 1, 1});
  img->sprite = Sprite::Whole("checker", tex);
  Render();
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      // Cell (cx, cy) counted from the top left, probed at its centre.
      const Rgb c = At(60 + 20 * cx + 10, 60 + 20 * cy + 10);
      const Rgb want = (cx + cy) % 2 ? Rgb{255, 255, 255} : kRedPx;
      EXPECT_TRUE(Near(c, want)) << "cell " << cx << "," << cy << " " << Str(c);
    }
}

TEST(WideQuads, LargeTiltedTexturedImageIsFilledAcrossItsWholeWidth) {
  // Wide textured triangles overflow the software filler; big quads go in pieces.
  World world;
  GameObject* c = world.CreateGameObject("Canvas");
  c->AddComponent<Canvas>()->referenceResolution = {2000, 200};
  auto tex = std::make_shared<Texture>("white", 2, 2);
  tex->Fill(0xFFFFFFFFu);
  GameObject* g = world.CreateGameObject("Wide", &c->transform());
  g->AddComponent<RectTransform>()->sizeDelta = {1900, 100};
  g->transform().localRotation = QuatFromEuler({0, 0, 0.5f});  // not upright: drawn as triangles
  auto* img = g->AddComponent<Image>();
  img->sprite = Sprite::Whole("white", tex);
  img->color = Color{1, 0, 0, 1};
  const auto px = RenderToPixels(world, 2000, 200);
  ASSERT_EQ(px.size(), 2000u * 200 * 4);
  int red = 0, probes = 0;
  for (int x = 100; x <= 1900; x += 50, ++probes) {
    const uint8_t* p = &px[(100u * 2000 + x) * 4];
    red += p[0] > 240 && p[1] < 16 && p[2] < 16;
  }
  EXPECT_EQ(red, probes);
}

TEST(RenderToPixels, BadSizesGiveNothing) {
  World world;
  EXPECT_TRUE(RenderToPixels(world, 0, 10).empty());
  EXPECT_TRUE(RenderToPixels(world, 10, -1).empty());
  EXPECT_TRUE(RenderToPixels(world, 100000, 100000).empty());
  EXPECT_EQ(RenderToPixels(world, 3, 2).size(), 3u * 2 * 4) << "an empty World draws bars";
}

// Redrawing only what changed must leave the same pixels as drawing the whole frame afresh,
// and must draw nothing when nothing changed.
TEST_F(UiFixture, ChangedRectanglesGiveTheSamePictureAsAWholeFrame) {
  OffscreenTarget kept(200, 200);
  ASSERT_TRUE(kept.valid());
  Image* box = AddImage("Box", {-50, 50}, {30, 30});
  Image* veil = AddImage("Veil", {0, 0}, {120, 120}, Color{0, 1, 0, 0.5f});  // blends over the box
  auto* label = Add<Text>("Label", {40, -60}, {100, 40});
  label->text = "12";
  Image* ring = AddImage("Ring", {60, 60}, {40, 40});
  ring->type = Image::Type::Filled;
  ASSERT_EQ(kept.DrawChanged(world).size(), 1u) << "the first drawing is a whole frame";
  EXPECT_TRUE(kept.DrawChanged(world).empty()) << "nothing changed, nothing drawn";

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"move under the veil", [&] { box->transform().localPosition = {-20, 20, 0}; }},
      {"recolour", [&] { box->color = Color{1, 1, 0, 1}; }},
      {"longer text", [&] { label->text = "12345"; }},
      {"fill", [&] { ring->SetFill(0.3f); }},
      {"two far apart", [&] { box->transform().localPosition = {-80, -80, 0}; ring->SetFill(0.9f); }},
      {"hide", [&] { veil->SetEnabled(false); }},
      {"remove", [&] { world.Destroy(&box->gameObject()); }},
  };
  for (const Step& s : steps) {
    s.change();
    world.Step(1.0f / 60);
    const std::vector<PixelRect> rects = kept.DrawChanged(world);
    EXPECT_FALSE(rects.empty()) << s.what;
    Render();
    EXPECT_EQ(kept.ReadPixels(), px) << s.what;
  }
  // One small change redraws a small part of the frame.
  label->text = "7";
  const std::vector<PixelRect> rects = kept.DrawChanged(world);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_LT(rects[0].w * rects[0].h, 200 * 200 / 4);
}

// A 3D camera coming on later (the duel's AR camera once the tree base is there) shows at
// once, and from then on every frame is drawn whole: the 3D view changes without the
// interface knowing.
TEST_F(UiFixture, AThreeDCameraThatComesOnLaterIsDrawnAtOnceAndEveryFrame) {
  OffscreenTarget kept(200, 200);
  ASSERT_TRUE(kept.valid());
  ASSERT_EQ(kept.DrawChanged(world).size(), 1u);
  ASSERT_TRUE(kept.DrawChanged(world).empty());
  GameObject* cam = world.CreateGameObject("ARCam");
  cam->SetActive(false);
  cam->AddComponent<Camera3D>();
  world.Step(1.0f / 60);
  EXPECT_TRUE(kept.DrawChanged(world).empty()) << "no camera on yet";
  cam->SetActive(true);
  world.Step(1.0f / 60);
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<PixelRect> rects = kept.DrawChanged(world);
    ASSERT_EQ(rects.size(), 1u) << "frame " << frame;
    EXPECT_EQ(rects[0].w * rects[0].h, 200 * 200) << "frame " << frame;
    world.Step(1.0f / 60);
  }
}

// A canvas that turns and fills the screen leaves no bars on either shape of screen.
TEST_F(UiFixture, AScreenFittedCanvasTurnsAndLeavesNoBars) {
  canvas->referenceResolution = {100, 200};  // portrait design
  canvas->fit = Canvas::Fit::Screen;
  AddImage("Corner", {0, 0}, {20, 20});
  for (auto [sw, sh] : {std::pair{200, 400}, std::pair{400, 200}, std::pair{300, 200}}) {
    SCOPED_TRACE(testing::Message() << sw << "x" << sh);
    Screen& screen = world.Service<Screen>();  // as the host sets it
    screen.width = sw;
    screen.height = sh;
    Render(sw, sh);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{sw - 2, 1}, std::pair{1, sh - 2}, std::pair{sw - 2, sh - 2}})
      EXPECT_TRUE(Near(At(x, y), kBluePx)) << "the stretched background reaches the corner " << x << "," << y
                                           << ": " << Str(At(x, y));
    EXPECT_TRUE(Near(At(sw / 2, sh / 2), kRedPx));
  }
}

// What a mask's children draw stays inside the mask, with whole frames and with redrawn parts.
TEST_F(UiFixture, AMaskClipsItsChildrenOnlyAndFollowsThem) {
  GameObject* area = world.CreateGameObject("Area", &canvas->transform());
  area->AddComponent<RectTransform>()->sizeDelta = {100, 100};  // canvas x, y -50..50
  area->AddComponent<Image>()->color = Color{0, 1, 0, 1};
  area->AddComponent<RectMask>();
  Image* inside = Add<Image>("Inside", {40, 0}, {60, 20}, &area->transform());  // x 10..70: cut at 50
  inside->color = kRed;
  Image* outside = AddImage("Beside", {75, 75}, {20, 20});  // not under the mask
  Render();
  EXPECT_TRUE(Near(AtCanvas(45, 0), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(60, 0), kBluePx)) << "the child is cut at the mask's edge: " << Str(AtCanvas(60, 0));
  EXPECT_TRUE(Near(AtCanvas(75, 75), kRedPx)) << "what is not under the mask is not clipped";
  (void)outside;

  OffscreenTarget kept(200, 200);
  ASSERT_TRUE(kept.valid());
  (void)kept.DrawChanged(world);
  // Zoomed and moved, as a pinch does: still inside, in both ways of drawing.
  inside->transform().localScale = {3, 3, 1};
  inside->transform().localPosition = {-20, -30, 0};
  world.Step(1.0f / 60);
  EXPECT_FALSE(kept.DrawChanged(world).empty());
  Render();
  EXPECT_EQ(kept.ReadPixels(), px) << "redrawn parts clip as a whole frame does";
  EXPECT_TRUE(Near(AtCanvas(-45, -30), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(-70, -30), kBluePx)) << Str(AtCanvas(-70, -30));
  // The mask itself moves: the clip goes with it.
  area->transform().localPosition = {-40, 0, 0};
  world.Step(1.0f / 60);
  (void)kept.DrawChanged(world);
  Render();
  EXPECT_EQ(kept.ReadPixels(), px);
  EXPECT_TRUE(Near(AtCanvas(-85, -30), kRedPx));
  EXPECT_TRUE(Near(AtCanvas(20, -30), kBluePx)) << Str(AtCanvas(20, -30));
}

// A rounded face with a border keeps its corners round at any size: a pill's ends are half
// circles whether the pill is long, short, tall or squat.
TEST_F(UiFixture, ASlicedPillKeepsRoundEndsAtEverySize) {
  constexpr int kW = 64, kH = 32;
  constexpr float kR = 16;
  auto tex = std::make_shared<Texture>("pill", kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float cx = std::clamp(x + 0.5f, kR, kW - kR), cy = kH / 2.0f;
      const bool in = std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= kR;
      tex->SetPixel(x, y, in ? 0xFF0000FFu : 0x00000000u);
    }
  auto sprite = Sprite::Whole("pill", tex);
  sprite->border = glm::vec4(kR);
  Image* img = AddImage("Pill", {0, 0}, {10, 10}, Color{1, 1, 1, 1});
  img->sprite = sprite;
  struct Case {
    float w, h;
  } cases[] = {{180, 40}, {120, 60}, {64, 60}, {40, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    img->GetComponent<RectTransform>()->sizeDelta = {c.w, c.h};
    Render();
    // Ends round with radius half the shorter side, at the left (or the bottom, when tall).
    const bool tall = c.h > c.w;
    const float r = std::min(c.w, c.h) / 2;
    for (float f : {0.0f, 0.5f, 0.8f}) {
      // Along the end's axis: where the pill starts on a line f*r off its middle.
      const float expected = r - std::sqrt(r * r - f * r * f * r);  // distance from the end
      int first = -1;
      const int len = static_cast<int>(tall ? c.h : c.w);
      for (int i = 0; i < len && first < 0; ++i) {
        const float along = -len / 2.0f + i + 0.5f, across = f * r;
        const Rgb p = tall ? AtCanvas(across, along) : AtCanvas(along, across);
        if (p.r > 128 && p.b < 128) first = i;
      }
      EXPECT_NEAR(first, expected, 2.0f) << "line " << f << " of the radius, radius " << r;
    }
  }
}

}  // namespace
}  // namespace ys
