// match_observer.cpp - event detection by state comparison. Depends on: match_observer.h.
#include "scenes/match_observer.h"

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "platform/physics2d/collider2d.h"
#include "platform/ui/graphic.h"

namespace ys {

int64_t MatchObserver::frame() const { return world().time().frameCount - firstFrame; }

void MatchObserver::Start() {
  dice_ = world().FindObjectOfType<DiceRoll>(true);
  gm_ = world().FindObjectOfType<GameManager>(true);
}

nlohmann::ordered_json MatchObserver::Base(const char* ev) const {
  nlohmann::ordered_json j;
  j["frame"] = frame();
  j["match"] = match;
  j["ev"] = ev;
  return j;
}

void MatchObserver::Emit(nlohmann::ordered_json ev) {
  if (sink) sink(std::move(ev));
}

int MatchObserver::SeatIndex(const GameObject* seat) const {
  if (!seat || !gm_ || !gm_->playerlistobj) return -1;
  return seat->transform().parent() == &gm_->playerlistobj->transform() ? seat->transform().GetSiblingIndex() : -1;
}

int MatchObserver::OwnerSeat(const cookie& c) const { return SeatIndex(c.Playerobj.get()); }

std::string MatchObserver::SquareName(const cookie& c, int index) {
  if (index < 0 || static_cast<size_t>(index) >= c.path.size() || !c.path[static_cast<size_t>(index)]) return "";
  return c.path[static_cast<size_t>(index)]->name;
}

// Records every token of the seats in play, once the match is set up.
void MatchObserver::Snapshot() {
  tokens_.clear();
  for (const Ref<GameObject>& seat : gm_->AllPlayers) {
    Player* p = seat ? seat->GetComponent<Player>() : nullptr;
    if (!p) continue;
    for (const Ref<GameObject>& t : p->cookies) {
      cookie* c = t ? t->GetComponent<cookie>() : nullptr;
      if (!c) continue;
      TokenState s;
      s.token = c;
      s.moving = c->isMoving;
      s.step = c->currentStepOnpath;
      s.touched = c->istouchedother;
      s.touch = c->Touchcookie;
      s.out = c->isout;
      s.home = c->IsHome();
      s.col = c->GetComponent<Collider2D>();
      s.collider = s.col && s.col->enabled();
      tokens_.push_back(s);
    }
  }
  rolling_ = dice_->isRolling;
  if (rolling_) rollingSeat_ = dice_->CurrentSeat();
  number_ = dice_->number;
  index_ = dice_->currentplayerindx;
}

void MatchObserver::ReportMove(TokenState& s, cookie& c, int from, int to) {
  const bool tapped = taps && taps->lastToken == &c.gameObject() && taps->lastTokenFrame == world().time().frameCount;
  auto j = Base("move");
  j["seat"] = OwnerSeat(c);
  j["colour"] = c.transform().parent() ? c.transform().parent()->gameObject().name : "";
  j["token"] = c.gameObject().name;
  j["from"] = from;
  j["to"] = to;
  j["auto"] = !tapped;
  Emit(std::move(j));
  ++moves;
  (void)s;
}

void MatchObserver::LateUpdate() {
  if (!dice_ || !gm_) return;
  if (!started_) {
    if (gm_->AllPlayers.empty() || !dice_->enabled()) return;
    started_ = true;
    Snapshot();
    return;
  }
  DiceRoll& d = *dice_;

  // Most frames change nothing that is reported: a token walking on, the die rolling on.
  bool changed = rolling_ != d.isRolling || number_ != d.number || index_ != d.currentplayerindx ||
                 (!gameOver && d.Gameoverpnlobj && d.Gameoverpnlobj->activeSelf());
  for (size_t i = 0; i < tokens_.size() && !changed; ++i) {
    const TokenState& s = tokens_[i];
    const cookie* c = s.token.get();
    changed = c && (s.moving != c->isMoving || s.step != c->currentStepOnpath || s.touched != c->istouchedother ||
                    s.out != c->isout || !(s.touch == c->Touchcookie));
  }
  if (!changed) {
    if (rolling_) rollingSeat_ = d.CurrentSeat();
    return;
  }

  // A throw ends when the die stops rolling; the face shown is the throw.
  // The seat is the one that held the turn while the die rolled: a throw that passes the turn
  // has already handed it on by the end of its frame.
  if (rolling_ && !d.isRolling) {
    auto j = Base("throw");
    GameObject* seat = rollingSeat_.get();
    Player* p = seat ? seat->GetComponent<Player>() : nullptr;
    j["seat"] = SeatIndex(seat);
    j["colour"] = p && p->SelectedColorcookie ? p->SelectedColorcookie->name : "";
    j["value"] = d.currrentDie + 1;
    j["forced"] = d.isfromButton;
    Emit(std::move(j));
    ++throws;
  }

  // Moves that started this frame (the walk begins), and a yard token tapped or chosen
  // without a six: its Move took the throw (the die's value went to 0) but it stays put.
  bool walked = false;
  for (TokenState& s : tokens_) {
    cookie* c = s.token.get();
    if (!c) continue;
    if (!s.moving && c->isMoving) {
      ReportMove(s, *c, c->currentStepOnpath, c->currentStepOnpath + c->DiceValue);
      walked = true;
    }
  }
  if (!walked && number_ != 0 && d.number == 0) {
    // Which yard token took it: the one tapped now, else the one whose collider went off,
    // else the first yard token holding that value.
    TokenState* pick = nullptr;
    for (TokenState& s : tokens_) {
      cookie* c = s.token.get();
      if (!c || c->currentStepOnpath != 0 || c->isMoving) continue;
      if (taps && taps->lastToken == &c->gameObject() && taps->lastTokenFrame == world().time().frameCount) { pick = &s; break; }
    }
    if (!pick)
      for (TokenState& s : tokens_) {
        cookie* c = s.token.get();
        Collider2D* col = s.col.get();
        if (c && c->currentStepOnpath == 0 && s.collider && col && !col->enabled()) { pick = &s; break; }
      }
    if (!pick)
      for (TokenState& s : tokens_) {
        cookie* c = s.token.get();
        if (c && c->currentStepOnpath == 0 && !c->isMoving && c->DiceValue == number_) { pick = &s; break; }
      }
    if (pick) ReportMove(*pick, *pick->token, 0, 0);
  }

  // Captures: the capturing token starts walking a token of another colour back.
  for (TokenState& s : tokens_) {
    cookie* c = s.token.get();
    if (!c) continue;
    if (c->istouchedother && c->Touchcookie && (!s.touched || !(s.touch == c->Touchcookie))) {
      cookie* v = c->Touchcookie->GetComponent<cookie>();
      auto j = Base("capture");
      j["seat"] = OwnerSeat(*c);
      j["token"] = c->gameObject().name;
      j["victim"] = c->Touchcookie->name;
      j["victim_seat"] = v ? OwnerSeat(*v) : -1;
      j["square"] = v ? SquareName(*v, v->currentStepOnpath) : "";
      Emit(std::move(j));
      ++captures;
    }
  }

  // Arrivals, tokens home, captured tokens back on their yard slot.
  for (TokenState& s : tokens_) {
    cookie* c = s.token.get();
    if (!c) continue;
    if (s.moving && !c->isMoving) {
      auto j = Base("arrive");
      j["seat"] = OwnerSeat(*c);
      j["token"] = c->gameObject().name;
      j["at"] = c->currentStepOnpath;
      j["square"] = SquareName(*c, c->currentStepOnpath);
      Emit(std::move(j));
    }
    if (!s.home && c->IsHome()) {
      auto j = Base("home");
      j["seat"] = OwnerSeat(*c);
      j["token"] = c->gameObject().name;
      Emit(std::move(j));
    }
    if (s.out && !c->isout && c->currentStepOnpath == 0) {
      auto j = Base("yard");
      j["token"] = c->gameObject().name;
      j["seat"] = OwnerSeat(*c);
      Emit(std::move(j));
    }
  }

  // Turn changes, seat to seat.
  if (d.currentplayerindx != index_) {
    const auto& all = gm_->AllPlayers;
    auto seatAt = [&](int i) -> GameObject* {
      if (all.empty()) return nullptr;
      const int n = static_cast<int>(all.size());
      return all[static_cast<size_t>(((i % n) + n) % n)].get();
    };
    auto j = Base("turn");
    j["from"] = SeatIndex(seatAt(index_));
    j["to"] = SeatIndex(seatAt(d.currentplayerindx));
    Emit(std::move(j));
    ++turns;
  }

  // The game-over panel.
  if (!gameOver && d.Gameoverpnlobj && d.Gameoverpnlobj->activeSelf()) {
    gameOver = true;
    GameObject* label = d.Gameoverpnlobj->transform().GetChildObject(4);
    Text* t = label ? label->GetComponent<Text>() : nullptr;
    gameOverText = t ? t->text : "";
    for (TokenState& s : tokens_) {
      cookie* c = s.token.get();
      Player* p = (c && c->Playerobj) ? c->Playerobj->GetComponent<Player>() : nullptr;
      if (p && p->numofcookieReachedHome >= 4) winnerSeat = OwnerSeat(*c);
    }
    auto j = Base("gameover");
    j["seat"] = winnerSeat;
    j["text"] = gameOverText;
    Emit(std::move(j));
  }

  for (TokenState& s : tokens_) {
    cookie* c = s.token.get();
    if (!c) continue;
    s.moving = c->isMoving;
    s.step = c->currentStepOnpath;
    s.touched = c->istouchedother;
    s.touch = c->Touchcookie;
    s.out = c->isout;
    s.home = c->IsHome();
    s.collider = s.col && s.col->enabled();
  }
  rolling_ = d.isRolling;
  if (rolling_) rollingSeat_ = d.CurrentSeat();
  number_ = d.number;
  index_ = d.currentplayerindx;
}

}  // namespace ys
