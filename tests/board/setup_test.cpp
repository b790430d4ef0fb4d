// setup_test.cpp - match set-up: modes, counts, colours, seat colours, board turn, turn order,
// hidden colours, the online fee gate and debit, the die binding, sound toggle, panels.
#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/Playermul.h"
#include "platform/net/client.h"
#include "platform/net/hub.h"
#include "platform/app/app.h"

namespace ys::test {
namespace {

// Gives the name of the colour group bound to a seat, or an empty string when none is bound, so a
// comparison on an unbound seat fails with a readable text instead of following a null reference.
std::string SeatColour(BoardScene& s, int seat) {
  Player& p = s.seat(seat);
  return p.SelectedColorcookie ? p.SelectedColorcookie->name : "";
}

// Checks the state before a mode, count or colour is chosen: two players is the preset count, the
// turn order is empty and the die component is off.
TEST(MatchSetup, DefaultsBeforeAnyChoice) {
  BoardWorld bw;
  GameManager& gm = *bw.scene.gm;
  EXPECT_EQ(gm.numofplayerSelectedinGame, 2);
  EXPECT_TRUE(gm.AllPlayers.empty());
  EXPECT_FALSE(bw.scene.dice->enabled());
  // The fallback of -1 tells a missing key from a stored zero: reading 0 here proves that the key
  // was written.
  EXPECT_EQ(bw.world.Service<Prefs>().GetInt("coins", -1), 0);  // created with 0
  EXPECT_EQ(gm.mycointxt->text, "0");
}

// The balance is stored after the world has been built, so the scene is restarted and given one
// frame before the field and its label are read.
TEST(MatchSetup, StoredCoinsAreShown) {
  BoardWorld bw;
  bw.world.Service<Prefs>().SetInt("coins", 250);
  bw.scene.gm->ApplicationRestrt();
  bw.Run(1);
  EXPECT_EQ(bw.scene.gm->mycoins, 250);
  EXPECT_EQ(bw.scene.gm->mycointxt->text, "250");
}

// Choosing a mode swaps the single-device and online boards and also switches each checked seat
// between its two components, Player and Playermul. The calls share one GameManager, so each
// expectation depends on the choices made before it.
TEST(MatchSetup, ModeAndCountStrings) {
  BoardWorld bw;
  GameManager& gm = *bw.scene.gm;
  gm.GameModeSelected("Computer");
  EXPECT_EQ(gm.SelectedGameMode, "Computer");
  EXPECT_TRUE(gm.GameBoardObj->activeSelf());
  EXPECT_FALSE(gm.multiplayerGameBoardObj->activeSelf());
  EXPECT_TRUE(gm.cheatcodesinglepl->activeSelf());
  EXPECT_FALSE(gm.cheatcodemultipl->activeSelf());
  EXPECT_FALSE(gm._tablebidtxt->activeSelf());
  EXPECT_TRUE(bw.scene.seat(0).enabled());
  EXPECT_FALSE(bw.scene.seats[0]->GetComponent<Playermul>()->enabled());

  gm.GameModeSelected("Online Multiplayer");
  EXPECT_FALSE(gm.GameBoardObj->activeSelf());
  EXPECT_TRUE(gm.multiplayerGameBoardObj->activeSelf());
  EXPECT_TRUE(gm._tablebddecrbtn->activeSelf());
  EXPECT_FALSE(bw.scene.seat(3).enabled());
  EXPECT_TRUE(bw.scene.seats[3]->GetComponent<Playermul>()->enabled());

  gm.GameModeSelected("computer");  // exact text only: ignored, seat components follow the mode
  EXPECT_EQ(gm.SelectedGameMode, "Online Multiplayer");

  // The order of the rows matters. "five" and the empty text must leave the 3 set by the row
  // before them; falling back to the preset 2 would fail. The closing "2" shows that a valid count
  // is still taken after ignored ones.
  for (auto [text, want] : std::vector<std::pair<std::string, int>>{{"4", 4}, {"3", 3}, {"five", 3}, {"", 3}, {"2", 2}}) {
    gm.NumberofplayerSelected(text);
    EXPECT_EQ(gm.numofplayerSelectedinGame, want) << text;
  }
}

// Seat colours for every local colour, four players, and the board turn.
TEST(MatchSetup, SeatColoursAndRotationTable) {
  // One expected layout: the local player's colour, the colours of seats 0 to 3, the board's z
  // angle in degrees and the index into Gameboardobjimages.
  struct Row {
    const char* local;
    std::array<const char*, 4> seats;
    float rotation;
    int picture;
  };
  // The seats follow the cycle Red, Green, Yellow, Blue, begun at the local colour. Each step
  // along that cycle adds 90 degrees and lowers the picture index by one: Green is one step from
  // Red, so 90 becomes 180 and picture 3 becomes 2. Blue reaches 360, which reads as 0.
  const Row rows[] = {{"Red", {"Red", "Green", "Yellow", "Blue"}, 90, 3},
                      {"Green", {"Green", "Yellow", "Blue", "Red"}, 180, 2},
                      {"Yellow", {"Yellow", "Blue", "Red", "Green"}, 270, 1},
                      {"Blue", {"Blue", "Red", "Green", "Yellow"}, 0, 0}};
  for (const Row& r : rows) {
    BoardWorld bw;
    bw.StartMatch("Computer", 4, r.local);
    BoardScene& s = bw.scene;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SeatColour(s, i), r.seats[static_cast<size_t>(i)]) << r.local << " seat " << i;
    EXPECT_NEAR(s.board->transform().eulerAngles().z, r.rotation, 1e-3) << r.local;
    EXPECT_EQ(s.gm->Gameboardimg->GetComponent<RawImage>()->texture, s.gm->Gameboardobjimages[static_cast<size_t>(r.picture)]);
    ASSERT_EQ(s.gm->AllPlayers.size(), 4u);
    // The turn order holds the seats in index order for every local colour; only the colours bound
    // to the seats change.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.gm->AllPlayers[static_cast<size_t>(i)].get(), s.seats[static_cast<size_t>(i)].get());
    // Tokens stand upright on the turned board.
    EXPECT_NEAR(s.token(0, 0).transform().eulerAngles().z, 0.0f, 1e-3);
  }
}

// Two players sit at seats 0 and 2, so the opponent's colour is two steps along the cycle: from
// Blue past Red to Green.
TEST(MatchSetup, BlueTwoPlayers) {
  BoardWorld bw;
  bw.StartMatch("Computer", 2, "Blue");
  BoardScene& s = bw.scene;
  EXPECT_EQ(SeatColour(s, 0), "Blue");
  EXPECT_EQ(SeatColour(s, 2), "Green");
  EXPECT_FALSE(s.seats[1]->activeSelf());
  EXPECT_FALSE(s.seats[3]->activeSelf());
  // The turn order has no gaps for hidden seats. Its index 1 is seat 2, so a position in
  // AllPlayers must not be used as a seat number.
  ASSERT_EQ(s.gm->AllPlayers.size(), 2u);
  EXPECT_EQ(s.gm->AllPlayers[0].get(), s.seats[0].get());
  EXPECT_EQ(s.gm->AllPlayers[1].get(), s.seats[2].get());
  EXPECT_NEAR(s.board->transform().eulerAngles().z, 0.0f, 1e-3);
  // The first argument of token() is a colour index, not a seat: 0 is Red and 2 is Yellow,
  // whichever seats are in play.
  for (int colour : {0, 2}) {  // Red and Yellow are neither drawn nor tappable
    for (int i = 0; i < 4; ++i) {
      cookie& c = s.token(colour, i);
      EXPECT_FALSE(c.GetComponent<Image>()->enabled());
      EXPECT_FALSE(c.transform().GetChildObject(0)->GetComponent<Image>()->enabled());
      EXPECT_FALSE(c.GetComponent<Button>()->enabled());
    }
  }
  // Group offsets: seat 0 (Blue) -33,0 and seat 2 (Green) 30,0; the picture area stays.
  GameObject* blue = &s.board->transform().Find("Blue")->gameObject();
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->transform().localPosition, glm::vec3(-33, 0, 0));
  EXPECT_EQ(s.board->transform().Find("Green")->localPosition, glm::vec3(30, 0, 0));
  EXPECT_EQ(s.board->transform().GetChild(0)->localPosition, glm::vec3(0, 0, 0));
  EXPECT_TRUE(s.dice->enabled());
  // The two die components exclude each other; a single-device match must leave the online one
  // off.
  EXPECT_FALSE(s.camera->GetComponent<DiceRollMultiplayer>()->enabled());
}

// Offsets depend on the whole set-up, not on the colour alone: Yellow moves by -50 in the
// two-player Red match but by -30 in the four-player Green one. Child 0 of the board is the
// picture area, and the colour groups are found by name.
TEST(MatchSetup, OffsetsFollowTheTables) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 2, "Red");
  BoardScene& s = bw.scene;
  EXPECT_EQ(s.board->transform().GetChild(0)->localPosition, glm::vec3(0, -10, 0));
  EXPECT_EQ(s.board->transform().Find("Red")->localPosition, glm::vec3(0, 10, 0));
  EXPECT_EQ(s.board->transform().Find("Yellow")->localPosition, glm::vec3(0, -50, 0));

  // A second world keeps the offsets of the first match out of these checks.
  BoardWorld b4;
  b4.StartMatch("Computer", 4, "Green");
  BoardScene& g = b4.scene;
  EXPECT_EQ(g.board->transform().GetChild(0)->localPosition, glm::vec3(-5, -10, 0));
  EXPECT_EQ(g.board->transform().Find("Green")->localPosition, glm::vec3(30, 0, 0));
  EXPECT_EQ(g.board->transform().Find("Yellow")->localPosition, glm::vec3(0, -30, 0));
  EXPECT_EQ(g.board->transform().Find("Blue")->localPosition, glm::vec3(-30, 0, 0));
  EXPECT_EQ(g.board->transform().Find("Red")->localPosition, glm::vec3(0, 25, 0));
}

// Reads the colours through AllPlayers rather than through the seat list, so it fails if the turn
// order and the seat colours ever drift apart.
TEST(MatchSetup, YellowFourPlayersTurnOrder) {
  BoardWorld bw;
  bw.StartMatch("Computer", 4, "Yellow");
  std::vector<std::string> order;
  for (auto& seat : bw.scene.gm->AllPlayers) order.push_back(seat->GetComponent<Player>()->SelectedColorcookie->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Yellow", "Blue", "Red", "Green"}));
  EXPECT_NEAR(bw.scene.board->transform().eulerAngles().z, 270.0f, 1e-3);
}

// A match started with no colour chosen falls back to Red, and the fallback is written to
// Selectedcolor as well as to seat 0. The same start binds the die, shows the stored player name
// on seat 0 and hides the coin display.
TEST(MatchSetup, StartWithoutColourPlaysRedAndArmsTheDie) {
  BoardWorld bw;
  bw.world.Service<Prefs>().SetString("PlayerName", "Ada");
  bw.StartMatch("Computer", 2, "");
  BoardScene& s = bw.scene;
  EXPECT_EQ(s.gm->Selectedcolor, "Red");
  EXPECT_EQ(SeatColour(s, 0), "Red");
  ASSERT_TRUE(s.dice->die);
  EXPECT_EQ(s.dice->die->gameObject().name, "Die");
  EXPECT_TRUE(s.dice->isGameStart);
  EXPECT_EQ(s.seats[0]->transform().GetChildObject(2)->GetComponent<Text>()->text, "Ada");
  EXPECT_FALSE(s.gm->coinIcon->activeSelf());
  EXPECT_FALSE(s.gm->cointxt->activeSelf());
}

// An unknown colour gets no fallback, unlike a missing one: no colour group is bound and the board
// keeps its angle. The turn order is still filled, so code walking AllPlayers cannot assume that
// SelectedColorcookie is set.
TEST(MatchSetup, UnknownColourLeavesBoardUnturnedButFillsTurnOrder) {
  BoardWorld bw;
  bw.StartMatch("Computer", 4, "Purple");
  BoardScene& s = bw.scene;
  EXPECT_NEAR(s.board->transform().eulerAngles().z, 0.0f, 1e-3);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.seat(i).SelectedColorcookie);
  EXPECT_TRUE(s.seatList->activeSelf());
  EXPECT_EQ(s.gm->AllPlayers.size(), 4u);
}

// Three is accepted as a count, and the board turns to Green's 180 degrees, but no seats are
// dealt: the turn order stays empty and the seat list stays hidden.
TEST(MatchSetup, ThreePlayersStopsAfterTheBoardTurn) {
  BoardWorld bw;
  bw.StartMatch("Computer", 3, "Green");
  EXPECT_NEAR(bw.scene.board->transform().eulerAngles().z, 180.0f, 1e-3);
  EXPECT_TRUE(bw.scene.gm->AllPlayers.empty());
  EXPECT_FALSE(bw.scene.seatList->activeSelf());
}

TEST(MatchSetup, OnlineFeeGateAndDebit) {
  // The two balances sit on either side of the limit. With a stake of 100 the balance must be
  // greater than the stake, so 100 is refused and 101 passes.
  for (auto [coins, accepted] : std::vector<std::pair<int, bool>>{{100, false}, {101, true}}) {
    // Declared before the world, so it is destroyed after it; the world's client holds a pointer
    // to this hub.
    NetHub hub;
    BoardWorld bw;
    NetClientOf(bw.world).settings.hub = &hub;
    bw.world.Service<Prefs>().SetInt("coins", coins);
    bw.scene.gm->ApplicationRestrt();
    bw.Run(1);
    // Bound only after the restart and its frame, because the reload brings a GameManager with
    // fresh fields.
    GameManager& gm = *bw.scene.gm;
    bw.world.FindObjectOfType<MenuCorvan>()->increasebid();  // 50 -> 100
    gm.GameModeSelected("Online Multiplayer");
    gm.NumberofplayerSelected("2");
    gm.SelectedMode();
    EXPECT_EQ(gm.colorselectionpnl->activeSelf(), accepted) << coins;
    EXPECT_EQ(gm.buychipsinfopnl->activeSelf(), !accepted) << coins;
    // The lobby is contacted only when the table is paid for.
    EXPECT_EQ(NetClientOf(bw.world).IsConnected(), accepted) << coins;
    if (!accepted) {
      EXPECT_FALSE(gm.playerselectionforonlineMultpnl->transform().GetChildObject(4)->activeSelf());
      continue;
    }
    gm.SelectedColor("Green");
    gm.StartGame();
    // 101 less the stake of 100 leaves 1, and the field and the stored balance must agree.
    EXPECT_EQ(gm.mycoins, 1);
    EXPECT_EQ(bw.world.Service<Prefs>().GetInt("coins"), 1);
    EXPECT_TRUE(gm.multiplayerGameBoardObj->activeSelf());
    EXPECT_FALSE(bw.scene.dice->enabled());
    EXPECT_TRUE(bw.scene.camera->GetComponent<DiceRollMultiplayer>()->enabled());
    EXPECT_TRUE(bw.scene.camera->GetComponent<DiceRollMultiplayer>()->isGameStart);
    EXPECT_TRUE(bw.scene.seats[0]->GetComponent<Playermul>()->enabled());
    // Seat 2 takes the opponent in a two-player match on one device, but here its online component
    // is still off after the start.
    EXPECT_FALSE(bw.scene.seats[2]->GetComponent<Playermul>()->enabled());
  }
}

// The fee is taken through the wallet: a balance at the bottom of the 32-bit range stays there
// instead of wrapping round to a large positive balance.
TEST(MatchSetup, FeeDebitSaturatesAtTheSmallestBalance) {
  NetHub hub;
  BoardWorld bw;
  NetClientOf(bw.world).settings.hub = &hub;
  // Ten above the minimum, so a stake larger than ten leaves the range. The opening stake of 50
  // would land 40 below it, and the balance has to stop at the minimum instead.
  const int32_t low = std::numeric_limits<int32_t>::min() + 10;
  bw.world.Service<Prefs>().SetInt("coins", low);
  bw.scene.gm->ApplicationRestrt();
  bw.Run(1);
  GameManager& gm = *bw.scene.gm;
  // Confirms that the low balance came through the reload unchanged; otherwise the check after the
  // debit would prove nothing about the limit.
  ASSERT_EQ(gm.mycoins, low);
  gm.GameModeSelected("Play with Friends");  // no fee check before the table
  gm.NumberofplayerSelected("2");
  gm.SelectedMode();
  gm.SelectedColor("Blue");
  gm.StartGame();
  EXPECT_EQ(gm.mycoins, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(bw.world.Service<Prefs>().GetInt("coins"), std::numeric_limits<int32_t>::min());
}

// The balance here is the initial 0, which the online gate would refuse, so reaching the colour
// panel shows that this mode does not pass through that gate.
TEST(MatchSetup, PlayWithFriendsSkipsTheFeeCheck) {
  BoardWorld bw;
  GameManager& gm = *bw.scene.gm;
  gm.GameModeSelected("Play with Friends");
  gm.SelectedMode();
  EXPECT_TRUE(gm.colorselectionpnl->activeSelf());
  EXPECT_FALSE(gm.playerselectionforonlineMultpnl->activeSelf());
}

TEST(MatchSetup, OnePressOfTheDieStartsOneThrowWithFourColours) {
  BoardWorld bw;
  bw.StartMatch("Local Multiplayer", 4, "Red");
  Button& die = bw.scene.dieButton();
  // Four colours are set up, yet the die must end with a single listener; a second one would
  // answer the same press again.
  EXPECT_EQ(die.onClick.listenerCount(), 1u);
  bw.world.Service<AudioMixer>();
  die.Press();
  EXPECT_TRUE(bw.scene.dice->isRolling);
  EXPECT_FALSE(die.enabled());  // the die takes no second tap during the throw
}

// The key reads the opposite way to its name: 1 means the sound is off and 0 means it is on. The
// listener and the button picture must change together with it.
TEST(MatchSetup, SoundToggleTwiceRestoresTheKey) {
  BoardWorld bw;
  GameManager& gm = *bw.scene.gm;
  auto& prefs = bw.world.Service<Prefs>();
  auto* listener = bw.scene.camera->GetComponent<AudioListener>();
  gm.SoundONOff();
  EXPECT_EQ(prefs.GetInt("SoundOn"), 1);
  EXPECT_FALSE(listener->enabled());
  EXPECT_EQ(gm.soundbtn->GetComponent<RawImage>()->texture, gm.soundoffimg);
  gm.SoundONOff();
  EXPECT_EQ(prefs.GetInt("SoundOn"), 0);
  EXPECT_TRUE(listener->enabled());
  EXPECT_EQ(gm.soundbtn->GetComponent<RawImage>()->texture, gm.soundonimg);
}

TEST(MatchSetup, PanelsRestartAndPrivacyPolicy) {
  BoardWorld bw;
  GameManager& gm = *bw.scene.gm;
  // One coin panel at a time: the one opened last is the one shown.
  gm.openrewardpnl();
  EXPECT_TRUE(gm.dailrewardpnlObj->activeSelf());
  gm.openspinnerpnl();
  EXPECT_FALSE(gm.dailrewardpnlObj->activeSelf());
  EXPECT_TRUE(gm.spinnerpnlObj->activeSelf());
  gm.openrewardpnl();
  EXPECT_TRUE(gm.dailrewardpnlObj->activeSelf());
  EXPECT_FALSE(gm.spinnerpnlObj->activeSelf());

  bw.world.log().Capture(true);
  gm.OpenprivacypolicyUrl();  // no address configured: one log line, nothing opened
  EXPECT_TRUE(AppOf(bw.world).openedUrls().empty());
  gm.privacyPolicyUrl = "https://example.org/privacy";
  gm.OpenprivacypolicyUrl();
  // The list holds exactly one entry, so the earlier call without an address left nothing behind.
  EXPECT_EQ(AppOf(bw.world).openedUrls(), std::vector<std::string>{"https://example.org/privacy"});

  bw.StartMatch("Computer", 2, "Red");
  EXPECT_FALSE(bw.scene.gm->AllPlayers.empty());
  // Counted after the match has started, so that the difference below covers the restart alone.
  const int loads = bw.world.sceneLoadCount();
  bw.scene.gm->ApplicationRestrt();
  bw.Run(1);
  EXPECT_EQ(bw.world.sceneLoadCount(), loads + 1);
  // Read through bw.scene again, since gm was bound before the reload.
  EXPECT_TRUE(bw.scene.gm->AllPlayers.empty());  // every field back to its initial value
  EXPECT_EQ(bw.scene.gm->SelectedGameMode, "");
}

TEST(MatchSetup, ForceSixButtonIsRevealedOnRequest) {
  BoardWorld bw;
  EXPECT_FALSE(bw.scene.diceSixBtn->activeSelf());
  bw.scene.hud->OnCheatDiceSixValue();
  EXPECT_TRUE(bw.scene.diceSixBtn->activeSelf());
  // These two handlers are reached by their names as text, so the compiler would not notice a
  // rename; this check does.
  EXPECT_TRUE(bw.scene.hud->CallByName("OnCheatUse"));
  EXPECT_TRUE(bw.scene.hud->CallByName("DisplayPN"));
}

}  // namespace
}  // namespace ys::test
