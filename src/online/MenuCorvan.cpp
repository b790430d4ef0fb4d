// MenuCorvan.cpp - the lobby: nickname, connection, room list, matchmaking, private rooms,
// the join-order queue, property writes and the start of the match. See MenuCorvan.h.
#include "online/MenuCorvan.h"

#include <algorithm>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "platform/net/local_host.h"
#include "platform/prefs/prefs.h"

namespace ys {

namespace {

constexpr const char* kGameVersion = "v1.0";
constexpr const char* kRoomStarted = "started";  // set by the starter: the match runs, no newcomers

void Show(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.get()) x->text = s;
}

bool Has(const Properties& p, const char* key) { return p.find(key) != p.end(); }

// A property as decimal text ("" when it is neither a number nor a text).
std::string AsText(const Properties& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end()) return "";
  if (auto* i = std::get_if<int32_t>(&it->second)) return std::to_string(*i);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return "";
}

int32_t AsInt(const Properties& p, const char* key, int32_t def) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
  return def;
}

bool AsBool(const Properties& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end()) return false;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return false;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Characters of UTF-8 text (bytes that do not continue a character).
size_t Characters(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The lobby to come back to after a match: set when a match starts, read by the next
// scene's lobby.
class LobbyReturn : public WorldService {
 public:
  std::string mode;
  std::string nick;  // the name as the player typed it (a room may have renamed it)
};

}  // namespace

std::string TrimmedText(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

std::string NicknameProblem(const std::string& name) {
  if (name.empty()) return "Enter your Name...";
  if (Characters(name) > static_cast<size_t>(kMaxNickLength))
    return "A name has at most " + std::to_string(kMaxNickLength) + " characters";
  if (name.find('_') != std::string::npos) return "A name cannot contain \"_\"";
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "A name cannot contain control characters";
  return "";
}

MenuCorvan::MenuCorvan() {
  Expose("OpenLobby", &MenuCorvan::OpenLobby);
  Expose("EnteredNickname", &MenuCorvan::EnteredNickname);
  Expose("increasebid", &MenuCorvan::increasebid);
  Expose("decreasedbid", &MenuCorvan::decreasedbid);
  Expose("OnCreateRoomBtn", &MenuCorvan::OnCreateRoomBtn);
  Expose("randomroomprivate", &MenuCorvan::randomroomprivate);
  Expose("JoinPrivateByName", &MenuCorvan::JoinPrivateByName);
  Expose("CallLoadRace", &MenuCorvan::CallLoadRace);
  Expose("backbtntoleaveRoom", &MenuCorvan::backbtntoleaveRoom);
  Expose("ResetToMenu", &MenuCorvan::ResetToMenu);
  Expose("NextCar", &MenuCorvan::NextCar);
  Expose("PreviousCar", &MenuCorvan::PreviousCar);
  Expose("UpdatePlayerList", &MenuCorvan::UpdatePlayerList);
  Expose("CreateGame", &MenuCorvan::CreateGame);
  Expose("DisableMsg", &MenuCorvan::DisableMsg);
  Expose("joinRoom", &MenuCorvan::joinRoom);
  Expose("LoadRace", &MenuCorvan::LoadRace);
  Expose("DoPending", &MenuCorvan::DoPending);
}

// --- start ------------------------------------------------------------------------------

void MenuCorvan::Start() {
  _tableentryFee = 50;
  turnindex = 0;
  NetClient& net = Net();
  // A room left over from the previous scene's match is over.
  if (net.InRoom()) net.LeaveRoom();
  const std::string stored = world().Service<Prefs>().GetString("PlayerName", "NONAME");
  if (stored != "NONAME" && edtNickname) edtNickname->text = stored;
  if (net.IsConnected()) {
    everConnected_ = true;
    phase_ = net.InLobby() ? Phase::Lobby : Phase::Connecting;
    RebuildRoomList();
    // Back from a match: straight to the lobby of the mode just played.
    auto& back = world().Service<LobbyReturn>();
    if (!back.mode.empty()) {
      const std::string m = back.mode;
      back.mode.clear();
      mode_ = m;
      nickAccepted_ = true;
      nick_ = back.nick;
      if (GameManager* gm = GamemanagerRef.get(); gm && BoardMode()) gm->GameModeSelected(m);
      for (auto& g : hideInLobby) Show(g, false);
      if (playename) playename->text = net.NickName();
      ShowChoice();
    }
  } else {
    SetText(messages, "");
    room_Name = "Default Room";
  }
}

// --- nickname and connection ------------------------------------------------------------

void MenuCorvan::OpenLobby(std::string mode) {
  if (mode != kOnlineMode && mode != kFriendsMode && mode != kDuelMode) {
    world().log().Warn("MenuCorvan.OpenLobby: \"{}\" is not an online mode; ignored", mode);
    return;
  }
  mode_ = mode;
  for (auto& g : hideInLobby) Show(g, false);
  Show(nickPanel, true);
  if (edtNickname) edtNickname->Focus(true);
}

void MenuCorvan::EnteredNickname() {
  const std::string text = TrimmedText(edtNickname ? edtNickname->text : "");
  if (GameManager* gm = GamemanagerRef.get()) {
    Show(gm->rewawrdbtn, true);
    Show(gm->spinnerbtn, true);
  }
  const std::string problem = NicknameProblem(text);
  if (!problem.empty()) {
    ShowStatus(problem);
    Invoke("DisableMsg", 2);
    return;
  }
  if (edtNickname) {
    edtNickname->text = text;
    edtNickname->Focus(false);
  }
  NetClient& net = Net();
  net.SetNickName(text);
  SetText(playename, text);
  nick_ = text;
  nickAccepted_ = true;
  Show(nickPanel, false);
  ShowChoice();
  if (mode_ == kDuelMode) after_ = After::FindTable;  // the duel has no choice to make: find one
  if (net.InLobby()) {
    ShowStatus("");
    OnJoinedLobby();
    return;
  }
  ShowStatus("Connecting...");
  Invoke("DisableMsg", 2);
  Connect();
}

void MenuCorvan::Connect() {
  NetClient& net = Net();
  if (net.IsConnected()) {
    if (net.IsConnectedAndReady() && !net.InLobby() && !net.InRoom()) net.JoinLobby();
    return;
  }
  everConnected_ = false;
  phase_ = Phase::Connecting;
  if (!net.ConnectUsingSettings(kGameVersion)) {
    phase_ = Phase::Idle;
    ShowStatus("No room service reachable");
  }
  RefreshWait();
}

void MenuCorvan::OnConnectedToMaster() {
  everConnected_ = true;
  RefreshHostNotice();
  if (phase_ == Phase::Connecting || phase_ == Phase::Idle || phase_ == Phase::Leaving) phase_ = Phase::Lobby;
  Net().JoinLobby();
  SetText(messages, "Entering lobby...");
  if (messages) messages->gameObject().SetActive(true);
}

void MenuCorvan::OnJoinedLobby() {
  Show(nickPanel, false);
  DisableMsg();
  Show(racesPanel, mode_ == kOnlineMode && phase_ != Phase::Playing && !Net().InRoom());
  if (nickAccepted_ && edtNickname && NicknameProblem(TrimmedText(edtNickname->text)).empty())
    world().Service<Prefs>().SetString("PlayerName", TrimmedText(edtNickname->text));
  if (phase_ == Phase::Connecting || phase_ == Phase::Idle) phase_ = Phase::Lobby;
  RebuildRoomList();
  HideWait();
  // What was asked for before the lobby was reached waits for the room list, which follows;
  // should it not come, a second is enough.
  if (after_ != After::Nothing) Invoke("DoPending", 1);
}

void MenuCorvan::DoPending() {
  CancelInvoke("DoPending");
  const After a = after_;
  after_ = After::Nothing;
  switch (a) {
    case After::FindTable: joinRoom(); break;
    case After::CreatePrivate: OnCreateRoomBtn(); break;
    case After::JoinPrivate: JoinPrivateByName(pendingName_); break;
    case After::Nothing: break;
  }
}

void MenuCorvan::OnDisconnected(const std::string& reason) {
  const bool wasPlaying = phase_ == Phase::Playing;
  const bool reached = everConnected_;
  phase_ = wasPlaying ? Phase::Playing : Phase::Idle;  // a dropped player may come back to its match
  after_ = After::Nothing;
  created_ = false;
  HideWait();
  Show(btStart, false);
  if (Contains(reason, "version"))
    ShowStatus("The room service refused this game version (" + reason + ")");
  else if (!reached)
    ShowStatus("No room service reachable (" + reason + ")");
  else
    ShowStatus("Lost the connection to the room service (" + reason + ")");
  if (wasPlaying) return;  // the match screens stay; the match decides what a drop means
  Show(carPanel, false);
  Show(racesPanel, false);
  if (nickAccepted_) ShowChoice();
}

// Asked to host for the local network (--host-lan) while another window or program already
// serves this machine's port: this game plays through that one, and the player hears whether
// the network can reach it.
void MenuCorvan::RefreshHostNotice() {
  std::string line;
  const LocalRoomHost* host = world().GetService<LocalRoomHost>();
  if (host && host->ForLocalNetwork() && !host->Serving()) {
    if (host->reach() == LocalRoomHost::Reach::ThisMachine)
      line = "Another game window already serves the rooms here, for this machine only: players on "
             "your network cannot join. To host for them, close the other game windows and start "
             "this one again with --host-lan.";
    else if (host->reach() == LocalRoomHost::Reach::Unknown)
      line = "Another program already serves rooms on port " + std::to_string(kLocalRoomPort) +
             " of this machine; players on your network may not reach it. To host for them, close "
             "it and start this game again with --host-lan.";
  } else if (host && host->ForLocalNetwork() && host->Serving()) {
    line = "Your rooms are open to your network: friends start their game with --server ws://"
           "YOUR-ADDRESS:" + std::to_string(kLocalRoomPort) + " (your address: hostname -I).";
  }
  if (Text* t = hostNotice.get()) {
    if (t->text != line && !line.empty()) world().log().Warn("MenuCorvan: {}", line);
    t->text = line;
    // A warning in gold, the news that the network can come in plain.
    t->color = host && host->Serving() ? Color{0.85f, 0.9f, 0.95f, 1} : Color{1.0f, 0.84f, 0.25f, 1};
    t->gameObject().SetActive(!line.empty());
  }
}

// --- the room list ----------------------------------------------------------------------

void MenuCorvan::OnRoomListUpdate(const std::vector<RoomInfo>&) {
  RebuildRoomList();
  if (after_ != After::Nothing) DoPending();
}

void MenuCorvan::RebuildRoomList() {
  for (auto& r : rooms)
    if (RoomJoiner* j = r.get()) world().Destroy(&j->gameObject());
  rooms.clear();
  const bool devHere = CreateDevRooms;
  for (const RoomInfo& info : Net().GetRoomList()) {
    if (!info.IsOpen) continue;
    // Only rooms of the mode being played, made by a game of the same kind (test rooms let
    // their players force a six).
    const bool duel = Has(info.CustomProperties, kRoomDuel);
    if (mode_ == kDuelMode ? !duel : duel) continue;
    if (AsBool(info.CustomProperties, kRoomDev) != devHere) continue;
    GameObject* row = world().Instantiate(kRoomRowPrefab, ParentPanel ? &ParentPanel->transform() : nullptr, false);
    if (!row) {
      world().log().Warn("MenuCorvan: no prefab \"{}\"; the room list stays empty", kRoomRowPrefab);
      return;
    }
    auto* joiner = row->GetComponent<RoomJoiner>();
    if (!joiner) joiner = row->AddComponent<RoomJoiner>();
    joiner->RoomName = info.Name;
    if (Text* t = row->GetComponentInChildren<Text>(true))
      t->text = TrimmedText(info.Name) + " (" + std::to_string(info.PlayerCount) + "/" +
                std::to_string(info.MaxPlayers) + ")";
    const bool started = AsBool(info.CustomProperties, kRoomStarted);
    const bool full = info.PlayerCount >= info.MaxPlayers;
    if (Transform* fee = row->transform().Find("Fee"))
      if (auto* ft = fee->gameObject().GetComponent<Text>()) {
        const std::string chips = AsText(info.CustomProperties, kRoomChips);
        ft->text = started ? "Playing" : full ? "Full" : chips.empty() ? "" : chips + " coins";
      }
    if (auto* b = row->GetComponent<Button>()) b->interactable = !full && !started;
    rooms.emplace_back(joiner);
  }
}

// --- matchmaking ------------------------------------------------------------------------

int32_t MenuCorvan::Players() const {
  if (mode_ == kDuelMode) return 2;
  GameManager* gm = GamemanagerRef.get();
  return gm ? gm->numofplayerSelectedinGame : 2;
}

bool MenuCorvan::EnoughCoins(int32_t fee, bool sayWhy) {
  GameManager* gm = GamemanagerRef.get();
  if (!gm || gm->mycoins > fee) return true;
  if (sayWhy)
    ShowStatus("Not enough coins: this table costs " + std::to_string(fee) + ", you have " +
               std::to_string(gm->mycoins));
  return false;
}

bool MenuCorvan::Matches(const RoomInfo& r) const {
  if (!r.IsOpen || r.PlayerCount >= r.MaxPlayers) return false;
  const Properties& p = r.CustomProperties;
  if (AsBool(p, kRoomDev) != CreateDevRooms || AsBool(p, kRoomStarted)) return false;
  if (mode_ == kDuelMode) return Has(p, kRoomDuel);
  const int32_t n = Players();
  if (!Has(p, n == 2 ? kRoomTwo : kRoomFour)) return false;
  return AsText(p, kRoomChips) == std::to_string(_tableentryFee);
}

void MenuCorvan::joinRoom() {
  if (mode_.empty()) mode_ = GamemanagerRef ? GamemanagerRef->SelectedGameMode : std::string(kOnlineMode);
  if (mode_ != kDuelMode) mode_ = kOnlineMode;
  const int32_t n = Players();
  if (n != 2 && n != 4) return;
  NetClient& net = Net();
  if (net.InRoom() || phase_ == Phase::Finding || phase_ == Phase::Creating || phase_ == Phase::Joining) return;
  if (!nickAccepted_ && net.NickName().empty()) {
    // Matchmaking asked for without the nickname panel: the stored name, else a plain one.
    std::string name = TrimmedText(edtNickname ? edtNickname->text : "");
    if (!NicknameProblem(name).empty()) name = "Player";
    net.SetNickName(name);
    nick_ = name;
    SetText(playename, name);
  }
  if (!net.InLobby()) {
    after_ = After::FindTable;
    Connect();
    return;
  }
  rom = net.GetRoomList();
  const std::string what = mode_ == kDuelMode
                               ? std::string("Looking for a duel...")
                               : "Looking for a table of " + std::to_string(n) + " (fee " +
                                     std::to_string(_tableentryFee) + ")...";
  for (const RoomInfo& r : rom) {
    if (!Matches(r)) continue;
    UserQueue.clear();
    playersName.clear();
    requestedRoom_ = r.Name;
    if (net.JoinRoom(r.Name)) EnterRequest(Phase::Finding, what);
    return;
  }
  CreateRoom();
}

void MenuCorvan::CreateRoom() {
  const int32_t n = Players();
  if (n != 2 && n != 4) return;
  const std::string name = room_Name + std::to_string(world().random().Range(0, 999));
  CreateNamed(name, true);
}

void MenuCorvan::CreateNamed(const std::string& name, bool visible) {
  const int32_t n = Players();
  RoomOptions o;
  o.maxPlayers = n;
  o.isVisible = visible;
  o.isOpen = true;
  if (mode_ == kDuelMode) {
    o.customRoomProperties[kRoomDuel] = name;
    o.customRoomPropertiesForLobby = {kRoomDuel};
  } else {
    const char* size = n == 2 ? kRoomTwo : kRoomFour;
    o.customRoomProperties[size] = name;
    o.customRoomProperties[kRoomChips] = _tableentryFee;  // a friend who joins pays the same fee
    o.customRoomPropertiesForLobby = {size};
    if (visible) o.customRoomPropertiesForLobby.push_back(kRoomChips);
  }
  if (CreateDevRooms) o.customRoomProperties[kRoomDev] = true;
  o.customRoomPropertiesForLobby.push_back(kRoomDev);
  o.customRoomPropertiesForLobby.push_back(kRoomStarted);
  if (!Net().CreateRoom(name, o)) return;
  requestedRoom_ = name;
  // The creator's own entry, made before the room exists: its actor number is still -1.
  UserQueue.clear();
  playersName.clear();
  UpdateRoomStateWhenPlayerJoinsOrLeaves(Net().LocalPlayer(), true);
  EnterRequest(Phase::Creating, (visible ? "Opening a table: " : "Opening room ") + name + "...");
}

void MenuCorvan::CreateGame() {
  NetClient& net = Net();
  if (!net.InLobby() && !net.IsConnectedAndReady()) return;
  RoomOptions o;
  o.maxPlayers = Players();
  if (net.CreateRoom(net.NickName(), o)) EnterRequest(Phase::Creating, "Opening room " + net.NickName() + "...");
}

void MenuCorvan::JoinListedRoom(const std::string& name) {
  NetClient& net = Net();
  if (!net.InLobby()) return;
  for (const RoomInfo& r : net.GetRoomList()) {
    if (r.Name != name) continue;
    if (r.PlayerCount >= r.MaxPlayers) {
      ShowStatus("That table is full");
      return;
    }
    const std::string chips = AsText(r.CustomProperties, kRoomChips);
    if (!chips.empty() && mode_ != kDuelMode) {
      const int32_t fee = AsInt(r.CustomProperties, kRoomChips, _tableentryFee);
      if (!EnoughCoins(fee, true)) return;
    }
    break;
  }
  UserQueue.clear();
  playersName.clear();
  requestedRoom_ = name;
  if (net.JoinRoom(name)) EnterRequest(Phase::Joining, "Joining " + TrimmedText(name) + "...");
}

// --- private rooms ----------------------------------------------------------------------

void MenuCorvan::OnCreateRoomBtn() {
  if (mode_.empty()) mode_ = kFriendsMode;
  const int32_t n = Players();
  if (n != 2 && n != 4) return;
  if (Net().InRoom() || phase_ == Phase::Creating || phase_ == Phase::Joining) return;
  if (!EnoughCoins(_tableentryFee, true)) return;
  if (!Net().InLobby()) {
    after_ = After::CreatePrivate;
    Connect();
    return;
  }
  const std::string name = "Private" + std::to_string(world().random().Range(0, 9999));
  SetText(privateroomnameshow, name);
  CreateNamed(name, false);
}

void MenuCorvan::randomroomprivate() { OnCreateRoomBtn(); }

void MenuCorvan::OnSelectedRoomjoin(Ref<InputField> roomNametxt) {
  if (InputField* f = roomNametxt.get()) JoinPrivateByName(f->text);
}

void MenuCorvan::JoinPrivateByName(std::string typed) {
  if (mode_.empty()) mode_ = kFriendsMode;
  const std::string name = TrimmedText(typed);
  if (name.empty()) {
    ShowStatus("Type the name of your friend's room");
    return;
  }
  NetClient& net = Net();
  if (net.InRoom() || phase_ == Phase::Creating || phase_ == Phase::Joining) return;
  if (!net.InLobby()) {
    after_ = After::JoinPrivate;
    pendingName_ = name;
    Connect();
    return;
  }
  UserQueue.clear();
  playersName.clear();
  requestedRoom_ = name;
  if (net.JoinRoom(name)) EnterRequest(Phase::Joining, "Joining " + name + "...");
}

// --- entering a room --------------------------------------------------------------------

void MenuCorvan::OnCreatedRoom() {
  created_ = true;
  Show(btStart, true);
  NetClient& net = Net();
  SetCustomProperties(net.LocalPlayer(), 0, static_cast<int32_t>(net.PlayerList().size()) - 1, "");
}

void MenuCorvan::OnJoinedRoom() {
  NetClient& net = Net();
  NetRoom* room = net.CurrentRoom();
  if (!room) return;
  if (phase_ == Phase::Leaving) {  // the player went back while the request was on its way
    net.LeaveRoom();
    return;
  }
  // Back in the room of a match under way, after a dropped connection: the match screens
  // stay and the match takes the player back to its seat.
  if (net.Rejoined() && phase_ == Phase::Playing) {
    matchStarted_ = true;
    return;
  }
  phase_ = Phase::InRoom;
  matchStarted_ = false;
  // Two players of one name: the newcomer becomes Ann-2 (Ann-2-2, ...), and its seat is
  // named after the new name on every device. The service has already given it the distinct
  // name as it entered (it sees the entries one at a time, so two Anns entering together
  // cannot both become Ann-2); this check only matters for a service that does not.
  std::string nick = net.NickName();
  if (checkSameNameOnPlayersList(nick)) {
    while (checkSameNameOnPlayersList(nick)) nick += "-2";
    net.SetNickName(nick);
  }
  SetText(playename, net.NickName());
  Show(racesPanel, false);
  Show(carPanel, true);
  HideWait();
  SetCustomProperties(net.LocalPlayer(), 0, static_cast<int32_t>(net.PlayerList().size()) - 1, "");

  // The room decides the table: its size and fee become this device's choice.
  const Properties& props = room->CustomProperties();
  GameManager* gm = GamemanagerRef.get();
  if (mode_ != kDuelMode) {
    if (gm && (room->MaxPlayers() == 2 || room->MaxPlayers() == 4)) gm->numofplayerSelectedinGame = room->MaxPlayers();
    _tableentryFee = AsInt(props, kRoomChips, _tableentryFee);
    RefreshFee();
    if (!created_ && !EnoughCoins(_tableentryFee, true)) {
      phase_ = Phase::Leaving;
      net.LeaveRoom();
      return;
    }
  }
  if (!created_ && AsBool(props, kRoomStarted)) {
    ShowStatus("The match in that room has already started");
    phase_ = Phase::Leaving;
    net.LeaveRoom();
    return;
  }
  Show(GameModeSelection, false);
  Show(FriendsPanel, false);
  if (gm && BoardMode()) Show(gm->colorselectionpnl, true);
  const bool isPrivate = !room->IsVisible();
  SetText(privateroomnameshow, isPrivate ? room->Name() : "");
  SetText(roomTitle, isPrivate ? "" : TrimmedText(room->Name()));
  DisableMsg();
  UpdatePlayerList();
  RefreshWait();
}

void MenuCorvan::OnPlayerEnteredRoom(NetPlayer& player) {
  NetClient& net = Net();
  if (net.IsMasterClient())
    SetCustomProperties(player, 0, static_cast<int32_t>(net.PlayerList().size()) - 1, player.NickName());
  UpdateRoomStateWhenPlayerJoinsOrLeaves(player, true);
  UpdatePlayerList();
  RefreshWait();
}

void MenuCorvan::OnPlayerLeftRoom(NetPlayer& player) {
  UpdateRoomStateWhenPlayerJoinsOrLeaves(player, false);
  NetClient& net = Net();
  if (net.IsMasterClient()) {
    // The opponent of a two-player match left: the one who stays wins the pot. Before the
    // match nothing was paid, so there is nothing to win: the room waits for a new player.
    if (matchStarted_ && Players() == 2 && BoardMode())
      if (auto* dice = world().FindObjectOfType<DiceRollMultiplayer>(true)) {
        dice->isGameStart = false;
        if (dice->HasMethod("GameOver")) dice->CallByName("GameOver");
      }
    auto list = net.PlayerList();
    for (size_t i = 0; i < list.size(); ++i)
      SetCustomProperties(*list[i], AsInt(list[i]->CustomProperties(), "car", 0), static_cast<int32_t>(i), "");
    // The creator left before the start: this device now sits first in the queue.
    if (!matchStarted_ && net.FindPlayer(kCreatorActor) == nullptr) {
      UserQueue.assign(1, -1);
      playersName.assign(1, net.NickName());
      for (NetPlayer* p : net.PlayerListOthers()) UpdateRoomStateWhenPlayerJoinsOrLeaves(*p, true);
    }
  }
  UpdatePlayerList();
  RefreshWait();
}

void MenuCorvan::OnPlayerPropertiesUpdate(NetPlayer&, const Properties&) { UpdatePlayerList(); }

void MenuCorvan::OnCreateRoomFailed(const std::string& reason) {
  UserQueue.clear();
  playersName.clear();
  phase_ = Phase::Lobby;
  HideWait();
  // Two rooms drew the same number: draw again, a few times.
  if (Contains(reason, "exists") && ++createTries_ <= 3) {
    if (mode_ == kFriendsMode) OnCreateRoomBtn();
    else CreateRoom();
    return;
  }
  createTries_ = 0;
  ShowStatus("Could not open a room (" + reason + ")");
  ShowChoice();
}

void MenuCorvan::OnJoinRoomFailed(const std::string& reason) {
  // A failed return to the running match: the match screens stay, and the connection watch
  // tells the player (the lobby's panels would open under them).
  if (phase_ == Phase::Playing) return;
  const Phase was = phase_;
  phase_ = Phase::Lobby;
  HideWait();
  if (was == Phase::Finding) {
    // The table filled up or went between the list and the join: open one instead.
    ShowStatus("That table was just taken; opening a new one");
    CreateRoom();
    return;
  }
  const std::string name = requestedRoom_;
  if (Contains(reason, "no such room"))
    ShowStatus("No room named \"" + name + "\" was found");
  else if (Contains(reason, "full"))
    ShowStatus("Room \"" + name + "\" is full");
  else if (Contains(reason, "closed"))
    ShowStatus("Room \"" + name + "\" is closed");
  else if (Contains(reason, "too many"))
    ShowStatus("Too many tries: wait a minute, then try again");
  else
    ShowStatus("Could not join \"" + name + "\" (" + reason + ")");
  ShowChoice();
}

void MenuCorvan::OnJoinRandomFailed(const std::string&) {
  phase_ = Phase::Lobby;
  CreateRoom();
}

void MenuCorvan::OnLeftRoom() {
  created_ = false;
  matchStarted_ = false;
  UserQueue.clear();
  playersName.clear();
  Show(btStart, false);
  Show(carPanel, false);
  Show(ErrorMsgPanel, false);
  SetText(privateroomnameshow, "");
  if (phase_ == Phase::Playing) return;
  // Renamed for that room only: the next room hears the name the player chose.
  if (!nick_.empty() && Net().NickName() != nick_) {
    Net().SetNickName(nick_);
    SetText(playename, nick_);
  }
  phase_ = Phase::Lobby;
  HideWait();
  ShowChoice();
}

// --- the queue and the properties -------------------------------------------------------

void MenuCorvan::UpdateRoomStateWhenPlayerJoinsOrLeaves(NetPlayer& player, bool joined) {
  if (joined) {
    UserQueue.push_back(player.ActorNumber());
    playersName.push_back(player.NickName());
    return;
  }
  auto a = std::find(UserQueue.begin(), UserQueue.end(), player.ActorNumber());
  if (a != UserQueue.end()) UserQueue.erase(a);
  auto n = std::find(playersName.begin(), playersName.end(), player.NickName());
  if (n != playersName.end()) playersName.erase(n);
}

void MenuCorvan::SetCustomProperties(NetPlayer& player, int32_t car, int32_t position, const std::string& color) {
  player.SetCustomProperties({{"spawn", position}, {"car", car}, {"color", color}});
}

bool MenuCorvan::checkSameNameOnPlayersList(const std::string& name) const {
  for (NetPlayer* p : Net().PlayerListOthers())
    if (p->NickName() == name) return true;
  return false;
}

void MenuCorvan::RefreshNames() {
  NetClient& net = Net();
  const size_t n = std::min(UserQueue.size(), playersName.size());
  for (size_t i = 0; i < n; ++i) {
    if (UserQueue[i] == -1) playersName[i] = net.NickName();
    else if (NetPlayer* p = net.FindPlayer(UserQueue[i])) playersName[i] = p->NickName();
  }
}

int MenuCorvan::Starter() const {
  NetClient& net = Net();
  if (!net.InRoom()) return 0;
  return net.FindPlayer(kCreatorActor) ? kCreatorActor : net.MasterClientActor();
}

bool MenuCorvan::DevRoom() const {
  NetRoom* room = Net().CurrentRoom();
  return room && AsBool(room->CustomProperties(), kRoomDev);
}

// --- the start of the match -------------------------------------------------------------

void MenuCorvan::CallLoadRace() {
  NetClient& net = Net();
  if (!net.InRoom() || matchStarted_) return;
  if (static_cast<int32_t>(net.PlayerList().size()) == Players()) {
    // Every device lays out the colours the starter sees, whatever choice is still on its way.
    if (mode_ != kDuelMode)
      if (NetRoom* room = net.CurrentRoom()) room->SetCustomProperties({{kRoomColours, TableColoursText(net)}});
    if (NetworkView* v = View()) v->RPC("LoadRace", Target::All);
    else world().log().Warn("MenuCorvan.CallLoadRace: no network view on {}; not sent", objectName());
  } else {
    Show(ErrorMsgPanel, true);
  }
}

void MenuCorvan::LoadRace() {
  NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  // Only the room's starter may start the match (a call made here directly has no sender).
  if (sender != 0 && sender != Starter()) {
    if (loggedSenders_.insert(sender).second)
      world().log().Warn("MenuCorvan: \"LoadRace\" from actor {}, who did not make the room; dropped", sender);
    return;
  }
  if (matchStarted_) return;
  matchStarted_ = true;
  phase_ = Phase::Playing;
  RefreshNames();
  if (sender == net.LocalPlayer().ActorNumber() && net.InRoom())
    if (NetRoom* room = net.CurrentRoom()) room->SetCustomProperties({{kRoomStarted, true}});
  world().Service<LobbyReturn>().mode = mode_;
  world().Service<LobbyReturn>().nick = nick_;
  HideWait();
  Show(ErrorMsgPanel, false);
  Show(JoinGame, false);
  Show(Gameplay, true);
  for (auto& g : hideAtStart) Show(g, false);
  if (mode_ == kDuelMode) {
    if (DuelSceneName.empty()) world().log().Warn("MenuCorvan.LoadRace: no duel scene set");
    else world().LoadScene(DuelSceneName);
    return;
  }
  if (GameManager* gm = GamemanagerRef.get()) {
    Show(gm->colorselectionpnl, false);
    gm->StartGame();
  }
}

// --- leaving ----------------------------------------------------------------------------

void MenuCorvan::backbtntoleaveRoom() {
  if (mode_ != kOnlineMode && mode_ != kFriendsMode && mode_ != kDuelMode) return;
  NetClient& net = Net();
  after_ = After::Nothing;
  if (net.InRoom()) {
    phase_ = Phase::Leaving;
    net.LeaveRoom();
    RefreshWait();
    return;
  }
  // A request on its way: the room is left as soon as it is entered.
  if (phase_ == Phase::Finding || phase_ == Phase::Creating || phase_ == Phase::Joining) phase_ = Phase::Leaving;
  HideWait();
  Show(carPanel, false);
  ShowChoice();
}

void MenuCorvan::ResetToMenu() {
  NetClient& net = Net();
  if (net.InRoom()) net.LeaveRoom();
  world().LoadScene(0);
}

// --- the tree choice and the player slots -----------------------------------------------

void MenuCorvan::NextCar() {
  if (TreeTextures.empty()) return;
  TreeIndex = (TreeIndex + 1) % static_cast<int32_t>(TreeTextures.size());
  NetPlayer& me = Net().LocalPlayer();
  const auto& tex = TreeTextures[static_cast<size_t>(TreeIndex)];
  SetCustomProperties(me, TreeIndex, AsInt(me.CustomProperties(), "spawn", 0), tex ? tex->name : "");
  UpdatePlayerList();
}

void MenuCorvan::PreviousCar() {
  if (TreeTextures.empty()) return;
  TreeIndex = TreeIndex - 1 < 0 ? static_cast<int32_t>(TreeTextures.size()) - 1 : TreeIndex - 1;
  NetPlayer& me = Net().LocalPlayer();
  const auto& tex = TreeTextures[static_cast<size_t>(TreeIndex)];
  SetCustomProperties(me, TreeIndex, AsInt(me.CustomProperties(), "spawn", 0), tex ? tex->name : "");
  UpdatePlayerList();
}

namespace {
GameObject* Child(GameObject* slot, const char* name) {
  Transform* t = slot ? slot->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

void MenuCorvan::ClearPlayersGUI() {
  for (auto& r : playerMenus) {
    GameObject* slot = r.get();
    if (GameObject* img = Child(slot, "Image"))
      if (auto* i = img->GetComponent<Image>()) i->sprite = NoTree;
    if (GameObject* txt = Child(slot, "Text"))
      if (auto* t = txt->GetComponent<Text>()) t->text = "";
    for (const char* arrow : {"arrow-left", "arrow-right"})
      if (GameObject* a = Child(slot, arrow)) a->SetActive(false);
  }
}

void MenuCorvan::UpdatePlayerList() {
  ClearPlayersGUI();
  NetClient& net = Net();
  auto list = net.PlayerList();
  for (size_t i = 0; i < list.size() && i < playerMenus.size(); ++i) {
    GameObject* slot = playerMenus[i].get();
    NetPlayer* p = list[i];
    // Only the duel has trees to choose from.
    if (p->IsLocal() && mode_ == kDuelMode)
      for (const char* arrow : {"arrow-left", "arrow-right"})
        if (GameObject* a = Child(slot, arrow)) a->SetActive(true);
    const Properties& props = p->CustomProperties();
    if (!Has(props, "car")) continue;
    const int32_t car = AsInt(props, "car", 0);
    if (GameObject* img = Child(slot, "Image"))
      if (auto* im = img->GetComponent<Image>(); im && car >= 0 && car < static_cast<int32_t>(TreeTextures.size()))
        im->sprite = TreeTextures[static_cast<size_t>(car)];
    if (GameObject* txt = Child(slot, "Text"))
      if (auto* t = txt->GetComponent<Text>()) t->text = TrimmedText(p->NickName());
  }
  // The start control follows whoever may start (the creator, or who is first once it left).
  if (net.InRoom() && !matchStarted_) Show(btStart, net.LocalPlayer().ActorNumber() == Starter());
}

// --- fee --------------------------------------------------------------------------------

void MenuCorvan::increasebid() {
  if (_tableentryFee != 1000) _tableentryFee += 50;
  RefreshFee();
}

void MenuCorvan::decreasedbid() {
  if (_tableentryFee != 50) _tableentryFee -= 50;
  RefreshFee();
}

void MenuCorvan::RefreshFee() {
  SetText(_tableEntryTxt, std::to_string(_tableentryFee));
  SetText(_tableentryForFriends, std::to_string(_tableentryFee));
}

// --- screens ----------------------------------------------------------------------------

void MenuCorvan::ShowStatus(const std::string& text) {
  CancelInvoke("DisableMsg");
  SetText(messages, text);
  if (messages) messages->gameObject().SetActive(!text.empty());
}

void MenuCorvan::DisableMsg() {
  if (messages) messages->gameObject().SetActive(false);
}

void MenuCorvan::ShowChoice() {
  if (!nickAccepted_ || phase_ == Phase::Playing) return;
  GameManager* gm = GamemanagerRef.get();
  if (gm && BoardMode()) Show(gm->colorselectionpnl, false);
  Show(GameModeSelection, mode_ == kOnlineMode);
  Show(FriendsPanel, mode_ == kFriendsMode);
  Show(racesPanel, mode_ == kOnlineMode && Net().InLobby());
  // The duel has no choice of its own: its name panel is where a new search starts.
  if (mode_ == kDuelMode && !Net().InRoom() && phase_ != Phase::Finding && phase_ != Phase::Joining &&
      phase_ != Phase::Creating)
    Show(nickPanel, true);
}

void MenuCorvan::EnterRequest(Phase phase, const std::string& what) {
  phase_ = phase;
  Show(racesPanel, false);
  Show(WaitPanel, true);
  SetText(waitText, what);
}

void MenuCorvan::HideWait() { Show(WaitPanel, false); }

void MenuCorvan::RefreshWait() {
  NetClient& net = Net();
  std::string line;
  switch (phase_) {
    case Phase::Connecting:
      line = "Connecting to the room service...";
      break;
    case Phase::Leaving:
      line = "Leaving the room...";
      break;
    case Phase::InRoom: {
      const int have = static_cast<int>(net.PlayerList().size());
      const int want = Players();
      if (have < want) {
        line = "Waiting for " + Plural(want - have, "more player", "more players") + " (" + std::to_string(have) +
               "/" + std::to_string(want) + ")";
      } else if (net.LocalPlayer().ActorNumber() == Starter()) {
        line = "Everyone is here: press Start";
      } else {
        NetPlayer* s = net.FindPlayer(Starter());
        line = "Waiting for " + (s ? TrimmedText(s->NickName()) : std::string("the room's creator")) +
               " to start the match";
      }
      break;
    }
    default:
      return;
  }
  SetText(roomStatus, line);
  if (phase_ != Phase::InRoom) SetText(waitText, line);
  if (phase_ == Phase::Connecting && nickAccepted_) Show(WaitPanel, true);
}

// --- a row of the room list -------------------------------------------------------------

void RoomJoiner::Join() {
  if (MenuCorvan* lobby = world().FindObjectOfType<MenuCorvan>()) lobby->JoinListedRoom(RoomName);
  else NetClientOf(world()).JoinRoom(RoomName);
}

}  // namespace ys
