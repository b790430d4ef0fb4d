// cookieMul.cpp - an online token: the announced move, the walk, capture and the walk back.
// Depends on: cookieMul.h, Playermul, DiceRollMultiplayer, OnlineSeats, GameManager,
// physics2d, ui.
#include "online/cookieMul.h"

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "online/Playermul.h"
#include "platform/physics2d/collider2d.h"
#include "platform/ui/controls.h"

namespace ys {

namespace {
constexpr int kFramesPerSquare = 10;  // a walk stays ten frames on each square
constexpr int kFramesPerSquareBack = 2;
}  // namespace

cookieMul::cookieMul() {
  Expose("objectmove", &cookieMul::objectmove);
  Expose("foundsamecookie", &cookieMul::foundsamecookie);
  Expose("Move", &cookieMul::Move);
  Expose("Sendcookieback", &cookieMul::Sendcookieback);
}

bool cookieMul::AcceptsRemoteCall(std::string_view method) const {
  return method == "foundsamecookie" || method == "Sendcookieback";
}

bool cookieMul::Fits(int d) const { return currentStepOnpath + d <= static_cast<int>(path.size()) - 1; }

bool cookieMul::IsHome() const { return !path.empty() && currentStepOnpath == static_cast<int>(path.size()) - 1; }

bool cookieMul::Movable(int v) const {
  if (Walking() || v < 1 || v > 6) return false;
  const int last = static_cast<int>(path.size()) - 1;
  if (currentStepOnpath == 0) return v == 6 && last >= 1;
  return currentStepOnpath > 0 && currentStepOnpath != last && currentStepOnpath + v <= last;
}

int cookieMul::Number() const { return TokenNumber(objectName()); }

Playermul* cookieMul::Seat() const { return Playerobj ? Playerobj->GetComponent<Playermul>() : nullptr; }

DiceRollMultiplayer* cookieMul::Dice() const {
  if (!dice_) dice_ = OnlineDiceOf(world());
  return dice_.get();
}

void cookieMul::SetCollider(bool on) {
  if (auto* c = gameObject().GetComponent<Collider2D>()) c->SetEnabled(on);
}

void cookieMul::PlaceOn(int pathIndex) {
  if (pathIndex < 0 || static_cast<size_t>(pathIndex) >= path.size() || !path[static_cast<size_t>(pathIndex)]) return;
  glm::vec3 p = path[static_cast<size_t>(pathIndex)]->transform().position();
  p.z = 0;
  transform().SetPosition(p);
}

void cookieMul::SetRest(int position) {
  isMoving = false;
  isout = false;
  istouchedother = false;
  touched_.clear();
  Touchcookie = nullptr;
  Stepmove = 0;
  walkFrames_ = 0;
  timer = 0;
  DiceValue = 0;
  ishavetopassturn = true;
  currentStepOnpath = position;
  PlaceOn(position);
  SetCollider(true);
}

void cookieMul::Start() {
  if (!Gamemanagerobjref) Gamemanagerobjref = world().FindObjectOfType<GameManager>();
  isMoving = false;
  isout = false;
  istouchedother = false;
  Stepmove = 0;
  currentStepOnpath = 0;
  ishavetopassturn = true;
  otherplayersafe = false;
  isalone = true;
  Touchcookie = nullptr;
}

void cookieMul::objectmove() {
  DiceRollMultiplayer* dice = Dice();
  Playermul* seat = Seat();
  if (!dice || !seat || !View()) return;
  // Only the turn holder's own tokens, with a throw waiting for its token, and only a token
  // the throw can move; a press anywhere else does nothing.
  if (!dice->CanChooseToken(*seat)) return;
  const int v = dice->number;
  if (!Movable(v)) return;
  View()->RPC("foundsamecookie", Target::All, {seat->CurrentplayerName, objectName(), int32_t{v}});
}

void cookieMul::foundsamecookie(std::string currentplayername, std::string cookienametomove,
                                int32_t DiceValueformovement) {
  DiceRollMultiplayer* dice = Dice();
  if (!dice) return;
  const int sender = Net().CurrentRpcSender();
  // Only the turn holder moves, only its own seat's tokens, with a throw it has made.
  if (const char* why = dice->RefuseMove(sender, currentplayername, DiceValueformovement)) {
    dice->dropped.Drop(world(), "cookieMul", "foundsamecookie", sender, why);
    return;
  }
  const int k = TokenNumber(cookienametomove);
  if (!TokenOfSeat(SeatNamed(Gamemanagerobjref.get(), currentplayername), k)) {
    dice->dropped.Drop(world(), "cookieMul", "foundsamecookie", sender, "no such token");
    return;
  }
  dice->QueueMove(currentplayername, k, DiceValueformovement, sender);
}

void cookieMul::Move() {
  DiceRollMultiplayer* dice = Dice();
  if (!dice) return;
  MoveBy(dice->number);
}

void cookieMul::MoveBy(int value) {
  if (Walking() || value < 1 || value > 6) return;
  if (DiceRollMultiplayer* dice = Dice()) dice->number = 0;
  if (!isalone) {
    transform().localScale = glm::vec3(1.0f);  // a token leaves a crowded square at full size
    isalone = true;
  }
  if (currentStepOnpath == 0 ? value != 6 : !Fits(value)) return;  // a yard token leaves only with a six
  DiceValue = value;
  ishavetopassturn = DiceValue != 6;
  SetCollider(false);
  Stepmove = 0;
  walkFrames_ = 0;
  timer = 0;
  if (currentStepOnpath == 0) {
    if (Playermul* seat = Seat()) seat->isStartMove = true;
    DiceValue = 1;  // leaving the yard is one step, onto the start square
  }
  isMoving = true;
}

void cookieMul::Update() {
  if (isMoving && Stepmove <= DiceValue) {
    const int idx = currentStepOnpath + Stepmove;
    PlaceOn(idx);
    otherplayersafe = idx >= 0 && static_cast<size_t>(idx) < path.size() && IsSafeSquare(path[static_cast<size_t>(idx)].get());
    timer += 0.1f;
    if (++walkFrames_ >= kFramesPerSquare) {
      walkFrames_ = 0;
      timer = 0;
      if (Stepmove < DiceValue) {
        Stepmove += 1;
        // Only the landing square can produce a capture.
        if (Stepmove == DiceValue) SetCollider(true);
      } else {
        Arrive();
      }
    }
  }
  if (istouchedother) WalkBack();
}

void cookieMul::Arrive() {
  isMoving = false;
  currentStepOnpath += DiceValue;
  SetCollider(true);
  Playermul* seat = Seat();
  const bool home = IsHome();
  if (home && seat) {
    seat->moveautocookieobj = nullptr;
    seat->numofplayeroutofhome -= 1;
    seat->numofcookieReachedHome += 1;
  }
  if (home) ishavetopassturn = false;  // bringing a token home gives another throw
  if (seat) seat->Allcookiepos(&gameObject(), currentStepOnpath);
  Stepmove = 0;
  const bool keepsTurn = !ishavetopassturn;
  ishavetopassturn = true;
  if (DiceRollMultiplayer* dice = Dice()) dice->OnMoveEnded(*this, keepsTurn);
}

void cookieMul::OnTriggerEnter2D(Collider2D& other) {
  if (!isMoving) return;
  GameObject& obj = other.gameObject();
  auto* victim = obj.GetComponent<cookieMul>();
  if (!victim || victim == this) return;  // only tokens are captured
  if (obj.tag == gameObject().tag || obj.CompareTag("path") || otherplayersafe) return;
  // A token in its yard, at home, walking or already captured stands on no square of the track.
  if (victim->isMoving || victim->isout || victim->currentStepOnpath <= 0 || victim->IsHome()) return;
  istouchedother = true;
  ishavetopassturn = false;  // the capture gives another throw
  DiceRollMultiplayer* dice = Dice();
  Playermul* victimSeat = victim->Seat();
  // The turn holder's device announces the capture; every other device has found it with its
  // own trigger and walks the token back without waiting for the announcement.
  if (dice && victimSeat && View() && dice->LocalDeviceMoves(Seat())) {
    View()->RPC("Sendcookieback", Target::All, {victim->objectName(), false, victimSeat->objectName()});
  } else {
    MarkCaptured(*victim);
  }
}

void cookieMul::Sendcookieback(std::string touchedcookieName, bool /*isturnpass*/, std::string PlayerName) {
  DiceRollMultiplayer* dice = Dice();
  if (!dice) return;
  const int sender = Net().CurrentRpcSender();
  if (sender != Net().LocalPlayer().ActorNumber()) {
    // A copy from the turn holder's device: this device found the same capture itself, and a
    // second mark could arrive after the walk back ended. It is checked, not applied.
    if (sender != dice->TurnHolderActor())
      dice->dropped.Drop(world(), "cookieMul", "Sendcookieback", sender, "not the turn holder");
    return;
  }
  cookieMul* victim = TokenOfSeat(SeatNamed(Gamemanagerobjref.get(), PlayerName), TokenNumber(touchedcookieName));
  if (victim && victim != this) MarkCaptured(*victim);
}

void cookieMul::MarkCaptured(cookieMul& victim) {
  if (victim.isout) return;
  victim.isout = true;
  victim.Stepmove = 0;
  victim.timer = 0;
  victim.walkFrames_ = 0;
  Touchcookie = &victim.gameObject();
  touched_.emplace_back(&victim.gameObject());
  istouchedother = true;
}

// The captured tokens retrace their paths to their yard slots, one square every second frame.
void cookieMul::WalkBack() {
  for (size_t i = 0; i < touched_.size();) {
    cookieMul* v = touched_[i] ? touched_[i]->GetComponent<cookieMul>() : nullptr;
    if (!v || !v->isout) {
      touched_.erase(touched_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    v->PlaceOn(v->currentStepOnpath - v->Stepmove);
    v->timer += 1;
    if (++v->walkFrames_ >= kFramesPerSquareBack) {
      v->walkFrames_ = 0;
      v->timer = 0;
      if (v->Stepmove >= v->currentStepOnpath) {
        v->PlaceOn(0);
        v->currentStepOnpath = 0;
        v->Stepmove = 0;
        v->isout = false;
        if (Playermul* seat = v->Seat()) {
          seat->Allcookiepos(touched_[i], 0);
          seat->RecountStartMove();
        }
        touched_.erase(touched_.begin() + static_cast<std::ptrdiff_t>(i));
        if (DiceRollMultiplayer* dice = Dice()) dice->OnWalkBackEnded(*v);
        continue;
      }
      v->Stepmove += 1;
    }
    ++i;
  }
  if (touched_.empty()) istouchedother = false;
}

}  // namespace ys
