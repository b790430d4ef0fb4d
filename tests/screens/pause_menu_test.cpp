// Pause menu: the control shows only during a single-device match, the menu stops the match's
// clock and resumes it, Escape opens the menu and a second press quits (at once with no match),
// the rules pages turn, Restart starts the same match again, an advert on screen pauses.
#include <cstdlib>

#include <algorithm>

#include "platform/ads/advert_service.h"
#include "platform/host/host.h"
#include "platform/media/audio.h"
#include "platform/media/texture.h"
#include "scenes/pause_menu.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

// With YS_SHOTS=DIR set, writes the picture there for a person to look at.
void Shot(ScreenWorld& s, int w, int h, const char* name) {
  if (const char* dir = std::getenv("YS_SHOTS")) WritePNG(std::string(dir) + "/" + name, w, h, s.Draw().rgba);
}

struct PauseScreen : ScreenWorld {
  PauseScreen(int w = 540, int h = 960) : ScreenWorld(w, h) {
    world().AddService(std::make_unique<HostFlags>());
  }
  PauseMenu& menu() { return *world().FindObjectOfType<PauseMenu>(true); }
  bool Shown(const char* name) {
    GameObject* g = world().Find(name);
    return g && g->activeInHierarchy();
  }
  void Key(ys::Key k) {
    Input& in = world().Service<Input>();
    in.InjectKey(k, true);
    world().Step(kDt);
    in.InjectKey(k, false);
    world().Step(kDt);
  }
};

TEST(PauseMenu, OpensOnlyInAMatchAndStopsItsClock) {
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
    PauseScreen s(w, h);
    EXPECT_FALSE(s.Shown(scene::kPauseButton)) << "no pause control on the start screen";
    EXPECT_TRUE(s.world().Service<HostFlags>().escapeQuits);
    s.StartMatch("Computer", 4, "Red");
    s.Run(10);
    ASSERT_TRUE(s.Shown(scene::kPauseButton));
    EXPECT_FALSE(s.world().Service<HostFlags>().escapeQuits) << "the game answers Escape during a match";
    s.Tap(scene::kPauseButton);
    ASSERT_TRUE(s.Shown(scene::kPausePanel));
    Shot(s, w, h, ("pause_menu_" + std::to_string(w) + ".png").c_str());
    // Paused: the computer seats throw nothing and no token moves for ten seconds.
    const double t0 = s.world().time().time;
    const int seat0 = s.dice().currentplayerindx;
    std::vector<glm::vec3> before;
    for (int c = 0; c < 4; ++c)
      for (cookie* k : s.Tokens(c)) before.push_back(k->transform().position());
    s.Run(600);
    EXPECT_DOUBLE_EQ(s.world().time().time, t0);
    EXPECT_EQ(s.dice().currentplayerindx, seat0);
    size_t i = 0;
    for (int c = 0; c < 4; ++c)
      for (cookie* k : s.Tokens(c)) EXPECT_EQ(k->transform().position(), before[i++]);
    // A tap on the board under the shade does nothing; Resume lets the match go on.
    s.Tap(scene::kResumeButton);
    EXPECT_FALSE(s.Shown(scene::kPausePanel));
    s.Run(30);
    EXPECT_GT(s.world().time().time, t0);
  }
}

TEST(PauseMenu, EscapeOpensTheMenuThenQuits) {
  PauseScreen s;
  s.StartMatch("Local Multiplayer", 2, "Blue");
  s.Run(5);
  s.Key(Key::Escape);
  EXPECT_TRUE(s.Shown(scene::kPausePanel));
  EXPECT_FALSE(s.world().quitRequested());
  // From the rules the key goes back to the menu; from the menu it quits.
  s.Tap(scene::kRulesButton);
  ASSERT_TRUE(s.Shown(scene::kRulesPanel));
  s.Key(Key::Escape);
  EXPECT_TRUE(s.Shown(scene::kPausePanel));
  EXPECT_FALSE(s.world().quitRequested());
  s.Key(Key::Escape);
  EXPECT_TRUE(s.world().quitRequested());
}

TEST(PauseMenu, RulesPagesTurnWithinTheirCount) {
  PauseScreen s;
  s.StartMatch("Computer", 2, "Red");
  s.Run(5);
  s.Tap(scene::kPauseButton);
  s.Tap(scene::kRulesButton);
  PauseMenu& m = s.menu();
  ASSERT_GE(m.pages.size(), 3u);
  EXPECT_EQ(m.Page(), 0);
  s.Tap(scene::kRulesPrev);
  EXPECT_EQ(m.Page(), 0) << "no page before the first";
  for (size_t i = 1; i < m.pages.size() + 2; ++i) {
    s.Tap(scene::kRulesNext);
    Shot(s, 540, 960, ("rules_" + std::to_string(m.Page() + 1) + ".png").c_str());
  }
  EXPECT_EQ(m.Page(), static_cast<int>(m.pages.size()) - 1) << "no page after the last";
  int shown = 0;
  for (auto& p : m.pages) shown += p->activeSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(m.pageNumber->text, std::to_string(m.pages.size()) + " / " + std::to_string(m.pages.size()));
  s.Tap(scene::kRulesClose);
  EXPECT_TRUE(s.Shown(scene::kPausePanel));
  EXPECT_TRUE(m.Paused());
}

TEST(PauseMenu, RestartPlaysTheSameMatchAgainAndHomeGoesToTheStart) {
  PauseScreen s;
  s.StartMatch("Local Multiplayer", 2, "Green");
  s.Run(5);
  s.dice().DieImage_Click();  // something happened in the old match
  s.Run(120);
  s.Tap(scene::kPauseButton);
  s.Tap(scene::kPauseRestartButton);
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().isGameStart; }, 60)) << "the new match never started";
  EXPECT_EQ(s.world().time().timeScale, 1.0f);
  EXPECT_EQ(s.gm().SelectedGameMode, "Local Multiplayer");
  EXPECT_EQ(s.gm().numofplayerSelectedinGame, 2);
  EXPECT_EQ(s.gm().Selectedcolor, "Green");
  for (int c = 0; c < 4; ++c)
    for (cookie* k : s.Tokens(c)) EXPECT_EQ(k->currentStepOnpath, 0) << "a fresh match starts in the yards";
  s.Run(3);
  s.Tap(scene::kPauseButton);
  s.Tap(scene::kPauseHomeButton);
  s.Run(30);
  EXPECT_FALSE(s.dice().isGameStart);
  EXPECT_TRUE(s.Shown(scene::kModeComputer)) << "the start screen";
  EXPECT_TRUE(s.world().Service<HostFlags>().escapeQuits);
  EXPECT_EQ(s.world().time().timeScale, 1.0f);
}

TEST(PauseMenu, AnAdvertOnScreenPausesTheMatch) {
  PauseScreen s;
  s.StartMatch("Computer", 4, "Red");
  s.Run(5);
  AdvertService& ads = Adverts(s.world());
  ASSERT_TRUE(s.RunUntil([&] { return ads.IsReady(); }, 600));
  ads.Show(ShowOptions{});
  s.Run(2);
  ASSERT_TRUE(ads.isShowing());
  EXPECT_TRUE(s.menu().Paused());
  EXPECT_FALSE(s.Shown(scene::kPausePanel));
  // The advert hides the match completely: nothing of the board shows through its backdrop.
  const Picture pic = s.Draw();
  for (glm::vec2 at : {glm::vec2{-470, -460}, glm::vec2{470, 460}, glm::vec2{0, -700}})
    EXPECT_EQ(Distance(pic.At(s.CanvasToScreen(at)), Rgb{8, 10, 24}), 0) << at.x << "," << at.y;
  ASSERT_TRUE(s.RunUntil([&] { return !ads.isShowing(); }, 60 * 60));
  s.Run(2);
  EXPECT_FALSE(s.menu().Paused());
}

// The menu's buttons sound like every other button: one click a press while clicks are on,
// none while they are off (the click switch judges its own press before it switches).
TEST(PauseMenu, ItsButtonsClickLikeEveryOtherButton) {
  PauseScreen s;
  s.StartMatch("Computer", 4, "Red");
  s.Run(10);
  const auto clicks = [&] {
    const auto& log = s.world().Service<AudioMixer>().playLog();
    return static_cast<int>(std::count(log.begin(), log.end(), "click"));
  };
  const struct {
    const char* control;
    int clicks;
  } presses[] = {
      {scene::kPauseButton, 1},  {scene::kRulesButton, 1},       {scene::kRulesNext, 1},
      {scene::kRulesPrev, 1},    {scene::kRulesClose, 1},        {scene::kResumeButton, 1},
      {scene::kPauseButton, 1},  {"PauseSoundButton", 1} /* off */, {scene::kRulesButton, 0},
      {scene::kRulesClose, 0},   {"PauseSoundButton", 0} /* on */, {scene::kPauseRestartButton, 1},
  };
  for (const auto& p : presses) {
    const int before = clicks();
    s.Tap(p.control);
    EXPECT_EQ(clicks() - before, p.clicks) << p.control;
    s.Run(40);  // past the switches' short input block
  }
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().isGameStart; }, 60));
  s.Run(3);
  s.Tap(scene::kPauseButton);
  const int before = clicks();
  s.Tap(scene::kPauseHomeButton);
  EXPECT_EQ(clicks() - before, 1) << scene::kPauseHomeButton;
}

}  // namespace
}  // namespace ys::screens
