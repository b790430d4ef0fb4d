// screens_test.cpp - the game as a player sees it, drawn offscreen: the start screen, the
// board after set-up for every colour (turned to the local colour, seats coloured), the
// two-player board (hidden colours not drawn), a crowded square, the game-over panel, and
// a match started by tapping through the start screens.
#include "screens/screen_fixture.h"

#include <algorithm>
#include <memory>

#include "board/DiceScript.h"
#include "board/Player.h"
#include "platform/app/app.h"
#include "platform/media/audio.h"
#include "platform/ui/eventsystem.h"
#include "scenes/audio/shell_scene.h"
#include "scenes/tapper.h"
#include "shell/PinchZoom.h"

namespace ys::screens {
namespace {

constexpr Rgb kAccent{41, 171, 97}, kButtonBlue{38, 112, 214}, kButtonRed{226, 56, 56}, kButtonYellow{246, 196, 32};

// The screen point of an object's canvas position plus a canvas offset.
glm::vec2 At(ScreenWorld& s, const GameObject& g, glm::vec2 canvasOffset = {0, 0}) {
  const glm::vec3 p = g.transform().position();
  return s.CanvasToScreen({p.x + canvasOffset.x, p.y + canvasOffset.y});
}

// Counts the pixels near `colour` in a canvas rectangle (centre, half sizes).
int CountNear(ScreenWorld& s, const Picture& pic, glm::vec2 centre, glm::vec2 half, Rgb colour, int tol = 40) {
  return Count(s, pic, centre, half, [&](Rgb p) { return Near(p, colour, tol); });
}

// The seat's colour marker ring, a point on its top edge.
glm::vec2 MarkerRing(ScreenWorld& s, GameObject& seat) {
  GameObject* marker = seat.transform().GetChildObject(5);
  return At(s, *marker, {0, 77});
}

TEST(StartScreen, ShowsTheFourModesTheTopBarAndThePreferenceToggles) {
  ScreenWorld s;
  const Picture pic = s.Draw();
  struct Mode { const char* name; Rgb colour; };
  for (const Mode& m : {Mode{scene::kModeComputer, kAccent}, Mode{scene::kModeLocal, kButtonBlue},
                        Mode{scene::kModeOnline, kButtonRed}, Mode{scene::kModeFriends, kButtonYellow}}) {
    GameObject* b = s.world().Find(m.name);
    ASSERT_NE(b, nullptr) << m.name;
    EXPECT_TRUE(Near(pic.At(At(s, *b, {-240, 0})), m.colour)) << m.name << " " << pic.At(At(s, *b, {-240, 0}));
  }
  EXPECT_GT(CountNear(s, pic, {0, 640}, {450, 80}, {255, 214, 64}), 500) << "the gold title";
  // Coins, the sound toggle with its "on" face, and the music and click toggles.
  EXPECT_EQ(s.gm().mycointxt->text, "0");
  for (const char* name : {"soundbtn", "MusicButton", "SoundButton"}) {
    GameObject* g = s.world().Find(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_TRUE(Whitish(pic.At(At(s, *g, {-36, 0})))) << name << " " << pic.At(At(s, *g, {-36, 0}));
  }
  // Nothing of the match is shown yet.
  EXPECT_FALSE(s.gm().playerlistobj->activeSelf());
  EXPECT_EQ(s.world().Find(scene::kGameBoard), nullptr);
}

TEST(StartScreen, PrivacyControlOpensTheConfiguredAddressAndTheSoundToggleSwitchesFaces) {
  ScreenWorld s;
  s.world().Service<GameSettings>().privacyPolicyUrl = "https://example.org/privacy";
  s.world().LoadScene(kBoardSceneIndex);  // the scene copies the setting when it is built
  s.Run(2);
  s.Tap("PrivacyPolicyButton");
  EXPECT_EQ(AppOf(s.world()).openedUrls(), std::vector<std::string>{"https://example.org/privacy"});

  // The game-sound switch: muted shows the "off" face, stores 1 and silences the listener.
  const GameArt& art = LoadGameArt(s.world());
  auto* face = s.world().Find("soundbtn")->GetComponent<RawImage>();
  EXPECT_EQ(face->texture, art.soundOn);
  s.Tap("soundbtn");
  EXPECT_EQ(face->texture, art.soundOff);
  EXPECT_EQ(s.world().Service<Prefs>().GetInt("SoundOn", 0), 1);
  EXPECT_FALSE(s.world().Service<AudioMixer>().listenerEnabled());
  const Picture pic = s.Draw();
  EXPECT_GT(CountNear(s, pic, {440 + 20, 880}, {20, 20}, {214, 48, 48}), 10) << "the red cross of the off face";
  s.Tap("soundbtn");
  EXPECT_EQ(face->texture, art.soundOn);
  EXPECT_EQ(s.world().Service<Prefs>().GetInt("SoundOn", 1), 0);
  EXPECT_TRUE(s.world().Service<AudioMixer>().listenerEnabled());
}

TEST(BoardScreen, FourPlayersForEachColourTurnTheBoardAndColourTheSeats) {
  const float rotation[4] = {90, 180, 270, 0};  // Red, Green, Yellow, Blue
  for (int local = 0; local < 4; ++local) {
    SCOPED_TRACE(board::kColourNames[local]);
    ScreenWorld s;
    s.StartMatch("Computer", 4, board::kColourNames[local]);
    GameManager& gm = s.gm();
    ASSERT_EQ(gm.AllPlayers.size(), 4u);
    EXPECT_NEAR(gm.GameBoardObj->transform().eulerAngles().z, rotation[local], 0.01f);
    const Picture pic = s.Draw();
    for (int seat = 0; seat < 4; ++seat) {
      const int colour = (local + seat) % 4;
      // The corners clockwise from the bottom left hold the seats' colours in turn order.
      EXPECT_TRUE(Near(pic.At(s.CanvasToScreen(YardCorner(seat))), kColour[colour]))
          << "corner " << seat << " " << pic.At(s.CanvasToScreen(YardCorner(seat)));
      GameObject* seatObj = gm.AllPlayers[static_cast<size_t>(seat)].get();
      EXPECT_TRUE(Near(pic.At(MarkerRing(s, *seatObj)), kColour[colour]))
          << "seat " << seat << " marker " << pic.At(MarkerRing(s, *seatObj));
      // Tokens stand upright on their yard slots, each with its white cap in the middle.
      for (cookie* c : s.Tokens(colour)) {
        EXPECT_NEAR(c->transform().eulerAngles().z, 0.0f, 0.01f);
        const glm::vec3 slot = c->path[0]->transform().position();
        EXPECT_NEAR(c->transform().position().x, slot.x, 0.5f);
        EXPECT_NEAR(c->transform().position().y, slot.y, 0.5f);
        EXPECT_TRUE(Whitish(pic.At(At(s, c->gameObject())))) << c->gameObject().name;
      }
    }
  }
}

TEST(BoardScreen, TwoPlayersDrawOnlyTheTwoColoursInPlay) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 2, "Blue");
  GameManager& gm = s.gm();
  ASSERT_EQ(gm.AllPlayers.size(), 2u);
  const Picture pic = s.Draw();
  // Blue plays seat 0 and Green the opposite seat; Red and Yellow are neither drawn nor seated.
  for (int colour = 0; colour < 4; ++colour) {
    const bool inPlay = colour == board::kBlue || colour == board::kGreen;
    for (cookie* c : s.Tokens(colour)) {
      const Rgb centre = pic.At(At(s, c->gameObject()));
      if (inPlay) {
        EXPECT_TRUE(Whitish(centre)) << c->gameObject().name << " " << centre;
      } else {
        EXPECT_FALSE(Whitish(centre)) << c->gameObject().name << " is drawn: " << centre;
        EXPECT_TRUE(Near(centre, kColour[colour], 120)) << "its empty yard slot shows";
        EXPECT_FALSE(c->GetComponent<Button>()->IsInteractable());
      }
    }
  }
  GameObject* list = gm.playerlistobj.get();
  for (int seat : {1, 3}) {
    GameObject* hidden = list->transform().GetChildObject(seat);
    EXPECT_FALSE(hidden->activeSelf());
    const Rgb ring = pic.At(MarkerRing(s, *hidden));
    for (const Rgb& c : kColour) EXPECT_FALSE(Near(ring, c)) << "seat " << seat << " drawn: " << ring;
  }
  EXPECT_TRUE(Near(pic.At(MarkerRing(s, *list->transform().GetChildObject(2))), kColour[board::kGreen]));
}

// Waits for PlayerOne's die, taps it, and waits until a token is highlighted.
cookie* ThrowAndWaitForChoice(ScreenWorld& s, const std::string& want) {
  DiceRoll& d = s.dice();
  EXPECT_TRUE(s.RunUntil([&] { return d.die && d.die->gameObject().GetComponent<Button>()->IsInteractable() && !d.isRolling; }, 600));
  s.TapAt(At(s, d.die->gameObject()));
  cookie* chosen = nullptr;
  EXPECT_TRUE(s.RunUntil(
      [&] {
        for (cookie* c : s.Tokens(board::kRed))
          if (c->gameObject().name == want && c->transform().GetChildObject(1)->activeSelf()) chosen = c;
        return chosen != nullptr;
      },
      600));
  return chosen;
}

TEST(BoardScreen, TwoTokensOnOneSquareShrinkAndStandSideBySide) {
  ScreenWorld s(1080, 1920);
  s.world().AddService(std::make_unique<DiceScript>(std::vector<int>{6, 6}));
  s.StartMatch("Computer", 4, "Red");
  cookie* first = ThrowAndWaitForChoice(s, "Red_1");
  ASSERT_NE(first, nullptr);
  s.TapAt(At(s, first->gameObject()));
  ASSERT_TRUE(s.RunUntil([&] { return first->currentStepOnpath == 1 && !first->isMoving; }, 600));
  GameObject* start = first->path[1].get();
  const auto& log = s.world().Service<AudioMixer>().playLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "token_tap"), 1) << "the token's tap as it starts";
  EXPECT_EQ(std::count(log.begin(), log.end(), "token_step"), 1) << "one tick for its one square";
  s.Run(30);
  EXPECT_EQ(first->transform().localScale, glm::vec3(1, 1, 1)) << "alone on its square: full size";

  cookie* second = ThrowAndWaitForChoice(s, "Red_2");  // the six throws again
  ASSERT_NE(second, nullptr);
  s.TapAt(At(s, second->gameObject()));
  ASSERT_TRUE(s.RunUntil([&] { return second->currentStepOnpath == 1 && !second->isMoving; }, 600));
  const Picture before = s.Draw();
  s.Run(30);  // the square lays its tokens out 0.3 s after the second arrives
  const Picture pic = s.Draw();

  const glm::vec3 p = start->transform().position();
  EXPECT_NEAR(first->transform().localScale.x, 0.4f, 1e-4f);
  EXPECT_NEAR(second->transform().localScale.y, 0.4f, 1e-4f);
  EXPECT_NEAR(first->transform().position().x, p.x - 20, 0.5f) << "the first arrival on the left";
  EXPECT_NEAR(second->transform().position().x, p.x + 20, 0.5f);
  // On screen: two small tokens, each with its white mark, where one big token stood.
  for (float dx : {-20.0f, 20.0f}) {
    const glm::vec2 at = s.CanvasToScreen({p.x + dx, p.y});
    EXPECT_TRUE(Whitish(pic.At(at))) << dx << " " << pic.At(at);
    EXPECT_FALSE(Whitish(before.At(at))) << "before the layout the big token's body was there";
  }
  const glm::vec2 above = s.CanvasToScreen({p.x, p.y + 16});
  EXPECT_TRUE(Near(before.At(above), kColour[board::kRed], 160)) << "a full-size token covered it";
  EXPECT_FALSE(Near(pic.At(above), Rgb{147, 36, 36}, 30)) << "no token edge there any more";
}

TEST(GameOverScreen, ShowsTheWinnerAndGoesBackToTheStartScreen) {
  ScreenWorld s(540, 960, 11);
  s.StartMatch("Computer", 2, "Yellow");
  auto* tapper = s.world().CreateGameObject("Tapper")->AddComponent<BuiltInTapper>();
  GameObject* panel = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (panel = s.world().Find(scene::kGameOverPanel)) != nullptr; }, 200000))
      << "the seeded match ends";
  s.Run(2);
  const std::string text = panel->transform().GetChild(4)->gameObject().GetComponent<Text>()->text;
  EXPECT_TRUE(text == "PlayerOneWin ...!!!" || text == "PlayerThreeWin ...!!!") << text;
  const Picture pic = s.Draw();
  EXPECT_TRUE(Near(pic.At(s.CanvasToScreen({-300, 80})), {26, 33, 51}, 30)) << "the card " << pic.At(s.CanvasToScreen({-300, 80}));
  EXPECT_GT(CountNear(s, pic, {-270, 170}, {70, 70}, {246, 190, 40}), 300) << "the trophy";
  EXPECT_GT(CountNear(s, pic, {0, 350}, {380, 45}, {255, 214, 64}), 100) << "the headline";
  EXPECT_TRUE(Near(pic.At(s.CanvasToScreen({-180, -230})), kAccent)) << "the restart button";
  // The board behind the panel is darkened.
  const Rgb corner = pic.At(s.CanvasToScreen(YardCorner(0)));
  EXPECT_LT(corner.r + corner.g + corner.b, (kColour[2].r + kColour[2].g + kColour[2].b) / 2) << corner;
  // The game-over or win tune played.
  const auto& log = s.world().Service<AudioMixer>().playLog();
  EXPECT_TRUE(std::count(log.begin(), log.end(), "win") + std::count(log.begin(), log.end(), "game_over") == 1);

  // Nothing under the panel takes a tap: a finger on the die or a token meets the shade.
  s.world().Destroy(&tapper->gameObject());
  s.Run(1);
  for (GameObject* under : {&s.dice().die->gameObject(), &s.Tokens(board::kYellow)[0]->gameObject()}) {
    Graphic* hit = UiService::RaycastScreen(s.world(), At(s, *under));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name, "Shade") << under->name;
  }

  const int loads = s.world().sceneLoadCount();
  s.Tap(scene::kStartScreenButton);  // ApplicationRestrt
  EXPECT_EQ(s.world().sceneLoadCount(), loads + 1);
  EXPECT_NE(s.world().Find("ModePanel"), nullptr);
  EXPECT_TRUE(s.gm().AllPlayers.empty());
}

TEST(ClickThrough, PointerTapsThroughTheStartScreensIntoARunningMatch) {
  ScreenWorld s;
  s.Tap(scene::kModeComputer);
  EXPECT_EQ(s.gm().SelectedGameMode, "Computer");
  EXPECT_NE(s.world().Find("playerselectionforonlineMultpnl"), nullptr) << "the player count comes next";
  s.Tap(scene::kPlayersFour);
  EXPECT_EQ(s.gm().numofplayerSelectedinGame, 4);
  s.Tap(scene::kPlayersConfirm);
  ASSERT_NE(s.world().Find("colorselectionpnl"), nullptr);
  s.Tap(scene::ColourButton("Green"));
  EXPECT_EQ(s.gm().Selectedcolor, "Green");
  s.Tap(scene::kStartButton);
  EXPECT_EQ(s.world().Find("colorselectionpnl"), nullptr);
  ASSERT_EQ(s.gm().AllPlayers.size(), 4u);
  EXPECT_TRUE(s.dice().isActiveAndEnabled());

  // PlayerOne's die: a tap throws it, the die rattles, and the match goes on by itself.
  DiceRoll& d = s.dice();
  ASSERT_TRUE(s.RunUntil([&] { return d.die->gameObject().GetComponent<Button>()->IsInteractable(); }, 600));
  const auto& log = s.world().Service<AudioMixer>().playLog();
  const auto rattles = [&] { return std::count(log.begin(), log.end(), "dice_rattle"); };
  const auto before = rattles();
  s.TapAt(At(s, d.die->gameObject()));
  EXPECT_EQ(rattles(), before + 1);
  EXPECT_TRUE(s.RunUntil([&] { return rattles() >= before + 3; }, 3000)) << "the computer seats throw in turn";
  const Picture pic = s.Draw();
  EXPECT_TRUE(Near(pic.At(s.CanvasToScreen(YardCorner(0))), kColour[board::kGreen]));
}

TEST(BoardScreen, TheBoardCanBePinchedAndTestControlsStayHiddenWithoutDev) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 4, "Red");
  GameObject* boardObj = s.gm().GameBoardObj.get();
  auto* zoom = boardObj->GetComponent<PinchZoom>();
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(zoom->parentObject);
  const glm::vec2 outside = s.CanvasToScreen({-510, 0});  // left of the board at scale 1
  const Rgb background = s.Draw().At(outside);
  Input& in = s.world().Service<Input>();
  in.InjectTouch(0, TouchPhase::Began, {220, 480});
  in.InjectTouch(1, TouchPhase::Began, {320, 480});
  s.Run(1);
  for (int i = 1; i <= 5; ++i) {
    in.InjectTouch(0, TouchPhase::Moved, {220.0f - 5 * i, 480});
    in.InjectTouch(1, TouchPhase::Moved, {320.0f + 5 * i, 480});
    s.Run(1);
  }
  EXPECT_NEAR(zoom->parentObject->transform().localScale.x, 1.35f, 1e-4f);
  // Zoomed in, the board now covers what was background beside it.
  const Rgb zoomed = s.Draw().At(outside);
  EXPECT_GT(Distance(zoomed, background), 150) << background << " -> " << zoomed;

  // The force-six and die-panel controls are not reachable in a normal game.
  EXPECT_TRUE(s.gm().cheatcodesinglepl->activeSelf()) << "set-up showed the holder";
  EXPECT_FALSE(s.gm().cheatcodesinglepl->activeInHierarchy()) << "but it lives under the hidden test controls";
  EXPECT_EQ(s.world().Find("CheatButton"), nullptr);
  EXPECT_EQ(s.world().Find("TestPanelButton"), nullptr);
}

TEST(BoardScreen, DevShowsTheTestControls) {
  ScreenWorld s;
  s.world().Service<ShellSettings>().devControls = true;  // read when the scene is built
  s.world().LoadScene(kBoardSceneIndex);
  s.Run(2);
  s.StartMatch("Computer", 4, "Red");
  GameObject* reveal = s.world().Find("CheatButton");
  ASSERT_NE(reveal, nullptr);
  s.TapAt(At(s, *reveal));
  EXPECT_NE(s.world().Find("DiceSixbtn"), nullptr) << "HUDHandler shows the force-six button";
}

TEST(BoardScreen, ReadableAtTheLargeSizeToo) {
  ScreenWorld s(1080, 1920);
  s.StartMatch("Computer", 4, "Blue");
  const Picture pic = s.Draw();
  // The whole board picture is drawn: every corner and the centre star area.
  for (int corner = 0; corner < 4; ++corner)
    EXPECT_TRUE(Near(pic.At(s.CanvasToScreen(YardCorner(corner))), kColour[(board::kBlue + corner) % 4]))
        << corner << " " << pic.At(s.CanvasToScreen(YardCorner(corner)));
  // Large pictures are drawn whole: both halves of the bottom-left yard show its colour.
  for (glm::vec2 p : {glm::vec2{-460, -300}, glm::vec2{-300, -460}, glm::vec2{-470, -470}, glm::vec2{-180, -470}})
    EXPECT_TRUE(Near(pic.At(s.CanvasToScreen(p)), kColour[board::kBlue])) << p.x << "," << p.y << " " << pic.At(s.CanvasToScreen(p));
}

}  // namespace
}  // namespace ys::screens
