// game_over_test.cpp - the screen once a seat has won: the die cycle has stopped and no die
// moves or shows behind the panel, and the shade lies over every other control of the
// screen (the advert button included), taking every tap.
#include "screens/screen_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/media/animator.h"
#include "platform/media/audio.h"
#include "platform/media/texture.h"
#include "platform/ui/eventsystem.h"
#include "board/Player.h"
#include "scenes/tapper.h"

namespace ys::screens {
namespace {

// Plays the running match with the built-in tapper until the game-over panel shows; the
// tapper is then taken away so that nothing taps any more.
GameObject* PlayToGameOver(ScreenWorld& s) {
  auto* tapper = s.world().CreateGameObject("Tapper")->AddComponent<BuiltInTapper>();
  GameObject* panel = nullptr;
  const bool over = s.RunUntil([&] { return (panel = s.world().Find(scene::kGameOverPanel)) != nullptr; }, 200000);
  s.world().Destroy(&tapper->gameObject());
  s.Run(1);
  return over ? panel : nullptr;
}

// The seat plates of the seats in play (where the die and the rolling die are drawn).
std::vector<GameObject*> SeatsInPlay(ScreenWorld& s) {
  std::vector<GameObject*> out;
  for (const auto& seat : s.gm().AllPlayers)
    if (seat) out.push_back(seat.get());
  return out;
}

// Every pixel of the seat plates, in one list.
std::vector<int> SeatPixels(ScreenWorld& s, const Picture& pic) {
  std::vector<int> out;
  for (GameObject* seat : SeatsInPlay(s)) {
    const glm::vec3 c = seat->transform().position();
    const glm::vec2 a = s.CanvasToScreen({c.x - 210, c.y - 100}), b = s.CanvasToScreen({c.x + 210, c.y + 100});
    for (float y = a.y; y < b.y; y += 1)
      for (float x = a.x; x < b.x; x += 1) {
        const Rgb p = pic.At({x, y});
        out.push_back(p.r << 16 | p.g << 8 | p.b);
      }
  }
  return out;
}

size_t DiceSounds(ScreenWorld& s) {
  const auto& log = s.world().Service<AudioMixer>().playLog();
  return static_cast<size_t>(std::count(log.begin(), log.end(), "dice_rattle"));
}

TEST(GameOverScreen, TheDieCycleStopsAndNoDieShowsBehindThePanel) {
  ScreenWorld s(540, 960, 11);
  s.StartMatch("Computer", 2, "Yellow");
  GameObject* panel = PlayToGameOver(s);
  ASSERT_NE(panel, nullptr) << "the seeded match ends";
  DiceRoll& d = s.dice();
  const int turn = d.currentplayerindx;
  const size_t throws = DiceSounds(s);
  const Picture first = s.Draw();

  // Longer than every delay of the cycle: a computer's throw (2 s), a pass (1 s), the idle
  // ring (10 s).
  s.Run(11 * 60);
  EXPECT_FALSE(d.isRolling);
  EXPECT_EQ(d.currentplayerindx, turn) << "the turn does not pass after the match";
  EXPECT_EQ(DiceSounds(s), throws) << "no throw after the match";
  for (GameObject* seat : SeatsInPlay(s))
    EXPECT_FALSE(seat->transform().GetChildObject(0)->activeInHierarchy()) << seat->name << " rolling die";
  EXPECT_FALSE(d.die->gameObject().activeInHierarchy()) << "the die is put away";
  EXPECT_TRUE(SeatPixels(s, s.Draw()) == SeatPixels(s, first)) << "nothing moves on the seats behind the panel";

  // Play again: a fresh match with the same settings and its die, with no start screen.
  s.Tap(scene::kRestartButton);
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().isGameStart; }, 600));
  s.Run(5);
  EXPECT_EQ(s.gm().SelectedGameMode, "Computer");
  EXPECT_EQ(s.gm().numofplayerSelectedinGame, 2);
  EXPECT_EQ(s.gm().Selectedcolor, "Yellow");
  ASSERT_TRUE(s.dice().die);
  EXPECT_TRUE(s.dice().die->gameObject().activeInHierarchy());
  EXPECT_EQ(s.world().Find(scene::kGameOverPanel), nullptr);
}

// The seat that brought all four tokens home, by its place in the seat list (0..3).
int WinnerSeat(ScreenWorld& s) {
  const char* names[4] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};
  for (int i = 0; i < 4; ++i)
    if (GameObject* seat = s.world().Find(names[i]))
      if (seat->GetComponent<Player>()->numofcookieReachedHome == 4) return i;
  return -1;
}

TEST(GameOverScreen, TheCardSaysWhoWonInTheirColourAndTheStandings) {
  ScreenWorld s(540, 960, 5);
  s.StartMatch("Computer", 4, "Green");
  GameObject* panel = PlayToGameOver(s);
  ASSERT_NE(panel, nullptr) << "the seeded match ends";
  const int winner = WinnerSeat(s);
  ASSERT_GE(winner, 0);
  const std::string colour = s.world().Find(std::vector<std::string>{"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"}[winner])
                                 ->GetComponent<Player>()->SelectedColorcookie->name;
  const Text* headline = panel->transform().Find("Headline")->gameObject().GetComponent<Text>();
  const std::string expected = winner == 0 ? "You win!" : "Computer " + std::to_string(winner) + " (" + colour + ") wins";
  EXPECT_EQ(headline->text, expected);
  // The game's own line is still written where the game writes it.
  EXPECT_NE(panel->transform().GetChildObject(4)->GetComponent<Text>()->text.find("Win ...!!!"), std::string::npos);
  // Four seats: all of them ranked, the winner first.
  const std::string standings = panel->transform().Find("Standings")->gameObject().GetComponent<Text>()->text;
  EXPECT_EQ(standings.rfind("1st " + (winner == 0 ? std::string("You") : "Computer " + std::to_string(winner)), 0), 0u)
      << standings;
  for (const char* place : {"2nd ", "3rd ", "4th "}) EXPECT_NE(standings.find(place), std::string::npos) << standings;
  // The disc behind the winner's portrait shows in the winner's colour.
  GameObject* ring = panel->transform().Find("WinnerRing") ? &panel->transform().Find("WinnerRing")->gameObject() : nullptr;
  ASSERT_NE(ring, nullptr);
  const Rgb edge = s.Draw().At(s.ScreenOf(*ring) + glm::vec2(0, 49));  // between the portrait and the disc's rim
  EXPECT_TRUE(Near(edge, kColour[ColourIndex(colour)], 60)) << edge << " for " << colour;
  // The portrait carries the winner's colour-blind shape, as it did on the seat.
  Transform* badge = panel->transform().Find("WinnerPortrait")->Find("ShapeBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->gameObject().activeInHierarchy());
  EXPECT_EQ(badge->gameObject().GetComponent<Image>()->sprite, LoadGameArt(s.world()).shapeBadges[ColourIndex(colour)]);
  if (const char* d = std::getenv("YS_SHOTS")) WritePNG(std::string(d) + "/game_over.png", 540, 960, s.Draw().rgba);

  // The second control goes back to the start screen, with no match.
  s.Tap(scene::kStartScreenButton);
  s.Run(30);
  EXPECT_NE(s.world().Find(scene::kModeComputer), nullptr);
  EXPECT_FALSE(s.dice().isGameStart);
}

TEST(GameOverScreen, TheShadeLiesOverTheAdvertButtonAndTakesItsTaps) {
  ScreenWorld s(540, 960, 11);
  s.StartMatch("Computer", 2, "Yellow");
  GameObject* panel = PlayToGameOver(s);
  ASSERT_NE(panel, nullptr) << "the seeded match ends";
  GameObject* advert = s.world().Find("WatchAdButton");
  ASSERT_NE(advert, nullptr);
  const glm::vec2 at = s.ScreenOf(*advert);
  const Rgb shaded = s.Draw().At(at);
  Graphic* hit = UiService::RaycastScreen(s.world(), at);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject().name, "Shade");

  // The same screen without the panel: the button in its own colour.
  panel->SetActive(false);
  const Rgb bare = s.Draw().At(at);
  EXPECT_LT(shaded.r + shaded.g + shaded.b, (bare.r + bare.g + bare.b) / 2) << shaded << " over " << bare;
}

}  // namespace
}  // namespace ys::screens
