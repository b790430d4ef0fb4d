// cookie.cpp - a single-device token: the walk, capture, walk-back, home and the winner.
// Depends on: engine, ui, physics2d; DiceRoll, Player, GameManager; SoundControl.
#include "board/cookie.h"

#include "board/BoardEvents.h"
#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "platform/physics2d/collider2d.h"
#include "platform/ui/controls.h"
#include "shell/SoundControl.h"

namespace ys {

namespace {

GameObject* Child(GameObject* parent, int index) {
  return parent ? parent->transform().GetChildObject(index) : nullptr;
}

void Report(World& w, BoardEvent e) {
  if (auto* ev = w.GetService<BoardEvents>()) ev->Emit(e);
}

}  // namespace

cookie::cookie() {
  Expose("Move", &cookie::Move);
  Expose("OnSameCookieTurn", &cookie::OnSameCookieTurn);
  Expose("backtopavilion", &cookie::backtopavilion);
  Expose("setbox", &cookie::setbox);
}

bool cookie::Fits(int d) const { return currentStepOnpath + d <= static_cast<int>(path.size()) - 1; }

bool cookie::IsHome() const { return !path.empty() && currentStepOnpath == static_cast<int>(path.size()) - 1; }

Player* cookie::Seat() const { return Playerobj ? Playerobj->GetComponent<Player>() : nullptr; }

void cookie::SetCollider(bool on) {
  if (auto* c = gameObject().GetComponent<Collider2D>()) c->SetEnabled(on);
}

void cookie::setbox() { SetCollider(true); }

void cookie::Start() {
  isalone = true;
  _cDiceR = world().FindObjectOfType<DiceRoll>();
  _cSoundControl = world().FindObjectOfType<SoundControl>();
  Gamemanagerobjref = world().FindObjectOfType<GameManager>();
  TileSize = 17;
  isMoving = false;
  Stepmove = 0;
  currentStepOnpath = 0;
  startTime = static_cast<float>(world().time().time);
  ishavetopassturn = true;
  otherplayersafe = false;
  isout = false;
  istouchedother = false;
}

void cookie::Move() { StartMove(false); }

void cookie::MoveAsChosen() { StartMove(true); }

void cookie::StartMove(bool automatic) {
  if (!_cDiceR) return;
  DiceRoll& dice = *_cDiceR;
  // Refused moves change nothing: a token already walking or being walked back, a token of a
  // seat that does not have the turn (its buttons may still be enabled from an earlier turn),
  // no throw to spend, another token still walking, or a throw that would carry the token past
  // its final home square.
  const char* refused = nullptr;
  if (isMoving || isout) refused = "already moving";
  else if (Playerobj && dice.CurrentSeat() && dice.CurrentSeat() != Playerobj.get()) refused = "not this seat's turn";
  else if (!dice.ThrowInPlay() || dice.number < 1 || dice.number > 6) refused = "no throw to spend";
  else if (dice.BoardBusy()) refused = "another token is walking";
  else if (currentStepOnpath > 0 && (IsHome() || !Fits(dice.number))) refused = "the throw does not fit";
  if (refused) {
    world().log().Debug("cookie.Move {}: {}; ignored", objectName(), refused);
    return;
  }

  if (!isalone) {
    transform().localScale = glm::vec3(1.0f);  // a token leaves a crowded square at full size
    isalone = true;
  }
  if (_cSoundControl) _cSoundControl->OnCookieTap();
  Player* seat = Seat();
  if (seat) seat->Deactiveplayers();
  DiceValue = dice.number;
  dice.number = 0;
  dice.SpendThrow();
  const int from = currentStepOnpath;
  ishavetopassturn = DiceValue != 6;
  if (DiceValue == 6) dice.reappeartimer = 0;
  SetCollider(false);
  dice.isDicetap = true;
  BoardEvent e;
  e.kind = BoardEventKind::Move;
  e.seat = Playerobj.get();
  e.token = &gameObject();
  e.value = from;
  e.automatic = automatic;
  if (currentStepOnpath > 0 || DiceValue == 6) {
    isMoving = true;
    SetUpdateAsleep(false);
    if (currentStepOnpath == 0) {
      // A six moves a yard token exactly one square, onto its start square; the seat has one
      // more token out.
      if (seat) {
        seat->isStartMove = true;
        seat->numofplayeroutofhome += 1;
      }
      DiceValue = 1;
    }
    e.to = from + DiceValue;
    Report(world(), e);
  } else {
    isMoving = false;
    e.to = from;
    Report(world(), e);
    dice.Turnpass();  // a yard token without a six: the turn is lost
  }
}

void cookie::Update() {
  if (isMoving && DiceValue >= Stepmove) {
    timer += 0.1f;
    const int idx = currentStepOnpath + Stepmove;
    GameObject* target = idx >= 0 && static_cast<size_t>(idx) < path.size() ? path[static_cast<size_t>(idx)].get() : nullptr;
    if (target) {
      const glm::vec3 cur = transform().position();
      const glm::vec3 to = target->transform().position();
      const float f = std::min(1.0f, world().time().deltaTime * 15.0f);
      glm::vec3 next = cur + (to - cur) * f;
      next.z = 0;
      transform().SetPosition(next);
      otherplayersafe = target->CompareTag("Home") || target->CompareTag("Star");
    }
    // The collider comes back on the ninth frame of the last square.
    if (timer > 0.9f && timer < 0.93f && Stepmove == DiceValue) SetCollider(true);
    if (timer > 1.0f) {
      // The easing above leaves a little of the way at the step's last frame (more at a
      // higher frame rate): each step ends exactly on its square.
      if (target) transform().SetPosition(glm::vec3(glm::vec2(target->transform().position()), 0.0f));
      if (Stepmove < DiceValue) Stepmove += 1;
      else if (Stepmove == DiceValue) Arrive();
      timer = 0;
    }
  }
  if (istouchedother) WalkBack();
  // Standing still with no captured token to walk back: nothing to do until a move or a
  // capture (StartMove, OnTriggerEnter2D) wakes the token.
  if (!isMoving && !istouchedother) SetUpdateAsleep(true);
}

void cookie::Arrive() {
  if (!_cDiceR) return;
  DiceRoll& dice = *_cDiceR;
  Player* seat = Seat();
  isMoving = false;
  currentStepOnpath += DiceValue;
  // The seat's record follows before anything else: the next throw reads it.
  if (seat) seat->Allcookiepos(&gameObject(), currentStepOnpath);
  DiceValue = 0;
  Stepmove = 0;
  BoardEvent e;
  e.seat = Playerobj.get();
  e.token = &gameObject();
  e.kind = BoardEventKind::Arrive;
  e.value = currentStepOnpath;
  Report(world(), e);
  const bool home = IsHome();
  if (home) {
    if (GameObject* marker = Child(dice.CurrentSeat(), 5)) marker->SetActive(true);
    dice.isDicetap = false;
    e.kind = BoardEventKind::Home;
    Report(world(), e);
    if (seat) {
      seat->moveautocookieobj = nullptr;
      seat->numofplayeroutofhome -= 1;
      seat->numofcookieReachedHome += 1;
      if (seat->numofcookieReachedHome == 4) {
        dice.isGameStart = false;
        if (dice.Gameoverpnlobj) {
          dice.Gameoverpnlobj->SetActive(true);
          if (GameObject* c4 = Child(dice.Gameoverpnlobj.get(), 4))
            if (auto* t = c4->GetComponent<Text>()) {
              t->text = Playerobj->name + "Win ...!!!";
              e.text = t->text;
            }
        }
        e.kind = BoardEventKind::GameOver;
        Report(world(), e);
      }
    }
    ishavetopassturn = false;
  }
  if (ishavetopassturn) {
    dice.Turnpass();
  } else {
    // The same seat throws next. Clearing isDicetap in both single-device modes keeps the idle
    // timeout alive, so a following throw with no movable token still loses the turn.
    ishavetopassturn = true;
    dice.isDicetap = false;
    dice.KeepTurn();
    if (home) dice.DieImage_Click();  // bringing a token home gives another throw without a tap
  }
}

void cookie::OnTriggerEnter2D(Collider2D& other) {
  if (!isMoving) return;
  GameObject& obj = other.gameObject();
  if (obj.tag == gameObject().tag || otherplayersafe || obj.CompareTag("path") || obj.CompareTag("Home")) return;
  auto* victim = obj.GetComponent<cookie>();
  if (!victim || victim == this) return;  // only tokens are captured
  Invoke("OnSameCookieTurn", 2.5f);
  // Only the last token reported is walked back; an earlier one of the same arrival stays.
  if (cookie* prev = Touchcookie ? Touchcookie->GetComponent<cookie>() : nullptr; prev && prev != victim && prev->isout) {
    if (walkBackStarted_) prev->FinishWalkBack();
    else prev->isout = false;
  }
  Touchcookie = &obj;
  istouchedother = true;
  SetUpdateAsleep(false);
  walkBackStarted_ = false;
  if (_cSoundControl) _cSoundControl->OnTieSound();
  backtopavilion();
  BoardEvent e;
  e.kind = BoardEventKind::Capture;
  e.seat = Playerobj.get();
  e.token = &gameObject();
  e.other = &obj;
  e.value = victim->currentStepOnpath;
  Report(world(), e);
}

void cookie::backtopavilion() {
  if (_cDiceR) _cDiceR->isDicetap = true;
  if (auto* victim = Touchcookie ? Touchcookie->GetComponent<cookie>() : nullptr) victim->isout = true;
  ishavetopassturn = false;  // the capturing seat keeps the turn
}

// The captured token retraces its path to its yard slot, one square every second frame.
void cookie::WalkBack() {
  cookie* v = Touchcookie ? Touchcookie->GetComponent<cookie>() : nullptr;
  if (!v || !v->isout || v->currentStepOnpath < 0) return;
  walkBackStarted_ = true;
  v->timer += 1.0f;
  const int idx = v->currentStepOnpath - v->Stepmove;
  if (idx >= 0 && static_cast<size_t>(idx) < v->path.size())
    if (GameObject* sq = v->path[static_cast<size_t>(idx)].get()) {
      glm::vec3 p = sq->transform().position();
      p.z = 0;
      v->transform().SetPosition(p);
    }
  if (v->timer > 1.0f) {
    if (v->Stepmove >= v->currentStepOnpath) {
      v->FinishWalkBack();
      istouchedother = false;
    } else {
      v->Stepmove += 1;
    }
    v->timer = 0;
  }
}

// The captured token is back on its yard slot: its seat's counters and record follow.
void cookie::FinishWalkBack() {
  if (!path.empty())
    if (GameObject* yard = path[0].get()) {
      glm::vec3 p = yard->transform().position();
      p.z = 0;
      transform().SetPosition(p);
    }
  if (Player* seat = Seat()) {
    seat->numofplayeroutofhome -= 1;
    if (seat->numofplayeroutofhome == 0) seat->isStartMove = false;
    currentStepOnpath = 0;
    seat->Allcookiepos(&gameObject(), 0);
  }
  currentStepOnpath = 0;
  isout = false;
  Stepmove = 0;
  timer = 0;
  BoardEvent e;
  e.kind = BoardEventKind::Yard;
  e.seat = Playerobj.get();
  e.token = &gameObject();
  Report(world(), e);
}

void cookie::OnSameCookieTurn() {
  if (!_cDiceR) return;
  DiceRoll& dice = *_cDiceR;
  if (dice.MatchOver()) return;  // a capture just before the win earns nothing after it
  GameObject* seat = dice.CurrentSeat();
  // The extra throw belongs to the capturing seat; if the turn has moved on it is dropped.
  if (Playerobj && seat != Playerobj.get()) return;
  // The extra throw is thrown for every seat but "PlayerOne", which taps the die itself. It is
  // the seat's one throw after the capture: dropped when the player has already thrown it, and
  // taken only once no token walks.
  if (!DiceRoll::IsPlayerOne(seat)) {
    dice.DieImage_Click();
    if (Player* p = seat ? seat->GetComponent<Player>() : nullptr) p->isaiplayermove = false;
  }
  if (dice.currentplayerObj)
    if (GameObject* byName = world().Find(dice.currentplayerObj->name))
      if (GameObject* portrait = Child(byName, 6)) {
        portrait->SetActive(true);
        if (auto* img = portrait->GetComponent<Image>()) img->SetFill(1);
      }
  if (!dice.BoardBusy()) dice.isDicetap = false;
}

}  // namespace ys
