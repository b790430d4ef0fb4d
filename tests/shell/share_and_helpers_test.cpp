// The shell's sharing, instruction slides and one-line helpers, driven through a World.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/app.h"
#include "platform/app/clock.h"
#include "platform/app/share.h"
#include "platform/engine/engine.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/media/texture.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/temp_dir.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "shell/Device_Dataa.h"
#include "shell/InstructionPanelScript.h"
#include "shell/InterfaceHelpers.h"
#include "shell/Share.h"

using namespace ys;
namespace fs = std::filesystem;

namespace {

// One simulated frame at 60 frames per second. The tests advance the world by hand with this step,
// so nothing here depends on real time.
constexpr float kDt = 1.0f / 60;

// The canvas is laid out in 100 by 100 units whatever the screen size, so boxes below it are sized
// in those units and not in pixels.
GameObject* Canvas100(World& w) {
  GameObject* c = w.CreateGameObject("Canvas");
  c->AddComponent<Canvas>()->referenceResolution = {100, 100};
  c->AddComponent<RectTransform>()->sizeDelta = {100, 100};
  return c;
}

// The position is left at its default, and the tests rely on that: boxes of different sizes under
// one canvas overlap at its middle, and one made later lies over one made earlier.
GameObject* Box(World& w, const char* name, Transform* parent, glm::vec2 size, Color colour) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->AddComponent<RectTransform>()->sizeDelta = size;
  g->AddComponent<Image>()->color = colour;
  return g;
}

}  // namespace

// Blue background, red panel on top: the colour of the middle pixel tells whether the panel was
// hidden when the picture was taken. tmp is declared before the world, so the folder object
// outlives everything that writes into it.
TEST(Share, WritesAnRgbPictureNamedByLocalTimeWithoutThePanelAndSendsTheRequest) {
  TempDir tmp;
  World w;
  InstallHostServices(w);
  w.Service<Screen>().width = 60;
  w.Service<Screen>().height = 60;
  // 18:15:02 on 7 March 2026 in a zone one hour east of UTC.
  w.AddService(std::make_unique<Clock>(*DateTime::FromCivil({2026, 3, 7, 18, 15, 2}, 60)));
  AppOf(w).SetPersistentDataPath((fs::path(tmp.path()) / "data").string());
  GameObject* canvas = Canvas100(w);
  Box(w, "Background", &canvas->transform(), {100, 100}, {0, 0, 1, 1});
  GameObject* panel = Box(w, "UIPanel", &canvas->transform(), {60, 60}, {1, 0, 0, 1});
  auto* share = w.CreateGameObject("Share")->AddComponent<Share>();
  share->UIPanel = panel;
  // One frame runs before the press so that the components have started.
  w.Step(kDt);

  // The press only hides the panel. The picture is taken during the next step, which also shows
  // the panel again, so the state has to be checked both before and after that step.
  share->shareBtn();
  EXPECT_FALSE(panel->activeSelf()) << "hidden at once, for the frame being drawn";
  w.Step(kDt);
  EXPECT_TRUE(panel->activeSelf());

  const std::string path = (fs::path(tmp.path()) / "data" / "2026-03-07-181502.png").string();
  ASSERT_EQ(share->lastPath(), path);
  std::ifstream f(path, std::ios::binary);
  // 26 bytes reach just far enough: 8 of signature, 8 of chunk length and name, 4 each of width
  // and height, then bit depth at index 24 and colour type at index 25. The letters PNG start at
  // index 1 of the signature.
  std::string head(26, '\0');
  f.read(head.data(), 26);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<int>(head[25]), 2) << "colour type 2: RGB, no alpha";
  auto png = ReadPNG(path);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 60);
  const auto& px = png->pixels();
  // Row 30, column 30 of a picture 60 pixels wide, at four bytes a pixel: (1800 + 30) * 4 = 7320.
  // Offset 0 is red and offset 2 is blue, so 0 and 255 mean the background shows where the panel
  // would be.
  const size_t mid = (30 * 60 + 30) * 4;
  EXPECT_EQ(px[mid], 0) << "the panel is not in the picture";
  EXPECT_EQ(px[mid + 2], 255);

  // The cast to a reference throws if the world holds another kind of bridge, which fails the test
  // instead of reading a wrong object.
  auto& desk = dynamic_cast<DesktopShareBridge&>(ShareBridgeOf(w));
  ASSERT_EQ(desk.requests().size(), 1u);
  const ShareRequest& r = desk.requests()[0];
  EXPECT_EQ(r.action, "ACTION_SEND");
  EXPECT_EQ(r.stream, "file://" + path);
  EXPECT_EQ(r.type, "image/jpeg");
  EXPECT_NE(r.text.find("Yardstar"), std::string::npos);
  EXPECT_EQ(desk.lastNotice(), "Picture saved to " + path);

  // Two presses in the same second write the same name; the second replaces the first.
  share->shareBtn();
  w.Step(kDt);
  EXPECT_EQ(desk.requests().size(), 2u);
  // Counts the directory entries: two requests were sent, but one file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(tmp.path()) / "data"), fs::directory_iterator{}), 1);
}

TEST(Share, FileNamesUseTwoDigitFieldsAndTheTwentyFourHourClock) {
  EXPECT_EQ(Share::FileNameFor(*DateTime::FromCivil({2026, 1, 2, 3, 4, 5}, 0)), "2026-01-02-030405.png");
  // The offset is in minutes, so -300 is five hours west of UTC. The name takes the local fields
  // as they are, with no shift to UTC.
  EXPECT_EQ(Share::FileNameFor(*DateTime::FromCivil({2031, 12, 31, 23, 59, 59}, -300)), "2031-12-31-235959.png");
}

TEST(Share, WithoutAScreenGrabberThePanelComesBackAndNothingIsSent) {
  TempDir tmp;
  // InstallHostServices is not called in this test, and that is what leaves the world without a
  // way to grab the screen.
  World w;
  w.log().SetSink({});
  AppOf(w).SetPersistentDataPath(tmp.path());
  GameObject* panel = w.CreateGameObject("UIPanel");
  auto* share = w.CreateGameObject("Share")->AddComponent<Share>();
  share->UIPanel = panel;
  w.Step(kDt);
  share->shareBtn();
  w.Step(kDt);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(dynamic_cast<DesktopShareBridge&>(ShareBridgeOf(w)).requests().size(), 0u);
}

// The slide panel with six slides, its image and a skip button with a label below it.
struct Slides {
  // The pointers below refer to objects made in this world, so they are valid only as long as the
  // fixture is.
  World w;
  InstructionPanelScript* panel = nullptr;
  Image* image = nullptr;
  Text* skipLabel = nullptr;
  std::vector<std::shared_ptr<Sprite>> sprites;
  Slides() {
    w.log().SetSink({});
    GameObject* canvas = Canvas100(w);
    GameObject* p = w.CreateGameObject("FirstTimeInstruction", &canvas->transform());
    panel = p->AddComponent<InstructionPanelScript>();
    GameObject* screen = Box(w, "Screen", &p->transform(), {80, 80}, {1, 1, 1, 1});
    image = screen->GetComponent<Image>();
    GameObject* skip = Box(w, "Skip", &p->transform(), {30, 10}, {1, 1, 1, 1});
    GameObject* label = w.CreateGameObject("Label", &skip->transform());
    skipLabel = label->AddComponent<Text>();
    skipLabel->text = "Skip";
    // The sprites are empty because the tests compare only which pointer the image holds, never a
    // picture.
    for (int i = 0; i < 6; ++i) sprites.push_back(std::make_shared<Sprite>());
    panel->InstructionSprites = sprites;
    panel->InstructionScreenImage = screen;
    panel->SkipBtn = skip;
    panel->InstCounter = 3;  // set in the scene; Start puts it back to 0
    w.Step(kDt);
  }
};

TEST(InstructionPanel, NextAndPreviousWalkTheSlidesAndTheLastOneOffersClose) {
  Slides s;
  ASSERT_EQ(s.panel->InstCounter, 0);
  // Going back from the first slide must stay at 0, since a negative counter would index outside
  // the sprites.
  s.panel->Counterdecrease();
  EXPECT_EQ(s.panel->InstCounter, 0);
  EXPECT_EQ(s.image->sprite, s.sprites[0]);
  // With six slides, five presses go from index 0 to index 5. The label changes only on the fifth,
  // when the last slide appears.
  for (int press = 1; press <= 5; ++press) {
    s.panel->CounterIncrease();
    EXPECT_EQ(s.panel->InstCounter, press);
    EXPECT_EQ(s.image->sprite, s.sprites[static_cast<size_t>(press)]);
    EXPECT_EQ(s.skipLabel->text, press == 5 ? "Close" : "Skip") << "press " << press;
  }
  s.panel->CounterIncrease();
  EXPECT_EQ(s.panel->InstCounter, 5);
  s.panel->Counterdecrease();
  EXPECT_EQ(s.image->sprite, s.sprites[4]);
  EXPECT_EQ(s.skipLabel->text, "Close") << "going back does not change the text back";
}

TEST(InstructionPanel, SkippingHidesThePanelAndRemembersIt) {
  Slides s;
  // Building and starting the panel must not write the key; only skipping does.
  EXPECT_FALSE(s.w.Service<Prefs>().HasKey("FirstTime"));
  s.panel->SkipInstruction();
  EXPECT_FALSE(s.panel->gameObject().activeSelf());
  EXPECT_EQ(s.w.Service<Prefs>().GetString("FirstTime"), "FirstTime");
}

TEST(ShellHelpers, EscapeQuitsWhereverTheComponentIsActive) {
  World w;
  w.Service<Input>();
  GameObject* g = w.CreateGameObject("Quit");
  g->AddComponent<QuitOnEscapeOrBack>();
  g->SetActive(false);
  w.Service<Input>().InjectKey(Key::Escape, true);
  w.Step(kDt);
  EXPECT_FALSE(w.quitRequested()) << "an inactive component does nothing";
  // The key is released for a frame so that the next injection is a fresh press and not a key
  // still held down.
  w.Service<Input>().InjectKey(Key::Escape, false);
  w.Step(kDt);
  g->SetActive(true);
  w.Service<Input>().InjectKey(Key::Escape, true);
  w.Step(kDt);
  EXPECT_TRUE(w.quitRequested());
}

TEST(ShellHelpers, OnClickLoadsASceneByNameOrOpensOnlyWebAddresses) {
  World w;
  w.log().SetSink({});
  int built = 0;
  w.RegisterScene(0, "Menu", [](World&) {});
  w.RegisterScene(1, "TreeDuel", [&built](World&) { ++built; });
  w.LoadScene(0);
  w.Step(kDt);
  auto* c = w.CreateGameObject("Button")->AddComponent<OnClickLoadSomething>();
  struct Case { OnClickLoadSomething::ResourceTypeOption type; const char* what; size_t urls; int scenes; };
  using T = OnClickLoadSomething::ResourceTypeOption;
  // The counts are running totals over the whole table. The first row opens one address, and the
  // refused rows must leave it at 1. TreeDuel comes last because it leaves the scene the button
  // was made in, and c is not used after that.
  const Case cases[] = {{T::Web, "https://example.com/help", 1, 0},
                        {T::Web, "file:///etc/passwd", 1, 0},
                        {T::Web, "", 1, 0},
                        {T::Scene, "NoSuchScene", 1, 0},
                        {T::Scene, "TreeDuel", 1, 1}};
  for (const Case& k : cases) {
    c->ResourceTypeToLoad = k.type;
    c->ResourceToLoad = k.what;
    c->OnClick();
    w.Step(kDt);
    EXPECT_EQ(AppOf(w).openedUrls().size(), k.urls) << k.what;
    EXPECT_EQ(built, k.scenes) << k.what;
  }
  EXPECT_EQ(w.activeSceneName(), "TreeDuel");
}

// Refuses every hit: shows that a filter on an element lets taps through to what is below.
class RefuseAll : public Behaviour, public RaycastFilter {
 public:
  bool IsRaycastLocationValid(glm::vec2, const Camera*) const override { return false; }
};

TEST(ShellHelpers, RaycastFiltersDecideWhetherAnElementTakesTheHit) {
  World w;
  InstallHostServices(w);
  w.Service<Screen>().width = 100;
  w.Service<Screen>().height = 100;
  GameObject* canvas = Canvas100(w);
  GameObject* below = Box(w, "Below", &canvas->transform(), {100, 100}, {1, 1, 1, 1});
  GameObject* top = Box(w, "Top", &canvas->transform(), {40, 40}, {1, 1, 1, 1});
  auto* filter = top->AddComponent<IgnoreUiRaycastWhenInactive>();
  w.Step(kDt);
  EXPECT_TRUE(filter->IsRaycastLocationValid({50, 50}, nullptr));
  EXPECT_EQ(&UiService::RaycastScreen(w, {50, 50})->gameObject(), top);
  // Both filters now sit on Top. The first still accepts, so one refusal is enough to pass the hit
  // on to Below.
  top->AddComponent<RefuseAll>();
  EXPECT_EQ(&UiService::RaycastScreen(w, {50, 50})->gameObject(), below);
  top->SetActive(false);
  EXPECT_FALSE(filter->IsRaycastLocationValid({50, 50}, nullptr));
}

TEST(ShellHelpers, VoiceObjHidesItsObjectAndDebugTextLogs) {
  World w;
  w.log().Capture(true);
  GameObject* ui = w.CreateGameObject("VoiceUI");
  auto* voice = w.CreateGameObject("Voice")->AddComponent<VoiceObj>();
  voice->UI = ui;
  auto* dbg = w.CreateGameObject("Debug")->AddComponent<debug_text>();
  w.Step(kDt);
  EXPECT_FALSE(ui->activeSelf());
  // The method is found by its name as text, so renaming debug_t would break this call at run time
  // and not at compile time.
  EXPECT_TRUE(dbg->CallByName("debug_t", {std::string("pressed the share button")}));
  EXPECT_TRUE(w.log().Contains("pressed the share button"));
}

TEST(ShellHelpers, DeviceDataWritesFourLinesAndInventsNoIdentifier) {
  World w;
  w.log().Capture(true);
  w.Service<Screen>().renderer = "software";
  w.CreateGameObject("Device")->AddComponent<Device_Dataa>();
  w.Step(kDt);
  DeviceInfo d = AppOf(w).deviceInfo();
  // d is a copy, and the renderer name comes from Screen, so it is filled in here to build the
  // same lines the component logged.
  d.graphicsDeviceName = "software";
  const auto lines = Device_Dataa::Lines(d);
  for (const std::string& l : lines) EXPECT_TRUE(w.log().Contains(l)) << l;
  EXPECT_NE(lines[2].find("device identifier: unknown"), std::string::npos);
  EXPECT_NE(lines[3].find("software"), std::string::npos);
  EXPECT_NE(lines[3].find(std::to_string(d.processorCount)), std::string::npos);
}
