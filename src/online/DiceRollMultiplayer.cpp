// DiceRollMultiplayer.cpp - the online die and turn cycle.
// Depends on: DiceRollMultiplayer.h, Playermul, cookieMul, OnlineSeats, MenuCorvan,
// GameManager, Wallet, ui, media, input, net.
#include "online/DiceRollMultiplayer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "board/GameManager.h"
#include "coins/Wallet.h"
#include "online/MenuCorvan.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/input/input.h"
#include "platform/media/animator.h"
#include "platform/ui/controls.h"

namespace ys {

namespace {

constexpr float kTurnWindow = 20;  // seconds the turn holder has for each throw or choice
// In the last second of the window the die and the tokens stop responding: the master
// client's pass is on its way, and a throw sent now would cross it.
constexpr float kLastSecond = kTurnWindow - 1;
constexpr float kThrowSeconds = 1.0f;
constexpr float kFaceInterval = 0.1f;

GameObject* Child(GameObject* parent, int index) { return parent ? parent->transform().GetChildObject(index) : nullptr; }

void Show(GameObject* obj, bool on) {
  if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

// a x b held to the 32-bit range (a pot of fee x seats).
int32_t SaturatingMul(int32_t a, int32_t b) {
  const int64_t p = int64_t{a} * int64_t{b};
  return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

// Every remote call of the online board that arrives on the main camera's view.
constexpr std::string_view kRemoteCalls[] = {"Dicemovementstart", "SetDiceValueDirect", "ResetTimer",
                                             "setvaluesaeme",     "Turnindexupdate",    "SetMasterOnCommand",
                                             "playerChanged",     "infromothers",       "Playerturnpass",
                                             "SyncBoard"};

}  // namespace

DiceRollMultiplayer::DiceRollMultiplayer() {
  Expose("DieImage_Click", &DiceRollMultiplayer::DieImage_Click);
  Expose("cheatcode6value", &DiceRollMultiplayer::cheatcode6value);
  Expose("GameModeSelected", &DiceRollMultiplayer::GameModeSelected);
  Expose("NumberofplayerSelected", &DiceRollMultiplayer::NumberofplayerSelected);
  Expose("SelectedColor", &DiceRollMultiplayer::SelectedColor);
  Expose("PanelTestButton_Click", &DiceRollMultiplayer::PanelTestButton_Click);
  Expose("PanelOKButton_Click", &DiceRollMultiplayer::PanelOKButton_Click);
  Expose("Dicemovementstart", &DiceRollMultiplayer::Dicemovementstart);
  Expose("SetDiceValueDirect", &DiceRollMultiplayer::SetDiceValueDirect);
  Expose("ResetTimer", &DiceRollMultiplayer::ResetTimer);
  Expose("setvaluesaeme", &DiceRollMultiplayer::setvaluesaeme);
  Expose("Turnindexupdate", &DiceRollMultiplayer::Turnindexupdate);
  Expose("SetMasterOnCommand", &DiceRollMultiplayer::SetMasterOnCommand);
  Expose("playerChanged", &DiceRollMultiplayer::playerChanged);
  Expose("infromothers", &DiceRollMultiplayer::infromothers);
  Expose("Playerturnpass", &DiceRollMultiplayer::Playerturnpass);
  Expose("SyncBoard", &DiceRollMultiplayer::SyncBoard);
  Expose("SetTurnFinished", &DiceRollMultiplayer::SetTurnFinished);
  Expose("SetAutocookie", &DiceRollMultiplayer::SetAutocookie);
  Expose("Cancelvalue", &DiceRollMultiplayer::Cancelvalue);
  Expose("AddRolls", &DiceRollMultiplayer::AddRolls);
  Expose("AddTotal", &DiceRollMultiplayer::AddTotal);
  Expose("UpdateRolls", &DiceRollMultiplayer::UpdateRolls);
  Expose("Init", &DiceRollMultiplayer::Init);
  Expose("GameOver", &DiceRollMultiplayer::GameOver);
}

bool DiceRollMultiplayer::AcceptsRemoteCall(std::string_view method) const {
  return std::find(std::begin(kRemoteCalls), std::end(kRemoteCalls), method) != std::end(kRemoteCalls);
}

// --- lookups -----------------------------------------------------------------------------

void DiceRollMultiplayer::Refs() {
  if (!Gamemanagerobj) Gamemanagerobj = world().FindObjectOfType<GameManager>();
  if (!MenucorvanObjref && Gamemanagerobj) MenucorvanObjref = Gamemanagerobj->MenucorvanObjref;
  if (!input_) input_ = world().GetService<Input>();
}

Playermul* DiceRollMultiplayer::LocalSeat() const {
  if (!seat0_) {
    GameManager* gm = Gamemanagerobj.get();
    GameObject* seat0 = gm ? Child(gm->playerlistobj.get(), 0) : nullptr;
    seat0_ = seat0 ? seat0->GetComponent<Playermul>() : nullptr;
  }
  return seat0_.get();
}

const std::vector<Ref<cookieMul>>& DiceRollMultiplayer::Tokens() const {
  GameManager* gm = Gamemanagerobj.get();
  const size_t seats = gm ? gm->AllPlayers.size() : 0;
  if (seats != tokensFor_) {
    tokensFor_ = seats;
    tokens_.clear();
    for (size_t i = 0; i < seats; ++i)
      if (Playermul* pm = gm->AllPlayers[i] ? gm->AllPlayers[i]->GetComponent<Playermul>() : nullptr)
        for (const auto& tok : pm->cookies)
          if (cookieMul* c = tok ? tok->GetComponent<cookieMul>() : nullptr) tokens_.emplace_back(c);
  }
  return tokens_;
}

int DiceRollMultiplayer::QueueSize() const {
  if (Playermul* s0 = LocalSeat(); s0 && s0->LaidOut()) return static_cast<int>(s0->playerque.size());
  return Gamemanagerobj ? Gamemanagerobj->numofplayerSelectedinGame : 0;
}

int DiceRollMultiplayer::TurnHolderActor() const {
  Playermul* s0 = LocalSeat();
  if (s0 && s0->LaidOut() && holderPos_ >= 0 && static_cast<size_t>(holderPos_) < s0->playerque.size())
    return s0->playerque[static_cast<size_t>(holderPos_)];
  return Net().MasterClientActor();
}

bool DiceRollMultiplayer::LocalHoldsTurn() const {
  Playermul* s0 = LocalSeat();
  return s0 && s0->LaidOut() && Net().InRoom() && TurnHolderActor() == Net().LocalPlayer().ActorNumber();
}

GameObject* DiceRollMultiplayer::HolderSeat() const {
  Playermul* s0 = LocalSeat();
  return s0 ? s0->SeatOfPosition(holderPos_) : nullptr;
}

bool DiceRollMultiplayer::Present(int actor) const { return !left_.count(actor) && Net().FindPlayer(actor) != nullptr; }

int DiceRollMultiplayer::NextPresentPosition(int from) const {
  Playermul* s0 = LocalSeat();
  const int n = QueueSize();
  if (!s0 || n <= 0) return -1;
  for (int k = 0; k < n; ++k) {
    const int p = (from + k) % n;
    if (Present(s0->playerque[static_cast<size_t>(p)])) return p;
  }
  return -1;
}

bool DiceRollMultiplayer::DevRoom() const {
  const NetRoom* room = const_cast<NetClient&>(Net()).CurrentRoom();
  if (!room) return false;
  auto it = room->CustomProperties().find(kDevRoomProperty);
  bool dev = false;
  return it != room->CustomProperties().end() && ReadValue(it->second, dev) && dev;
}

std::string DiceRollMultiplayer::SeatColour(GameObject* seat) const {
  Playermul* p = seat ? seat->GetComponent<Playermul>() : nullptr;
  return p && p->SelectedColorcookie ? p->SelectedColorcookie->name : std::string();
}

const std::vector<std::shared_ptr<Sprite>>* DiceRollMultiplayer::FacesOf(std::string_view colour) const {
  if (colour == "Red") return &r_dice;
  if (colour == "Blue") return &b_dice;
  if (colour == "Green") return &g_dice;
  if (colour == "Yellow") return &y_Dice;
  return nullptr;
}

void DiceRollMultiplayer::ShowFaceOf(const std::string& colour) {
  const auto* faces = FacesOf(colour);
  if (!faces || !die || currrentDie < 0 || static_cast<size_t>(currrentDie) >= faces->size()) return;
  die->sprite = (*faces)[static_cast<size_t>(currrentDie)];
}

int DiceRollMultiplayer::Fee() const {
  MenuCorvan* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr;
  return lobby ? lobby->_tableentryFee : 0;
}

bool DiceRollMultiplayer::AnyWalking() const {
  for (const auto& t : Tokens())
    if (const cookieMul* c = t.get(); c && c->Walking()) return true;
  return false;
}

bool DiceRollMultiplayer::CanThrow() const {
  return isGameStart && !gameOver_ && !awaitingBoard_ && throwOwed_ && !turnEnding_ && !isRolling &&
         timer < kLastSecond && LocalHoldsTurn() && !AnyWalking();
}

bool DiceRollMultiplayer::CanChooseToken(const Playermul& seat) const {
  return isGameStart && !gameOver_ && !awaitingBoard_ && !turnEnding_ && !isRolling && number >= 1 && number <= 6 &&
         timer < kLastSecond && &seat == LocalSeat() && LocalHoldsTurn() && !AnyWalking();
}

bool DiceRollMultiplayer::LocalDeviceMoves(const Playermul* seat) const {
  return seat && seat == LocalSeat() && LocalHoldsTurn() && !awaitingBoard_;
}

const char* DiceRollMultiplayer::RefuseMove(int sender, const std::string& seatName, int value) const {
  if (!isGameStart || gameOver_) return "the match is not running";
  if (sender != TurnHolderActor()) return "not the turn holder";
  if (turnEnding_) return "the turn has ended";
  if (value < 1 || value > 6) return "not a die face";
  GameObject* holder = HolderSeat();
  if (!holder || holder->name != seatName) return "not the turn holder's seat";
  return nullptr;
}

void DiceRollMultiplayer::QueueMove(const std::string& seatName, int tokenNumber, int value, int sender) {
  pendingMoves_.push_back({seatName, tokenNumber, value, sender});
  StartPendingMove();
}

// Starts the oldest announced move once nothing walks on this device.
void DiceRollMultiplayer::StartPendingMove() {
  while (!pendingMoves_.empty() && !AnyWalking()) {
    const PendingMove m = pendingMoves_.front();
    pendingMoves_.erase(pendingMoves_.begin());
    GameObject* seatObj = SeatNamed(Gamemanagerobj.get(), m.seat);
    cookieMul* token = TokenOfSeat(seatObj, m.token);
    if (!token || !token->Movable(m.value)) {
      dropped.Drop(world(), "cookieMul", "foundsamecookie", m.sender, "no such token or the throw does not fit");
      continue;
    }
    if (Playermul* pm = seatObj->GetComponent<Playermul>()) pm->Deactiveplayers();
    OnMoveStarted();
    token->MoveBy(m.value);
  }
}

// --- frame -------------------------------------------------------------------------------

void DiceRollMultiplayer::Start() {
  Refs();
  Show(mycoingicon.get(), true);
  ShowCoins();
  UpdateRolls();
}

void DiceRollMultiplayer::ShowCoins() {
  if (!Gamemanagerobj || !mycoinstxt || shownCoins_ == Gamemanagerobj->mycoins) return;
  shownCoins_ = Gamemanagerobj->mycoins;
  mycoinstxt->text = std::to_string(shownCoins_);
}

void DiceRollMultiplayer::Update() {
  ShowCoins();
  if (!isGameStart || gameOver_) return;
  if (!pendingMoves_.empty()) StartPendingMove();
  // The turn window runs on the service's clock, which every device shares: where frames run
  // faster than the network (a headless runner through a real service), a window counted in
  // frames would pass while the holder's move is still on its way and cross it.
  const double clock = Net().Time();
  const float windowStep = lastClock_ > 0 && clock > lastClock_ ? static_cast<float>(std::min(clock - lastClock_, 0.25)) : 0;
  lastClock_ = clock;
  if (input_ && input_->touchCount() == 2) return;  // timers stand still during a two-finger gesture
  const float dt = world().time().deltaTime;

  if (isRolling) {
    intervalTime += dt;
    totalTime += dt;
    if (intervalTime >= kFaceInterval) {
      currrentDie = isfromButton ? std::clamp(number - 1, 0, 5) : world().random().Range(0, 6);
      ShowFaceOf(currentplayercookieColor);
    }
    if (intervalTime >= kThrowSeconds && LocalHoldsTurn()) EndThrow();
  }

  NetClient& net = Net();
  Playermul* s0 = LocalSeat();
  if (net.IsMasterClient() && s0 && s0->LaidOut()) {
    const bool walking = AnyWalking();
    if (!turnEnding_ && !walking) {
      if (!Present(TurnHolderActor())) {
        SetTurnFinished();  // the turn holder has left: its turn passes at once
      } else {
        timer += clock > 0 ? windowStep : dt;  // the service's clock once it has one
        if (timer > kTurnWindow) {
          timer = 0;
          SetTurnFinished();
        }
      }
    }
  }

  // The turn holder's portrait ring runs down with the window; every other ring is full.
  GameObject* holder = HolderSeat();
  if (Gamemanagerobj)
    for (const auto& seat : Gamemanagerobj->AllPlayers)
      if (GameObject* portrait = Child(seat.get(), 6))
        if (auto* ring = portrait->GetComponent<Image>())
          ring->SetFill(seat.get() == holder && timer <= kTurnWindow ? 1 - timer / kTurnWindow : 1);

  if (die)
    if (auto* b = die->gameObject().GetComponent<Button>()) {
      const bool can = CanThrow();
      if (b->interactable != can) b->interactable = can;
      if (!b->enabled()) b->SetEnabled(true);
    }
}

void DiceRollMultiplayer::OnSerializeView(NetStream& stream, bool isWriting) {
  if (isWriting) stream.SendNext(timer);
  else if (!Net().IsMasterClient()) stream.Serialize(timer);
}

// --- the throw ---------------------------------------------------------------------------

void DiceRollMultiplayer::DieImage_Click() {
  if (!CanThrow() || !View()) return;
  throwOwed_ = false;
  isfromButton = false;
  View()->RPC("Dicemovementstart", Target::All);
  View()->RPC("ResetTimer", Target::MasterClient);
}

void DiceRollMultiplayer::cheatcode6value() {
  if (!DevRoom() || !CanThrow() || !View()) return;
  throwOwed_ = false;
  View()->RPC("ResetTimer", Target::MasterClient);
  View()->RPC("SetDiceValueDirect", Target::All, {int32_t{6}, true});
}

void DiceRollMultiplayer::setDiceValue(Ref<GameObject> inputField) {
  InputField* field = inputField ? inputField->GetComponent<InputField>() : nullptr;
  if (!field || !DevRoom() || !CanThrow() || !View()) return;
  const std::string& s = field->text;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > 6) return;
  throwOwed_ = false;
  View()->RPC("ResetTimer", Target::MasterClient);
  View()->RPC("SetDiceValueDirect", Target::All, {int32_t{v}, true});
}

void DiceRollMultiplayer::StartRollAnimation() {
  if (!die) return;
  Transform* parent = die->transform().parent();
  GameObject* anim = parent ? parent->GetChildObject(0) : nullptr;
  if (!anim) return;
  Show(anim, true);
  if (auto* a = anim->GetComponent<Animator>()) {
    if (currentplayercookieColor == "Red") a->Play("redanim");
    else if (currentplayercookieColor == "Blue") a->Play("blueanim");
    else if (currentplayercookieColor == "Green") a->Play("greenanim");
    else if (currentplayercookieColor == "Yellow") a->Play("yellowanim");
  }
}

void DiceRollMultiplayer::StopRollAnimation() {
  if (!die) return;
  Transform* parent = die->transform().parent();
  Show(parent ? parent->GetChildObject(0) : nullptr, false);
}

void DiceRollMultiplayer::Dicemovementstart() {
  const int sender = Net().CurrentRpcSender();
  if (!isGameStart || gameOver_) return dropped.Drop(world(), "DiceRollMultiplayer", "Dicemovementstart", sender, "the match is not running");
  if (sender != TurnHolderActor() || turnEnding_)
    return dropped.Drop(world(), "DiceRollMultiplayer", "Dicemovementstart", sender, "not the turn holder");
  if (isRolling) return dropped.Drop(world(), "DiceRollMultiplayer", "Dicemovementstart", sender, "a throw is in play");
  isDicetap = true;
  BeginRoll();
}

// The die starts rolling in the holder's colour on this device; the holder's device fixes the
// face a second later.
void DiceRollMultiplayer::BeginRoll() {
  if (die) die->SetEnabled(false);
  currentplayercookieColor = SeatColour(HolderSeat());
  StartRollAnimation();
  if (dieRolled) Init();
  intervalTime = 0;
  totalTime = 0;
  isRolling = true;
}

void DiceRollMultiplayer::SetDiceValueDirect(int32_t DiceValue, bool passfrombutton) {
  const int sender = Net().CurrentRpcSender();
  if (!isGameStart || gameOver_ || sender != TurnHolderActor() || turnEnding_)
    return dropped.Drop(world(), "DiceRollMultiplayer", "SetDiceValueDirect", sender, "not the turn holder");
  if (!DevRoom()) return dropped.Drop(world(), "DiceRollMultiplayer", "SetDiceValueDirect", sender, "not a development room");
  if (DiceValue < 1 || DiceValue > 6 || isRolling)
    return dropped.Drop(world(), "DiceRollMultiplayer", "SetDiceValueDirect", sender, "not a die face, or a throw is in play");
  isfromButton = passfrombutton;
  number = DiceValue;
  BeginRoll();
}

// The turn holder's throw ends: the face is fixed here and sent to every device.
void DiceRollMultiplayer::EndThrow() {
  const int face = isfromButton ? std::clamp(number - 1, 0, 5) : currrentDie;
  const bool forced = isfromButton;
  AfterFace(face);
  if (!Net().InRoom() || !View()) {
    isRolling = false;  // the connection is gone: the throw is not sent, and rolls no further
    StopRollAnimation();
    return;
  }
  View()->RPC("setvaluesaeme", Target::All, {int32_t{face}, forced});
}

void DiceRollMultiplayer::AfterFace(int face) {
  Playermul* seat = LocalSeat();
  bool movable = false;
  if (seat)
    for (const auto& tok : seat->cookies)
      if (cookieMul* c = tok ? tok->GetComponent<cookieMul>() : nullptr; c && c->Movable(face + 1)) movable = true;
  CancelInvoke("SetAutocookie");
  CancelInvoke("SetTurnFinished");
  if (!movable) {
    // No token can take this throw: the turn passes after the same short pause as when no
    // token is out (a six included), instead of waiting for the turn window to run out.
    Invoke("SetTurnFinished", 0.5f);
    isfromButton = false;
  } else if (face != 5 && seat && seat->isStartMove) {
    Invoke("SetAutocookie", 0.5f);
    timer = pausetimervalue;
  }
}

void DiceRollMultiplayer::setvaluesaeme(int32_t setvalueofcurrentdie, bool btnvalue) {
  const int sender = Net().CurrentRpcSender();
  if (!isGameStart || gameOver_ || sender != TurnHolderActor() || turnEnding_)
    return dropped.Drop(world(), "DiceRollMultiplayer", "setvaluesaeme", sender, "not the turn holder");
  if (setvalueofcurrentdie < 0 || setvalueofcurrentdie > 5 || !isRolling)
    return dropped.Drop(world(), "DiceRollMultiplayer", "setvaluesaeme", sender, "not a face, or no throw in play");
  isfromButton = btnvalue;
  currrentDie = setvalueofcurrentdie;
  if (btnvalue) Invoke("Cancelvalue", 1);
  number = setvalueofcurrentdie + 1;
  currentplayercookieColor = SeatColour(HolderSeat());
  ShowFaceOf(currentplayercookieColor);
  if (die) die->SetEnabled(true);
  StopRollAnimation();
  if (GameObject* holder = HolderSeat())
    if (auto* pm = holder->GetComponent<Playermul>()) pm->SetActivePlayers(number);
  dieRolled = true;
  isRolling = false;
  ++rolls;
  UpdateRolls();
}

void DiceRollMultiplayer::SetAutocookie() {
  if (!LocalHoldsTurn() || turnEnding_ || gameOver_) return;
  if (Playermul* s0 = LocalSeat()) s0->MovePlayerAuto(number);
}

void DiceRollMultiplayer::Cancelvalue() {
  isfromButton = false;
  isplayersetDcieValue = false;
}

// --- turns -------------------------------------------------------------------------------

void DiceRollMultiplayer::ClearTurnState() {
  CancelInvoke("SetAutocookie");
  CancelInvoke("SetTurnFinished");
  number = 0;
  throwOwed_ = false;
  if (Gamemanagerobj)
    for (const auto& seat : Gamemanagerobj->AllPlayers)
      if (auto* pm = seat ? seat->GetComponent<Playermul>() : nullptr) pm->Deactiveplayers();
}

void DiceRollMultiplayer::SetTurnFinished() {
  if (!isGameStart || gameOver_ || turnEnding_ || !View()) return;
  NetClient& net = Net();
  if (!net.InRoom() || !(LocalHoldsTurn() || net.IsMasterClient())) return;
  View()->RPC("ResetTimer", Target::MasterClient);
  View()->RPC("Turnindexupdate", Target::All);
}

void DiceRollMultiplayer::ResetTimer() {
  NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  if (!net.IsMasterClient()) return;
  if (sender != TurnHolderActor() && sender != net.LocalPlayer().ActorNumber())
    return dropped.Drop(world(), "DiceRollMultiplayer", "ResetTimer", sender, "not the turn holder");
  isDicetap = false;
  timer = 0;
}

void DiceRollMultiplayer::Turnindexupdate() {
  NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  Playermul* s0 = LocalSeat();
  if (!isGameStart || gameOver_ || !s0 || !s0->LaidOut())
    return dropped.Drop(world(), "DiceRollMultiplayer", "Turnindexupdate", sender, "the match is not running");
  if (sender != TurnHolderActor() && sender != net.MasterClientActor())
    return dropped.Drop(world(), "DiceRollMultiplayer", "Turnindexupdate", sender, "not the turn holder or the master client");
  // The holder and the master client may both end the same turn; it ends once.
  if (turnEnding_) return;
  ClearTurnState();
  turnEnding_ = true;
  turnindex = holderPos_ + 1;
  const bool wrapped = turnindex >= QueueSize();
  if (wrapped) turnindex = 0;
  if (MenuCorvan* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr)
    lobby->turnindex = turnindex;
  if (net.IsMasterClient()) announcePending_ = true;
  if (!View() || !net.InRoom()) return;
  if (wrapped) View()->RPC("SetMasterOnCommand", Target::MasterClient, {int32_t{0}});
  else View()->RPC("playerChanged", Target::MasterClient, {int32_t{turnindex}});
}

// Every device asks; the master client answers the first request of each turn change from
// its own record of the turn (the others would only repeat it).
void DiceRollMultiplayer::SetMasterOnCommand(int32_t) {
  if (Net().IsMasterClient() && announcePending_) Announce(holderPos_ + 1);
}

void DiceRollMultiplayer::playerChanged(int32_t) {
  if (Net().IsMasterClient() && announcePending_) Announce(holderPos_ + 1);
}

void DiceRollMultiplayer::Announce(int from) {
  announcePending_ = false;
  isDicetap = false;
  Playermul* s0 = LocalSeat();
  const int n = QueueSize();
  if (!s0 || n <= 0 || !View()) return;
  const int p = NextPresentPosition(((from % n) + n) % n);
  if (p < 0) return;
  NetClient& net = Net();
  const int actor = s0->playerque[static_cast<size_t>(p)];
  NetPlayer* player = net.FindPlayer(actor);
  const std::string nick = player ? player->NickName() : s0->playerslist[static_cast<size_t>(p)];
  if (actor == net.LocalPlayer().ActorNumber())
    View()->RPC("infromothers", Target::All, {int32_t{p}, nick});
  else
    View()->RPC("Playerturnpass", Target::All, {int32_t{p}, nick});
}

void DiceRollMultiplayer::infromothers(int32_t setindex, std::string playerName) {
  const int sender = Net().CurrentRpcSender();
  Playermul* s0 = LocalSeat();
  if (sender != Net().MasterClientActor())
    return dropped.Drop(world(), "DiceRollMultiplayer", "infromothers", sender, "not the master client");
  if (!isGameStart || !s0 || !s0->LaidOut() || setindex < 0 || setindex >= QueueSize() ||
      s0->playerque[static_cast<size_t>(setindex)] != sender)
    return dropped.Drop(world(), "DiceRollMultiplayer", "infromothers", sender, "not the master client's position");
  BeginTurn(setindex, playerName);
}

void DiceRollMultiplayer::Playerturnpass(int32_t turnindexArg, std::string playername) {
  const int sender = Net().CurrentRpcSender();
  Playermul* s0 = LocalSeat();
  if (sender != Net().MasterClientActor())
    return dropped.Drop(world(), "DiceRollMultiplayer", "Playerturnpass", sender, "not the master client");
  if (!isGameStart || !s0 || !s0->LaidOut() || turnindexArg < 0 || turnindexArg >= QueueSize())
    return dropped.Drop(world(), "DiceRollMultiplayer", "Playerturnpass", sender, "no such turn position");
  BeginTurn(turnindexArg, playername);
}

void DiceRollMultiplayer::BeginTurn(int position, const std::string& nick) {
  Playermul* s0 = LocalSeat();
  if (gameOver_ || !s0) return;
  // A repeated announcement of the turn under way changes nothing.
  if (!turnEnding_ && position == holderPos_) return;
  ClearTurnState();
  holderPos_ = position;
  turnindex = position;
  if (MenuCorvan* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr)
    lobby->turnindex = turnindex;
  s0->CurrentplayerName = std::to_string(s0->playerque[static_cast<size_t>(position)]) + nick;
  turnEnding_ = false;
  isRolling = false;
  StopRollAnimation();
  timer = 0;
  throwOwed_ = LocalHoldsTurn();
  turnMoved_ = false;
  lastMoveKept_ = false;
  if (die) die->SetEnabled(true);
  ShowHolderDie(HolderSeat());
  if (GameObject* c8 = Child(&s0->gameObject(), 8))
    if (auto* b = c8->GetComponent<Button>()) b->interactable = LocalHoldsTurn();
  if (currentplayername)
    currentplayername->text = "current player = " + s0->CurrentplayerName + " index  =" + std::to_string(position);
}

void DiceRollMultiplayer::OnQueuePublished() {
  Refs();
  Playermul* s0 = LocalSeat();
  if (!s0) return;
  const int master = s0->playerque.empty() ? 0 : s0->playerque[0];
  holderPos_ = std::max(0, s0->PositionOf(master));
  turnEnding_ = false;
  throwOwed_ = LocalHoldsTurn();
  turnMoved_ = false;
  lastMoveKept_ = false;
  ShowHolderDie(HolderSeat());
  // The force-six button and the die value entry exist only in rooms made for development.
  if (!DevRoom()) Show(SixCheatValue.get(), false);
}

// The die goes to the seat whose turn it is, as on the single-device board, showing its colour.
void DiceRollMultiplayer::ShowHolderDie(GameObject* seat) {
  currentplayercookieColor = SeatColour(seat);
  if (die && seat && die->transform().parent() != &seat->transform()) die->transform().SetParent(&seat->transform(), false);
  ShowFaceOf(currentplayercookieColor);
  if (Playermul* s0 = LocalSeat()) s0->Setdiceandpositon();
  if (time)
    if (GameObject* label = Child(seat, 2))
      if (auto* t = label->GetComponent<Text>()) time->text = t->text;
}

// --- moves -------------------------------------------------------------------------------

void DiceRollMultiplayer::OnMoveStarted() {
  CancelInvoke("SetAutocookie");
  isDicetap = true;
}

void DiceRollMultiplayer::BoardEvent(const char* what) {
  ++moveSerial_;
  if (onBoardEvent) onBoardEvent(moveSerial_, what);
}

void DiceRollMultiplayer::OnMoveEnded(cookieMul& token, bool keepsTurn) {
  BoardEvent(token.IsHome() ? "home" : "move");
  turnMoved_ = true;
  lastMoveKept_ = keepsTurn;
  Playermul* seat = token.Seat();
  if (seat && seat->numofcookieReachedHome >= 4) {
    ShowWinner(*seat);
    return;
  }
  if (!isGameStart || gameOver_ || turnEnding_ || !LocalDeviceMoves(seat)) return;
  if (keepsTurn) throwOwed_ = true;  // a six, a capture or a token home: the holder throws again
  else SetTurnFinished();
}

void DiceRollMultiplayer::OnWalkBackEnded(cookieMul&) { BoardEvent("back"); }

// --- the end of a match ------------------------------------------------------------------

void DiceRollMultiplayer::StopMatch() {
  isGameStart = false;
  isRolling = false;
  throwOwed_ = false;
  CancelInvoke();
  StopRollAnimation();
  if (die)
    if (auto* b = die->gameObject().GetComponent<Button>()) b->interactable = false;
  if (Playermul* s0 = LocalSeat()) s0->Setdiceandpositon();
}

// The game-over card, with winnerText_ as its headline.
void DiceRollMultiplayer::ShowGameOverCard() {
  if (!Gameoverpnlobj) return;
  Gameoverpnlobj->SetActive(true);
  if (GameObject* c4 = Child(Gameoverpnlobj.get(), 4))
    if (auto* t = c4->GetComponent<Text>()) t->text = winnerText_;
}

Playermul* DiceRollMultiplayer::WinnerSeat() const { return winnerSeat_.get(); }

void DiceRollMultiplayer::ShowWinner(Playermul& seat) {
  if (gameOver_) return;
  Refs();
  gameOver_ = true;
  StopMatch();
  std::string nick = seat.objectName();
  if (GameObject* label = Child(&seat.gameObject(), 2))
    if (auto* t = label->GetComponent<Text>()) nick = t->text;
  winnerText_ = nick + " Win ...!!!";
  winnerSeat_ = Ref<Playermul>(&seat);
  ShowGameOverCard();
  // The winner's device pays it the pot: the fee of every player at the table.
  if (&seat == LocalSeat() && Gamemanagerobj) ChangeCoins(*Gamemanagerobj, SaturatingMul(Fee(), QueueSize()));
}

void DiceRollMultiplayer::GameOver() {
  if (gameOver_) return;
  Refs();
  gameOver_ = true;
  StopMatch();
  const int fee = Fee();
  const NetRoom* room = Net().CurrentRoom();
  const int seats = room ? room->MaxPlayers() : QueueSize();
  if (Gamemanagerobj) ChangeCoins(*Gamemanagerobj, SaturatingMul(fee, seats));
  winnerText_ = "Other player left .So you win" + std::to_string(fee);
  winnerSeat_ = Ref<Playermul>(LocalSeat());
  ShowGameOverCard();
}

// Before the match (no seat laid out) a leaver is the lobby's business: MarkLeft ignores it.
void DiceRollMultiplayer::OnPlayerLeftRoom(NetPlayer& player) { MarkLeft(player.ActorNumber()); }

// The player has left the match for good: its seat stays, marked, and the last player at the
// table wins (unless the lobby has already ended the match).
void DiceRollMultiplayer::MarkLeft(int actor) {
  Playermul* s0 = LocalSeat();
  if (!s0 || !s0->LaidOut() || !left_.insert(actor).second) return;
  boardOwed_.erase(actor);
  const int p = s0->PositionOf(actor);
  if (GameObject* label = Child(s0->SeatOfPosition(p), 2))
    if (auto* t = label->GetComponent<Text>(); t && p >= 0) t->text = s0->playerslist[static_cast<size_t>(p)] + " (left)";
  int present = 0;
  for (int a : s0->playerque) present += Present(a) ? 1 : 0;
  if (present <= 1 && !gameOver_ && isGameStart) GameOver();
}

void DiceRollMultiplayer::OnPlayerActivityChanged(NetPlayer& player) {
  // A player back within the reconnection window is owed the board, at once: every device
  // remembers it, so a master client that takes over before sending it still does.
  Playermul* s0 = LocalSeat();
  if (player.IsInactive() || !s0 || !s0->LaidOut() || left_.count(player.ActorNumber())) return;
  boardOwed_.insert(player.ActorNumber());
  if (Net().IsMasterClient() && !awaitingBoard_) SendOwedBoards();
}

void DiceRollMultiplayer::HoldCallsForBoard() {
  // What the others send after this device is back and before the board comes is not in that
  // board: it runs once the board is in place.
  Net().HoldRemoteCalls([](int, const std::string& method) { return method != "SyncBoard"; });
}

void DiceRollMultiplayer::OnDisconnected(const std::string&) {
  // Whatever happens at the table meanwhile is missed here: the device acts again only once
  // the master client has sent it the board.
  if (!isGameStart || gameOver_) return;
  awaitingBoard_ = true;
  pendingMoves_.clear();
  ClearTurnState();
  isRolling = false;
  StopRollAnimation();
  if (die) die->SetEnabled(true);  // the die at rest, not a throw that will never land
  if (Playermul* s0 = LocalSeat()) s0->Setdiceandpositon();
  HoldCallsForBoard();
}

void DiceRollMultiplayer::OnJoinedRoom() {
  NetClient& net = Net();
  Playermul* s0 = LocalSeat();
  if (!awaitingBoard_ || !net.Rejoined() || !s0 || !s0->LaidOut()) return;
  // Players the room no longer lists left for good while this device was away.
  for (int a : std::vector<int32_t>(s0->playerque))
    if (a != net.LocalPlayer().ActorNumber() && !net.FindPlayer(a)) MarkLeft(a);
  if (gameOver_) {
    awaitingBoard_ = false;
    net.ReleaseHeldCalls([](int, const std::string&) { return false; });
    if (onBoardEvent) onBoardEvent(moveSerial_, "sync");
    return;
  }
  // Everyone else still here is away too: nobody can send a board, so this one stands.
  if (net.IsMasterClient()) StandOwnBoard();
}

void DiceRollMultiplayer::OnMasterClientSwitched(NetPlayer&) {
  if (!isGameStart || gameOver_ || !Net().IsMasterClient()) return;
  if (awaitingBoard_) StandOwnBoard();  // the board was to come from the one who just left
  else if (turnEnding_) Announce(holderPos_ + 1);  // it left between a turn's end and its announcement
  SendOwedBoards();
}

void DiceRollMultiplayer::OnLeftRoom() {
  awaitingBoard_ = false;
  boardOwed_.clear();
}

void DiceRollMultiplayer::OnDestroy() {
  if (awaitingBoard_) Net().ReleaseHeldCalls([](int, const std::string&) { return false; });
}

void DiceRollMultiplayer::StandOwnBoard() {
  awaitingBoard_ = false;
  Net().ReleaseHeldCalls({});
  // Where the turn stood was lost with the connection: the turn holder is named again.
  pendingMoves_.clear();
  ClearTurnState();
  turnEnding_ = true;
  if (QueueSize() > 0) Announce(holderPos_);
  // The moves of the others while this device was away are gone with their boards.
  if (onBoardEvent) onBoardEvent(moveSerial_, "stand");
}

// --- a player back from a dropped connection ---------------------------------------------

namespace {
// Where the turn stands in a board sent to a returning player.
enum class SyncTurn : int32_t {
  Ending = 0,   // the turn has ended; the next holder's announcement follows
  Throw = 1,    // the holder has a throw to make
  Rolling = 2,  // a throw is in play; the holder's device fixes its face
  Face = 3,     // the face is fixed; the holder chooses a token
  Walk = 4,     // a move is under way (walked again on the returning device)
  Pass = 5,     // the holder's last move ended the turn; its device passes it
};
constexpr size_t kSyncHead = 3;  // move count, the turn's phase, the die value of the phase
constexpr size_t kMaxReplays = 8;
}  // namespace

int DiceRollMultiplayer::PositionOfSeat(const std::string& seatName) const {
  Playermul* s0 = LocalSeat();
  for (int p = 0; s0 && p < QueueSize(); ++p)
    if (GameObject* seat = s0->SeatOfPosition(p); seat && seat->name == seatName) return p;
  return -1;
}

void DiceRollMultiplayer::SendOwedBoards() {
  if (!Net().IsMasterClient()) return;
  for (int actor : std::set<int>(boardOwed_)) SendSync(actor);
}

void DiceRollMultiplayer::SendSync(int actor) {
  Playermul* s0 = LocalSeat();
  boardOwed_.erase(actor);
  if (!s0 || !s0->LaidOut() || !View()) return;
  const int n = QueueSize();
  std::vector<int32_t> data(kSyncHead + 4 * static_cast<size_t>(n), 0);
  std::vector<int32_t> replays;
  bool moving = false;
  for (int p = 0; p < n; ++p)
    for (int k = 1; k <= 4; ++k) {
      const cookieMul* tok = TokenOfSeat(s0->SeatOfPosition(p), k);
      if (!tok) continue;
      // A walking token is sent where it started (its position changes when it arrives) and
      // walked again there; a captured token still on its way back stands where it was taken.
      data[kSyncHead + 4 * static_cast<size_t>(p) + static_cast<size_t>(k - 1)] = tok->currentStepOnpath;
      if (tok->isMoving) {
        moving = true;
        replays.insert(replays.end(), {p, k, tok->currentStepOnpath == 0 ? 6 : tok->DiceValue});
      }
    }
  // Walks back whose capture has already arrived are sent as ended: the walk back ends the same
  // way everywhere, and the move count runs ahead by the board events they will bring here.
  int backs = 0;
  if (!moving)
    for (int p = 0; p < n; ++p)
      for (int k = 1; k <= 4; ++k)
        if (const cookieMul* tok = TokenOfSeat(s0->SeatOfPosition(p), k); tok && tok->isout) {
          data[kSyncHead + 4 * static_cast<size_t>(p) + static_cast<size_t>(k - 1)] = 0;
          ++backs;
        }
  for (const PendingMove& m : pendingMoves_)
    if (const int p = PositionOfSeat(m.seat); p >= 0 && replays.size() / 3 < kMaxReplays)
      replays.insert(replays.end(), {p, m.token, m.value});
  SyncTurn phase = SyncTurn::Throw;
  int32_t value = 0;
  if (turnEnding_) phase = SyncTurn::Ending;
  else if (!replays.empty()) phase = SyncTurn::Walk;
  else if (isRolling) phase = SyncTurn::Rolling, value = isfromButton ? number : 0;
  else if (number >= 1 && number <= 6) phase = SyncTurn::Face, value = number;
  else if (turnMoved_ && !lastMoveKept_) phase = SyncTurn::Pass;
  data[0] = static_cast<int32_t>(moveSerial_ + backs);
  data[1] = static_cast<int32_t>(phase);
  data[2] = value;
  data.insert(data.end(), replays.begin(), replays.end());
  const int holder = TurnHolderActor();
  NetPlayer* hp = Net().FindPlayer(holder);
  const std::string nick = hp ? hp->NickName() : s0->playerslist[static_cast<size_t>(holderPos_)];
  View()->RPC("SyncBoard", Target::Others, {int32_t{actor}, int32_t{holderPos_}, nick, data});
}

void DiceRollMultiplayer::SyncBoard(int32_t actor, int32_t position, std::string holderName, std::vector<int32_t> tokens) {
  NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  if (sender != net.MasterClientActor())
    return dropped.Drop(world(), "DiceRollMultiplayer", "SyncBoard", sender, "not the master client");
  boardOwed_.erase(actor);
  if (actor != net.LocalPlayer().ActorNumber()) return;  // the board of another player's return
  if (!awaitingBoard_) return;  // already in step (a board sent twice)
  Playermul* s0 = LocalSeat();
  const int n = QueueSize();
  const size_t positions = kSyncHead + 4 * static_cast<size_t>(std::max(n, 0));
  if (!isGameStart || gameOver_ || !s0 || !s0->LaidOut() || position < 0 || position >= n || tokens.size() < positions ||
      (tokens.size() - positions) % 3 != 0 || (tokens.size() - positions) / 3 > kMaxReplays || tokens[1] < 0 ||
      tokens[1] > static_cast<int32_t>(SyncTurn::Pass) || tokens[2] < 0 || tokens[2] > 6)
    return dropped.Drop(world(), "DiceRollMultiplayer", "SyncBoard", sender, "malformed board");
  for (int p = 0; p < n; ++p)
    for (int k = 1; k <= 4; ++k) {
      const int32_t pos = tokens[kSyncHead + 4 * static_cast<size_t>(p) + static_cast<size_t>(k - 1)];
      cookieMul* tok = TokenOfSeat(s0->SeatOfPosition(p), k);
      if (tok && (pos < 0 || pos >= static_cast<int32_t>(tok->path.size())))
        return dropped.Drop(world(), "DiceRollMultiplayer", "SyncBoard", sender, "a position off the path");
    }
  for (size_t i = positions; i < tokens.size(); i += 3)
    if (tokens[i] < 0 || tokens[i] >= n || tokens[i + 1] < 1 || tokens[i + 1] > 4 || tokens[i + 2] < 1 || tokens[i + 2] > 6)
      return dropped.Drop(world(), "DiceRollMultiplayer", "SyncBoard", sender, "a move off the board");
  ApplySync(position, holderName, tokens);
}

void DiceRollMultiplayer::ApplySync(int position, const std::string& holderName, const std::vector<int32_t>& tokens) {
  Playermul* s0 = LocalSeat();
  const int n = QueueSize();
  for (int p = 0; p < n; ++p) {
    GameObject* seatObj = s0->SeatOfPosition(p);
    Playermul* seat = seatObj ? seatObj->GetComponent<Playermul>() : nullptr;
    int home = 0;
    for (int k = 1; k <= 4; ++k) {
      cookieMul* tok = TokenOfSeat(seatObj, k);
      if (!tok) continue;
      tok->SetRest(tokens[kSyncHead + 4 * static_cast<size_t>(p) + static_cast<size_t>(k - 1)]);
      if (seat) seat->Allcookiepos(&tok->gameObject(), tok->currentStepOnpath);
      home += tok->IsHome() ? 1 : 0;
    }
    if (seat) {
      seat->numofcookieReachedHome = home;
      seat->RecountStartMove();
    }
  }
  moveSerial_ = tokens[0];
  pendingMoves_.clear();
  awaitingBoard_ = false;
  isRolling = false;
  StopRollAnimation();
  turnEnding_ = true;  // so that the board's turn is taken even if it is the one held here
  BeginTurn(position, holderName);
  const bool mine = LocalHoldsTurn();
  const int value = tokens[2];
  switch (static_cast<SyncTurn>(tokens[1])) {
    case SyncTurn::Ending:
      ClearTurnState();
      turnEnding_ = true;
      break;
    case SyncTurn::Throw:
      break;
    case SyncTurn::Rolling:
      throwOwed_ = false;
      isfromButton = value > 0;
      number = value;
      BeginRoll();
      break;
    case SyncTurn::Face:
      throwOwed_ = false;
      number = value > 0 ? value : 1;
      currrentDie = number - 1;
      dieRolled = true;
      ShowFaceOf(currentplayercookieColor);
      if (GameObject* holder = HolderSeat())
        if (auto* pm = holder->GetComponent<Playermul>()) pm->SetActivePlayers(number);
      if (mine) AfterFace(currrentDie);
      break;
    case SyncTurn::Walk:
      throwOwed_ = false;
      for (size_t i = kSyncHead + 4 * static_cast<size_t>(n); i + 2 < tokens.size(); i += 3)
        if (GameObject* seat = s0->SeatOfPosition(tokens[i])) QueueMove(seat->name, tokens[i + 1], tokens[i + 2], TurnHolderActor());
      break;
    case SyncTurn::Pass:
      throwOwed_ = false;
      if (mine) SetTurnFinished();
      break;
  }
  // What the others sent after the board was made runs now; the master client's own calls
  // before it are in the board already.
  const int master = Net().MasterClientActor();
  Net().ReleaseHeldCalls([master](int sender, const std::string&) { return sender != master; });
  if (onBoardEvent) onBoardEvent(moveSerial_, "sync");
  // A seat with every token home won while this device was away.
  if (!gameOver_ && Gamemanagerobj)
    for (const auto& seat : Gamemanagerobj->AllPlayers)
      if (Playermul* pm = seat ? seat->GetComponent<Playermul>() : nullptr; pm && pm->numofcookieReachedHome >= 4) {
        ShowWinner(*pm);
        break;
      }
}

// --- menu records and the test panel -------------------------------------------------------

void DiceRollMultiplayer::GameModeSelected(std::string gamemodename) { SelectedGameMode = std::move(gamemodename); }

void DiceRollMultiplayer::NumberofplayerSelected(std::string NumPlayerSelected) {
  if (NumPlayerSelected == "2") numofplayerSelectedinGame = 2;
  else if (NumPlayerSelected == "3") numofplayerSelectedinGame = 3;
  else if (NumPlayerSelected == "4") numofplayerSelectedinGame = 4;
  else return;
  // Matchmaking only with coins for the table, as from the player-count panel.
  Refs();
  if (SelectedGameMode != "Online Multiplayer" || !Gamemanagerobj) return;
  MenuCorvan* lobby = MenucorvanObjref ? MenucorvanObjref->GetComponent<MenuCorvan>() : nullptr;
  if (lobby && Gamemanagerobj->mycoins > lobby->_tableentryFee) lobby->joinRoom();
}

void DiceRollMultiplayer::SelectedColor(std::string Colorname) { Selectedcolor = std::move(Colorname); }

void DiceRollMultiplayer::PanelTestButton_Click() {
  if (GameObject* panel = world().Find("DiePanel"))
    if (auto* a = panel->GetComponent<Animator>()) a->Play("DiePanelOpen");
}

void DiceRollMultiplayer::PanelOKButton_Click() {
  if (GameObject* panel = world().Find("DiePanel"))
    if (auto* a = panel->GetComponent<Animator>()) a->Play("DiePanelClose");
  total = 0;
  rolls = 0;
  UpdateRolls();
}

void DiceRollMultiplayer::AddRolls(int32_t newRollValue) {
  rolls = SaturatingAdd(rolls, newRollValue);
  UpdateRolls();
}

void DiceRollMultiplayer::AddTotal() {
  if (currrentDie >= 0 && static_cast<size_t>(currrentDie) < totalValue.size())
    totalValue[static_cast<size_t>(currrentDie)] += currrentDie + 1;
  total += currrentDie + 1;
  UpdateRolls();
}

void DiceRollMultiplayer::UpdateRolls() {
  if (rollText) rollText->text = "Rolls: " + std::to_string(number);
}

void DiceRollMultiplayer::Init() {
  totalTime = 0;
  intervalTime = 0;
  currrentDie = 0;
  dieRolled = false;
  if (die && !Dice.empty()) die->sprite = Dice[0];
}

}  // namespace ys
