// DiceRoll.cpp - the single-device die and turn cycle.
// Depends on: engine, ui, media (Animator), input; GameManager, Player, cookie; SoundControl.
#include "board/DiceRoll.h"
#include "board/BoardEvents.h"
#include "board/DiceScript.h"
#include "board/NameIs.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "platform/host/pace.h"
#include "platform/input/input.h"
#include "platform/media/animator.h"
#include "platform/ui/controls.h"
#include "shell/SoundControl.h"

namespace ys {

namespace {

GameObject* Child(GameObject* parent, int index) {
  return parent ? parent->transform().GetChildObject(index) : nullptr;
}

void Show(GameObject* obj, bool on) {
  if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

Button* DieButton(const Ref<Image>& die) { return die ? die->gameObject().GetComponent<Button>() : nullptr; }

}  // namespace

DiceRoll::DiceRoll() {
  Expose("DieImage_Click", &DiceRoll::DieImage_Click);
  Expose("Turnpass", &DiceRoll::Turnpass);
  Expose("Set6DiceValue", &DiceRoll::Set6DiceValue);
  Expose("Cancelvalue", &DiceRoll::Cancelvalue);
  Expose("PanelTestButton_Click", &DiceRoll::PanelTestButton_Click);
  Expose("PanelOKButton_Click", &DiceRoll::PanelOKButton_Click);
  Expose("setimagesofDice", &DiceRoll::setimagesofDice);
  Expose("plydiceanim", &DiceRoll::plydiceanim);
  Expose("plydiceanimStop", &DiceRoll::plydiceanimStop);
  Expose("UpdateRolls", &DiceRoll::UpdateRolls);
  Expose("AddRolls", &DiceRoll::AddRolls);
  Expose("AddTotal", &DiceRoll::AddTotal);
  Expose("Init", &DiceRoll::Init);
}

bool DiceRoll::IsPlayerOne(const GameObject* seat) { return seat && NameIs(seat->name, "PlayerOne"); }

bool DiceRoll::MatchOver() const {
  return !isGameStart && Gameoverpnlobj && Gameoverpnlobj->activeSelf();
}

bool DiceRoll::IsComputerSeat(const GameObject* seat) const { return seat && IsComputerMode() && !IsPlayerOne(seat); }

void DiceRoll::GatherTokens() const {
  if (!tokens_.empty() || !Gamemanagerobj) return;
  for (const Ref<GameObject>& seat : Gamemanagerobj->AllPlayers)
    if (Player* p = seat ? seat->GetComponent<Player>() : nullptr)
      for (const Ref<GameObject>& t : p->cookies)
        if (cookie* c = t ? t->GetComponent<cookie>() : nullptr) tokens_.emplace_back(c);
}

bool DiceRoll::BoardBusy() const {
  GatherTokens();
  for (const Ref<cookie>& t : tokens_)
    if (const cookie* c = t.get(); c && (c->isMoving || c->isout || c->istouchedother)) return true;
  return false;
}

bool DiceRoll::CanThrow() const {
  return isGameStart && throwOwed_ && !isRolling && !throwInPlay_ && !MatchOver() && !BoardBusy();
}

void DiceRoll::SpendThrow() { throwInPlay_ = false; }

void DiceRoll::KeepTurn() {
  throwOwed_ = true;
  throwInPlay_ = false;
  RefreshDieButton();
}

void DiceRoll::RefreshDieButton() { RefreshDieButton(CurrentSeat()); }

void DiceRoll::RefreshDieButton(GameObject* seat) {
  if (!die) return;
  if (&die->gameObject() != dieButtonOwner_.get()) {  // found once per die
    dieButtonOwner_ = &die->gameObject();
    dieButton_ = DieButton(die);
  }
  Button* b = dieButton_.get();
  if (!b) return;
  const bool on = !IsComputerSeat(seat) && CanThrow();
  if (b->enabled() != on) b->SetEnabled(on);
}

// The match is over: no throw runs or is pending, the turn stays where it ended and the die is
// put away, so nothing of the cycle goes on behind the game-over panel. Reloading the scene
// starts the next match with a fresh die.
void DiceRoll::StopForGameOver() {
  isRolling = false;
  throwWanted_ = false;
  CancelInvoke("DieImage_Click");
  CancelInvoke("Turnpass");
  plydiceanimStop();
  if (die) Show(&die->gameObject(), false);
  // No turn runs any more: the winner's portrait is shown whole, without a timer sector.
  if (Image* ring = RingOf(CurrentSeat()); ring && ring->fillAmount != 1) ring->SetFill(1);
}

bool DiceRoll::IsComputerMode() const { return Gamemanagerobj && NameIs(Gamemanagerobj->SelectedGameMode, "Computer"); }

GameObject* DiceRoll::CurrentSeat() const {
  if (!Gamemanagerobj) return nullptr;
  const auto& all = Gamemanagerobj->AllPlayers;
  if (currentplayerindx < 0 || static_cast<size_t>(currentplayerindx) >= all.size()) return nullptr;
  return all[static_cast<size_t>(currentplayerindx)].get();
}

std::string DiceRoll::SeatColour(GameObject* seat) const {
  Player* p = seat ? seat->GetComponent<Player>() : nullptr;
  return p && p->SelectedColorcookie ? p->SelectedColorcookie->name : std::string();
}

const std::vector<std::shared_ptr<Sprite>>* DiceRoll::FacesOf(std::string_view colour) const {
  if (colour == "Red") return &r_dice;
  if (colour == "Blue") return &b_dice;
  if (colour == "Green") return &g_dice;
  if (colour == "Yellow") return &y_Dice;
  return nullptr;
}

// The die shows face `currrentDie` in `currentplayercookieColor` (unchanged for other names).
void DiceRoll::ShowFace() {
  const auto* faces = FacesOf(currentplayercookieColor);
  if (!faces || !die || currrentDie < 0 || static_cast<size_t>(currrentDie) >= faces->size()) return;
  die->sprite = (*faces)[static_cast<size_t>(currrentDie)];
}

// The portrait ring (child 6) of the seat found by its name; the lookup is made again only
// when the seat changes.
Image* DiceRoll::RingOf(GameObject* seat) {
  if (!seat) return nullptr;
  if (seat != ringSeat_.get() || !ringCache_) {
    ringSeat_ = seat;
    GameObject* byName = world().Find(seat->name);
    GameObject* portrait = Child(byName, 6);
    ringCache_ = portrait ? portrait->GetComponent<Image>() : nullptr;
  }
  return ringCache_.get();
}

Animator* DiceRoll::RollingAnim() const {
  if (!die) return nullptr;
  Transform* parent = die->transform().parent();
  GameObject* anim = parent ? parent->GetChildObject(0) : nullptr;
  return anim ? anim->GetComponent<Animator>() : nullptr;
}

void DiceRoll::ShowCoins() {
  const GameManager* gm = Gamemanagerobj.get();
  if (!gm || shownCoins_ == gm->mycoins) return;  // most frames: the balance stands
  Text* label = mycoinstxt.get();
  if (!label) return;
  shownCoins_ = gm->mycoins;
  label->text = std::to_string(shownCoins_);
}

void DiceRoll::Start() {
  _dSoundControl = world().FindObjectOfType<SoundControl>();
  Gamemanagerobj = world().FindObjectOfType<GameManager>();
  input_ = world().GetService<Input>();
  if (!playerlistobj && Gamemanagerobj) playerlistobj = Gamemanagerobj->playerlistobj;
  Show(mycoingicon.get(), true);
  ShowCoins();
  isOnce = false;
  isTurnStart = false;
  // Computer seats' tokens cannot be tapped.
  if (IsComputerMode() && playerlistobj) {
    auto lockSeat = [](GameObject* seat) {
      Player* p = seat ? seat->GetComponent<Player>() : nullptr;
      if (!p || !p->SelectedColorcookie) return;
      for (Transform* t : p->SelectedColorcookie->transform().children())
        if (auto* b = t->gameObject().GetComponent<Button>()) b->SetEnabled(false);
    };
    if (Gamemanagerobj->numofplayerSelectedinGame == 2) {
      GameObject* seat2 = Child(playerlistobj.get(), 2);
      lockSeat(seat2);
      if (GameObject* label = Child(seat2, 2))
        if (auto* t = label->GetComponent<Text>()) t->text = "Player 2";
    } else if (Gamemanagerobj->numofplayerSelectedinGame == 4) {
      const int last = playerlistobj->transform().childCount() - 1;
      for (int i = 1; i < last; ++i) lockSeat(Child(playerlistobj.get(), i));
    }
  }
  total = 0;
  rolls = 0;
  numofplayerSelectedinGame = 0;
  isplayersetDcieValue = false;
  currentplayerindx = 0;
  throwOwed_ = true;  // seat 0 throws first
  throwWanted_ = false;
  throwInPlay_ = false;
  setimagesofDice();
  Selectedcolor.clear();
  UpdateRolls();
}

void DiceRoll::setimagesofDice() {
  GameObject* seat = CurrentSeat();
  Player* p = seat ? seat->GetComponent<Player>() : nullptr;
  if (p && p->SelectedColorcookie) currentplayercookieColor = p->SelectedColorcookie->name;
  ShowFace();
}

void DiceRoll::plydiceanim() {
  Animator* a = RollingAnim();
  if (!a) return;
  Show(&a->gameObject(), true);
  if (currentplayercookieColor == "Red") a->Play("redanim");
  else if (currentplayercookieColor == "Blue") a->Play("blueanim");
  else if (currentplayercookieColor == "Green") a->Play("greenanim");
  else if (currentplayercookieColor == "Yellow") a->Play("yellowanim");
}

// Hides the rolling animation (hiding the object stops it).
void DiceRoll::plydiceanimStop() {
  if (!die) return;
  Transform* parent = die->transform().parent();
  Show(parent ? parent->GetChildObject(0) : nullptr, false);
}

void DiceRoll::UpdateRolls() {
  if (rollText) rollText->text = "Rolls: " + std::to_string(number);
}

void DiceRoll::AddRolls(int n) {
  rolls += n;
  UpdateRolls();
}

void DiceRoll::AddTotal() {
  if (currrentDie >= 0 && static_cast<size_t>(currrentDie) < totalValue.size())
    totalValue[static_cast<size_t>(currrentDie)] += currrentDie + 1;
  total += currrentDie + 1;
  UpdateRolls();
}

void DiceRoll::Init() {
  totalTime = 0;
  intervalTime = 0;
  currrentDie = 0;
  dieRolled = false;
  ShowFace();
}

// A throw for the seat with the turn: the die button, a computer's scheduled throw, the extra
// throw after a capture or a token home. It starts now when the seat has a throw to make and
// the board is still. A throw earned by a move that is still walking (or whose capture is
// still walked back) starts as soon as the walk ends; a throw the seat has no right to, or one
// already taken, is dropped.
void DiceRoll::DieImage_Click() {
  if (MatchOver()) {  // the winning token's extra throw, or one scheduled before the end
    StopForGameOver();
    return;
  }
  if (isRolling) return;  // a press during a throw neither restarts nor duplicates it
  if (CanThrow()) {
    StartThrow();
    return;
  }
  // A computer's throw may be asked for before the move that earns it has ended.
  if (isGameStart && (throwOwed_ || IsComputerSeat(CurrentSeat()))) throwWanted_ = true;
  else world().log().Debug("DiceRoll.DieImage_Click: no throw to make now; ignored");
}

void DiceRoll::StartThrow() {
  ++throwsStarted_;
  throwOwed_ = false;
  throwWanted_ = false;
  if (_dSoundControl) _dSoundControl->OnDiceRotation();
  reappeartimer = 0;
  if (Image* ring = RingOf(CurrentSeat())) ring->SetFill(1);
  if (die) die->SetEnabled(false);
  if (Button* b = DieButton(die)) b->SetEnabled(false);
  plydiceanim();
  if (dieRolled) {
    if (isRolling) return;  // a second press during a throw neither restarts nor duplicates it
    totalTime = 0;
    intervalTime = 0;
    currrentDie = 0;
    dieRolled = false;
    ShowFace();
  }
  isRolling = true;
  if (auto* ev = world().GetService<BoardEvents>()) {
    BoardEvent e;
    e.kind = BoardEventKind::Roll;
    e.seat = CurrentSeat();
    e.forced = isfromButton;
    ev->Emit(e);
  }
}

void DiceRoll::Set6DiceValue(int value) {
  // Only a die face can be forced; anything else would index past the face arrays.
  if (value < 1 || value > 6) {
    world().log().Warn("DiceRoll.Set6DiceValue: {} is not a die face; ignored", value);
    return;
  }
  // A forced throw is still the seat's one throw: not while another is in play or a token walks.
  if (!CanThrow()) {
    world().log().Debug("DiceRoll.Set6DiceValue: no throw to make now; ignored");
    return;
  }
  isfromButton = true;
  number = value;
  DieImage_Click();
}

void DiceRoll::setDiceValue(Ref<GameObject> inputField) {
  InputField* field = inputField ? inputField->GetComponent<InputField>() : nullptr;
  if (!field) return;
  const std::string& s = field->text;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > 6) return;
  if (!CanThrow()) return;
  number = v;
  isfromButton = true;
  DieImage_Click();
}

void DiceRoll::Cancelvalue() {
  isfromButton = false;
  isplayersetDcieValue = false;
}

void DiceRoll::PanelTestButton_Click() {
  if (GameObject* panel = world().Find("DiePanel"))
    if (auto* a = panel->GetComponent<Animator>()) a->Play("DiePanelOpen");
}

void DiceRoll::PanelOKButton_Click() {
  if (GameObject* panel = world().Find("DiePanel"))
    if (auto* a = panel->GetComponent<Animator>()) a->Play("DiePanelClose");
  total = 0;
  rolls = 0;
  UpdateRolls();
}

void DiceRoll::Update() {
  ShowCoins();
  if (MatchOver()) {
    StopForGameOver();
    return;
  }
  if (input_ && input_->touchCount() == 2) return;  // timers stand still during a two-finger gesture
  if (throwWanted_ && CanThrow()) StartThrow();  // an earned throw, once the walk has ended
  GameObject* seat = CurrentSeat();  // a throw starting keeps the turn where it is
  RefreshDieButton(seat);

  const float dt = world().time().deltaTime;
  Image* ring = RingOf(seat);
  reappeartimer += dt * 10;
  // The timer label shows whole units; it is formatted only when that number changes.
  if (totalText && static_cast<int>(reappeartimer) != shownTimer_) {
    shownTimer_ = static_cast<int>(reappeartimer);
    auto r = fmt::format_to_n(timerBuf_, sizeof(timerBuf_) - 1, "{}", shownTimer_);
    totalText->text.assign(timerBuf_, r.out);
  }
  if (reappeartimer < 100) {
    if (ring) DrainRing(*ring, dt * 0.1f);
  } else {
    reappeartimer = 0;
  }

  if (isRolling) {
    intervalTime += dt;
    totalTime += dt;
    if (intervalTime >= 0.1f) {
      currrentDie = isfromButton ? number - 1 : world().random().Range(0, 6);
      intervalTime -= 0.1f;
    }
    if (totalTime >= 0.5f) EndThrow();
  } else {
    if (die && !die->enabled()) die->SetEnabled(true);
    plydiceanimStop();
  }

  Show(SixCheatValue.get(), currentplayerindx == 0);
  if (Gamemanagerobj) {
    const int n = Gamemanagerobj->numofplayerSelectedinGame;
    if ((n == 2 && currentplayerindx == 2) || (n == 4 && currentplayerindx == 4)) currentplayerindx = 0;
  }
  seat = CurrentSeat();
  if (seat != currentplayerObj.get()) currentplayerObj = seat;
  if (GameObject* label = Child(seat, 2)) {
    if (label != labelObj_.get()) {
      labelObj_ = label;
      labelText_ = label->GetComponent<Text>();
    }
    if (labelText_ && lastPlayerTurn != labelText_->text) lastPlayerTurn = labelText_->text;
  }

  // The idle timeout acts on a pass already due or a ring run out, and then not while a token
  // is chosen or moving, nor while a captured token walks back (the tokens are looked at last:
  // most frames nothing is due).
  ring = RingOf(seat);
  if (!changeTurn && !(ring && ring->fillAmount <= 0.0001f)) return;
  if (isDicetap || BoardBusy()) return;
  if (changeTurn) {
    if (ring) ring->SetFill(1);
    reappeartimer = 0;
    changeTurn = false;
    Invoke("Turnpass", 0);
  } else if (ring && ring->fillAmount <= 0.0001f) {
    changeTurn = true;
  }
}

void DiceRoll::DrainRing(Image& ring, float by) {
  // Refilled by a turn change, or another seat's ring: start from what it shows.
  if (&ring != drainedRing_.get() || ring.fillAmount != ringShown_) {
    drainedRing_ = &ring;
    ringLeft_ = ring.fillAmount;
  }
  ringLeft_ = std::max(0.0f, ringLeft_ - by);
  const int64_t tick = pace::SlowTick(world().time().realtimeSinceStartup);
  if (tick != ringTick_ || ringLeft_ <= 0.0001f) {
    ring.SetFill(ringLeft_);
    ringTick_ = tick;
  }
  ringShown_ = ring.fillAmount;
}

// The throw ends: the face is fixed, the seat marks its tokens, and the next step is decided.
void DiceRoll::EndThrow() {
  GameObject* seat = CurrentSeat();
  Player* player = seat ? seat->GetComponent<Player>() : nullptr;
  if (die) die->SetEnabled(true);
  currentplayercookieColor = SeatColour(seat);
  plydiceanimStop();
  if (isfromButton) {
    Invoke("Cancelvalue", 1);
  } else {
    // A scripted run (the headless runner's --dice) fixes the face; with no script installed
    // the random face stands and the game is unchanged.
    if (auto* script = world().GetService<DiceScript>())
      if (auto face = script->Next()) currrentDie = *face - 1;
    number = currrentDie + 1;
  }
  ShowFace();
  dieRolled = true;
  isRolling = false;
  throwInPlay_ = true;
  if (auto* ev = world().GetService<BoardEvents>()) {
    BoardEvent e;
    e.kind = BoardEventKind::Throw;
    e.seat = seat;
    e.value = number;
    e.forced = isfromButton;
    ev->Emit(e);
  }
  if (player) player->SetActivePlayers(number);
  const bool computer = IsComputerSeat(seat);
  if (IsComputerMode() && IsPlayerOne(seat) && die) die->raycastTarget = true;

  if (!player || player->MovableCount(number) == 0) {
    // No token can take this throw: the turn passes after a short pause, whatever the face,
    // instead of waiting for the idle timeout with nothing to do.
    throwInPlay_ = false;
    Invoke("Turnpass", 1);
    isfromButton = false;
    UpdateRolls();
    return;
  }
  // The computer's choice is made afresh for every throw.
  if (computer) player->isaiplayermove = false;
  if (number == 6) {
    if (computer) {
      Invoke("DieImage_Click", 1);  // the computer throws again once the six's move has ended
      isplayersetDcieValue = true;
    }
    Show(Child(seat, 5), true);
    if (Image* ring = RingOf(seat)) ring->SetFill(1);
    isDicetap = false;
    if (computer) player->SelectWhichPlayerMove(6);
  } else {
    player->CheckanyotherNearme(number);
  }
  UpdateRolls();
}

void DiceRoll::Turnpass() {
  if (!Gamemanagerobj) return;
  if (MatchOver()) {  // the turn stays with the winner
    StopForGameOver();
    return;
  }
  const auto& all = Gamemanagerobj->AllPlayers;
  GameObject* from = CurrentSeat();
  if (die) die->SetEnabled(true);
  plydiceanimStop();
  if (Image* ring = RingOf(from)) ring->SetFill(1);
  reappeartimer = 0;
  currentplayerindx += 1;
  if (_dSoundControl) _dSoundControl->OnTurnPass();
  if (static_cast<size_t>(currentplayerindx) >= all.size()) currentplayerindx = 0;
  // Every pass and throw still scheduled was meant for the seat that loses the turn; none of
  // them may spill into the next seat's turn.
  CancelInvoke("DieImage_Click");
  CancelInvoke("Turnpass");
  GatherTokens();
  for (const Ref<cookie>& t : tokens_)
    if (cookie* c = t.get()) c->CancelInvoke("OnSameCookieTurn");
  changeTurn = false;
  throwOwed_ = true;
  throwWanted_ = false;
  throwInPlay_ = false;

  GameObject* seat = CurrentSeat();
  Button* button = DieButton(die);
  if (button) button->SetEnabled(true);
  if (die && seat) die->transform().SetParent(&seat->transform(), false);
  if (time)
    if (GameObject* label = Child(seat, 2))
      if (auto* t = label->GetComponent<Text>()) time->text = t->text;
  setimagesofDice();

  // Only the seat with the turn shows its tokens' highlights.
  for (const auto& other : all) {
    if (!other || other.get() == seat) continue;
    Player* p = other->GetComponent<Player>();
    if (!p) continue;
    for (const auto& tok : p->cookies)
      if (GameObject* hl = tok ? Child(tok.get(), 1) : nullptr) Show(hl, false);
  }

  if (IsComputerMode() && seat) {
    Player* p = seat->GetComponent<Player>();
    if (!IsPlayerOne(seat)) {
      if (die) die->raycastTarget = false;
      if (button) button->interactable = false;
      if (p) p->isaiplayermove = false;
      Invoke("DieImage_Click", 2);  // the computer throws by itself
      isplayersetDcieValue = true;
    } else {
      currentplayercookieColor = SeatColour(seat);
      if (die) die->raycastTarget = true;
      if (button) button->interactable = true;
    }
  }
  Show(Child(seat, 5), true);
  isDicetap = false;
  RefreshDieButton();
  if (auto* ev = world().GetService<BoardEvents>()) {
    BoardEvent e;
    e.kind = BoardEventKind::Turn;
    e.seat = from;
    e.other = seat;
    ev->Emit(e);
  }
}

}  // namespace ys
