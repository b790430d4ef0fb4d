// host_test.cpp - the offscreen mode of the host, screen captures (headless and under the
// host, including the hide-wait-capture order a screenshot share uses), the title scene
// driven by injected mouse and touch input, and the window-to-screen conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "platform/host/offscreen.h"
#include "platform/host/screencapture.h"
#include "platform/host/screencoords.h"
#include "platform/host/titlescene.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the build tree for files a test writes.
fs::path TempDir(const std::string& name) {
  // The folder is emptied on each call, so a picture from an earlier run cannot make a test pass.
  // A second call with the same name also wipes what the first one held.
  fs::path d = fs::path(YS_BINARY_DIR) / "test-output" / "host" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

struct Rgb {
  int r, g, b;
};
// GetPixel packs red into the highest byte, then green, then blue; the lowest byte is dropped.
Rgb PixelOf(const Texture& t, int x, int y) {
  const uint32_t p = t.GetPixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}
// Green has to lead by a margin rather than match a value: (40, 160, 90) passes, while a grey such
// as (200, 200, 200) does not.
bool IsGreenish(Rgb c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 30; }

// Screen pixel (top-left origin, as in a PNG) of a canvas point on a w x h screen.
glm::ivec2 PngPoint(World& w, glm::vec2 canvasPoint, int width, int height) {
  // The scene must already be built when this is called, as the canvas is used without a null
  // check.
  const Canvas* c = w.FindObjectOfType<Canvas>();
  const glm::vec2 s = c->CanvasToScreen(canvasPoint, width, height);
  // Screen y grows upwards and PNG rows grow downwards: on a screen 500 high, y = 0.5 falls in row
  // 499.
  return {static_cast<int>(s.x), height - 1 - static_cast<int>(s.y)};
}

struct TitleWorld {
  World world;
  explicit TitleWorld(int width = 540, int height = 960) {
    world.log().SetSink({});
    InstallHostServices(world);
    world.Service<Screen>().width = width;
    world.Service<Screen>().height = height;
    RegisterTitleScene(world);
    // This just asks for the scene. A test has to Step the World or run the host before it can
    // find any of its objects.
    world.LoadScene(0);
  }
};

TEST(Offscreen, WritesTheLastFrameAsAnRgbPngOfTheAskedSize) {
  const fs::path dir = TempDir("offscreen");
  TitleWorld t;
  HostOptions opt;
  // Differs from the 540 x 960 that TitleWorld sets, so the checks below show that the host's
  // options win.
  opt.width = 300;
  opt.height = 500;
  opt.frames = 3;
  opt.offscreenPath = (dir / "title.png").string();
  ASSERT_EQ(Host::Run(t.world, opt), 0);
  EXPECT_EQ(t.world.time().frameCount, 3);
  EXPECT_EQ(t.world.Service<Screen>().width, 300);

  std::string err;
  auto png = ReadPNG(opt.offscreenPath, &err);
  ASSERT_TRUE(png) << err;
  EXPECT_EQ(png->width(), 300);
  EXPECT_EQ(png->height(), 500);
  // The green button, left of its label.
  const glm::ivec2 p = PngPoint(t.world, {-280, -260}, 300, 500);
  EXPECT_TRUE(IsGreenish(PixelOf(*png, p.x, p.y)));
  // Stored as RGB: 3 channels in the PNG header (byte 25 is the colour type, 2 = RGB).
  std::FILE* f = std::fopen(opt.offscreenPath.c_str(), "rb");
  ASSERT_TRUE(f);
  // The signature takes 8 bytes, the length and type of the first chunk 8, and width and height 4
  // each, which puts the bit depth at byte 24.
  unsigned char head[26] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  EXPECT_EQ(head[24], 8);  // bit depth
  EXPECT_EQ(head[25], 2);
}

TEST(Offscreen, RejectsWhatItCannotDo) {
  TitleWorld t;
  HostOptions opt;
  // TempDir creates the outer folder but not the one inside it, so the file cannot be opened.
  opt.offscreenPath = (TempDir("offscreen-bad") / "no-such-folder" / "x.png").string();
  EXPECT_EQ(Host::Run(t.world, opt), 1) << "an unwritable path is reported, not passed over";
  // From here the path can be written, so a failure comes from the frame count or the width.
  opt.offscreenPath = (TempDir("offscreen-bad") / "x.png").string();
  opt.frames = 0;
  EXPECT_EQ(Host::Run(t.world, opt), 1);
  // Back to a valid count, which leaves the width as the one bad value.
  opt.frames = 1;
  opt.width = 0;
  EXPECT_EQ(Host::Run(t.world, opt), 1);
  EXPECT_FALSE(fs::exists(opt.offscreenPath));
}

// Hides a panel, waits for the end of the frame, captures, shows the panel again: the
// order of a screenshot share.
class HideAndCapture : public Behaviour {
 public:
  Ref<GameObject> panel;
  std::string path;
  int results = 0;
  bool ok = false;
  // StartCoroutine finds the routine by this name.
  HideAndCapture() { ExposeRoutine("Snap", &HideAndCapture::Snap); }
  Coroutine Snap() {
    panel->SetActive(false);
    // The hide must come before the frame is drawn and the capture after it. Without this wait the
    // capture would be asked for before the frame with the hidden panel is complete.
    co_await WaitForEndOfFrame{};
    // ok is the immediate return value, while results counts successful callbacks, so a failed
    // write leaves it at 0. The callback holds this, so the behaviour must still be alive when it
    // runs.
    ok = CaptureScreenshot(world(), path, [this](bool r) { results += r ? 1 : 0; });
    panel->SetActive(true);
  }
};

// A canvas with a blue background and a red panel in the middle; the capturer beside it.
HideAndCapture* BuildCaptureScene(World& w) {
  GameObject* c = w.CreateGameObject("Canvas");
  c->AddComponent<Canvas>()->referenceResolution = {100, 100};
  c->AddComponent<RectTransform>()->sizeDelta = {100, 100};
  GameObject* bg = w.CreateGameObject("Background", &c->transform());
  // Stretched with a sizeDelta of 0, the background takes its parent's full size, so blue shows
  // wherever the panel does not.
  bg->AddComponent<RectTransform>()->stretch = true;
  bg->GetComponent<RectTransform>()->sizeDelta = {0, 0};
  bg->AddComponent<Image>()->color = Color{0, 0, 1, 1};
  GameObject* panel = w.CreateGameObject("UIPanel", &c->transform());
  // Half the canvas size and centred, so it covers the middle pixel that the tests read.
  panel->AddComponent<RectTransform>()->sizeDelta = {50, 50};
  panel->AddComponent<Image>()->color = Color{1, 0, 0, 1};
  auto* cap = w.CreateGameObject("Share")->AddComponent<HideAndCapture>();
  cap->panel = panel;
  return cap;
}

TEST(ScreenCapture, EndOfFrameCaptureLeavesOutTheHiddenPanelHeadlessAndHosted) {
  // The same scene and routine must give the same capture whether the host draws the frames or the
  // World is merely stepped.
  for (bool hosted : {false, true}) {
    const fs::path dir = TempDir(hosted ? "capture-hosted" : "capture-headless");
    World world;
    world.log().SetSink({});
    InstallHostServices(world);
    world.Service<Screen>().width = 120;
    world.Service<Screen>().height = 80;
    HideAndCapture* cap = BuildCaptureScene(world);
    cap->path = (dir / "shot.png").string();
    world.Step(1.0f / 60);
    cap->StartCoroutine("Snap");
    if (hosted) {
      HostOptions opt;
      opt.width = 120;
      opt.height = 80;
      // The capture needs a frame with the panel hidden, and the last frame has to be drawn after
      // the panel is back.
      opt.frames = 2;
      opt.offscreenPath = (dir / "frame.png").string();
      ASSERT_EQ(Host::Run(world, opt), 0);
    } else {
      // With no host drawing, a single Step must be enough to reach the end of the frame and write
      // the file.
      world.Step(1.0f / 60);
    }
    EXPECT_TRUE(cap->ok);
    EXPECT_EQ(cap->results, 1);
    EXPECT_TRUE(world.Find("UIPanel")->activeSelf()) << "the panel comes back";
    auto png = ReadPNG(cap->path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 120);
    EXPECT_EQ(png->height(), 80);
    // The centre of the 120 x 80 picture: blue when the panel is hidden, red when it shows.
    const Rgb mid = PixelOf(*png, 60, 40);
    EXPECT_EQ(mid.r, 0) << "the panel was hidden for the capture";
    EXPECT_EQ(mid.b, 255);
    if (hosted) {  // the frame written at the end shows the panel again
      auto frame = ReadPNG((dir / "frame.png").string());
      ASSERT_TRUE(frame);
      EXPECT_EQ(PixelOf(*frame, 60, 40).r, 255);
    }
  }
}

// Asks for a capture from Update, before the host has drawn the frame.
class CaptureInUpdate : public Behaviour {
 public:
  std::string path;
  // The frame on which Update makes its one request; it returns early on the others.
  int64_t askAt = 2;
  int done = 0;
  bool outcome = false;
  bool accepted = false;
  void Update() override {
    if (world().time().frameCount != askAt) return;
    // accepted tells that the request was taken, and outcome how the write ended. They are kept
    // apart because here the file is written after this call has returned.
    accepted = CaptureScreenshot(world(), path, [this](bool r) {
      ++done;
      outcome = r;
    });
  }
};

TEST(ScreenCapture, HostWritesARequestMadeBeforeDrawingOnceTheFrameIsDrawn) {
  const fs::path dir = TempDir("capture-queued");
  World world;
  world.log().SetSink({});
  // The returned capturer is not needed: Snap is never started, so the panel stays visible.
  BuildCaptureScene(world);
  auto* asker = world.CreateGameObject("Asker")->AddComponent<CaptureInUpdate>();
  asker->path = (dir / "queued.png").string();
  HostOptions opt;
  opt.width = 64;
  opt.height = 48;
  // The request comes on frame 2, so two more frames follow in which a callback run twice would
  // show up in done.
  opt.frames = 4;
  opt.offscreenPath = (dir / "frame.png").string();
  ASSERT_EQ(Host::Run(world, opt), 0);
  EXPECT_TRUE(asker->accepted);
  EXPECT_EQ(asker->done, 1);
  EXPECT_TRUE(asker->outcome);
  auto png = ReadPNG(asker->path);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 64);
  EXPECT_EQ(PixelOf(*png, 32, 24).r, 255) << "the panel shows in that frame";
}

TEST(ScreenCapture, AFailedWriteIsReportedAsAFailure) {
  World world;
  world.log().SetSink({});
  BuildCaptureScene(world);
  // A valid size, so that the missing folder is what makes the write fail.
  world.Service<Screen>().width = 10;
  world.Service<Screen>().height = 10;
  int calls = 0;
  // Starts as true, so the false expected below can come from nowhere but the callback.
  bool result = true;
  const std::string path = (TempDir("capture-fail") / "missing" / "x.png").string();
  EXPECT_FALSE(CaptureScreenshot(world, path, [&](bool r) {
    ++calls;
    result = r;
  }));
  // No Step lies between the request and this check, so the failure must be reported before
  // CaptureScreenshot returns.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result);
  // A screen without width cannot be captured, even with a path that can be written. This call
  // also leaves out the callback, which is optional.
  world.Service<Screen>().width = 0;
  EXPECT_FALSE(CaptureScreenshot(world, (TempDir("capture-fail") / "y.png").string()));
}

TEST(TitleScene, ButtonClickedByInjectedMouseAndTouchCountsTapsAndClicks) {
  TitleWorld t;
  t.world.Step(1.0f / 60);  // the scene loads
  GameObject* button = t.world.Find("Button");
  ASSERT_TRUE(button);
  Text* label = button->transform().Find("Label")->gameObject().GetComponent<Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Tap me");
  const Canvas* canvas = t.world.FindObjectOfType<Canvas>();
  // 200 units right of the button's centre, inside its half width of 320. The point at y = 700
  // below is far above the button.
  const glm::vec2 onButton = canvas->CanvasToScreen(glm::vec2(button->transform().position()) + glm::vec2(200, 0), 540, 960);
  const glm::vec2 offButton = canvas->CanvasToScreen({0, 700}, 540, 960);
  Input& in = t.world.Service<Input>();

  // Press and release get a Step each, so that the button sees them in separate frames. The
  // pointer is moved before each of them, which lets down and up be different places.
  auto click = [&](glm::vec2 down, glm::vec2 up) {
    in.InjectMouseMove(down);
    in.InjectMouseButton(0, true);
    t.world.Step(1.0f / 60);
    in.InjectMouseMove(up);
    in.InjectMouseButton(0, false);
    t.world.Step(1.0f / 60);
  };
  click(onButton, onButton);
  EXPECT_EQ(label->text, "Tapped 1");
  click(onButton, onButton);
  EXPECT_EQ(label->text, "Tapped 2");
  click(offButton, offButton);
  click(onButton, offButton);  // released elsewhere: not a click
  EXPECT_EQ(label->text, "Tapped 2");

  in.InjectTouch(0, TouchPhase::Began, onButton);
  t.world.Step(1.0f / 60);
  // The finger lifts in a later frame than it landed, as with the mouse, and the tap joins the
  // same count.
  in.InjectTouch(0, TouchPhase::Ended, onButton);
  t.world.Step(1.0f / 60);
  EXPECT_EQ(label->text, "Tapped 3");

  int clicks = 0;
  // Adds 1 for each log entry named click. Two mouse clicks and one touch make 3, so the misses
  // were silent as well as uncounted.
  for (const auto& name : t.world.Service<AudioMixer>().playLog()) clicks += name == "click";
  EXPECT_EQ(clicks, 3);
}

TEST(TitleScene, TheNewLabelIsWhatGetsDrawn) {
  TitleWorld t(270, 480);
  // Builds the scene, so that the first picture already shows the button with its first label.
  t.world.Step(1.0f / 60);
  const auto before = RenderToPixels(t.world, 270, 480);
  // Presses the button directly, with no Step and no pointer input, so the label is what differs
  // between the two pictures.
  t.world.Find("Button")->GetComponent<Button>()->Press();
  const auto after = RenderToPixels(t.world, 270, 480);
  ASSERT_EQ(before.size(), after.size());
  // Only pixels inside the button's rectangle change.
  const Canvas* c = t.world.FindObjectOfType<Canvas>();
  // The button's corners in screen pixels, with y growing upwards.
  const glm::vec2 lo = c->CanvasToScreen({-320, -360}, 270, 480), hi = c->CanvasToScreen({320, -160}, 270, 480);
  int changedIn = 0, changedOut = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 270; ++x) {
      // Four bytes a pixel, row by row: x = 2, y = 1 starts at (270 + 2) * 4 = 1088. The fourth
      // byte is left out of the comparison.
      const size_t i = (static_cast<size_t>(y) * 270 + x) * 4;
      if (before[i] == after[i] && before[i + 1] == after[i + 1] && before[i + 2] == after[i + 2]) continue;
      // Row 0 is the top of the picture, so y is turned over before it is compared with the
      // corners: row 0 gives 480 and row 479 gives 1.
      const float sy = 480.0f - y;
      const bool in = x >= lo.x && x <= hi.x && sy >= lo.y && sy <= hi.y;
      (in ? changedIn : changedOut)++;
    }
  // Some dozens of changed pixels are required, so a label that is not redrawn fails here.
  EXPECT_GT(changedIn, 50);
  EXPECT_EQ(changedOut, 0);
}

TEST(ScreenCoords, WindowPointsAndTouchesBecomeBottomLeftPixels) {
  struct Case {
    glm::vec2 point;
    glm::ivec2 window, output;
    glm::vec2 expect;
  };
  const Case cases[] = {
      {{0, 0}, {100, 200}, {100, 200}, {0.5f, 199.5f}},       // top-left pixel
      {{99, 199}, {100, 200}, {100, 200}, {99.5f, 0.5f}},     // bottom-right pixel
      {{10, 20}, {100, 200}, {200, 400}, {21.0f, 359.0f}},    // high-DPI: two pixels a point
      {{50, 50}, {0, 0}, {100, 100}, {50.5f, 49.5f}},         // a window of no size: 1:1
  };
  for (const Case& c : cases) {
    // The point is moved to the middle of its pixel, scaled, then turned over: for {10, 20} at two
    // pixels a point, x is 10.5 * 2 = 21 and y is 400 - 20.5 * 2 = 359.
    const glm::vec2 s = WindowPointToScreen(c.point, c.window, c.output);
    EXPECT_FLOAT_EQ(s.x, c.expect.x);
    EXPECT_FLOAT_EQ(s.y, c.expect.y);
  }
  EXPECT_EQ(TouchToScreen({0, 0}, {200, 100}), glm::vec2(0, 100));
  // Touches come as fractions of the screen from the top left, with no half pixel added: 0.25 *
  // 200 = 50 and (1 - 0.75) * 100 = 25.
  EXPECT_EQ(TouchToScreen({0.25f, 0.75f}, {200, 100}), glm::vec2(50, 25));
  EXPECT_EQ(TouchToScreen({1.5f, -1}, {200, 100}), glm::vec2(200, 100)) << "clamped to the screen";
}

TEST(ScreenCoords, FingerIdsAreSmallAndReusedLowestFirst) {
  // Maps whatever ids the system gives, large or negative, to small ones starting at 0.
  FingerIds ids;
  EXPECT_EQ(ids.Acquire(9001), 0);
  EXPECT_EQ(ids.Acquire(-5), 1);
  EXPECT_EQ(ids.Acquire(9001), 0) << "a known finger keeps its id";
  EXPECT_EQ(ids.Acquire(77), 2);
  // Release returns the small id it frees, so the caller can still say which finger was lifted.
  EXPECT_EQ(ids.Release(-5), 1);
  EXPECT_EQ(ids.Find(-5), -1);
  EXPECT_EQ(ids.Release(-5), -1) << "a finger that is not down";
  EXPECT_EQ(ids.Acquire(123), 1) << "the lowest free id";
  // 9001, 77 and 123 are down; asking again for 9001 did not count it twice.
  EXPECT_EQ(ids.down(), 3u);
}

}  // namespace
}  // namespace ys
