// menu_overlap_test.cpp - the menu and the match HUD as a new player meets them: the coin
// panels' shades cover the advert button, the panels' coin labels show the balance the
// player has now, the whose-turn line stays clear of the top bar's toggles, captions stay
// clear of the coin icons beside them, the online notice stands alone with room for its
// texts, and the privacy control shows only when it has an address to open.
#include "screens/screen_fixture.h"

#include "platform/ui/eventsystem.h"

namespace ys::screens {
namespace {

// True when `g` is `ancestor` or lies under it.
bool IsWithin(GameObject& g, GameObject& ancestor) {
  for (Transform* t = &g.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// Runs frames until the advert on screen has finished (or a limit is reached).
void WatchAdvert(ScreenWorld& s) {
  ASSERT_TRUE(s.RunUntil([&] { return s.world().Find("WatchAdButton")->GetComponent<Button>()->interactable; }, 600))
      << "the demo advert becomes ready";
  const int before = s.gm().mycoins;
  s.Tap("WatchAdButton");
  ASSERT_TRUE(s.RunUntil([&] { return s.gm().mycoins == before + 200; }, 900)) << "the advert pays";
  s.Run(5);
}

TEST(CoinPanelsScreen, EachPanelsShadeLiesOverTheAdvertButtonAndTakesItsTaps) {
  ScreenWorld s;
  GameObject* advert = s.world().Find("WatchAdButton");
  ASSERT_NE(advert, nullptr);
  const glm::vec2 at = s.ScreenOf(*advert) + glm::vec2(40, 0);  // on the caption's face
  const Rgb bare = s.Draw().At(at);
  struct Panel { const char* opener; const char* closer; };
  for (const Panel& p : {Panel{"WheelButton", "CloseButton"}, Panel{"RewardButton", "CloseWindow"}}) {
    SCOPED_TRACE(p.opener);
    s.Tap(p.opener);
    Graphic* hit = UiService::RaycastScreen(s.world(), at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name, "Backdrop") << "a tap there lands on the panel's shade, not on the advert";
    const Rgb shaded = s.Draw().At(at);
    EXPECT_LT(shaded.r + shaded.g + shaded.b, (bare.r + bare.g + bare.b) / 2) << shaded << " over " << bare;
    s.Tap(p.closer);
    // Closed again: the advert button takes its taps.
    Graphic* after = UiService::RaycastScreen(s.world(), at);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(IsWithin(after->gameObject(), *advert)) << after->gameObject().name;
  }
}

TEST(CoinPanelsScreen, EachPanelShowsTheBalanceOfTheMomentItOpens) {
  ScreenWorld s;
  // Both panels shown once at the starting balance of 0, then closed.
  s.Tap("WheelButton");
  s.Tap("CloseButton");
  s.Tap("RewardButton");
  s.Tap("ClaimButton");  // day 1: 25 coins
  s.Tap("OkButton");
  s.Tap("CloseButton");
  ASSERT_EQ(s.gm().mycoins, 25);

  // Coins earned elsewhere: the wheel panel shows 25 on opening, not the 0 of its first showing.
  s.Tap("WheelButton");
  GameObject* wheelPanel = s.gm().spinnerpnlObj.get();
  ASSERT_TRUE(wheelPanel && wheelPanel->activeInHierarchy());
  auto label = [](GameObject* panel) {
    return panel->transform().Find("Frame")->Find("Coins")->gameObject().GetComponent<Text>()->text;
  };
  EXPECT_EQ(label(wheelPanel), "25");
  s.Tap("CloseButton");

  // An advert's 200: both panels show 225 when opened next.
  WatchAdvert(s);
  ASSERT_EQ(s.gm().mycoins, 225);
  s.Tap("WheelButton");
  EXPECT_EQ(label(wheelPanel), "225");
  s.Tap("CloseButton");
  s.Tap("RewardButton");
  GameObject* calendarPanel = s.gm().dailrewardpnlObj.get();
  ASSERT_TRUE(calendarPanel && calendarPanel->activeInHierarchy());
  EXPECT_EQ(label(calendarPanel), "225");
}

TEST(CoinPanelsScreen, ReopeningTheCalendarShowsNoStalePopup) {
  ScreenWorld s;
  s.Tap("RewardButton");
  s.Tap("ClaimButton");
  ASSERT_NE(s.world().Find("RewardPopup"), nullptr) << "the claim's pop-up";
  s.Tap("CloseWindow");  // the panel's X, beside the pop-up, closes the panel with it open
  s.Tap("RewardButton");
  EXPECT_EQ(s.world().Find("RewardPopup"), nullptr) << "no \"You got ...\" left over from the last claim";
  EXPECT_NE(s.world().Find("CloseButton"), nullptr) << "the panel itself, with nothing to claim";
}

TEST(MatchHud, TheWhoseTurnLineLeavesTheTopBarTogglesUncovered) {
  ScreenWorld s;
  s.StartMatch("Computer", 2, "Red");
  GameObject* music = s.world().Find("MusicButton");
  GameObject* clicks = s.world().Find("SoundButton");
  GameObject* turn = s.world().Find(scene::kTurnPrompt);
  ASSERT_TRUE(music && clicks && turn);
  Text* turnText = turn->GetComponent<Text>();

  // The toggles and their captions drawn with no turn text, then with the longest label of
  // the match; not one pixel of them may change.
  turnText->text = "";
  const Picture quiet = s.Draw();
  turnText->text = "Computer 1 rolls again — tap the die";
  const Picture loud = s.Draw();
  for (GameObject* toggle : {music, clicks}) {
    const glm::vec2 c = CanvasOf(*toggle);
    int changed = 0;
    const glm::vec2 a = s.CanvasToScreen(c - glm::vec2(55, 84)), b = s.CanvasToScreen(c + glm::vec2(55, 50));
    for (float y = a.y; y < b.y; y += 1)
      for (float x = a.x; x < b.x; x += 1) changed += Distance(quiet.At({x, y}), loud.At({x, y})) > 30;
    EXPECT_EQ(changed, 0) << toggle->name << " is drawn over by the turn text";
  }
  // The line is still drawn: white letters in its own strip.
  EXPECT_GT(Count(s, loud, CanvasOf(*turn), {200, 22}, [](Rgb p) { return Whitish(p); }), 40);
}

TEST(MatchHud, NoSeatShowsAControlThatDoesNothing) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 4, "Green");
  const Picture pic = s.Draw();
  for (const auto& seatRef : s.gm().AllPlayers) {
    GameObject* seat = seatRef.get();
    ASSERT_NE(seat, nullptr);
    // Where online play keeps its turn control: the seat's plate, nothing pressable.
    const glm::vec2 at = s.CanvasToScreen(CanvasOf(*seat) + glm::vec2(168, 60));
    Graphic* hit = UiService::RaycastScreen(s.world(), at);
    if (hit) {
      auto* button = hit->gameObject().GetComponent<Button>();
      EXPECT_TRUE(!button || button->interactable) << seat->name << ": " << hit->gameObject().name;
    }
    const Rgb plate = pic.At(s.CanvasToScreen(CanvasOf(*seat) + glm::vec2(100, 60)));
    EXPECT_LT(Distance(pic.At(at), plate), 20) << seat->name << " shows a grey disc: " << pic.At(at) << " on " << plate;
  }
}

TEST(MenuScreen, GoldAndYellowButtonsAreFullFacedWithCaptionsThatStandOut) {
  ScreenWorld s(1080, 1920);
  const Picture pic = s.Draw();
  const auto gold = [](Rgb p) { return p.r > 220 && p.g > 180 && p.b < 140; };
  for (const char* name : {"WheelButton", "RewardButton"}) {
    SCOPED_TRACE(name);
    GameObject* b = s.world().Find(name);
    ASSERT_NE(b, nullptr);
    const glm::vec2 c = CanvasOf(*b);
    // The face fills its rectangle up to rounded corners: points just inside each corner.
    for (glm::vec2 corner : {glm::vec2(-48, -38), glm::vec2(48, -38), glm::vec2(-48, 38), glm::vec2(48, 38)})
      EXPECT_TRUE(gold(pic.At(s.CanvasToScreen(c + corner)))) << corner.x << "," << corner.y << " "
                                                              << pic.At(s.CanvasToScreen(c + corner));
    // Dark letters on the gold face.
    EXPECT_GT(Count(s, pic, c, {45, 16}, [](Rgb p) { return p.r + p.g + p.b < 200; }), 80);
  }
  // The yellow mode button reads in dark letters too.
  GameObject* friends = s.world().Find(scene::kModeFriends);
  ASSERT_NE(friends, nullptr);
  EXPECT_GT(Count(s, pic, CanvasOf(*friends), {200, 22}, [](Rgb p) { return p.r + p.g + p.b < 200; }), 300);
}

TEST(MenuScreen, CaptionsStayClearOfTheCoinIconsBesideThem) {
  ScreenWorld s;
  const Picture pic = s.Draw();
  // The strip just right of each coin icon shows no letter: the caption starts past it.
  struct Pair { const char* icon; const char* parent; };
  for (const Pair& p : {Pair{"CoinIcon", "WatchAdButton"}, Pair{"coinIcon", nullptr}}) {
    SCOPED_TRACE(p.icon);
    GameObject* icon = nullptr;
    if (p.parent) {
      icon = &s.world().Find(p.parent)->transform().Find(p.icon)->gameObject();
    } else {
      icon = s.world().Find(p.icon);
    }
    ASSERT_NE(icon, nullptr);
    const float right = CanvasOf(*icon).x + icon->GetComponent<RectTransform>()->sizeDelta.x / 2;
    const glm::vec2 strip{right + 6, CanvasOf(*icon).y};
    // White caption letters on the advert button; gold digits beside the menu's coin.
    const int letters = Count(s, pic, strip, {4, 24}, [](Rgb c) { return Whitish(c) || (c.r > 200 && c.g > 160 && c.b < 120); });
    EXPECT_EQ(letters, 0);
  }
}

TEST(MenuScreen, ThePrivacyControlShowsOnlyWithAnAddressToOpen) {
  ScreenWorld s;  // no address configured
  EXPECT_EQ(s.world().Find("PrivacyPolicyButton"), nullptr) << "a control that would do nothing";
  s.world().Service<GameSettings>().privacyPolicyUrl = "https://example.org/privacy";
  s.world().LoadScene(kBoardSceneIndex);
  s.Run(2);
  EXPECT_NE(s.world().Find("PrivacyPolicyButton"), nullptr);
}

}  // namespace
}  // namespace ys::screens
