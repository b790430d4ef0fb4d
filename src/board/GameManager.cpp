// GameManager.cpp - start screens and match set-up of the board game.
// Depends on: engine, ui, media, prefs; DiceRoll, Player; online seams; SoundControl keys.
#include "board/GameManager.h"
#include "board/NameIs.h"

#include <algorithm>
#include <array>

#include "board/DiceRoll.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "coins/Wallet.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/OnlineSeats.h"
#include "online/Playermul.h"
#include "platform/app/app.h"
#include "platform/media/audio.h"
#include "platform/net/client.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"

namespace ys {

namespace {

constexpr std::array<const char*, 4> kColours = {"Red", "Green", "Yellow", "Blue"};

// Per colour (cyclic index): board rotation, board picture index, portrait index.
struct ColourSetup {
  float rotation;
  int boardPicture;
  int portrait;
};
constexpr std::array<ColourSetup, 4> kSetup = {{
    {90, 3, 0},   // Red
    {180, 2, 3},  // Green
    {270, 1, 1},  // Yellow
    {0, 0, 2},    // Blue
}};

// A local position offset; `move` false means "not moved".
struct Offset {
  bool move;
  float x, y;
};
constexpr Offset kKeep{false, 0, 0};

// Board picture area offsets by local colour: [colour][0 = 2 players, 1 = 4 players].
constexpr std::array<std::array<Offset, 2>, 4> kPictureOffset = {{
    {{{true, 0, -10}, kKeep}},                // Red
    {{{true, -5, -10}, {true, -5, -10}}},     // Green
    {{{true, -10, 0}, {true, -10, 0}}},       // Yellow
    {{kKeep, kKeep}},                         // Blue
}};

// Colour group offsets by local colour and seat, four players.
constexpr std::array<std::array<Offset, 4>, 4> kGroupOffset4 = {{
    {{{true, 0, 20}, {true, 30, 0}, {true, 0, -40}, {true, -35, 0}}},   // Red
    {{{true, 30, 0}, {true, 0, -30}, {true, -30, 0}, {true, 0, 25}}},   // Green
    {{{true, 0, -40}, {true, -35, 0}, {true, 0, 20}, {true, 30, 0}}},   // Yellow
    {{{true, -30, 0}, {true, 0, -30}, {true, 30, 0}, {true, 0, -45}}},  // Blue
}};

// Two players: seats 0 and 2, single-device value and online value.
struct Offset2 {
  Offset seat0Single, seat0Online, seat2Single, seat2Online;
};
constexpr std::array<Offset2, 4> kGroupOffset2 = {{
    {{true, 0, 10}, {true, 0, 15}, {true, 0, -50}, {true, 0, -45}},      // Red
    {{true, 30, 0}, {true, 30, 0}, {true, -30, 0}, {true, -30, 0}},      // Green
    {{true, 0, -40}, {true, 0, -40}, {true, 0, 20}, {true, 0, 20}},      // Yellow
    {{true, -33, 0}, {true, -33, 0}, {true, 30, 0}, {true, 30, 0}},      // Blue
}};

void Place(GameObject* obj, const Offset& o) {
  if (obj && o.move) obj->transform().localPosition = glm::vec3(o.x, o.y, 0.0f);
}

void SetActive(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

GameObject* ChildOf(GameObject* parent, int index) {
  return parent ? parent->transform().GetChildObject(index) : nullptr;
}

// The colour group named `colour` under a board, or nullptr.
GameObject* GroupOf(GameObject* board, std::string_view colour) {
  if (!board) return nullptr;
  Transform* t = board->transform().Find(colour);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

int ColourIndex(std::string_view colour) {
  // Asked every frame: the lengths, known here, rule out most names before any byte is read.
  static constexpr std::array<std::string_view, 4> kViews = {"Red", "Green", "Yellow", "Blue"};
  for (int i = 0; i < 4; ++i)
    if (colour == kViews[static_cast<size_t>(i)]) return i;
  return -1;
}

const char* ColourName(int index) { return kColours[static_cast<size_t>(((index % 4) + 4) % 4)]; }

GameManager::GameManager() {
  Expose("GameModeSelected", &GameManager::GameModeSelected);
  Expose("NumberofplayerSelected", &GameManager::NumberofplayerSelected);
  Expose("SelectedMode", &GameManager::SelectedMode);
  Expose("SelectedColor", &GameManager::SelectedColor);
  Expose("StartGame", &GameManager::StartGame);
  Expose("SetRotaionofCookie", &GameManager::SetRotaionofCookie);
  Expose("DisableRender", &GameManager::DisableRender);
  Expose("decidewhatodo", &GameManager::decidewhatodo);
  Expose("selectedplayer", &GameManager::selectedplayer);
  Expose("ApplicationRestrt", &GameManager::ApplicationRestrt);
  Expose("openrewardpnl", &GameManager::openrewardpnl);
  Expose("openspinnerpnl", &GameManager::openspinnerpnl);
  Expose("OpenprivacypolicyUrl", &GameManager::OpenprivacypolicyUrl);
  Expose("SoundONOff", &GameManager::SoundONOff);
}

bool GameManager::IsSingleDevice() const {
  return NameIs(SelectedGameMode, "Computer") || NameIs(SelectedGameMode, "Local Multiplayer");
}

GameObject* GameManager::Board() const {
  return IsSingleDevice() ? GameBoardObj.get() : multiplayerGameBoardObj.get();
}

GameObject* GameManager::MainCamera() const { return world().FindWithTag("MainCamera"); }

// At scene start: find the dice controller, load the coin balance, default to two players.
void GameManager::Start() {
  _cDiceR = world().FindObjectOfType<DiceRoll>();
  auto& prefs = world().Service<Prefs>();
  // A missing balance is 0, written as "add nothing" against the stored value: another
  // window starting at the same moment may have earned its first coins already.
  mycoins = prefs.HasKey(kCoinsKey) ? prefs.GetInt(kCoinsKey, 0) : prefs.AddInt(kCoinsKey, 0);
  if (mycointxt) mycointxt->text = std::to_string(mycoins);
  numofplayerSelectedinGame = 2;
}

void GameManager::GameModeSelected(std::string mode) {
  if (mode == "Computer" || mode == "Local Multiplayer") {
    SelectedGameMode = mode;
    SetActive(GameBoardObj, true);
    SetActive(multiplayerGameBoardObj, false);
    SetActive(cheatcodesinglepl, true);
    SetActive(cheatcodemultipl, false);
    decidewhatodo(false);
  } else if (mode == "Online Multiplayer" || mode == "Play with Friends") {
    SetActive(GameBoardObj, false);
    SetActive(multiplayerGameBoardObj, true);
    SetActive(cheatcodemultipl, true);
    SetActive(cheatcodesinglepl, false);
    SelectedGameMode = mode;
    decidewhatodo(true);
  }
  selectedplayer();
}

void GameManager::decidewhatodo(bool show) {
  SetActive(_tablebidtxt, show);
  SetActive(_tablebidtxtbg, show);
  SetActive(_tablebdincrebtn, show);
  SetActive(_tablebddecrbtn, show);
}

// Enables the seat component of the mode on every seat (every child but the last).
void GameManager::selectedplayer() {
  if (!playerlistobj) return;
  const bool single = IsSingleDevice();
  const int seats = playerlistobj->transform().childCount() - 1;
  for (int i = 0; i < seats; ++i) {
    GameObject* seat = ChildOf(playerlistobj.get(), i);
    if (auto* p = seat->GetComponent<Player>()) p->SetEnabled(single);
    if (auto* pm = seat->GetComponent<Playermul>()) pm->SetEnabled(!single);
  }
}

void GameManager::NumberofplayerSelected(std::string count) {
  if (count == "2") numofplayerSelectedinGame = 2;
  else if (count == "3") numofplayerSelectedinGame = 3;
  else if (count == "4") numofplayerSelectedinGame = 4;
}

void GameManager::SelectedMode() {
  if (SelectedGameMode == "Online Multiplayer") {
    MenuCorvan* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr;
    if (!lobby) {
      world().log().Warn("GameManager.SelectedMode: no lobby controller; ignored");
      return;
    }
    if (mycoins > lobby->_tableentryFee) {
      SetActive(colorselectionpnl, true);
      SetActive(playerselectionforonlineMultpnl, false);
      lobby->joinRoom();
    } else {
      SetActive(buychipsinfopnl, true);
      if (GameObject* c = ChildOf(playerselectionforonlineMultpnl.get(), 4)) c->SetActive(false);
    }
    return;
  }
  SetActive(colorselectionpnl, true);
  SetActive(playerselectionforonlineMultpnl, false);
}

// The die image of the mode's controller becomes seat 0's "Die" child; the die is armed.
void GameManager::ArmDie() {
  GameObject* seat0 = ChildOf(playerlistobj.get(), 0);
  Transform* dieT = seat0 ? seat0->transform().Find("Die") : nullptr;
  Image* img = dieT ? dieT->gameObject().GetComponent<Image>() : nullptr;
  if (IsSingleDevice()) {
    DiceRoll* d = _cDiceR ? _cDiceR.get() : world().FindObjectOfType<DiceRoll>();
    if (!d) return;
    d->die = img;
    d->isGameStart = true;
  } else {
    GameObject* cam = MainCamera();
    auto* d = cam ? cam->GetComponent<DiceRollMultiplayer>() : world().FindObjectOfType<DiceRollMultiplayer>();
    if (!d) return;
    d->die = img;
    d->isGameStart = true;
  }
}

void GameManager::SelectedColor(std::string colour) {
  Selectedcolor = std::move(colour);
  ArmDie();
}

void GameManager::StartGame() {
  SetActive(coinIcon, false);
  SetActive(cointxt, false);
  // Online, each player has one colour on every device, decided from everyone's choice.
  if (!IsSingleDevice())
    if (std::string c = LocalTableColour(NetClientOf(world())); !c.empty() && c != Selectedcolor) {
      Selectedcolor = c;
      ArmDie();
    }
  if (Selectedcolor.empty()) {
    Selectedcolor = "Red";
    ArmDie();
  }
  GameObject* seat0 = ChildOf(playerlistobj.get(), 0);
  if (GameObject* label = ChildOf(seat0, 2))
    if (auto* t = label->GetComponent<Text>()) t->text = world().Service<Prefs>().GetString("PlayerName", "");

  const bool single = IsSingleDevice();
  GameObject* board = Board();
  if (!single && board) board->SetActive(true);

  const int local = ColourIndex(Selectedcolor);
  const int players = numofplayerSelectedinGame;
  std::array<int, 4> seatColour = {-1, -1, -1, -1};  // cyclic colour index per seat, -1 out of play
  if (local >= 0) {
    const ColourSetup& cs = kSetup[static_cast<size_t>(local)];
    if (board) board->transform().SetEulerAngles(glm::vec3(0.0f, 0.0f, cs.rotation));
    if (Gameboardimg)
      if (auto* raw = Gameboardimg->GetComponent<RawImage>())
        if (static_cast<size_t>(cs.boardPicture) < Gameboardobjimages.size())
          raw->texture = Gameboardobjimages[static_cast<size_t>(cs.boardPicture)];
  }
  // Seat layouts exist for two and four players; other counts stop after the board turn.
  if (local >= 0 && (players == 2 || players == 4)) {
    if (players == 4) {
      for (int s = 0; s < 4; ++s) seatColour[static_cast<size_t>(s)] = (local + s) % 4;
    } else {
      seatColour[0] = local;
      seatColour[2] = (local + 2) % 4;
    }
    for (int s = 0; s < 4; ++s) {
      const int c = seatColour[static_cast<size_t>(s)];
      if (c < 0) continue;
      GameObject* seat = ChildOf(playerlistobj.get(), s);
      if (!seat) continue;
      if (GameObject* portrait = ChildOf(seat, 6))
        if (auto* img = portrait->GetComponent<Image>())
          if (static_cast<size_t>(kSetup[static_cast<size_t>(c)].portrait) < ProfileImgRef.size())
            img->sprite = ProfileImgRef[static_cast<size_t>(kSetup[static_cast<size_t>(c)].portrait)];
      GameObject* group = GroupOf(board, ColourName(c));
      if (group) group->SetActive(true);
      if (single) {
        if (auto* p = seat->GetComponent<Player>()) {
          p->SelectedColorcookie = group;
          p->AddchildinList();
        }
      } else if (auto* pm = seat->GetComponent<Playermul>()) {
        pm->SelectedColorcookie = group;
        pm->AddchildinList();
      }
    }
    // Nudge the picture area and the groups so the tokens line up with the turned picture.
    Place(ChildOf(board, 0), kPictureOffset[static_cast<size_t>(local)][players == 4 ? 1 : 0]);
    for (int s = 0; s < 4; ++s) {
      const int c = seatColour[static_cast<size_t>(s)];
      if (c < 0) continue;
      Offset o;
      if (players == 4) {
        o = kGroupOffset4[static_cast<size_t>(local)][static_cast<size_t>(s)];
      } else {
        const Offset2& t = kGroupOffset2[static_cast<size_t>(local)];
        o = s == 0 ? (single ? t.seat0Single : t.seat0Online) : (single ? t.seat2Single : t.seat2Online);
      }
      Place(GroupOf(board, ColourName(c)), o);
    }
    for (int c = 0; c < 4; ++c) {
      bool inPlay = false;
      for (int sc : seatColour) inPlay |= sc == c;
      if (inPlay) SetRotaionofCookie(ColourName(c));
      else DisableRender(ColourName(c));
    }
  }
  if (players == 2 || players == 4) {
    if (playerlistobj) playerlistobj->SetActive(true);
    const std::array<int, 4> four = {0, 1, 2, 3};
    const std::array<int, 2> two = {0, 2};
    auto add = [&](int s) {
      GameObject* seat = ChildOf(playerlistobj.get(), s);
      if (!seat) return;
      seat->SetActive(true);
      AllPlayers.emplace_back(seat);
    };
    if (players == 4) for (int s : four) add(s);
    else for (int s : two) add(s);
  }
  if (!single) {
    // The table fee is paid when the online match starts.
    if (auto* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr)
      ChangeCoins(*this, -std::max(0, lobby->_tableentryFee));
    for (int s = 1; s < 4; ++s) {
      if (seatColour[static_cast<size_t>(s)] < 0) continue;
      if (GameObject* seat = ChildOf(playerlistobj.get(), s))
        if (auto* pm = seat->GetComponent<Playermul>()) pm->SetEnabled(false);
    }
  }
}

void GameManager::SetRotaionofCookie(std::string colour) {
  const bool single = IsSingleDevice();
  GameObject* cam = MainCamera();
  DiceRoll* dr = cam ? cam->GetComponent<DiceRoll>() : nullptr;
  if (!dr) dr = _cDiceR ? _cDiceR.get() : world().FindObjectOfType<DiceRoll>();
  auto* drm = cam ? cam->GetComponent<DiceRollMultiplayer>() : world().FindObjectOfType<DiceRollMultiplayer>();
  if (dr) dr->SetEnabled(single);
  if (drm) drm->SetEnabled(!single);
  if (!dieBound_) {
    GameObject* seat0 = ChildOf(playerlistobj.get(), 0);
    Transform* dieT = seat0 ? seat0->transform().Find("Die") : nullptr;
    if (auto* btn = dieT ? dieT->gameObject().GetComponent<Button>() : nullptr) {
      dieBound_ = true;
      if (single) {
        Ref<DiceRoll> target(dr);
        btn->onClick.AddListener([target] { if (target) target->DieImage_Click(); });
      } else {
        Ref<DiceRollMultiplayer> target(drm);
        btn->onClick.AddListener([target] { if (target) target->DieImage_Click(); });
      }
    }
  }
  // Tokens stay upright whatever the board rotation.
  if (GameObject* group = GroupOf(Board(), colour))
    for (Transform* t : group->transform().children()) t->SetEulerAngles(glm::vec3(0.0f));
}

// The colour's tokens stay in the scene but are neither drawn nor tappable.
void GameManager::DisableRender(std::string colour) {
  GameObject* group = GroupOf(Board(), colour);
  if (!group) return;
  for (Transform* t : group->transform().children()) {
    GameObject& tok = t->gameObject();
    if (auto* img = tok.GetComponent<Image>()) img->SetEnabled(false);
    if (GameObject* c0 = tok.transform().GetChildObject(0))
      if (auto* img = c0->GetComponent<Image>()) img->SetEnabled(false);
    if (auto* btn = tok.GetComponent<Button>()) btn->SetEnabled(false);
  }
}

void GameManager::ApplicationRestrt() {
  // After an online match the player goes back to the lobby, out of the finished match's room.
  if (!IsSingleDevice())
    if (NetClient* net = world().GetService<NetClient>(); net && net->InRoom()) net->LeaveRoom();
  world().LoadScene(0);
}

// One coin panel at a time: opening one closes the other, which would otherwise lie under it.
void GameManager::openrewardpnl() {
  SetActive(spinnerpnlObj, false);
  SetActive(dailrewardpnlObj, true);
}

void GameManager::openspinnerpnl() {
  SetActive(dailrewardpnlObj, false);
  SetActive(spinnerpnlObj, true);
}

void GameManager::OpenprivacypolicyUrl() {
  if (privacyPolicyUrl.empty()) {
    world().log().Info("GameManager: no privacy-policy address configured");
    return;
  }
  AppOf(world()).OpenURL(privacyPolicyUrl);
}

void GameManager::SoundONOff() {
  auto& prefs = world().Service<Prefs>();
  GameObject* cam = MainCamera();
  AudioListener* listener = cam ? cam->GetComponent<AudioListener>() : nullptr;
  RawImage* face = soundbtn ? soundbtn->GetComponent<RawImage>() : nullptr;
  if (prefs.GetInt("SoundOn", 0) != 0) {
    if (listener) listener->SetEnabled(true);
    if (face) face->texture = soundonimg;
    prefs.SetInt("SoundOn", 0);
  } else {
    if (listener) listener->SetEnabled(false);
    if (face) face->texture = soundoffimg;
    prefs.SetInt("SoundOn", 1);
  }
}

}  // namespace ys
