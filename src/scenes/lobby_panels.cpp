// lobby_panels.cpp - the lobby's screens, read top to bottom like a scene file. The middle
// of the screen holds one choice at a time (nickname, the public table's players and fee,
// the private-room panel, then the colour); the strip below it holds the room list, the
// joining screen or the in-room panel; the status line sits between the two.
// Depends on: lobby_panels.h, MenuCorvan, GameManager, NetworkView, scene_ui, game_art.
#include "scenes/lobby_panels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "online/MenuCorvan.h"
#include "platform/input/input.h"
#include "platform/net/network_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"

namespace ys {

namespace {

using namespace sceneui;

constexpr Color kPanelTint{0.08f, 0.12f, 0.18f, 0.92f};
constexpr Color kDim{0.35f, 0.4f, 0.5f, 1};
constexpr Color kSoft{0.8f, 0.85f, 0.9f, 1};
constexpr glm::vec2 kStripPos{0, -612};  // the strip under the middle panels, clear of the advert
constexpr glm::vec2 kStripSize{1000, 350};

// A back control in the top-left corner of a panel `size` wide and high, 44 points across
// (a finger's press); the panel's title keeps clear of it.
Button* BackButton(World& w, const char* name, Transform* panel, glm::vec2 size, const GameArt& art) {
  return MakeButton(w, name, panel, {-size.x / 2 + 54, size.y / 2 - 54}, {88, 88}, art.disc, {1, 1, 1, 0.25f},
                    "\u2039", 52);
}

// A one-line text field: a light face, the typed text in dark letters and a grey hint
// while it is empty.
InputField* TextField(World& w, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                      const std::string& hint, int limit, const GameArt& art) {
  GameObject* g = Element(w, name, parent, pos, size);
  AddImage(g, art.button, {1, 1, 1, 1}, true);
  auto* f = g->AddComponent<InputField>();
  f->characterLimit = limit;
  f->textComponent = Label(w, "Text", &g->transform(), {0, 0}, {size.x - 40, size.y - 10}, "", 44, kInk, true);
  Label(w, "Hint", &g->transform(), {0, 0}, {size.x - 40, size.y - 10}, hint, 34, {0.45f, 0.48f, 0.55f, 1});
  return f;
}

// The room list: rows of the open tables in a window of kRowsShown rows that scrolls a
// whole row at a time (the interface draws no clipped rows), by a drag on the list, by the
// mouse wheel over it and by the up and down controls beside it. The window stays where it
// is when the service sends a new list; a full or started table's row is drawn dimmed and
// cannot be pressed.
class RoomListLayout : public Behaviour {
 public:
  Ref<GameObject> rows;      // the scrolled content: one child per row (the lobby's ParentPanel)
  Ref<ScrollRect> scroll;    // on the list's window: a drag over it moves `rows`
  Ref<GameObject> panel;     // the wheel turns the list while the pointer is over this
  Ref<Button> up, down;
  Ref<Text> hint, place;

  // Moves the window by `by` rows (negative: towards the first row), within the list.
  void ScrollRows(int by) {
    first_ = std::clamp(first_ + by, 0, MaxFirst());
    PlaceContent();
  }

  void LateUpdate() override {
    GameObject* r = rows.get();
    if (!r) return;
    live_.clear();
    for (Transform* c : r->transform().children())
      if (!c->gameObject().pendingDestroy()) live_.push_back(c);
    count_ = static_cast<int>(live_.size());
    if (auto* rt = r->GetComponent<RectTransform>())
      rt->sizeDelta = {kRowWidth, kRowStep * static_cast<float>(std::max(count_, kRowsShown))};
    first_ = std::clamp(first_, 0, MaxFirst());

    const Input* in = world().GetService<Input>();
    const bool held = in && (in->touchCount() > 0 || in->GetMouseButton(0));
    // A drag moved the content: the window follows it to the nearest whole row, and settles
    // there once the pointer lets go.
    const float offset = r->transform().localPosition.y - ViewTop();
    if (held) first_ = std::clamp(static_cast<int>(std::lround(offset / kRowStep)), 0, MaxFirst());
    else PlaceContent();
    const float drift = r->transform().localPosition.y - ViewTop() - kRowStep * static_cast<float>(first_);

    // The wheel, a notch a row, while the pointer is over the list's panel.
    if (in && in->mouseScrollDelta() != 0 && PointerOverPanel(in->mousePosition())) {
      wheel_ += in->mouseScrollDelta();
      const int notches = static_cast<int>(wheel_);
      wheel_ -= static_cast<float>(notches);
      if (notches != 0) ScrollRows(-notches);  // the wheel turned up shows earlier rows
    }

    for (int i = 0; i < count_; ++i) {
      GameObject& row = live_[static_cast<size_t>(i)]->gameObject();
      row.transform().localPosition = glm::vec3(0, -kRowStep * (static_cast<float>(i) + 0.5f) - drift, 0);
      row.SetActive(i >= first_ && i < first_ + kRowsShown);
      if (auto* b = row.GetComponent<Button>())
        if (auto* face = row.GetComponent<Image>()) face->color = b->interactable ? kRowLive : kRowShut;
    }
    const bool more = count_ > kRowsShown;
    for (Button* b : {up.get(), down.get()})
      if (b) b->gameObject().SetActive(more);
    if (Button* b = up.get()) b->interactable = first_ > 0;
    if (Button* b = down.get()) b->interactable = first_ < MaxFirst();
    for (Button* b : {up.get(), down.get()})
      if (b)
        if (auto* face = b->GetComponent<Image>()) face->color = b->interactable ? kRowLive : kRowShut;
    if (Text* p = place.get()) {
      p->gameObject().SetActive(more);
      p->text = std::to_string(first_ + 1) + "\u2013" + std::to_string(std::min(count_, first_ + kRowsShown)) +
                "\nof " + std::to_string(count_);
    }
    if (Text* h = hint.get()) h->gameObject().SetActive(count_ == 0);
  }

  static constexpr float kRowWidth = 800;
  static constexpr float kRowHeight = 88;  // 44 points on a phone: a finger's press
  static constexpr float kRowStep = 92;
  static constexpr int kRowsShown = 3;
  static constexpr Color kRowLive{0.2f, 0.45f, 0.75f, 1};
  static constexpr Color kRowShut{0.3f, 0.33f, 0.4f, 0.8f};

 private:
  [[nodiscard]] int MaxFirst() const { return std::max(0, count_ - kRowsShown); }
  // The top edge of the list's window in its own space (the content's parent).
  [[nodiscard]] float ViewTop() const {
    ScrollRect* sr = scroll.get();
    auto* rt = sr ? sr->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->localMin().y + rt->size().y : 0.0f;
  }
  // The content where the window shows row `first_` at its top.
  void PlaceContent() {
    if (GameObject* r = rows.get())
      r->transform().localPosition.y = ViewTop() + kRowStep * static_cast<float>(first_);
    if (ScrollRect* sr = scroll.get()) {
      const int last = MaxFirst();
      sr->normalizedPosition.y = last > 0 ? 1.0f - static_cast<float>(first_) / static_cast<float>(last) : 1.0f;
    }
  }
  [[nodiscard]] bool PointerOverPanel(glm::vec2 screen) {
    GameObject* p = panel.get();
    Graphic* hit = p ? UiService::RaycastScreen(world(), screen) : nullptr;
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->gameObject() == p) return true;
    return false;
  }

  int first_ = 0;
  int count_ = 0;
  float wheel_ = 0;
  std::vector<Transform*> live_;  // this frame's rows, in list order
};

// Puts its object last among its siblings once the scene is built: the lobby is then drawn
// over the start screen's top bar, which the app shell adds after it, so the card shown on
// a shade dims the whole screen.
class DrawnLast : public Behaviour {
 public:
  void Start() override { transform().SetAsLastSibling(); }
};

// Draws what a field holds, also when it was filled in by the game (the stored name), and
// its grey hint only while nothing is typed.
class FieldHint : public Behaviour {
 public:
  Ref<InputField> field;
  Ref<GameObject> hint;
  void LateUpdate() override {
    InputField* f = field.get();
    GameObject* h = hint.get();
    if (!f) return;
    if (Text* t = f->textComponent.get(); t && t->text != f->text) t->text = f->text;
    if (h) h->SetActive(f->text.empty() && !f->isFocused());
  }
};

// The status line's strip follows its text.
class StatusStrip : public Behaviour {
 public:
  Ref<GameObject> text, bg;
  void LateUpdate() override {
    GameObject* t = text.get();
    GameObject* b = bg.get();
    if (!t || !b) return;
    if (t != textOwner_.get()) {  // the label found once per text object
      textOwner_ = t;
      label_ = t->GetComponent<Text>();
    }
    const Text* label = label_.get();
    b->SetActive(t->activeSelf() && label && !label->text.empty());
  }

 private:
  Ref<GameObject> textOwner_;
  Ref<Text> label_;
};

// The caption over a private room's name shows with it.
class NameCaption : public Behaviour {
 public:
  Ref<Text> name, caption;
  void LateUpdate() override {
    if (name && caption) caption->text = name->text.empty() ? "" : "Room name: tell it to your friends";
  }
};

// The in-room slots: as many as the room has seats, centred, an empty one dimmed.
class SlotLook : public Behaviour {
 public:
  Ref<MenuCorvan> lobby;
  Ref<GameObject> leave;
  void LateUpdate() override {
    MenuCorvan* l = lobby.get();
    if (!l) return;
    // Leave sits in the middle unless the start control stands beside it.
    if (GameObject* b = leave.get())
      b->transform().localPosition.x = l->btStart && l->btStart->activeSelf() ? -250.0f : 0.0f;
    NetClient& net = NetClientOf(world());
    NetRoom* room = net.CurrentRoom();
    const int seats = room && room->MaxPlayers() > 0 ? std::min<int>(room->MaxPlayers(), 4) : 4;
    const auto players = net.PlayerList();
    for (size_t i = 0; i < l->playerMenus.size(); ++i) {
      GameObject* slot = l->playerMenus[i].get();
      if (!slot) continue;
      // A player renamed in the room after the slots were filled goes by the new name.
      if (Transform* name = slot->transform().Find("Text"); name && i < players.size())
        if (auto* t = name->gameObject().GetComponent<Text>(); t && !t->text.empty())
          t->text = TrimmedText(players[i]->NickName());
      slot->SetActive(static_cast<int>(i) < seats);
      slot->transform().localPosition.x = (static_cast<float>(i) - (seats - 1) / 2.0f) * 240.0f;
      if (Transform* img = slot->transform().Find("Image"))
        if (auto* im = img->gameObject().GetComponent<Image>())
          im->color = im->sprite == l->NoTree ? Color{0.45f, 0.5f, 0.6f, 0.5f} : Color{1, 1, 1, 1};
    }
  }
};

// The row of the room list: a button whose label is the row text, the fee on its right.
void RegisterRoomRow(World& w) {
  if (w.resources().FindPrefab(kRoomRowPrefab)) return;
  w.resources().RegisterPrefab(kRoomRowPrefab, [](World& world) {
    const GameArt& art = LoadGameArt(world);
    using List = RoomListLayout;
    Button* b = MakeButton(world, kRoomRowPrefab, nullptr, {0, 0}, {List::kRowWidth, List::kRowHeight}, art.button,
                           List::kRowLive, " ", 34);
    if (Transform* l = b->transform().Find("Label")) {
      auto* t = l->gameObject().GetComponent<Text>();
      t->alignment = Text::Align::Left;
      l->localPosition = glm::vec3(30, 0, 0);
    }
    Text* fee = Label(world, "Fee", &b->transform(), {RoomListLayout::kRowWidth / 2 - 150, 0}, {240, 56}, "", 30,
                      kGold, true);
    fee->alignment = Text::Align::Right;
    auto* joiner = b->gameObject().AddComponent<RoomJoiner>();
    OnClick<RoomJoiner>(b, joiner, [](RoomJoiner& j) { j.Join(); });
    return &b->gameObject();
  });
}

// A player slot of the in-room panel: "Image", "Text", "arrow-left", "arrow-right".
GameObject* Slot(World& w, Transform* parent, int i, glm::vec2 pos, const GameArt& art, MenuCorvan* lobby) {
  GameObject* s = Element(w, "Slot" + std::to_string(i), parent, pos, {220, 110});
  ImageElement(w, "Image", &s->transform(), {0, 24}, {64, 64}, art.disc, {1, 1, 1, 1});
  Label(w, "Text", &s->transform(), {0, -24}, {220, 30}, "", 26, {1, 1, 1, 1}, true);
  Button* left = MakeButton(w, "arrow-left", &s->transform(), {-76, 24}, {48, 64}, art.button, kDim, "\u2039", 44);
  Button* right = MakeButton(w, "arrow-right", &s->transform(), {76, 24}, {48, 64}, art.button, kDim, "\u203A", 44);
  OnClick<MenuCorvan>(left, lobby, [](MenuCorvan& m) { m.PreviousCar(); });
  OnClick<MenuCorvan>(right, lobby, [](MenuCorvan& m) { m.NextCar(); });
  left->gameObject().SetActive(false);
  right->gameObject().SetActive(false);
  return s;
}

}  // namespace

void AddLobbyToBoardScene(World& w) {
  RegisterRoomRow(w);
  const GameArt& art = LoadGameArt(w);
  GameObject* startScreen = w.FindAny("StartScreen");
  auto* gm = w.FindObjectOfType<GameManager>(true);
  auto* lobby = w.FindObjectOfType<MenuCorvan>(true);
  if (!startScreen || !gm || !lobby) return;
  GameObject* modePanel = w.FindAny("ModePanel");
  GameObject* countPanel = w.FindAny("playerselectionforonlineMultpnl");
  GameObject* startButton = w.FindAny(scene::kStartButton);

  // The lobby's remote call "LoadRace" arrives through this view.
  auto* view = lobby->gameObject().AddComponent<NetworkView>();
  view->viewID = kLobbyViewId;

  GameObject* root = Stretched(w, scene::kLobby, &startScreen->transform());
  root->AddComponent<DrawnLast>();
  Transform* rt = &root->transform();

  // --- nickname ---------------------------------------------------------------------------
  const glm::vec2 nickSize{760, 560};
  GameObject* nick = Element(w, scene::kNickPanel, rt, {0, 0}, nickSize);
  AddImage(nick, art.panel, kPanelTint, true);
  Transform* nt = &nick->transform();
  Label(w, "Title", nt, {0, 190}, {500, 80}, "Your name", 52, {1, 1, 1, 1}, true);
  InputField* nickField = TextField(w, scene::kNickInput, nt, {0, 50}, {560, 100}, "Type a name", 40, art);
  Label(w, "Rule", nt, {0, -40}, {700, 44}, "1 to 16 characters, no \"_\"", 28, kSoft);
  Button* nickOk = MakeButton(w, scene::kNickOk, nt, {0, -170}, {320, 110}, art.button, kAccent, "OK", 52);
  Button* nickBack = BackButton(w, scene::kNickBack, nt, nickSize, art);
  nick->SetActive(false);

  // --- the private-room panel of "Play with Friends" ----------------------------------------
  const glm::vec2 friendsSize{760, 760};
  GameObject* friends = Element(w, scene::kFriendsPanel, rt, {0, 0}, friendsSize);
  AddImage(friends, art.panel, kPanelTint, true);
  Transform* ft = &friends->transform();
  Label(w, "Title", ft, {0, 310}, {540, 70}, "Play with Friends", 46, {1, 1, 1, 1}, true);
  Button* fTwo = MakeButton(w, scene::kFriendsTwo, ft, {-130, 205}, {200, 110}, art.panel, kBlue, "2", 70);
  Button* fFour = MakeButton(w, scene::kFriendsFour, ft, {130, 205}, {200, 110}, art.panel, kDim, "4", 70);
  ImageElement(w, "FeeBg", ft, {0, 80}, {260, 84}, art.button, {0, 0, 0, 0.4f});
  Text* fFee = Label(w, "_tableentryForFriends", ft, {0, 80}, {240, 76}, "50", 44, kGold, true);
  Button* fDown = MakeButton(w, scene::kFriendsFeeDown, ft, {-210, 80}, {96, 84}, art.button, kRed, "-", 56);
  Button* fUp = MakeButton(w, scene::kFriendsFeeUp, ft, {210, 80}, {96, 84}, art.button, kAccent, "+", 56);
  Button* create =
      MakeButton(w, scene::kCreateRoom, ft, {0, -40}, {520, 110}, art.button, kAccent, "Create a room", 46);
  Label(w, "JoinTitle", ft, {0, -150}, {700, 50}, "or join a friend's room by its name:", 32, kSoft);
  InputField* roomField = TextField(w, scene::kRoomNameInput, ft, {-95, -250}, {430, 100}, "Private1234", 40, art);
  Button* joinByName = MakeButton(w, scene::kJoinByName, ft, {235, -250}, {200, 100}, art.button, kBlue, "Join", 46);
  Button* friendsBack = BackButton(w, scene::kFriendsBack, ft, friendsSize, art);
  friends->SetActive(false);

  // --- the status line ----------------------------------------------------------------------
  // Its dark strip shows while the lobby shows a line (the lobby hides the text's object).
  GameObject* status = Element(w, scene::kStatusLine, rt, {0, -402}, {1000, 56});
  GameObject* statusBg = ImageElement(w, "Bg", &status->transform(), {0, 0}, {1000, 56}, art.button, {0, 0, 0, 0.6f});
  Text* statusText = Label(w, "Text", &status->transform(), {0, 0}, {980, 50}, "", 30, kGold, true);
  auto* strip = status->AddComponent<StatusStrip>();
  strip->text = &statusText->gameObject();
  strip->bg = statusBg;
  statusText->gameObject().SetActive(false);
  statusBg->SetActive(false);

  // --- who can reach the rooms (asked to host for the local network) -----------------------
  // Above the middle panels, under the title: the lobby sets it after each connection.
  Text* hostNotice = Label(w, "HostNotice", rt, {0, 472}, {1000, 110}, "", 28, kGold);
  hostNotice->gameObject().SetActive(false);

  // --- the strip: room list, joining screen, in-room panel ---------------------------------
  GameObject* roomsPanel = Element(w, scene::kRoomsPanel, rt, kStripPos, kStripSize);
  AddImage(roomsPanel, art.panel, kPanelTint, true);
  Transform* rpt = &roomsPanel->transform();
  using List = RoomListLayout;
  Label(w, "Title", rpt, {0, 148}, {900, 44}, "Open tables", 34, {1, 1, 1, 1}, true);
  // The list's window: three rows under the title; a drag anywhere on it scrolls.
  const glm::vec2 viewSize{List::kRowWidth, List::kRowStep * List::kRowsShown};
  GameObject* listView = Element(w, scene::kRoomView, rpt, {-60, 122 - viewSize.y / 2}, viewSize);
  AddImage(listView, nullptr, {0, 0, 0, 0}, true);
  auto* scroll = listView->AddComponent<ScrollRect>();
  GameObject* rows = Element(w, scene::kRoomRows, &listView->transform(), {0, viewSize.y / 2}, viewSize);
  rows->GetComponent<RectTransform>()->pivot = {0.5f, 1.0f};
  scroll->content = rows;
  scroll->vertical = true;
  scroll->horizontal = false;
  Text* rowsHint = Label(w, "Hint", &listView->transform(), {0, 0}, {List::kRowWidth, 44},
                         "No open tables yet: press Next to open one", 28, kSoft);
  // Up and down beside the window, and where it stands between them.
  const float side = viewSize.x / 2 - 60 + 76;
  Button* up = MakeButton(w, scene::kRoomsUp, rpt, {side, 122 - 44}, {88, 88}, art.button, List::kRowLive,
                          "\u25B2", 34);
  Button* down = MakeButton(w, scene::kRoomsDown, rpt, {side, 122 - viewSize.y + 44}, {88, 88}, art.button,
                            List::kRowLive, "\u25BC", 34);
  Text* place = Label(w, "Place", rpt, {side, 122 - viewSize.y / 2}, {120, 90}, "", 24, kSoft);
  auto* layout = roomsPanel->AddComponent<RoomListLayout>();
  layout->rows = rows;
  layout->scroll = scroll;
  layout->panel = roomsPanel;
  layout->up = up;
  layout->down = down;
  layout->hint = rowsHint;
  layout->place = place;
  OnClick<RoomListLayout>(up, layout, [](RoomListLayout& l) { l.ScrollRows(-1); });
  OnClick<RoomListLayout>(down, layout, [](RoomListLayout& l) { l.ScrollRows(1); });
  roomsPanel->SetActive(false);

  GameObject* wait = Element(w, scene::kWaitPanel, rt, kStripPos, kStripSize);
  AddImage(wait, art.panel, kPanelTint, true);
  Text* waitText = Label(w, "Text", &wait->transform(), {0, 50}, {940, 120}, "", 40, {1, 1, 1, 1}, true);
  Button* waitCancel = MakeButton(w, scene::kWaitCancel, &wait->transform(), {0, -110}, {300, 90}, art.button,
                                  kDim, "Cancel", 40);
  wait->SetActive(false);

  GameObject* inRoom = Element(w, scene::kInRoomPanel, rt, kStripPos, kStripSize);
  AddImage(inRoom, art.panel, kPanelTint, true);
  Transform* it = &inRoom->transform();
  // A private room's name is shown large, to be read out to a friend.
  // From the top: the name (or a public table's title), the slots, what the room waits for,
  // and the controls, 44 points high.
  Label(w, "NameCaption", it, {0, 152}, {900, 28}, "", 24, kSoft);
  Text* privateName = Label(w, "privateroomnameshow", it, {0, 104}, {900, 62}, "", 62, kGold, true);
  Text* roomTitle = Label(w, "RoomTitle", it, {0, 140}, {900, 44}, "", 32, {1, 1, 1, 1}, true);
  std::vector<Ref<GameObject>> slots;
  for (int i = 0; i < 4; ++i)
    slots.emplace_back(Slot(w, it, i, {-360.0f + 240.0f * static_cast<float>(i), 12}, art, lobby));
  Text* roomStatus = Label(w, "RoomStatus", it, {0, -46}, {940, 30}, "", 26, kSoft, true);
  Button* leave = MakeButton(w, scene::kLeaveRoom, it, {-250, -122}, {300, 88}, art.button, kDim, "Leave", 38);
  Button* startMatch = MakeButton(w, scene::kStartMatch, it, {250, -122}, {300, 88}, art.button, kAccent, "Start", 42);
  startMatch->gameObject().SetActive(false);
  inRoom->SetActive(false);

  // --- not full yet -------------------------------------------------------------------------
  // Over everything, on a shade that dims the screen and takes its taps until OK.
  GameObject* notFull = Stretched(w, scene::kNotFullPanel, rt);
  AddImage(Stretched(w, "Shade", &notFull->transform()), nullptr, kShade, true);
  GameObject* card = ImageElement(w, "Card", &notFull->transform(), {0, 0}, {700, 380}, art.panel,
                                  {0.1f, 0.1f, 0.12f, 0.97f});
  Label(w, "Text", &card->transform(), {0, 90}, {640, 70}, "The room is not full yet", 44, kGold, true);
  Label(w, "Detail", &card->transform(), {0, 20}, {640, 50}, "Start once every seat is taken.", 30, {1, 1, 1, 1});
  Button* notFullOk = MakeButton(w, scene::kNotFullOk, &card->transform(), {0, -110}, {300, 100}, art.button,
                                 kAccent, "OK", 44);
  notFull->SetActive(false);

  // The local nickname as accepted: its text names the local seat.
  Text* nickName = Label(w, "playename", rt, {0, 0}, {10, 10}, "", 10);
  nickName->gameObject().SetActive(false);

  // --- references ---------------------------------------------------------------------------
  lobby->btStart = &startMatch->gameObject();
  lobby->carPanel = inRoom;
  lobby->nickPanel = nick;
  lobby->racesPanel = roomsPanel;
  lobby->ErrorMsgPanel = notFull;
  lobby->playerMenus = slots;
  lobby->edtNickname = nickField;
  lobby->messages = statusText;
  lobby->playename = nickName;
  lobby->NoTree = art.disc;
  lobby->TreeTextures.assign(art.portraits.begin(), art.portraits.end());
  lobby->ParentPanel = rows;
  lobby->JoinGame = root;
  lobby->GameModeSelection = countPanel;
  lobby->GamemanagerRef = gm;
  if (Transform* fee = countPanel ? countPanel->transform().Find("TableFee") : nullptr)
    if (Transform* label = fee->Find("_tablebidtxt")) lobby->_tableEntryTxt = label->gameObject().GetComponent<Text>();
  lobby->_tableentryForFriends = fFee;
  lobby->privateroomnameshow = privateName;
  lobby->FriendsPanel = friends;
  lobby->WaitPanel = wait;
  lobby->waitText = waitText;
  lobby->roomTitle = roomTitle;
  lobby->roomStatus = roomStatus;
  lobby->hostNotice = hostNotice;
  for (GameObject* g : {modePanel, startButton})
    if (g) lobby->hideInLobby.emplace_back(g);
  for (const char* n : {"MenuShade", "Title"})
    if (Transform* t = startScreen->transform().Find(n)) lobby->hideAtStart.emplace_back(&t->gameObject());
  if (auto* s = w.GetService<LobbySettings>()) {
    lobby->CreateDevRooms = s->devRooms;
    if (!s->duelScene.empty()) lobby->DuelSceneName = s->duelScene;  // else the scene's own
  }
  auto* look = inRoom->AddComponent<SlotLook>();
  look->lobby = lobby;
  look->leave = &leave->gameObject();
  auto* caption = inRoom->AddComponent<NameCaption>();
  caption->name = privateName;
  caption->caption = it->Find("NameCaption")->gameObject().GetComponent<Text>();
  for (auto [field, hintOwner] : {std::pair{nickField, nickField}, std::pair{roomField, roomField}}) {
    auto* h = hintOwner->gameObject().AddComponent<FieldHint>();
    h->field = field;
    h->hint = &field->transform().Find("Hint")->gameObject();
  }

  // --- control bindings ---------------------------------------------------------------------
  // The two online modes open the lobby instead of the player-count panel; their colour panel
  // has no start control of its own (the room's creator starts the match).
  for (auto [name, mode] : {std::pair{scene::kModeOnline, kOnlineMode}, std::pair{scene::kModeFriends, kFriendsMode}}) {
    GameObject* g = w.FindAny(name);
    auto* b = g ? g->GetComponent<Button>() : nullptr;
    if (!b) continue;
    b->onClick.RemoveAllListeners();
    const std::string m = mode;
    OnClick<GameManager>(b, gm, [m](GameManager& g) { g.GameModeSelected(m); });
    if (modePanel) ShowOnClick(b, modePanel, false);
    if (startButton) ShowOnClick(b, startButton, false);
    OnClick<MenuCorvan>(b, lobby, [m](MenuCorvan& l) { l.OpenLobby(m); });
  }
  OnClick<MenuCorvan>(nickOk, lobby, [](MenuCorvan& m) { m.EnteredNickname(); });
  nickField->onEndEdit.AddListener([l = Ref<MenuCorvan>(lobby), n = Ref<GameObject>(nick)] {
    // Return in the field is the same as OK.
    if (MenuCorvan* m = l.get(); m && n && n->activeInHierarchy()) m->EnteredNickname();
  });
  for (Button* back : {nickBack, friendsBack})
    OnClick<MenuCorvan>(back, lobby, [](MenuCorvan& m) { m.ResetToMenu(); });

  auto tintCount = [two = Ref<Button>(fTwo), four = Ref<Button>(fFour)](bool isTwo) {
    if (Button* b = two.get()) b->GetComponent<Image>()->color = isTwo ? kBlue : kDim;
    if (Button* b = four.get()) b->GetComponent<Image>()->color = isTwo ? kDim : kBlue;
  };
  OnClick<GameManager>(fTwo, gm, [tintCount](GameManager& g) { g.NumberofplayerSelected("2"); tintCount(true); });
  OnClick<GameManager>(fFour, gm, [tintCount](GameManager& g) { g.NumberofplayerSelected("4"); tintCount(false); });
  OnClick<MenuCorvan>(fUp, lobby, [](MenuCorvan& m) { m.increasebid(); });
  OnClick<MenuCorvan>(fDown, lobby, [](MenuCorvan& m) { m.decreasedbid(); });
  OnClick<MenuCorvan>(create, lobby, [](MenuCorvan& m) { m.OnCreateRoomBtn(); });
  OnClick<MenuCorvan>(joinByName, lobby, [f = Ref<InputField>(roomField)](MenuCorvan& m) { m.OnSelectedRoomjoin(f); });
  for (Button* b : {waitCancel, leave})
    OnClick<MenuCorvan>(b, lobby, [](MenuCorvan& m) { m.backbtntoleaveRoom(); });
  OnClick<MenuCorvan>(startMatch, lobby, [](MenuCorvan& m) { m.CallLoadRace(); });
  ShowOnClick(notFullOk, notFull, false);
}

}  // namespace ys
