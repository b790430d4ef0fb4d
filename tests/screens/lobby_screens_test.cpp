// lobby_screens_test.cpp - the lobby's screens drawn offscreen at a phone's 540x960, at
// 1080x1920 and in a 1280x720 window, reached by taps as a player would: every control that
// is shown can be pressed where it is drawn (nothing lies over it), nothing runs into
// anything else, the texts are drawn, the private room's name is large, and each step shows
// the panel it should. With YS_SHOT_DIR set the pictures are also written there to be looked
// at.
#include <cstdlib>

#include "../online/lobby_fixture.h"
#include "online/MenuCorvan.h"
#include "platform/media/texture.h"
#include "platform/net/hub.h"
#include "platform/ui/eventsystem.h"
#include "scenes/lobby_panels.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

bool IsWithin(GameObject& g, GameObject& ancestor) {
  for (Transform* t = &g.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

struct LobbyScreens : ::testing::TestWithParam<std::pair<int, int>> {
  double now = 1;
  NetHub hub;
  ScreenWorld s{GetParam().first, GetParam().second};
  LobbyScreens() {
    hub.SetClock([this] { return now; });
    NetClientOf(s.world()).settings.hub = &hub;
    s.world().Service<Prefs>().SetInt("coins", 800);
    s.world().Service<Prefs>().SetString("PlayerName", "Ann");
    s.gm().ApplicationRestrt();  // the stored name and coins, as at a fresh start
    s.Run(2);
  }
  // Steps this screen (and the other devices) until `done` holds.
  bool Until(const std::function<bool()>& done, std::vector<lobbytest::LobbyDevice*> others = {}) {
    for (int i = 0; i < 600; ++i) {
      if (done()) return true;
      now += 1.0 / 60;
      s.Run(1);
      for (auto* o : others) o->world.Step(1.0f / 60);
    }
    return done();
  }
  MenuCorvan& lobby() { return *s.world().FindObjectOfType<MenuCorvan>(true); }
  // Every shown button under `panel` is the top-most thing at its own centre.
  void ExpectPressable(const char* panel) {
    GameObject* p = s.world().Find(panel);
    ASSERT_NE(p, nullptr) << panel << " is not shown";
    for (Button* b : p->GetComponentsInChildren<Button>()) {
      Graphic* hit = UiService::RaycastScreen(s.world(), s.ScreenOf(b->gameObject()));
      EXPECT_TRUE(hit && IsWithin(hit->gameObject(), b->gameObject()))
          << panel << ": " << b->gameObject().name << " is covered by " << (hit ? hit->gameObject().name : "nothing");
    }
  }
  // Nothing shown on the start screen runs into anything else: no two controls, no control
  // and a text outside it, no two texts share a pixel (by their boxes; the texts are laid out
  // so that their boxes hold their letters). A control's own labels and the decorations
  // drawn behind them are not checked.
  void ExpectApart(const std::string& step) {
    struct Box { std::string name; glm::vec2 lo, hi; GameObject* g; bool control; };
    std::vector<Box> boxes;
    GameObject* root = s.world().Find("StartScreen");
    ASSERT_NE(root, nullptr);
    auto boxOf = [](GameObject& g, bool control) {
      const auto c = g.GetComponent<RectTransform>()->WorldCorners();
      Box b{g.name, c[0], c[0], &g, control};
      for (glm::vec2 p : c) b.lo = glm::min(b.lo, p), b.hi = glm::max(b.hi, p);
      return b;
    };
    // A card shown on a shade (the room is not full yet) stands alone: what lies under the
    // shade is not checked against it.
    if (GameObject* modal = s.world().Find(scene::kNotFullPanel)) root = modal;
    std::vector<Button*> buttons = root->GetComponentsInChildren<Button>();
    for (Button* b : buttons) boxes.push_back(boxOf(b->gameObject(), true));
    for (Text* t : root->GetComponentsInChildren<Text>()) {
      if (t->text.empty() || !t->enabled() || !t->GetComponent<RectTransform>()) continue;
      bool own = false;  // a control's caption or label
      for (Button* b : buttons) own = own || IsWithin(t->gameObject(), b->gameObject());
      if (!own) boxes.push_back(boxOf(t->gameObject(), false));
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Box &a = boxes[i], &b = boxes[j];
        if (IsWithin(*a.g, *b.g) || IsWithin(*b.g, *a.g)) continue;
        const glm::vec2 lo = glm::max(a.lo, b.lo), hi = glm::min(a.hi, b.hi);
        const bool overlap = hi.x - lo.x > 0.5f && hi.y - lo.y > 0.5f;
        EXPECT_FALSE(overlap) << step << ": " << a.name << " and " << b.name << " overlap by " << hi.x - lo.x << " x "
                              << hi.y - lo.y;
      }
  }
  // Pixels in the text's box that are not the panel's dark face: its letters.
  int Letters(const Picture& pic, const char* name) {
    GameObject* g = s.world().Find(name);
    if (!g) return -1;
    auto* r = g->GetComponent<RectTransform>();
    const glm::vec2 half = r ? r->sizeDelta / 2.0f : glm::vec2(100, 20);
    return Count(s, pic, CanvasOf(*g), half, [](Rgb p) { return p.r + p.g + p.b > 420; });
  }
  Picture Shot(const std::string& step) {
    Picture pic = s.Draw();
    if (const char* dir = std::getenv("YS_SHOT_DIR"))
      WritePNG(std::string(dir) + "/lobby-" + step + "-" + std::to_string(pic.width) + ".png", pic.width, pic.height,
               pic.rgba, false);
    return pic;
  }
};

TEST_P(LobbyScreens, APublicTableFromTheStartScreenToTheFullRoom) {
  s.Tap(scene::kModeOnline);
  EXPECT_EQ(s.world().Find("ModePanel"), nullptr);
  ASSERT_NE(s.world().Find(scene::kNickPanel), nullptr);
  EXPECT_EQ(lobby().edtNickname->text, "Ann") << "the stored name is offered";
  Picture pic = Shot("nickname");
  ExpectApart("nickname");
  EXPECT_GT(Count(s, pic, CanvasOf(*s.world().Find(scene::kNickInput)), {200, 30}, [](Rgb p) { return p.r < 80; }),
            50)
      << "the offered name is drawn in the field";
  ExpectPressable(scene::kNickPanel);

  // Another device has opened a table already.
  lobbytest::LobbyDevice other(99, &hub, 800);
  other.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return other.net().InLobby(); }, {&other}));
  other.gm().NumberofplayerSelected("2");
  other.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return other.net().InRoom(); }, {&other}));
  s.Tap(scene::kNickOk);
  ASSERT_TRUE(Until([&] { return lobby().rooms.size() == 1; }, {&other}));
  s.Run(1);
  pic = Shot("tables");
  ExpectApart("tables");
  EXPECT_EQ(s.world().Find(scene::kNickPanel), nullptr);
  ExpectPressable("playerselectionforonlineMultpnl");
  ExpectPressable(scene::kRoomsPanel);
  GameObject* row = &lobby().rooms[0]->gameObject();
  EXPECT_GT(Count(s, pic, CanvasOf(*row) + glm::vec2(-200, 0), {200, 20}, [](Rgb p) { return Whitish(p); }), 40)
      << "the row text is drawn";

  s.TapAt(s.ScreenOf(*row));
  ASSERT_TRUE(Until([&] { return s.world().Find(scene::kInRoomPanel) != nullptr; }, {&other}));
  ASSERT_TRUE(Until([&] { return lobby().roomStatus->text == "Waiting for Bob to start the match"; }, {&other}));
  auto slotName = [&](int i) {
    return lobby().playerMenus[i]->transform().Find("Text")->gameObject().GetComponent<Text>()->text;
  };
  ASSERT_TRUE(Until([&] { return slotName(0) == "Bob" && slotName(1) == "Ann"; }, {&other}));
  s.Run(1);
  pic = Shot("in-room");
  ExpectApart("in-room");
  EXPECT_EQ(s.world().Find(scene::kStartMatch), nullptr) << "only the room's creator can start";
  EXPECT_NE(s.world().Find("colorselectionpnl"), nullptr) << "the colour is chosen while waiting";
  EXPECT_EQ(s.world().Find(scene::kStartButton), nullptr) << "the colour panel has no start of its own online";
  ExpectPressable(scene::kInRoomPanel);
  ExpectPressable("colorselectionpnl");
  EXPECT_GT(Letters(pic, "RoomStatus"), 100) << "the line says what the room waits for";
  EXPECT_GT(Count(s, pic, CanvasOf(lobby().playerMenus[0]->transform().Find("Text")->gameObject()),
                  {60, 16}, [](Rgb p) { return Whitish(p); }),
            30)
      << "the first slot's name is drawn";

  s.Tap(scene::kLeaveRoom);
  ASSERT_TRUE(Until([&] { return s.world().Find(scene::kRoomsPanel) != nullptr; }, {&other}));
  EXPECT_NE(s.world().Find("playerselectionforonlineMultpnl"), nullptr) << "back at the table choice";
  EXPECT_EQ(s.world().Find("colorselectionpnl"), nullptr);
}

// A table opened by a bare client of the service (no scene): many of them fill the list.
struct TableHost {
  World world;
  TableHost(NetHub& hub, const std::string& name, int maxPlayers) : world(WorldDef{3}) {
    NetClient& net = NetClientOf(world);
    net.settings.hub = &hub;
    net.SetNickName(name);
    (void)net.ConnectUsingSettings("v1.0");
    for (int i = 0; i < 20 && !net.IsConnectedAndReady(); ++i) world.Step(1.0f / 60);
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customRoomProperties = {{kRoomTwo, name}, {kRoomChips, int32_t{50}}};
    o.customRoomPropertiesForLobby = {kRoomTwo, kRoomChips, kRoomDev};
    (void)net.CreateRoom(name, o);
  }
};

TEST_P(LobbyScreens, TheRoomListScrollsToEveryTableByDragWheelAndArrows) {
  // Eight open tables and a full one, in the order the service lists them.
  std::vector<std::unique_ptr<TableHost>> hosts;
  for (int i = 0; i < 9; ++i)
    hosts.push_back(std::make_unique<TableHost>(hub, "Table" + std::to_string(i), i == 4 ? 1 : 2));
  auto stepHosts = [&] {
    for (auto& h : hosts) h->world.Step(1.0f / 60);
  };
  s.Tap(scene::kModeOnline);
  s.Tap(scene::kNickOk);
  ASSERT_TRUE(Until([&] {
    stepHosts();
    return lobby().rooms.size() == 9;
  }));
  s.Run(2);
  std::vector<std::string> order;
  for (auto& r : lobby().rooms) order.push_back(r->RoomName);
  // The rows the window shows now, top to bottom.
  auto shown = [&] {
    std::vector<std::string> out;
    for (auto& r : lobby().rooms)
      if (r && r->gameObject().activeInHierarchy()) out.push_back(r->RoomName);
    return out;
  };
  auto slice = [&](size_t from) { return std::vector<std::string>(order.begin() + from, order.begin() + from + 3); };
  EXPECT_EQ(shown(), slice(0));
  Picture pic = Shot("many-tables");
  ExpectApart("many-tables");
  ExpectPressable(scene::kRoomsPanel);
  EXPECT_EQ(s.world().Find(scene::kRoomsUp)->GetComponent<Button>()->interactable, false) << "at the top already";
  // The controls take a finger: 44 points on a phone of 540 points.
  for (const char* c : {scene::kRoomsUp, scene::kRoomsDown})
    EXPECT_GE(s.world().Find(c)->GetComponent<RectTransform>()->sizeDelta.y, 88.0f);
  // Shown rows lie inside the panel, one under the other.
  float lastY = 1e9f;
  for (auto& r : lobby().rooms) {
    if (!r->gameObject().activeInHierarchy()) continue;
    const float y = CanvasOf(r->gameObject()).y;
    EXPECT_LT(y, lastY - 87 * r->transform().lossyScale().y);  // the strip is smaller on a wide screen
    lastY = y;
    const glm::vec2 text = CanvasOf(r->gameObject()) + glm::vec2(-250, 0);
    EXPECT_GT(Count(s, pic, text, {120, 16}, [](Rgb p) { return Whitish(p); }), 20)
        << r->RoomName << "'s text is drawn";
  }

  // The down control, a row at a time, to the end; then it stops.
  for (int i = 0; i < 8; ++i) s.Tap(scene::kRoomsDown);
  EXPECT_EQ(shown(), slice(6));
  EXPECT_FALSE(s.world().Find(scene::kRoomsDown)->GetComponent<Button>()->interactable);
  ExpectPressable(scene::kRoomsPanel);
  // The wheel turned up over the list shows earlier rows; elsewhere it does nothing.
  Input& in = s.world().Service<Input>();
  const glm::vec2 overList = s.ScreenOf(*s.world().Find(scene::kRoomView));
  in.InjectMouseMove(overList);
  in.InjectScroll(2);
  s.Run(2);
  EXPECT_EQ(shown(), slice(4));
  in.InjectMouseMove(s.CanvasToScreen({0, 800}));
  in.InjectScroll(3);
  s.Run(2);
  EXPECT_EQ(shown(), slice(4));

  // A drag down the list by two rows shows two earlier ones and presses nothing.
  std::vector<GameObject*> rowsNow;
  for (auto& r : lobby().rooms)
    if (r->gameObject().activeInHierarchy()) rowsNow.push_back(&r->gameObject());
  ASSERT_EQ(rowsNow.size(), 3u);
  const float rowPx = s.ScreenOf(*rowsNow[0]).y - s.ScreenOf(*rowsNow[1]).y;
  glm::vec2 at = overList;
  in.InjectMouseMove(at);
  in.InjectMouseButton(0, true);
  s.Run(1);
  for (int i = 0; i < 10; ++i) {
    at.y -= rowPx * 0.2f;  // screen y grows upwards: down the screen
    in.InjectMouseMove(at);
    s.Run(1);
  }
  in.InjectMouseButton(0, false);
  s.Run(3);
  EXPECT_EQ(shown(), slice(2));
  EXPECT_FALSE(NetClientOf(s.world()).InRoom()) << "a drag is not a press";
  Shot("many-tables-scrolled");
  ExpectApart("many-tables-scrolled");

  // The full table's row is shown but does nothing when pressed.
  in.InjectMouseMove(overList);
  in.InjectScroll(-2);  // down to rows 4..6
  s.Run(2);
  ASSERT_EQ(shown(), slice(4));
  RoomJoiner* full = nullptr;
  for (auto& r : lobby().rooms)
    if (r->RoomName == "Table4") full = r.get();
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->gameObject().activeInHierarchy());
  EXPECT_FALSE(full->GetComponent<Button>()->interactable);
  EXPECT_EQ(full->transform().Find("Fee")->gameObject().GetComponent<Text>()->text, "Full");
  s.TapAt(s.ScreenOf(full->gameObject()));
  for (int i = 0; i < 10; ++i) stepHosts(), s.Run(1);
  EXPECT_FALSE(NetClientOf(s.world()).InRoom());

  // Any other row of the window joins its table, the last one included.
  s.Tap(scene::kRoomsDown);
  s.Tap(scene::kRoomsDown);
  ASSERT_EQ(shown(), slice(6));
  RoomJoiner* last = lobby().rooms.back().get();
  s.TapAt(s.ScreenOf(last->gameObject()));
  ASSERT_TRUE(Until([&] {
    stepHosts();
    return NetClientOf(s.world()).InRoom();
  }));
  EXPECT_EQ(NetClientOf(s.world()).CurrentRoom()->Name(), order.back());
}

// The panels the other tests pass through too quickly or not at all: a table of four with
// its four slots, the joining screen, and the line about who can reach the rooms.
TEST_P(LobbyScreens, ATableOfFourTheJoiningScreenAndTheHostNoticeStandApart) {
  s.Tap(scene::kModeOnline);
  s.Tap(scene::kNickOk);
  ASSERT_TRUE(Until([&] { return NetClientOf(s.world()).InLobby(); }));
  s.Tap(scene::kPlayersFour);
  s.Tap(scene::kPlayersConfirm);
  ASSERT_TRUE(Until([&] { return s.world().Find(scene::kInRoomPanel) != nullptr; }));
  lobbytest::LobbyDevice other(97, &hub, 800);
  other.Enter(kOnlineMode, "Bob");
  ASSERT_TRUE(Until([&] { return other.net().InLobby() && !other.net().GetRoomList().empty(); }, {&other}));
  other.gm().NumberofplayerSelected("4");
  other.gm().SelectedMode();
  ASSERT_TRUE(Until([&] { return lobby().roomStatus->text == "Waiting for 2 more players (2/4)"; }, {&other}));
  s.Run(1);
  Shot("four-seats");
  ExpectApart("four-seats");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(lobby().playerMenus[i]->activeInHierarchy()) << "slot " << i;
  ExpectPressable(scene::kInRoomPanel);

  // The joining screen in the strip, with its longest line.
  lobby().carPanel->SetActive(false);
  lobby().WaitPanel->SetActive(true);
  lobby().waitText->text = "Looking for a table of 4 (fee 1000)...";
  Shot("joining");
  ExpectApart("joining");
  ExpectPressable(scene::kWaitPanel);
  lobby().WaitPanel->SetActive(false);
  lobby().carPanel->SetActive(true);

  // The longest line about the rooms' reach, above the middle panel.
  lobby().hostNotice->text =
      "Another game window already serves the rooms here, for this machine only: players on your network cannot "
      "join. To host for them, close the other game windows and start this one again with --host-lan.";
  lobby().hostNotice->gameObject().SetActive(true);
  const Picture pic = Shot("host-notice");
  ExpectApart("host-notice");
  EXPECT_GT(Letters(pic, "HostNotice"), 200) << "the notice is drawn";
}

TEST_P(LobbyScreens, APrivateRoomShowsItsNameLargeAndTheCreatorsStart) {
  s.Tap(scene::kModeFriends);
  s.Tap(scene::kNickOk);
  ASSERT_TRUE(Until([&] { return NetClientOf(s.world()).InLobby(); }));
  Picture pic = Shot("friends");
  ExpectApart("friends");
  ExpectPressable(scene::kFriendsPanel);
  EXPECT_EQ(s.world().Find(scene::kRoomsPanel), nullptr) << "private rooms are not listed";
  s.Tap(scene::kFriendsFeeUp);
  EXPECT_EQ(lobby()._tableentryForFriends->text, "100");

  s.Tap(scene::kCreateRoom);
  ASSERT_TRUE(Until([&] { return s.world().Find(scene::kStartMatch) != nullptr; }));
  s.Run(1);
  pic = Shot("private-room");
  ExpectApart("private-room");
  const std::string name = NetClientOf(s.world()).CurrentRoom()->Name();
  EXPECT_EQ(lobby().privateroomnameshow->text, name);
  EXPECT_GE(lobby().privateroomnameshow->fontSize, 60) << "large enough to read out";
  EXPECT_GT(Count(s, pic, CanvasOf(lobby().privateroomnameshow->gameObject()), {300, 30},
                  [](Rgb p) { return p.r > 200 && p.g > 160 && p.b < 120; }),
            300)
      << "the name is drawn in gold";
  ExpectPressable(scene::kInRoomPanel);

  s.Tap(scene::kStartMatch);
  ASSERT_NE(s.world().Find(scene::kNotFullPanel), nullptr);
  Shot("not-full");
  ExpectApart("not-full");
  ExpectPressable(scene::kNotFullPanel);
  s.Tap(scene::kNotFullOk);
  EXPECT_EQ(s.world().Find(scene::kNotFullPanel), nullptr);

  // A friend who types the name comes in; then the creator starts the match.
  lobbytest::LobbyDevice friendDev(98, &hub, 800);
  friendDev.Enter(kFriendsMode, "Bob");
  ASSERT_TRUE(Until([&] { return friendDev.net().InLobby(); }, {&friendDev}));
  friendDev.lobby().JoinPrivateByName(name);
  ASSERT_TRUE(Until([&] { return lobby().roomStatus->text == "Everyone is here: press Start"; }, {&friendDev}));
  s.Tap(scene::kStartMatch);
  ASSERT_TRUE(Until([&] { return friendDev.lobby().MatchStarted(); }, {&friendDev}));
  s.Run(2);
  Shot("started");
  EXPECT_EQ(s.world().Find(scene::kLobby), nullptr) << "the lobby gives way to the board";
  EXPECT_EQ(s.gm().mycoins, 700);
}

TEST_P(LobbyScreens, FailuresAreSaidOnTheStatusLine) {
  s.Tap(scene::kModeFriends);
  lobby().edtNickname->text = "bad_name";
  s.Tap(scene::kNickOk);
  Picture pic = Shot("bad-name");
  ExpectApart("bad-name");
  EXPECT_EQ(lobby().messages->text, "A name cannot contain \"_\"");
  EXPECT_GT(Letters(pic, scene::kStatusLine), 100) << "the line is drawn";
  lobby().edtNickname->text = "Ann";
  s.Tap(scene::kNickOk);
  ASSERT_TRUE(Until([&] { return NetClientOf(s.world()).InLobby(); }));
  lobby().JoinPrivateByName("Private1");
  ASSERT_TRUE(Until([&] { return lobby().messages->text == "No room named \"Private1\" was found"; }));
  s.Run(1);
  pic = Shot("not-found");
  ExpectApart("not-found");
  EXPECT_GT(Letters(pic, scene::kStatusLine), 100);
  ExpectPressable(scene::kFriendsPanel);
  // A way back from the lobby to the start screen.
  s.Tap(scene::kFriendsBack);
  s.Run(2);
  EXPECT_NE(s.world().Find("ModePanel"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LobbyScreens,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}),
                         [](const auto& info) { return std::to_string(info.param.first); });

}  // namespace
}  // namespace ys::screens
