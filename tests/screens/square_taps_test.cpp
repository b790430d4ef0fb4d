// square_taps_test.cpp - taps on the board's squares through the game's own scene, as a finger
// gives them: anywhere on a movable token's square (or in the yard, with a six) moves it; a
// tap between two squares with movable tokens opens the chooser; a tap that means no movable
// token moves nothing; the cue round a movable token.
#include "screens/screen_fixture.h"

#include <set>

#include <glm/geometric.hpp>

#include "board/DiceScript.h"
#include "board/Player.h"
#include "scenes/movable_cue.h"
#include "scenes/pause_menu.h"
#include "scenes/square_chooser.h"
#include "scenes/token_taps.h"

namespace ys::screens {
namespace {

glm::vec2 At(const GameObject& g) { return CanvasOf(g); }
glm::vec2 SquareOf(const cookie& c, int index) { return CanvasOf(*c.path[static_cast<size_t>(index)]); }

// A board that plays scripted throws; the die and the squares are tapped as a finger would.
struct TapBoard {
  ScreenWorld s;
  DiceScript* script = nullptr;

  TapBoard(const std::string& mode, const std::string& colour) {
    script = s.world().AddService(std::make_unique<DiceScript>());
    s.StartMatch(mode, 2, colour);
  }
  World& w() { return s.world(); }
  DiceRoll& dice() { return s.dice(); }
  void TapCanvas(glm::vec2 p) { s.TapAt(s.CanvasToScreen(p)); }
  // The die waits for a person's tap.
  bool DieReady() {
    DiceRoll& d = dice();
    return s.RunUntil([&] { return d.CanThrow() && d.die && d.die->gameObject().GetComponent<Button>()->IsInteractable(); }, 900);
  }
  // The person with the turn throws `face` by a tap on the die; true once the throw waits.
  bool Throw(int face) {
    DiceRoll& d = dice();
    if (!DieReady()) return false;
    script->Push(face);
    s.TapAt(s.ScreenOf(d.die->gameObject()));
    return s.RunUntil([&] { return !d.isRolling && d.ThrowInPlay(); }, 600);
  }
  // Waits until no token walks and the throw has been spent or the turn has passed.
  bool Settle() {
    DiceRoll& d = dice();
    return s.RunUntil([&] { return !d.BoardBusy() && !d.ThrowInPlay() && !d.isRolling; }, 900);
  }
  std::vector<int> Places(int colour) {
    std::vector<int> out;
    for (cookie* c : s.Tokens(colour)) out.push_back(c->currentStepOnpath);
    return out;
  }
  // The centre of the colour's yard: the middle of its four slots, where no token stands.
  glm::vec2 YardMiddle(int colour) {
    glm::vec2 sum{0};
    for (cookie* c : s.Tokens(colour)) sum += SquareOf(*c, 0);
    return sum / 4.0f;
  }
  // True when no token's picture lies under the canvas point: a finger there misses them all.
  bool OnNoToken(glm::vec2 p) {
    for (int c = 0; c < 4; ++c)
      for (cookie* t : s.Tokens(c))
        if (t->gameObject().GetComponent<RectTransform>()->Contains(p)) return false;
    return true;
  }
  // The chooser of the board's tap area (it stands outside the board, over its clipped area).
  SquareChooser* Chooser() {
    return s.gm().GameBoardObj->transform().Find("TokenTaps")->gameObject().GetComponent<TokenTaps>()->chooser.get();
  }
};

// Far from the token's own picture, a tap on its square moves it; a tap in the yard brings a
// yard token out with a six; taps that mean no movable token move nothing. (With one token
// out the game moves it by itself on a throw that is not a six, so the misses are tried with
// two tokens out.)
TEST(SquareTaps, ATapAnywhereOnTheSquareOrInTheYardMovesTheToken) {
  TapBoard b("Computer", "Red");
  std::vector<cookie*> red = b.s.Tokens(board::kRed);
  ASSERT_TRUE(b.Throw(6));
  // The middle of the yard holds no token: the first yard token comes out all the same.
  b.TapCanvas(b.YardMiddle(board::kRed));
  ASSERT_TRUE(b.Settle());
  ASSERT_EQ(b.Places(board::kRed), (std::vector<int>{1, 0, 0, 0}));
  ASSERT_TRUE(b.Throw(6));
  // A corner of the square, outside the token's picture.
  const glm::vec2 corner = SquareOf(*red[0], 1) + glm::vec2(-30, 30);
  ASSERT_TRUE(b.OnNoToken(corner));
  b.TapCanvas(corner);
  ASSERT_TRUE(b.Settle());
  ASSERT_EQ(b.Places(board::kRed), (std::vector<int>{7, 0, 0, 0}));
  ASSERT_TRUE(b.Throw(6));
  b.TapCanvas(b.YardMiddle(board::kRed));
  ASSERT_TRUE(b.Settle());
  ASSERT_EQ(b.Places(board::kRed), (std::vector<int>{7, 1, 0, 0}));

  ASSERT_TRUE(b.Throw(2));  // the six throws again; both tokens out may take the two
  struct Miss {
    const char* what;
    glm::vec2 at;
  };
  const Miss misses[] = {
      {"the yard, without a six", b.YardMiddle(board::kRed)},
      {"the other seat's yard", b.YardMiddle(board::kYellow)},
      {"an empty square two along", SquareOf(*red[1], 3)},
      {"the square the throw would reach", SquareOf(*red[0], 9)},
  };
  for (const Miss& m : misses) {
    b.TapCanvas(m.at);
    b.s.Run(2);
    EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{7, 1, 0, 0})) << m.what;
    EXPECT_FALSE(b.dice().BoardBusy()) << m.what;
    EXPECT_TRUE(b.dice().ThrowInPlay()) << m.what << ": the throw still waits";
  }
  ASSERT_TRUE(b.OnNoToken(SquareOf(*red[1], 1) + glm::vec2(30, -30)));
  b.TapCanvas(SquareOf(*red[1], 1) + glm::vec2(30, -30));
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{7, 3, 0, 0}));
}

// Two tokens on one square have walked equally far: a tap there moves the first, no chooser.
// Two tokens of the seat one square apart, both movable: a tap beside the pair, on neither
// square, opens the chooser; a tap off it closes it and moves nothing; a choice moves the one
// chosen.
TEST(SquareTaps, ATapBetweenTwoMovableSquaresOpensTheChooser) {
  TapBoard b("Computer", "Red");
  std::vector<cookie*> red = b.s.Tokens(board::kRed);
  SquareChooser* chooser = b.Chooser();
  ASSERT_NE(chooser, nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(b.Throw(6));
    b.TapCanvas(b.YardMiddle(board::kRed));
    ASSERT_TRUE(b.Settle());
  }
  ASSERT_TRUE(b.Throw(1));
  ASSERT_EQ(b.Places(board::kRed), (std::vector<int>{1, 1, 0, 0}));
  ASSERT_TRUE(b.OnNoToken(SquareOf(*red[0], 1) + glm::vec2(20, -20))) << "beside the stack's small tokens";
  b.TapCanvas(SquareOf(*red[0], 1) + glm::vec2(20, -20));
  EXPECT_FALSE(chooser->isOpen());
  ASSERT_TRUE(b.Settle());
  ASSERT_EQ(b.Places(board::kRed), (std::vector<int>{2, 1, 0, 0}));
  b.script->Push(2);  // the computer's throw: it has nothing out, its turn passes
  ASSERT_TRUE(b.DieReady());
  ASSERT_EQ(b.script->taken(), 4u);
  ASSERT_TRUE(b.Throw(1));

  const glm::vec2 a = SquareOf(*red[1], 1), c = SquareOf(*red[0], 2);
  ASSERT_NEAR(glm::length(c - a), board::kCell, 0.5f) << "neighbouring squares";
  const glm::vec2 along = glm::normalize(c - a), across{-along.y, along.x};
  const glm::vec2 beside = (a + c) * 0.5f + across * 40.0f;

  ASSERT_TRUE(b.OnNoToken(beside));
  b.TapCanvas(beside);
  ASSERT_TRUE(chooser->isOpen());
  ASSERT_EQ(chooser->choices().size(), 2u);
  Transform* panel = chooser->transform().Find("Panel");
  ASSERT_NE(panel, nullptr);
  // One picture per token, captioned with what it has left to walk, in screen order.
  float lastX = -1e9f;
  for (int i = 0; i < 2; ++i) {
    Transform* choice = panel->Find("Choice" + std::to_string(i + 1));
    ASSERT_NE(choice, nullptr);
    const cookie* tok = chooser->choices()[static_cast<size_t>(i)]->GetComponent<cookie>();
    const std::string toGo = std::to_string(static_cast<int>(tok->path.size()) - 1 - tok->currentStepOnpath) + " to go";
    EXPECT_EQ(choice->Find("ToGo")->gameObject().GetComponent<Text>()->text, toGo);
    const float x = SquareOf(*tok, tok->currentStepOnpath).x;
    EXPECT_GE(x, lastX) << "left to right as their squares lie";
    lastX = x;
  }
  EXPECT_FALSE(panel->Find("Choice3")->gameObject().activeSelf());

  // Off the chooser: it closes and nothing moves.
  b.TapCanvas({0, -900});
  EXPECT_FALSE(chooser->isOpen());
  EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{2, 1, 0, 0}));
  EXPECT_TRUE(b.dice().ThrowInPlay());

  // Again, and this time the token one square behind is chosen.
  b.TapCanvas(beside);
  ASSERT_TRUE(chooser->isOpen());
  const int pick = chooser->choices()[0].get() == &red[1]->gameObject() ? 0 : 1;
  ASSERT_EQ(chooser->choices()[static_cast<size_t>(pick)].get(), &red[1]->gameObject());
  b.s.TapAt(b.s.ScreenOf(panel->Find("Choice" + std::to_string(pick + 1))->gameObject()));
  EXPECT_FALSE(chooser->isOpen());
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{2, 2, 0, 0}));
}

// At 540 x 960 a token's tap area reaches 22 points (44 canvas units) past its square's centre
// even onto a neighbouring square, and the board's pause control is 44 points or more.
TEST(SquareTaps, TapAreasAndThePauseControlAreAtLeast44PointsAcross) {
  TapBoard b("Computer", "Red");
  std::vector<cookie*> red = b.s.Tokens(board::kRed);
  ASSERT_TRUE(b.Throw(6));
  b.TapCanvas(b.YardMiddle(board::kRed));
  ASSERT_TRUE(b.Settle());
  ASSERT_TRUE(b.Throw(6));
  // On the next square along the track, 44 units from the token's square.
  const glm::vec2 from = SquareOf(*red[0], 1), next = SquareOf(*red[0], 2);
  const glm::vec2 at = from + glm::normalize(next - from) * 44.0f;
  ASSERT_TRUE(b.OnNoToken(at));
  b.TapCanvas(at);
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{7, 0, 0, 0}));

  GameObject* pause = b.w().Find(scene::kPauseButton);
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(pause->activeInHierarchy());
  const auto c = pause->GetComponent<RectTransform>()->WorldCorners();
  const glm::vec2 lo = b.s.CanvasToScreen(c[0]), hi = b.s.CanvasToScreen(c[2]);
  EXPECT_GE(hi.x - lo.x, 44.0f);
  EXPECT_GE(hi.y - lo.y, 44.0f);
}

// A seat that no longer has the turn keeps its tokens' buttons from its last throw; a tap on
// them moves nothing.
TEST(SquareTaps, ATapForASeatWithoutTheTurnMovesNothing) {
  TapBoard b("Local Multiplayer", "Red");
  ASSERT_TRUE(b.Throw(6));
  GameObject* redSeat = b.dice().CurrentSeat();
  // Red never taps: the turn times out and passes to Yellow.
  ASSERT_TRUE(b.s.RunUntil([&] { return b.dice().CurrentSeat() != redSeat; }, 900));
  b.TapCanvas(b.YardMiddle(board::kRed));
  for (cookie* c : b.s.Tokens(board::kRed)) b.TapCanvas(At(c->gameObject()));
  b.s.Run(30);
  EXPECT_EQ(b.Places(board::kRed), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_NE(b.dice().CurrentSeat(), redSeat);
  EXPECT_FALSE(b.dice().BoardBusy());
}

// The cue: a ring of white edged in dark round each movable token, at least a finger's size
// in a stack, pulsing while it waits, and gone once the token is tapped.
TEST(SquareTaps, TheMovableCuePulsesRoundEachMovableTokenUntilTapped) {
  for (int c = 0; c < 4; ++c) {
    const char* colour = board::kColourNames[c];
    TapBoard b("Computer", colour);
    std::vector<cookie*> mine = b.s.Tokens(c);
    const Picture before = b.s.Draw();
    ASSERT_TRUE(b.Throw(6)) << colour;
    GameObject* ring = mine[0]->transform().GetChildObject(1);
    ASSERT_TRUE(ring->activeSelf()) << colour;
    // Round the ring's white band there are dark and white pixels all the way round, on the
    // white court of the yard as on its colour.
    const float r = MovableCue::kBandRadius * ring->transform().lossyScale().x * ring->GetComponent<MovableCue>()->size;
    const glm::vec2 centre = At(mine[0]->gameObject());
    auto around = [&](const Picture& pic, bool (*pick)(Rgb)) {
      int n = 0;
      for (int k = 0; k < 32; ++k) {
        const glm::vec2 dir{std::cos(6.2831853f * k / 32), std::sin(6.2831853f * k / 32)};
        bool seen = false;
        for (float d = r - 5; d <= r + 6 && !seen; d += 0.5f) seen = pick(pic.At(b.s.CanvasToScreen(centre + d * dir)));
        n += seen;
      }
      return n;
    };
    auto dark = [](Rgb e) { return e.r + e.g + e.b < 200; };
    auto white = [](Rgb e) { return Whitish(e); };
    const Picture pic = b.s.Draw();
    EXPECT_GE(around(pic, dark), 30) << colour;
    EXPECT_GE(around(pic, white), 30) << colour;
    EXPECT_LE(around(before, dark), 2) << colour << ": no ring before the throw";
    // It pulses: over a second its size changes, at a handful of ticks, not every frame.
    std::set<float> sizes;
    int changes = 0;
    float last = ring->transform().lossyScale().x;
    for (int f = 0; f < 60; ++f) {
      b.s.Run(1);
      const float now = ring->transform().lossyScale().x;
      changes += now != last;
      last = now;
      sizes.insert(now);
    }
    EXPECT_GE(sizes.size(), 5u) << colour;
    EXPECT_LE(changes, 16) << colour << ": at the slow pace";
    b.TapCanvas(b.YardMiddle(c));
    b.s.Run(1);
    EXPECT_FALSE(ring->activeSelf()) << colour << ": tapped, the cue stops";
  }
}

// In a stack a token is drawn at 0.4; its ring stays at least the cue's least size.
TEST(SquareTaps, TheCueKeepsAFingersSizeRoundAStackedToken) {
  TapBoard b("Computer", "Red");
  std::vector<cookie*> red = b.s.Tokens(board::kRed);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(b.Throw(6));
    b.TapCanvas(b.YardMiddle(board::kRed));
    ASSERT_TRUE(b.Settle());
  }
  b.s.Run(30);  // the square lays the pair out
  ASSERT_NEAR(red[0]->transform().localScale.x, 0.4f, 1e-4f);
  ASSERT_TRUE(b.Throw(3));
  GameObject* ring = red[0]->transform().GetChildObject(1);
  ASSERT_TRUE(ring->activeSelf());
  b.s.Run(1);
  const MovableCue* cue = ring->GetComponent<MovableCue>();
  EXPECT_GE(ring->transform().lossyScale().x * cue->size, cue->least - 0.01f);
  EXPECT_GT(cue->least, 2 * 0.4f * 56) << "well past the shrunk token";
}

}  // namespace
}  // namespace ys::screens
