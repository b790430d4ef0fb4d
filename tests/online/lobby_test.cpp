// lobby_test.cpp - the lobby through the in-process hub, with two to four devices each
// running the real board scene: public tables matched by size and fee, private rooms by
// name, the join-order queue and the player properties, nicknames, the start of the match
// and who may send it, leaving, and the line the player reads for each failure.
#include <algorithm>
#include <set>

#include "lobby_fixture.h"
#include "online/DiceRollMultiplayer.h"
#include "platform/net/network_view.h"
#include "platform/ui/controls.h"
#include "scenes/lobby_panels.h"
#include "treeduel/DuelNames.h"

namespace ys::lobbytest {
namespace {

// Reads an int property a player has published. A missing key and a value of another type both
// come back as -99, so a property that never arrived fails against the 0 and 1 the tests expect
// instead of throwing or passing by chance.
int32_t IntProp(const NetPlayer& p, const char* key) {
  auto it = p.CustomProperties().find(key);
  return it != p.CustomProperties().end() && std::holds_alternative<int32_t>(it->second) ? std::get<int32_t>(it->second)
                                                                                          : -99;
}
std::string StrProp(const NetPlayer& p, const char* key) {
  auto it = p.CustomProperties().find(key);
  return it != p.CustomProperties().end() && std::holds_alternative<std::string>(it->second)
             ? std::get<std::string>(it->second)
             : "<none>";
}

// Each case goes through TrimmedText before NicknameProblem, the order that lets "  Ann  " pass
// and turns three spaces into a missing name. "Sixteen_chars_no" is exactly 16 characters long, so
// the underscore alone is what refuses it, while "SeventeenCharsLng" has 17 and fails on length.
TEST(LobbyNickname, TrimmedOneToSixteenCharactersWithoutUnderscoreOrControls) {
  struct Case { const char* typed; const char* problem; };
  const Case cases[] = {
      {"Ann", ""},
      {"  Ann  ", ""},
      {"Sixteen_chars_no", "A name cannot contain \"_\""},
      {"SixteenCharsLong", ""},
      {"SeventeenCharsLng", "A name has at most 16 characters"},
      {"\xC3\x89lodie-Fran\xC3\xA7oise", ""},  // 16 characters in 18 bytes
      {"Tab\there", "A name cannot contain control characters"},
      {"Del\x7F", "A name cannot contain control characters"},
      {"   ", "Enter your Name..."},
  };
  for (const Case& c : cases) EXPECT_EQ(NicknameProblem(TrimmedText(c.typed)), c.problem) << c.typed;
}

// Walks one device through the nickname panel: a refused name shows a line and contacts nothing,
// an accepted one is trimmed, sent, and stored only after the lobby is joined.
TEST_F(LobbyNet, TheNicknamePanelRefusesWithALineAndAcceptsTheTrimmedName) {
  LobbyDevice& d = Add();
  d.Enter(kOnlineMode, "");
  EXPECT_EQ(d.Status(), "Enter your Name...");
  EXPECT_TRUE(d.Shown("NickPanel"));
  EXPECT_FALSE(d.net().IsConnected()) << "nothing is contacted for a refused name";
  // 130 rounds of 1/60 s are about 2.17 s, just past the time the line stays up.
  Rounds(130);  // the line goes after 2 s
  EXPECT_EQ(d.Status(), "");
  d.lobby().edtNickname->text = "a_b";
  d.lobby().EnteredNickname();
  EXPECT_EQ(d.Status(), "A name cannot contain \"_\"");

  d.lobby().edtNickname->text = "  Ann ";
  d.lobby().EnteredNickname();
  // Read without a round in between, so EnteredNickname itself must set this line, the nickname
  // and the seat label before any reply can come.
  EXPECT_EQ(d.Status(), "Connecting...");
  EXPECT_EQ(d.net().NickName(), "Ann");
  EXPECT_EQ(d.lobby().playename->text, "Ann");
  ASSERT_TRUE(Until([&] { return d.net().InLobby(); }));
  EXPECT_FALSE(d.Shown("NickPanel"));
  EXPECT_TRUE(d.Shown("RoomsPanel"));
  EXPECT_TRUE(d.Shown("playerselectionforonlineMultpnl")) << "the public table's players and fee";
  EXPECT_EQ(d.world.Service<Prefs>().GetString("PlayerName"), "Ann") << "stored once the lobby is joined";

  // A new scene offers the stored name.
  LobbyDevice& again = Add();
  // Each device has a World and Prefs of its own, so the name stored by the first device is not
  // here and has to be written by hand. The constructor has already built the board once, hence
  // the second LoadScene: the name is offered when the scene comes up.
  again.world.Service<Prefs>().SetString("PlayerName", "Ann");
  again.world.LoadScene(kBoardSceneIndex);
  again.world.Step(1.0f / 60);
  EXPECT_EQ(again.lobby().edtNickname->text, "Ann");
}

// Follows a table of two from its creation to the match. The order matters: the refused starts are
// sent while the room is already full, so only the sender can be the reason they are dropped.
TEST_F(LobbyNet, TwoDevicesMeetAtATableAndOnlyTheCreatorStartsTheMatch) {
  LobbyDevice& a = Add(500);
  // Adding a device may move the fixture's vector, but its elements are unique_ptrs, so the
  // reference to the earlier device stays valid.
  LobbyDevice& b = Add(500);
  FindTable(a, "Ann", 2);
  NetRoom* room = a.net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  const std::string name = room->Name();
  ASSERT_EQ(name.rfind("Default Room", 0), 0u) << name;
  // "Default Room" is 12 characters, so a room called "Default Room417" gives 417. The prefix is
  // asserted first because substr and stoi would throw on a name of another shape.
  const int number = std::stoi(name.substr(12));
  EXPECT_TRUE(number >= 0 && number <= 998) << name;
  // The property's key tells the size of the table and its value repeats the room's name. A table
  // of four carries "Four" and a duel room "Duel" instead, which is what keeps the searches apart.
  EXPECT_EQ(std::get<std::string>(room->CustomProperties().at("Two")), name);
  EXPECT_EQ(std::get<int32_t>(room->CustomProperties().at("chips")), 50);
  EXPECT_TRUE(a.Shown("StartMatchButton"));
  EXPECT_EQ(a.lobby().UserQueue, std::vector<int32_t>{-1}) << "the creator's entry, made before the room existed";

  b.Enter(kOnlineMode, "Bob");
  // Bob does not go through FindTable, because that helper waits for the lobby but not for the
  // room list. With the list still empty there would be no table to match, and he would open his
  // own.
  ASSERT_TRUE(Until([&] { return b.net().InLobby() && !b.net().GetRoomList().empty(); }));
  b.gm().NumberofplayerSelected("2");
  b.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return b.net().InRoom() && a.net().PlayerList().size() == 2; }));
  EXPECT_EQ(b.net().CurrentRoom()->Name(), name) << "joined, not created";
  EXPECT_FALSE(b.Shown("StartMatchButton"));
  EXPECT_TRUE(b.Shown("InRoomPanel"));
  EXPECT_FALSE(b.Shown("RoomsPanel"));
  // The queue is in join order: -1 is the creator's own entry and 2 is Bob's actor number, the
  // same number FindPlayer takes below.
  EXPECT_EQ(a.lobby().UserQueue, (std::vector<int32_t>{-1, 2}));
  EXPECT_EQ(a.lobby().playersName, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(b.lobby().UserQueue.empty()) << "a joiner does not enter itself";

  // Properties: each player its own on entering; the master client names the newcomer.
  ASSERT_TRUE(Until([&] { return StrProp(*b.net().FindPlayer(2), "color") == "Bob"; }));
  // The wait above was on Bob's own device. Here the same player is looked up on Ann's device, to
  // check that both hold the same properties.
  NetPlayer& bobOnA = *a.net().FindPlayer(2);
  EXPECT_EQ(IntProp(bobOnA, "spawn"), 1);
  EXPECT_EQ(IntProp(bobOnA, "car"), 0);
  EXPECT_EQ(StrProp(a.net().LocalPlayer(), "color"), "");
  EXPECT_EQ(IntProp(a.net().LocalPlayer(), "spawn"), 0);
  Rounds(5);
  // Both slots carry the players' names.
  auto slotText = [](LobbyDevice& d, int i) {
    return d.lobby().playerMenus[i]->transform().Find("Text")->gameObject().GetComponent<Text>()->text;
  };
  EXPECT_EQ(slotText(b, 0), "Ann");
  EXPECT_EQ(slotText(b, 1), "Bob");
  EXPECT_EQ(slotText(b, 2), "");
  EXPECT_EQ(b.lobby().roomStatus->text, "Waiting for Ann to start the match");
  EXPECT_EQ(a.lobby().roomStatus->text, "Everyone is here: press Start");

  // Bob's start is not his to send: dropped on both devices, logged once with his number.
  b.lobby().View()->RPC("LoadRace", Target::All);
  // Sent a second time on purpose: the log count below has to stay at 1 although two starts were
  // refused.
  b.lobby().View()->RPC("LoadRace", Target::All);
  Rounds(5);
  EXPECT_FALSE(a.lobby().MatchStarted());
  EXPECT_FALSE(b.lobby().MatchStarted());
  const auto& lines = a.world.log().Captured();
  // Counts matching lines in Ann's log, which LobbyDevice captures from its constructor on. The
  // number in the text is the sender's actor number, so the line tells who tried.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("\"LoadRace\" from actor 2") != std::string::npos; }),
            1);

  a.lobby().CallLoadRace();
  ASSERT_TRUE(Until([&] { return b.lobby().MatchStarted(); }));
  // The wait ended on Bob's device, but the board, the seats and the payment are checked on both.
  // Each starts with 500 coins and the table costs 50, which leaves 450.
  for (LobbyDevice* d : {&a, &b}) {
    EXPECT_TRUE(d->gm().multiplayerGameBoardObj->activeSelf());
    EXPECT_EQ(d->gm().AllPlayers.size(), 2u);
    EXPECT_EQ(d->gm().mycoins, 450) << "the fee is paid when the match starts";
    EXPECT_FALSE(d->Shown("Lobby"));
  }
}

// Builds three tables side by side: two seats at 50, two seats at 100 and four seats at 50. The
// last device must then pick the only one that fits its choice.
TEST_F(LobbyNet, MatchmakingKeepsTablesOfAnotherFeeOrSizeApart) {
  LobbyDevice& a = Add();
  FindTable(a, "Ann", 2);  // a table of two at 50
  LobbyDevice& b = Add();
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return b.net().InLobby() && !b.net().GetRoomList().empty(); }));
  b.lobby().increasebid();  // 100
  b.gm().NumberofplayerSelected("2");
  b.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return b.net().InRoom(); }));
  EXPECT_NE(b.net().CurrentRoom()->Name(), a.net().CurrentRoom()->Name()) << "another fee: its own table";

  // A table of four is never found among tables of two (whatever the fee).
  LobbyDevice& c = Add();
  FindTable(c, "Cid", 4);
  EXPECT_EQ(c.net().CurrentRoom()->MaxPlayers(), 4);
  EXPECT_TRUE(c.net().CurrentRoom()->CustomProperties().count("Four"));
  LobbyDevice& d = Add();
  d.Enter(kOnlineMode, "Dee");
  // Waits for all three tables to be listed, so that the search has the two wrong ones to pass
  // over as well as the right one to find.
  ASSERT_TRUE(Until([&] { return d.net().InLobby() && d.net().GetRoomList().size() == 3; }));
  d.gm().NumberofplayerSelected("4");
  d.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return d.net().InRoom(); }));
  EXPECT_EQ(d.net().CurrentRoom()->Name(), c.net().CurrentRoom()->Name());
  // Cid and Dee fill two of the four seats, so the line counts 4 - 2 = 2 players still to come.
  ASSERT_TRUE(Until([&] { return c.lobby().roomStatus->text == "Waiting for 2 more players (2/4)"; }));
}

// The players enter one after another here, so each newcomer meets names that are already settled.
// The next test covers several arriving at once.
TEST_F(LobbyNet, ARenamedDuplicateKeepsOneNameEverywhere) {
  LobbyDevice& a = Add();
  FindTable(a, "Ann", 4);
  std::vector<LobbyDevice*> others;
  // Each pass waits for the list and then runs five rounds after joining, so the rename of one
  // player has time to spread before the next one enters.
  for (int i = 0; i < 2; ++i) {
    LobbyDevice& d = Add();
    d.Enter(kOnlineMode, "Ann");
    ASSERT_TRUE(Until([&] { return d.net().InLobby() && !d.net().GetRoomList().empty(); }));
    d.gm().NumberofplayerSelected("4");
    d.gm().SelectedMode();
    ASSERT_TRUE(Until([&] { return d.net().InRoom(); }));
    Rounds(5);
    others.push_back(&d);
  }
  EXPECT_EQ(a.net().NickName(), "Ann") << "the first one keeps the name";
  // A clash adds "-2" to the whole name instead of counting up. The third Ann finds "Ann" taken,
  // then "Ann-2" as well, and so ends as "Ann-2-2".
  EXPECT_EQ(others[0]->net().NickName(), "Ann-2");
  EXPECT_EQ(others[1]->net().NickName(), "Ann-2-2");
  EXPECT_EQ(others[1]->lobby().playename->text, "Ann-2-2") << "the local seat is named after the new name";
  ASSERT_TRUE(Until([&] { return a.net().FindPlayer(3) && a.net().FindPlayer(3)->NickName() == "Ann-2-2"; }));

  // The published queue carries the names the players go by now.
  LobbyDevice& d = Add();
  d.Enter(kOnlineMode, "Dee");
  ASSERT_TRUE(Until([&] { return d.net().InLobby() && !d.net().GetRoomList().empty(); }));
  d.gm().NumberofplayerSelected("4");
  d.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 4; }));
  a.lobby().CallLoadRace();
  ASSERT_TRUE(Until([&] { return d.lobby().MatchStarted(); }));
  // The order is the order of joining, and the renamed players appear under their new names, not
  // under the "Ann" they typed.
  EXPECT_EQ(a.lobby().playersName, (std::vector<std::string>{"Ann", "Ann-2", "Ann-2-2", "Dee"}));
}

// The hard case of renaming: several players join before any of them has heard of the others' new
// names, yet all four devices must settle on the same four distinct names. The test does not fix
// which newcomer gets which suffix, only that everyone agrees.
TEST_F(LobbyNet, PlayersOfOneNameEnteringTogetherGetDistinctNamesThatEveryDeviceAgreesOn) {
  LobbyDevice& a = Add();
  FindTable(a, "Ann", 4);
  // Three more arrive in the same frame: two more Anns, and one who chose "Ann-2" itself.
  std::vector<LobbyDevice*> all{&a};
  // No round runs between the three entries, so all of them start connecting in the same frame.
  for (const char* nick : {"Ann", "Ann", "Ann-2"}) {
    LobbyDevice& d = Add();
    d.Enter(kOnlineMode, nick);
    all.push_back(&d);
  }
  // Skips the first element, since Ann already sits in her room and is no longer in the lobby. The
  // others must all see her table before any of them searches, or one could open a second table.
  ASSERT_TRUE(Until([&] {
    return std::all_of(all.begin() + 1, all.end(),
                       [](LobbyDevice* d) { return d->net().InLobby() && !d->net().GetRoomList().empty(); });
  }));
  // Again no round in between: the three requests leave together, each still under the name its
  // player typed.
  for (size_t i = 1; i < all.size(); ++i) {
    all[i]->gm().NumberofplayerSelected("4");
    all[i]->gm().SelectedMode();
  }
  // Every device knows every player by the same name, and no two players share one.
  auto agreed = [&] {
    // Takes Ann's device as the reference and compares every other one with it by actor number.
    // The sizes are checked first because a device that knows only some of the players could
    // otherwise seem to agree, and FindPlayer may still return null for one it has not heard of.
    if (a.net().PlayerList().size() != 4) return false;
    for (LobbyDevice* d : all) {
      if (d->net().PlayerList().size() != 4) return false;
      for (NetPlayer* p : a.net().PlayerList()) {
        NetPlayer* q = d->net().FindPlayer(p->ActorNumber());
        if (!q || q->NickName() != p->NickName()) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(Until(agreed));
  // Half a second more, then the same check again, which would catch devices that agree for a
  // moment and then go on renaming.
  Rounds(30);  // nothing renames anyone later
  ASSERT_TRUE(agreed());
  // A set drops duplicates, so a size of 4 means four different names.
  std::set<std::string> names;
  for (NetPlayer* p : a.net().PlayerList()) names.insert(p->NickName());
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(a.net().NickName(), "Ann") << "the one who was there first keeps the name";
  auto slotText = [](LobbyDevice& d, int i) {
    return d.lobby().playerMenus[i]->transform().Find("Text")->gameObject().GetComponent<Text>()->text;
  };
  for (LobbyDevice* d : all) {
    EXPECT_EQ(d->lobby().playename->text, d->net().NickName()) << "the local seat is named as the room knows it";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slotText(*d, i), slotText(a, i)) << "slot " << i;
  }

  // Back in the lobby a renamed player goes by its own name again, and a new entry into the
  // room renames it again against the names there now.
  LobbyDevice& last = *all[3];
  // This player typed "Ann-2" itself, but an Ann who came with it needs that name too, so inside
  // the room it has to go by another one.
  const std::string inRoom = last.net().NickName();
  EXPECT_NE(inRoom, "Ann-2");
  last.lobby().backbtntoleaveRoom();
  ASSERT_TRUE(Until([&] { return last.net().InLobby() && a.net().PlayerList().size() == 3; }));
  Rounds(10);
  EXPECT_EQ(last.net().NickName(), "Ann-2");
  // The table size is not chosen again, the 4 selected earlier still holds. The wait that follows
  // also covers the return, because agreed is false until four players are listed everywhere.
  last.gm().SelectedMode();
  ASSERT_TRUE(Until(agreed));
  // Collected afresh because the player who came back may have been given another name than
  // before. The seats of the match are compared with this set.
  names.clear();
  for (NetPlayer* p : a.net().PlayerList()) names.insert(p->NickName());
  EXPECT_EQ(names.size(), 4u);

  // The match names the seats after those names on every device.
  a.lobby().CallLoadRace();
  // The start reaches the devices in different rounds, so this waits until each one has four seats
  // and a text in each seat's name label, the child at index 2.
  ASSERT_TRUE(Until([&] {
    return std::all_of(all.begin(), all.end(), [](LobbyDevice* d) {
      if (!d->lobby().MatchStarted() || d->gm().AllPlayers.size() != 4) return false;
      for (auto& seat : d->gm().AllPlayers)
        if (seat->transform().GetChildObject(2)->GetComponent<Text>()->text.empty()) return false;
      return true;
    });
  }));
  for (LobbyDevice* d : all) {
    // Compared as sets, because what counts is which names are seated and not the order of the
    // seats.
    std::set<std::string> seatNames;
    for (auto& seat : d->gm().AllPlayers)
      seatNames.insert(seat->transform().GetChildObject(2)->GetComponent<Text>()->text);
    EXPECT_EQ(seatNames, names);
  }
}

TEST_F(LobbyNet, APrivateRoomIsReachedOnlyByItsExactName) {
  LobbyDevice& a = Add(500);
  LobbyDevice& b = Add(500);
  a.Enter(kFriendsMode, "Ann");
  ASSERT_TRUE(Until([&] { return a.net().InLobby(); }));
  EXPECT_TRUE(a.Shown("FriendsPanel"));
  EXPECT_FALSE(a.Shown("RoomsPanel")) << "private rooms are not listed";
  a.lobby().increasebid();
  a.lobby().increasebid();  // 150
  EXPECT_EQ(a.lobby()._tableentryForFriends->text, "150");
  a.lobby().OnCreateRoomBtn();
  ASSERT_TRUE(Until([&] { return a.net().InRoom(); }));
  const std::string name = a.net().CurrentRoom()->Name();
  ASSERT_EQ(name.rfind("Private", 0), 0u);
  // "Private" is 7 characters, so "Private2041" gives 2041. The prefix is asserted first, as for
  // the public tables.
  const int number = std::stoi(name.substr(7));
  EXPECT_TRUE(number >= 0 && number <= 9998);
  EXPECT_EQ(a.lobby().privateroomnameshow->text, name);
  EXPECT_FALSE(a.net().CurrentRoom()->IsVisible());

  b.Enter(kFriendsMode, "Bob");
  ASSERT_TRUE(Until([&] { return b.net().InLobby(); }));
  // Half a second for the list to arrive, so that an empty one means the room is hidden and not
  // merely late.
  Rounds(30);
  EXPECT_TRUE(b.net().GetRoomList().empty());
  EXPECT_TRUE(b.lobby().rooms.empty());
  // One digit too many: the real name is only the beginning of what is asked for, and that must
  // not count as a match.
  b.lobby().JoinPrivateByName(name + "0");
  ASSERT_TRUE(Until([&] { return !b.Status().empty(); }));
  EXPECT_EQ(b.Status(), "No room named \"" + name + "0\" was found");
  EXPECT_TRUE(b.Shown("FriendsPanel")) << "back where the name was typed";
  // Spaces around the typed name are dropped, so a carelessly pasted name still finds the room.
  b.lobby().JoinPrivateByName(" " + name + " ");
  ASSERT_TRUE(Until([&] { return b.net().InRoom(); }));
  // Bob never moved his own fee, which starts at 50. The 150 therefore comes from the room he
  // joined.
  EXPECT_EQ(b.lobby()._tableentryFee, 150) << "a friend pays the fee the room was made with";
  EXPECT_EQ(b.lobby().privateroomnameshow->text, name);
  EXPECT_TRUE(b.Shown("colorselectionpnl"));

  // A third friend finds it full.
  LobbyDevice& c = Add(500);
  c.Enter(kFriendsMode, "Cid");
  ASSERT_TRUE(Until([&] { return c.net().InLobby(); }));
  c.lobby().JoinPrivateByName(name);
  ASSERT_TRUE(Until([&] { return !c.Status().empty(); }));
  EXPECT_EQ(c.Status(), "Room \"" + name + "\" is full");
}

// The balance is checked at two moments: before creating a room, where the fee is the player's own
// choice, and after joining a friend's room, whose fee the joiner takes over on entering.
TEST_F(LobbyNet, NotEnoughCoinsIsSaidAndNothingIsJoined) {
  LobbyDevice& a = Add(50);
  a.Enter(kFriendsMode, "Ann");
  ASSERT_TRUE(Until([&] { return a.net().InLobby(); }));
  a.lobby().OnCreateRoomBtn();
  // No round has run since the button, so the refusal is decided on the device. The ten rounds
  // after it show that no room follows later.
  EXPECT_EQ(a.Status(), "Not enough coins: this table costs 50, you have 50");
  Rounds(10);
  EXPECT_FALSE(a.net().InRoom());

  // A friend's room with a fee above the balance is left again at once.
  LobbyDevice& rich = Add(5000);
  rich.Enter(kFriendsMode, "Rich");
  ASSERT_TRUE(Until([&] { return rich.net().InLobby(); }));
  for (int i = 0; i < 3; ++i) rich.lobby().increasebid();  // 200
  rich.lobby().OnCreateRoomBtn();
  ASSERT_TRUE(Until([&] { return rich.net().InRoom(); }));
  // 120 coins cover the starting fee of 50 but not the 200 this room costs, so the refusal can
  // only come from the room's fee.
  LobbyDevice& poor = Add(120);
  poor.Enter(kFriendsMode, "Poor");
  ASSERT_TRUE(Until([&] { return poor.net().InLobby(); }));
  poor.lobby().JoinPrivateByName(rich.net().CurrentRoom()->Name());
  ASSERT_TRUE(Until([&] { return poor.Status().rfind("Not enough coins", 0) == 0; }));
  // Checked from both sides: the poor player is out, and the host counts one player again, so the
  // seat is free. The line about the coins must outlive the leaving, as it is read once more
  // below.
  ASSERT_TRUE(Until([&] { return !poor.net().InRoom() && rich.net().PlayerList().size() == 1; }));
  EXPECT_EQ(poor.Status(), "Not enough coins: this table costs 200, you have 120");
}

TEST_F(LobbyNet, TheFeeMovesInFiftiesBetweenFiftyAndAThousand) {
  LobbyDevice& d = Add();
  MenuCorvan& l = d.lobby();
  EXPECT_EQ(l._tableentryFee, 50);
  l.decreasedbid();
  EXPECT_EQ(l._tableentryFee, 50);
  // From 50, 19 steps of 50 give 50 + 950 = 1000, exactly the upper limit. The step after it must
  // change nothing.
  for (int i = 0; i < 19; ++i) l.increasebid();
  EXPECT_EQ(l._tableentryFee, 1000);
  l.increasebid();
  EXPECT_EQ(l._tableentryFee, 1000);
  EXPECT_EQ(l._tableEntryTxt->text, "1000");
  EXPECT_EQ(l._tableentryForFriends->text, "1000");
}

TEST_F(LobbyNet, TheRoomListShowsEveryOpenTableAndAFullOneCannotBePressed) {
  LobbyDevice& a = Add();
  LobbyDevice& b = Add();
  FindTable(a, "Ann", 2);
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return b.lobby().rooms.size() == 1; }));
  // The pointer is used only up to the press. After that the list may change, and the last part of
  // the test reads a row on another device.
  RoomJoiner* row = b.lobby().rooms[0].get();
  ASSERT_NE(row, nullptr);
  const std::string name = a.net().CurrentRoom()->Name();
  EXPECT_EQ(row->RoomName, name);
  EXPECT_EQ(row->gameObject().GetComponentInChildren<Text>()->text, name + " (1/2)");
  EXPECT_TRUE(row->GetComponent<Button>()->interactable);
  row->Join();  // the row's press
  ASSERT_TRUE(Until([&] { return b.net().InRoom(); }));
  EXPECT_TRUE(b.Shown("colorselectionpnl")) << "the colour is chosen while the room fills";

  LobbyDevice& c = Add();
  c.Enter(kOnlineMode, "Cid");
  // The rows are polled while updates come in, so the size and the entry itself are checked before
  // its text is read. "(2/2)" is the state in which the button must be off.
  ASSERT_TRUE(Until([&] {
    return c.lobby().rooms.size() == 1 && c.lobby().rooms[0] &&
           c.lobby().rooms[0]->gameObject().GetComponentInChildren<Text>()->text == name + " (2/2)";
  }));
  EXPECT_FALSE(c.lobby().rooms[0]->GetComponent<Button>()->interactable);
}

TEST_F(LobbyNet, LeavingBeforeTheStartPaysNothingAndTheRoomWaitsForSomeoneElse) {
  LobbyDevice& a = Add(500);
  LobbyDevice& b = Add(500);
  FindTable(a, "Ann", 2);
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return b.lobby().rooms.size() == 1; }));
  b.lobby().rooms[0]->Join();
  ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 2; }));
  // Bob leaves before the start. A fee is paid only when the match begins, so Ann's 500 coins must
  // stay as they are and no win may be shown.
  b.lobby().backbtntoleaveRoom();
  ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 1 && b.net().InLobby(); }));
  Rounds(5);
  EXPECT_EQ(a.gm().mycoins, 500) << "nothing was paid, so nothing is won";
  EXPECT_FALSE(a.Shown("Gameoverpnl"));
  EXPECT_EQ(a.lobby().UserQueue, std::vector<int32_t>{-1});
  EXPECT_EQ(a.lobby().roomStatus->text, "Waiting for 1 more player (1/2)");
  EXPECT_TRUE(b.Shown("RoomsPanel")) << "back in the lobby";
  EXPECT_FALSE(b.Shown("InRoomPanel"));

  // The start before the room is full says so and sends nothing.
  a.lobby().CallLoadRace();
  EXPECT_TRUE(a.Shown("NotFullPanel"));
  // Three rounds give a start that was sent after all the time to arrive before its absence is
  // checked.
  Rounds(3);
  EXPECT_FALSE(a.lobby().MatchStarted());
}

// The right to start belongs to the current master client and not to whoever made the room. When
// Ann leaves, it passes to Bob, who joined before Cid.
TEST_F(LobbyNet, WhenTheCreatorLeavesTheNextPlayerMayStart) {
  LobbyDevice& a = Add();
  LobbyDevice& b = Add();
  LobbyDevice& c = Add();
  FindTable(a, "Ann", 4);
  for (LobbyDevice* d : {&b, &c}) {
    d->Enter(kOnlineMode, d == &b ? "Bob" : "Cid");
    ASSERT_TRUE(Until([&] { return d->lobby().rooms.size() == 1; }));
    d->lobby().rooms[0]->Join();
    ASSERT_TRUE(Until([&] { return d->net().InRoom(); }));
  }
  ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 3; }));
  a.lobby().backbtntoleaveRoom();
  // Waits for both facts, the departure and the new master client, before the button and the queue
  // are read.
  ASSERT_TRUE(Until([&] { return b.net().PlayerList().size() == 2 && b.net().IsMasterClient(); }));
  Rounds(3);
  EXPECT_TRUE(b.Shown("StartMatchButton"));
  EXPECT_FALSE(c.Shown("StartMatchButton"));
  // Bob was actor 2, but as master client he becomes the -1 entry, while Cid keeps the number 3
  // from joining third.
  EXPECT_EQ(b.lobby().UserQueue, (std::vector<int32_t>{-1, 3})) << "the new master client sits first";
  EXPECT_EQ(b.lobby().playersName, (std::vector<std::string>{"Bob", "Cid"}));
}

TEST_F(LobbyNet, TwoDuelPlayersMeetInARoomOfTwoAndTheStartLoadsTheDuelScene) {
  const auto duel = [](World& w) {
    w.Service<LobbySettings>().duelScene = "DuelTest";
    w.RegisterScene(1, "DuelTest", [](World& world) { world.CreateGameObject("DuelRoot"); });
  };
  std::vector<LobbyDevice*> d;
  for (const char* nick : {"Ann", "Bob"}) {
    // Built directly because Add takes no configure function. The devices still go into the
    // fixture's vector, so Round steps them like the others.
    devices.push_back(std::make_unique<LobbyDevice>(devices.size() + 21, &hub, 500, duel));
    d.push_back(devices.back().get());
    d.back()->lobby().OpenLobby(kDuelMode);
    d.back()->lobby().edtNickname->text = nick;
    // In duel mode the nickname is the last thing asked: the device goes on to a room by itself,
    // without SelectedMode or a table size.
    d.back()->lobby().EnteredNickname();
    ASSERT_TRUE(Until([&] { return d.back()->net().InRoom(); })) << nick;
    Rounds(5);  // the second one finds the first one's room in the list
  }
  NetRoom* room = d[0]->net().CurrentRoom();
  ASSERT_TRUE(Until([&] { return room->PlayerCount() == 2; }));
  EXPECT_EQ(d[1]->net().CurrentRoom()->Name(), room->Name());
  EXPECT_EQ(room->MaxPlayers(), 2);
  EXPECT_TRUE(room->CustomProperties().count("Duel"));
  EXPECT_FALSE(room->CustomProperties().count("Two")) << "never found by a board table's search";

  // The tree choice: the local slot's arrows, and "color" carries the chosen sprite's name.
  Rounds(3);
  // Bob joined second, so slot 1 is his own. On his device the arrows show there and stay hidden
  // on slot 0, which belongs to Ann.
  GameObject* slot = d[1]->lobby().playerMenus[1].get();
  EXPECT_TRUE(slot->transform().Find("arrow-left")->gameObject().activeSelf());
  EXPECT_FALSE(d[1]->lobby().playerMenus[0]->transform().Find("arrow-left")->gameObject().activeSelf());
  // One step moves the choice from index 0 to 1, so "car" becomes 1 and "color" takes the name of
  // TreeTextures[1].
  d[1]->lobby().NextCar();
  const std::string chosen = d[1]->lobby().TreeTextures[1]->name;
  ASSERT_TRUE(Until([&] { return StrProp(*d[0]->net().FindPlayer(2), "color") == chosen; }));
  EXPECT_EQ(IntProp(*d[0]->net().FindPlayer(2), "car"), 1);
  EXPECT_EQ(IntProp(*d[0]->net().FindPlayer(2), "spawn"), 1) << "the place is kept";

  d[0]->lobby().CallLoadRace();
  ASSERT_TRUE(Until([&] { return d[0]->world.Find("DuelRoot") && d[1]->world.Find("DuelRoot"); }));
  EXPECT_TRUE(d[1]->net().InRoom()) << "the duel is played in the same room";
  // Read from Prefs and not through gm(), which needs a GameManager in the scene, and the duel
  // scene registered above creates none.
  EXPECT_EQ(d[0]->world.Service<Prefs>().GetInt("coins"), 500) << "the duel costs nothing";
}

TEST_F(LobbyNet, AfterAMatchTheNextSceneReopensTheLobbyOfTheModeJustPlayed) {
  LobbyDevice& a = Add(500);
  LobbyDevice& b = Add(500);
  FindTable(a, "Ann", 2);
  b.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return b.lobby().rooms.size() == 1; }));
  b.lobby().rooms[0]->Join();
  ASSERT_TRUE(Until([&] { return a.net().PlayerList().size() == 2; }));
  a.lobby().CallLoadRace();
  ASSERT_TRUE(Until([&] { return b.lobby().MatchStarted(); }));

  // Only Ann restarts. She must come back to the public lobby with its table choice open, not to
  // the choice of modes.
  a.gm().ApplicationRestrt();  // "Play again"
  ASSERT_TRUE(Until([&] { return a.net().InLobby() && a.Shown("RoomsPanel"); }));
  EXPECT_TRUE(a.Shown("playerselectionforonlineMultpnl"));
  EXPECT_FALSE(a.Shown("ModePanel"));
  EXPECT_EQ(a.gm().SelectedGameMode, kOnlineMode);
  EXPECT_EQ(a.lobby().room_Name, "") << "started while connected";
  // A new table is then named by its number alone.
  a.gm().NumberofplayerSelected("4");
  a.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return a.net().InRoom(); }));
  const std::string name = a.net().CurrentRoom()->Name();
  EXPECT_FALSE(name.empty());
  // find_first_not_of gives npos when every character is a digit, but also for an empty name,
  // which is why emptiness is checked on its own first.
  EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
}

TEST(LobbyScene, TheDuelControlLeadsToTheDuelSceneWhateverTheLobbySettings) {
  LobbyDevice d(5, nullptr, 500, [](World& w) { w.Service<LobbySettings>().devRooms = true; });
  EXPECT_EQ(d.lobby().DuelSceneName, duel::kDuelSceneName);
  EXPECT_TRUE(d.lobby().CreateDevRooms);
}

TEST(LobbyFailures, NoServiceAndARefusedVersionEachSayWhatWentWrong) {
  {
    LobbyDevice d(1, nullptr, 500);
    // Set after the scene is built but before Enter, which is early enough because connecting
    // begins only once a nickname is accepted. The device has no hub, so it takes this address.
    d.net().settings.serverUrl = "ws://127.0.0.1:1/";  // nothing listens on port 1
    d.Enter(kOnlineMode, "Ann");
    // Steps until the connection is given up, for at most 600 frames. The extra step after the
    // loop lets the lobby notice and show its line.
    for (int i = 0; i < 600 && d.net().IsConnected(); ++i) d.world.Step(1.0f / 60);
    d.world.Step(1.0f / 60);
    EXPECT_EQ(d.Status().rfind("No room service reachable", 0), 0u) << d.Status();
    EXPECT_TRUE(d.Shown("playerselectionforonlineMultpnl")) << "the player can go back or try again";
  }
  {
    room::ServiceOptions so;
    so.gameVersion = "v2.0";
    // Declared before the device, so that it is destroyed after it: the device's network settings
    // keep a plain pointer to this hub.
    NetHub hub(HubOptions{0, 0, 1, so});
    LobbyDevice d(2, &hub, 500);
    d.Enter(kOnlineMode, "Ann");
    for (int i = 0; i < 60 && d.Status() == "Connecting..."; ++i) d.world.Step(1.0f / 60);
    EXPECT_EQ(d.Status().rfind("The room service refused this game version", 0), 0u) << d.Status();
  }
}

}  // namespace
}  // namespace ys::lobbytest
