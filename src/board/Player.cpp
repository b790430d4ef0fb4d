// Player.cpp - a single-device seat: token lists and records, movable marks, the automatic
// move choice and the computer opponent. Depends on: engine, ui; cookie, DiceRoll, GameManager.
#include "board/Player.h"
#include "board/NameIs.h"

#include <algorithm>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/cookie.h"
#include "platform/ui/controls.h"

namespace ys {

namespace {

cookie* TokenOf(const Ref<GameObject>& obj) { return obj ? obj->GetComponent<cookie>() : nullptr; }

void Mark(GameObject* token, bool on) {
  if (!token) return;
  if (auto* b = token->GetComponent<Button>()) b->SetEnabled(on);
  if (GameObject* hl = token->transform().GetChildObject(1))
    if (hl->activeSelf() != on) hl->SetActive(on);
}

}  // namespace

Player::Player() {
  Expose("AddchildinList", &Player::AddchildinList);
  Expose("colorvalue", &Player::colorvalue);
  Expose("SetActivePlayers", &Player::SetActivePlayers);
  Expose("Deactiveplayers", &Player::Deactiveplayers);
  Expose("SelectWhichPlayerMove", &Player::SelectWhichPlayerMove);
  Expose("CheckanyotherNearme", &Player::CheckanyotherNearme);
  Expose("MovePlayerAuto", &Player::MovePlayerAuto);
}

bool Player::Movable(const cookie& c, int d) {
  if (c.isMoving || c.isout || d < 1 || d > 6) return false;
  const int last = static_cast<int>(c.path.size()) - 1;
  if (d == 6 && c.currentStepOnpath == 0) return true;
  return c.currentStepOnpath > 0 && c.currentStepOnpath != last && c.currentStepOnpath + d <= last;
}

int Player::MovableCount(int d) const {
  int n = 0;
  for (const auto& tok : cookies)
    if (cookie* c = TokenOf(tok); c && Movable(*c, d)) ++n;
  return n;
}

bool Player::IsComputerMode() const { return GamemangerScriptobj && NameIs(GamemangerScriptobj->SelectedGameMode, "Computer"); }

bool Player::IsLocalMultiplayer() const {
  return GamemangerScriptobj && NameIs(GamemangerScriptobj->SelectedGameMode, "Local Multiplayer");
}

void Player::Start() {
  selectedcolor = Color{0, 0, 0, 0};
  _pDiceRoll = world().FindObjectOfType<DiceRoll>();
  _pCookie = world().FindObjectOfType<cookie>();
  if (!GamemangerScriptobj) GamemangerScriptobj = world().FindObjectOfType<GameManager>();
  isStartMove = false;
  isoneout = false;
  isaiplayermove = false;
  numofcookieReachedHome = 0;
}

void Player::AddchildinList() {
  if (!SelectedColorcookie) return;
  for (Transform* t : SelectedColorcookie->transform().children()) {
    GameObject& tok = t->gameObject();
    cookies.emplace_back(&tok);
    auto* c = tok.GetComponent<cookie>();
    const int idx = c ? c->currentStepOnpath : 0;
    playercookie.push_back(idx);
    Playermaxpossorting.push_back(idx);
    if (c) c->Playerobj = &gameObject();
  }
  Invoke("colorvalue", 1);
}

void Player::colorvalue() {
  GameObject* marker = gameObject().transform().GetChildObject(5);
  auto* img = marker ? marker->GetComponent<Image>() : nullptr;
  const std::string name = img && img->sprite ? img->sprite->name : std::string();
  if (name == "b-round") selectedcolor = Color{0, 0, 1, 1};
  else if (name == "r-round") selectedcolor = Color{1, 0, 0, 1};
  else if (name == "g-round") selectedcolor = Color{0, 1, 0, 1};
  else if (name == "y-round") selectedcolor = Color{1, 0.92f, 0.016f, 1};
  else selectedcolor = Color{1, 1, 1, 1};
}

void Player::SetActivePlayers(int d) {
  for (const auto& tok : cookies) {
    cookie* c = TokenOf(tok);
    Mark(tok.get(), c && Movable(*c, d));
  }
}

void Player::Deactiveplayers() {
  for (const auto& tok : cookies) Mark(tok.get(), false);
}

void Player::Allcookiepos(Ref<GameObject> token, int index) {
  if (!token) return;
  const size_t n = std::min(cookies.size(), playercookie.size());
  for (size_t i = 0; i < n; ++i)
    if (cookies[i] && cookies[i]->name == token->name) playercookie[i] = index;
  Playermaxpossorting.resize(playercookie.size());
  for (size_t i = 0; i < playercookie.size(); ++i) Playermaxpossorting[i] = playercookie[i];
}

bool Player::MoveToken(GameObject* token) {
  cookie* c = token ? token->GetComponent<cookie>() : nullptr;
  if (!c || !Movable(*c, _pDiceRoll ? _pDiceRoll->number : 0)) return false;
  c->MoveAsChosen();
  return true;
}

void Player::PassTurn() {
  if (_pDiceRoll) _pDiceRoll->Turnpass();
}

void Player::SelectWhichPlayerMove(int d) {
  Dicenumber = d;
  if (gameObject().name == "PlayerOne") return;
  bool anyInYard = false;
  for (int v : playercookie) anyInYard |= v <= 0;
  if (anyInYard) {
    // The computer always brings a new token out on a six while it has one in the yard.
    for (const auto& tok : cookies)
      if (cookie* c = TokenOf(tok); c && c->currentStepOnpath == 0) {
        if (MoveToken(tok.get())) return;
        break;
      }
  }
  MovePlayerAuto(d);
}

// The capture search: an own token whose move lands where another seat's token stands.
// Every examined pair overwrites the verdict, so the last examined pair decides. The search
// names a token; when that token may not move (a yard token without a six) or none is named,
// the seat's ranking chooses, so a legal move is never given away.
void Player::CheckanyotherNearme(int d) {
  Targetobj = nullptr;
  if (GamemangerScriptobj && numofplayeroutofhome > 1) {
    for (const auto& seatRef : GamemangerScriptobj->AllPlayers) {
      GameObject* seat = seatRef.get();
      if (!seat || seat->name == gameObject().name) continue;
      Player* other = seat->GetComponent<Player>();
      if (!other || !other->SelectedColorcookie) continue;
      for (const auto& tok : cookies) {
        cookie* t = TokenOf(tok);
        if (!t) continue;
        for (Transform* ut : other->SelectedColorcookie->transform().children()) {
          if (!t->Fits(d)) continue;
          auto* u = ut->gameObject().GetComponent<cookie>();
          if (!u) continue;
          GameObject* landing = t->path[static_cast<size_t>(t->currentStepOnpath + d)].get();
          const int ui = u->currentStepOnpath;
          GameObject* standing = ui >= 0 && static_cast<size_t>(ui) < u->path.size() ? u->path[static_cast<size_t>(ui)].get() : nullptr;
          Targetobj = landing && standing && landing->name == standing->name ? tok : nullptr;
        }
      }
    }
  }
  if (Targetobj && MoveToken(Targetobj.get())) {
    isaiplayermove = true;
    return;
  }
  MovePlayerAuto(d);
}

void Player::MovePlayerAuto(int d) {
  const size_t n = std::min(cookies.size(), playercookie.size());
  auto lastIndex = [&](size_t i) {
    cookie* c = TokenOf(cookies[i]);
    return c ? static_cast<int>(c->path.size()) - 1 : 0;
  };
  auto outCount = [&] {
    int out = 0;
    for (size_t i = 0; i < n; ++i)
      if (playercookie[i] >= 1 && playercookie[i] != lastIndex(i)) {
        moveautocookieobj = cookies[i];
        ++out;
      }
    return out;
  };

  if (IsLocalMultiplayer()) {
    // With one token out, it moves by itself when the throw fits it; with more, the player
    // taps one of the highlighted tokens. The count is taken afresh, so it stays true after
    // captures and yard exits.
    numofplayeroutofhome = outCount();
    if (numofplayeroutofhome == 1) MoveToken(moveautocookieobj.get());
    return;
  }
  if (!IsComputerMode()) return;

  if (gameObject().name == "PlayerOne") {
    // Automatic moves for the human when the choice is forced.
    numofplayeroutofhome = outCount();
    if (numofplayeroutofhome == 1) {
      cookie* c = TokenOf(moveautocookieobj);
      if (c && c->Fits(d)) MoveToken(moveautocookieobj.get());
      else PassTurn();
      return;
    }
    counter = 0;
    for (size_t i = 0; i < n; ++i) {
      cookie* c = TokenOf(cookies[i]);
      if (c && c->currentStepOnpath > 0 && c->Fits(d)) {
        counter += 1;
        moveautocookieobj = cookies[i];
      }
    }
    if (counter == 0) PassTurn();
    else if (counter == 1) MoveToken(moveautocookieobj.get());
    return;  // two or more: the human taps one of the highlighted tokens
  }

  // The computer's choice: the token farthest along that may move, rank by rank.
  numofplayeroutofhome = 0;
  Playermaxpossorting.resize(playercookie.size());
  for (size_t i = 0; i < playercookie.size(); ++i) {
    Playermaxpossorting[i] = playercookie[i];
    if (i < n && playercookie[i] > 0 && playercookie[i] != lastIndex(i)) numofplayeroutofhome += 1;
  }
  if (numofplayeroutofhome < 1 && MovableCount(d) == 0) return;
  std::sort(Playermaxpossorting.begin(), Playermaxpossorting.end());
  int k = forplayerSelectinmaxsorting = 1;
  const int count = static_cast<int>(Playermaxpossorting.size());
  moveautocookieobj = nullptr;
  for (size_t i = 0; i < n && k <= count;) {
    if (playercookie[i] == Playermaxpossorting[static_cast<size_t>(count - k)] && !isaiplayermove) {
      cookie* c = TokenOf(cookies[i]);
      if (!c || !Movable(*c, d)) {
        moveautocookieobj = nullptr;
        forplayerSelectinmaxsorting = ++k;
        i = 0;  // the scan starts again from the first token
        continue;
      }
      moveautocookieobj = cookies[i];
      MoveToken(cookies[i].get());
      isaiplayermove = true;
    }
    ++i;
  }
  if (!moveautocookieobj) PassTurn();
}

}  // namespace ys
