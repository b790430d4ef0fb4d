// screen_layout_test.cpp - the board scene on a phone, a phone at full size and a landscape
// window: no bars; the board inside the window, as large as the shape allows and clear of the
// seats, the top bar, the turn prompt and the pause control; the pause control large enough to
// tap; the pause menu's shade over the whole window; a zoomed board clipped to its area, in
// what is drawn and in what can be tapped.
#include "platform/ui/eventsystem.h"
#include "scenes/match_save.h"
#include "scenes/pause_menu.h"
#include "scenes/screen_layout.h"
#include "screen_fixture.h"
#include "shell/PinchZoom.h"

namespace ys::screens {
namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{540, 960}, {1080, 1920}, {1280, 720}};

// An upright box of screen pixels (origin bottom left).
struct Box {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  [[nodiscard]] glm::vec2 size() const { return hi - lo; }
  [[nodiscard]] bool Overlaps(const Box& o) const {
    constexpr float kSlack = 0.5f;  // edges that meet do not overlap
    return lo.x + kSlack < o.hi.x && o.lo.x + kSlack < hi.x && lo.y + kSlack < o.hi.y && o.lo.y + kSlack < hi.y;
  }
  [[nodiscard]] bool Inside(float w, float h) const { return lo.x > -0.5f && lo.y > -0.5f && hi.x < w + 0.5f && hi.y < h + 0.5f; }
  [[nodiscard]] bool Contains(glm::vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.lo.x << "," << b.lo.y << ")-(" << b.hi.x << "," << b.hi.y << ")";
}

Box ScreenBox(const ScreenWorld& s, const GameObject& g) {
  Box b;
  if (const auto* rt = g.GetComponent<RectTransform>())
    for (glm::vec2 c : rt->WorldCorners()) {
      const glm::vec2 p = s.CanvasToScreen(c);
      b.lo = glm::min(b.lo, p);
      b.hi = glm::max(b.hi, p);
    }
  return b;
}

// The first object of that name, shown or not.
GameObject* Any(World& w, const std::string& name) { return w.FindAny(name); }

// A four-player match against the computer, started with taps, on a screen of this size.
struct MatchScreen : ScreenWorld {
  explicit MatchScreen(Size z) : ScreenWorld(z.w, z.h) {
    StartMatch("Computer", 4, "Red");
    Run(10);
  }
  GameObject& board() { return *gm().GameBoardObj.get(); }
  // The drawn board picture: the "Art" under the board's picture area.
  GameObject& art() { return board().transform().Find("BoardImage")->Find("Art")->gameObject(); }
  GameObject& area() { return *Any(world(), scene::kBoardArea); }
};

const Rgb kBars{14, 14, 18};

TEST(ScreenLayout, TheBoardFillsItsPlaceClearOfTheSeatsAndControlsOnEveryShape) {
  for (Size z : kSizes) {
    SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
    MatchScreen s(z);
    const Box board = ScreenBox(s, s.art());
    const Box area = ScreenBox(s, s.area());
    EXPECT_TRUE(board.Inside(z.w, z.h)) << board;
    EXPECT_TRUE(area.Inside(z.w, z.h)) << area;
    // As large as the shape allows: the width of a portrait screen, the height of a landscape one.
    const bool wide = z.w > z.h;
    EXPECT_GE(wide ? board.size().y : board.size().x, 0.85f * (wide ? z.h : z.w)) << board;

    // Everything around the board stays clear of it and of its area (where a zoomed board shows).
    std::vector<std::string> around = {scene::kPauseButton, "MatchCoinIcon", "soundbtn", "RewardButton", "WheelButton",
                                       "MusicButton", "SoundButton", "WatchAdButton"};
    for (const char* seat : {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"}) around.push_back(seat);
    int checked = 0;
    for (const std::string& name : around) {
      GameObject* g = s.world().Find(name);
      if (!g || !g->activeInHierarchy()) continue;
      ++checked;
      const Box b = ScreenBox(s, *g);
      EXPECT_TRUE(b.Inside(z.w, z.h)) << name << " " << b;
      EXPECT_FALSE(b.Overlaps(area)) << name << " " << b << " under the board's area " << area;
    }
    EXPECT_GE(checked, 10) << "the seats, the pause control and the top bar are on screen";
    GameObject* prompt = s.world().Find(scene::kTurnPrompt);
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(ScreenBox(s, *prompt).Overlaps(area)) << "the turn prompt " << ScreenBox(s, *prompt);

    // The pause control is large enough for a finger.
    const Box pause = ScreenBox(s, *s.world().Find(scene::kPauseButton));
    EXPECT_GE(pause.size().x, 44);
    EXPECT_GE(pause.size().y, 44);

    // No bars: the scene reaches every edge of the window.
    const Picture pic = s.Draw();
    for (glm::vec2 p : {glm::vec2{1, 1}, glm::vec2{z.w - 2.0f, 1}, glm::vec2{1, z.h - 2.0f},
                        glm::vec2{z.w - 2.0f, z.h - 2.0f}, glm::vec2{1, z.h / 2.0f}, glm::vec2{z.w - 2.0f, z.h / 2.0f}})
      EXPECT_GT(Distance(pic.At(p), kBars), 12) << "bar colour at " << p.x << "," << p.y << ": " << pic.At(p);
  }
}

TEST(ScreenLayout, ThePauseMenuShadesTheWholeWindowAndFitsIt) {
  for (Size z : kSizes) {
    SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
    MatchScreen s(z);
    const Picture before = s.Draw();
    s.Tap(scene::kPauseButton);
    GameObject* panel = s.world().Find(scene::kPausePanel);
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    const Box shade = ScreenBox(s, panel->transform().Find("Shade")->gameObject());
    EXPECT_LE(shade.lo.x, 0.5f);
    EXPECT_LE(shade.lo.y, 0.5f);
    EXPECT_GE(shade.hi.x, z.w - 0.5f);
    EXPECT_GE(shade.hi.y, z.h - 0.5f);
    const Picture after = s.Draw();
    for (glm::vec2 p : {glm::vec2{2, 2}, glm::vec2{z.w - 3.0f, z.h / 2.0f}, glm::vec2{z.w / 2.0f, z.h - 3.0f}}) {
      const Rgb a = before.At(p), b = after.At(p);
      EXPECT_LT(b.r + b.g + b.b, (a.r + a.g + a.b) * 0.7f) << "not shaded at " << p.x << "," << p.y;
    }
    for (const char* control : {scene::kResumeButton, scene::kPauseRestartButton, scene::kRulesButton,
                                scene::kPauseHomeButton, "PauseMusicButton", "PauseSoundButton"}) {
      GameObject* g = s.world().Find(control);
      ASSERT_NE(g, nullptr) << control;
      EXPECT_TRUE(ScreenBox(s, *g).Inside(z.w, z.h)) << control << " " << ScreenBox(s, *g);
    }
  }
}

TEST(ScreenLayout, AZoomedBoardIsDrawnAndTappedOnlyInsideItsArea) {
  for (Size z : kSizes) {
    SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
    MatchScreen s(z);
    auto* zoom = s.board().GetComponent<PinchZoom>();
    ASSERT_NE(zoom, nullptr);
    GameObject* pivot = zoom->parentObject.get();
    ASSERT_NE(pivot, nullptr);
    // The largest zoom, panned to each end of its bounds in turn.
    pivot->transform().localScale = {zoom->MAXSCALE, zoom->MAXSCALE, 1};
    const glm::vec2 bound = zoom->ScreenSize * (zoom->MAXSCALE - 1);
    ASSERT_GT(bound.x, 0);
    int outsideTokens = 0;
    for (glm::vec2 pan : {glm::vec2{bound.x, bound.y}, glm::vec2{-bound.x, -bound.y}, glm::vec2{bound.x, -bound.y},
                          bound * 0.4f}) {
      SCOPED_TRACE(testing::Message() << "pan " << pan.x << "," << pan.y);
      s.board().transform().SetPosition({pan, 0});
      const Box area = ScreenBox(s, s.area());
      // What the board draws: the frame with it against the same frame without it.
      const Picture with = s.Draw();
      s.board().SetActive(false);
      const Picture without = s.Draw();
      s.board().SetActive(true);
      int leaked = 0, shown = 0;
      for (int y = 0; y < z.h; ++y)
        for (int x = 0; x < z.w; ++x) {
          const glm::vec2 p{x + 0.5f, y + 0.5f};
          const bool differs = Distance(with.At(p), without.At(p)) > 0;
          const bool outside = p.x < area.lo.x - 1 || p.x > area.hi.x + 1 || p.y < area.lo.y - 1 || p.y > area.hi.y + 1;
          leaked += differs && outside;
          shown += differs && !outside;
        }
      EXPECT_EQ(leaked, 0) << "pixels of the board outside its area " << area;
      EXPECT_GT(shown, z.w * z.h / 10) << "the zoomed board shows in its area";

      // A token drawn (were it not clipped) outside the area is not tapped there.
      for (int c = 0; c < 4; ++c)
        for (cookie* k : s.Tokens(c)) {
          const glm::vec2 p = s.ScreenOf(k->gameObject());
          if (area.Contains(p) || p.x < 0 || p.y < 0 || p.x >= z.w || p.y >= z.h) continue;
          ++outsideTokens;
          Graphic* hit = UiService::RaycastScreen(s.world(), p);
          EXPECT_TRUE(!hit || &hit->gameObject() != &k->gameObject()) << k->gameObject().name << " tapped outside";
        }
    }
    EXPECT_GT(outsideTokens, 0) << "the pans put some token outside the area";
  }
}

}  // namespace
}  // namespace ys::screens

namespace ys::screens {
namespace {

// "Continue" (shown while a match is saved) stands inside the window and clear of the title's
// box, the mode panel and the top bar on every shape (the title's letters run past its box:
// the landscape picture is what showed them under the button).
TEST(ScreenLayout, ContinueStandsClearOfTheTitleAndThePanelsOnEveryShape) {
  for (const Size z : kSizes) {
    SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h);
    ScreenWorld s(z.w, z.h);
    GameObject* cont = Any(s.world(), scene::kContinueButton);
    ASSERT_NE(cont, nullptr);
    cont->SetActive(true);
    s.Run(2);
    const Box b = ScreenBox(s, *cont);
    EXPECT_TRUE(b.Inside(static_cast<float>(z.w), static_cast<float>(z.h))) << b;
    for (const char* other : {"Title", "ModePanel", "coinIcon", "WheelButton", "RewardButton", "soundbtn", "MusicButton",
                              "SoundButton", "WatchAdButton"}) {
      GameObject* g = Any(s.world(), other);
      ASSERT_NE(g, nullptr) << other;
      EXPECT_FALSE(b.Overlaps(ScreenBox(s, *g))) << other << " " << ScreenBox(s, *g) << " and Continue " << b;
    }
  }
}

}  // namespace
}  // namespace ys::screens
