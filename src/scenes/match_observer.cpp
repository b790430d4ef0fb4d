// match_observer.cpp - board events as JSON lines. Depends on: match_observer.h.
#include "scenes/match_observer.h"

#include "board/BoardEvents.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"

namespace ys {

namespace {

// The name of the square at `index` of a token's path ("" when there is none).
std::string SquareName(const GameObject* token, int index) {
  // A token without a cookie, an index outside its path and an empty path entry all give "", so an
  // event with a bad index still yields a line. The size_t casts are sound because negative
  // indexes are rejected first.
  const cookie* c = token ? token->GetComponent<cookie>() : nullptr;
  if (!c || index < 0 || static_cast<size_t>(index) >= c->path.size() || !c->path[static_cast<size_t>(index)]) return "";
  return c->path[static_cast<size_t>(index)]->name;
}

std::string NameOf(const GameObject* g) { return g ? g->name : ""; }

// A token's colour: the name of its colour group.
std::string ColourOf(const GameObject* token) {
  // The colour is not stored on the token; it is read from the hierarchy, so a token must stay
  // parented to its colour group for this to work.
  const Transform* group = token ? token->transform().parent() : nullptr;
  return group ? group->gameObject().name : "";
}

}  // namespace

// Counts from firstFrame, so with firstFrame 500, world frame 620 is logged as 120.
int64_t MatchObserver::frame() const { return world().time().frameCount - firstFrame; }

// The subscribed lambda captures this, so the subscription must not outlive the component;
// OnDestroy ends it.
void MatchObserver::Start() {
  gm_ = world().FindObjectOfType<GameManager>(true);
  subscription_ = world().Service<BoardEvents>().Subscribe([this](const BoardEvent& e) { OnEvent(e); });
}

void MatchObserver::OnDestroy() {
  // A subscription of 0 means none. GetService's result is tested because the event service may
  // already be gone when the world is torn down.
  if (subscription_)
    if (auto* ev = world().GetService<BoardEvents>()) ev->Unsubscribe(subscription_);
  subscription_ = 0;
}

// The ordered JSON type keeps insertion order, so each line starts with frame, match and ev,
// followed by the event's own fields.
nlohmann::ordered_json MatchObserver::Base(const char* ev) const {
  nlohmann::ordered_json j;
  j["frame"] = frame();
  j["match"] = match;
  j["ev"] = ev;
  return j;
}

// The seat's index in the seat list (0 = the local player's corner), -1 for none.
int MatchObserver::SeatIndex(const GameObject* seat) const {
  // Only direct children of playerlistobj count as seats, and the index is the sibling position,
  // so reordering those children changes the logged numbers.
  if (!seat || !gm_ || !gm_->playerlistobj) return -1;
  return seat->transform().parent() == &gm_->playerlistobj->transform() ? seat->transform().GetSiblingIndex() : -1;
}

void MatchObserver::OnEvent(const BoardEvent& e) {
  // The runner's counts are kept whether or not a log is written.
  switch (e.kind) {
    case BoardEventKind::Throw: ++throws; break;
    case BoardEventKind::Move: ++moves; break;
    case BoardEventKind::Capture: ++captures; break;
    case BoardEventKind::Turn: ++turns; break;
    // The result is stored before the sink test, so a run without a log still gets it, and the
    // gameover line below reuses the stored values.
    case BoardEventKind::GameOver:
      gameOver = true;
      gameOverText = e.text;
      winnerSeat = SeatIndex(e.seat);
      break;
    default: break;
  }
  if (!sink) return;  // no log (the bench): no line is made
  nlohmann::ordered_json j;
  switch (e.kind) {
    case BoardEventKind::Roll:
      j = Base("roll");
      j["seat"] = SeatIndex(e.seat);
      break;
    case BoardEventKind::Throw: {
      j = Base("throw");
      j["seat"] = SeatIndex(e.seat);
      // The colour comes from the seat's selected colour group here, since a throw is not tied to
      // a token yet.
      const Player* p = e.seat ? e.seat->GetComponent<Player>() : nullptr;
      j["colour"] = p && p->SelectedColorcookie ? p->SelectedColorcookie->name : "";
      j["value"] = e.value;
      j["forced"] = e.forced;
      break;
    }
    case BoardEventKind::Move:
      j = Base("move");
      j["seat"] = SeatIndex(e.seat);
      j["colour"] = ColourOf(e.token);
      j["token"] = NameOf(e.token);
      // The meaning of value depends on the kind: the face of a throw, the starting index of a
      // move, the index reached on arrival.
      j["from"] = e.value;
      j["to"] = e.to;
      j["auto"] = e.automatic;
      break;
    case BoardEventKind::Arrive:
      j = Base("arrive");
      j["seat"] = SeatIndex(e.seat);
      j["token"] = NameOf(e.token);
      j["at"] = e.value;
      j["square"] = SquareName(e.token, e.value);
      break;
    case BoardEventKind::Capture: {
      j = Base("capture");
      j["seat"] = SeatIndex(e.seat);
      j["token"] = NameOf(e.token);
      j["victim"] = NameOf(e.other);
      // The capturing seat is in the event, but the victim's seat has to be found through its
      // cookie.
      const cookie* v = e.other ? e.other->GetComponent<cookie>() : nullptr;
      j["victim_seat"] = v ? SeatIndex(v->Playerobj.get()) : -1;
      // The index is looked up on the victim's path, not the capturer's.
      j["square"] = SquareName(e.other, e.value);
      break;
    }
    case BoardEventKind::Yard:
      j = Base("yard");
      j["token"] = NameOf(e.token);
      j["seat"] = SeatIndex(e.seat);
      break;
    case BoardEventKind::Home:
      j = Base("home");
      j["seat"] = SeatIndex(e.seat);
      j["token"] = NameOf(e.token);
      break;
    case BoardEventKind::Turn:
      j = Base("turn");
      // For a turn, seat is the one giving it up and other the one receiving it.
      j["from"] = SeatIndex(e.seat);
      j["to"] = SeatIndex(e.other);
      break;
    case BoardEventKind::GameOver:
      j = Base("gameover");
      j["seat"] = winnerSeat;
      j["text"] = gameOverText;
      break;
  }
  if (sink) sink(std::move(j));
}

}  // namespace ys
