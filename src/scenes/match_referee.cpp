// match_referee.cpp - the rules checked on every event and after every frame.
// Depends on: match_referee.h.
#include "scenes/match_referee.h"

#include <fmt/format.h>

#include "board/BoardEvents.h"
#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"

namespace ys {

namespace {

// A move of `value` from index `from` is legal for a token whose final home square is `last`.
bool LegalStep(int from, int to, int value, int last) {
  // Index 0 is the yard: a token leaves it with a 6 and lands on index 1, not 6. Elsewhere the
  // throw must fit exactly: with last 56, a token at 54 may take 2 but not 3, and one already at
  // 56 cannot move.
  if (from == 0) return value == 6 && to == 1;
  return from != last && to == from + value && to <= last;
}

// A standing token may sit off its square's centre by the crowded-square spread (25 units on
// each axis) and the little the walk's easing leaves; farther is off its square.
constexpr float kOffSquare = 48.0f;

}  // namespace

int64_t MatchReferee::Frame() const { return world().time().frameCount - firstFrame; }

// Tokens and seats are not collected here, because the players may not exist yet; SetUp does that
// on the first event or frame that finds them.
void MatchReferee::Start() {
  dice_ = world().FindObjectOfType<DiceRoll>(true);
  gm_ = world().FindObjectOfType<GameManager>(true);
  subscription_ = world().Service<BoardEvents>().Subscribe([this](const BoardEvent& e) { OnEvent(e); });
}

// Ends the subscription whose lambda holds this.
void MatchReferee::OnDestroy() {
  if (subscription_)
    if (auto* ev = world().GetService<BoardEvents>()) ev->Unsubscribe(subscription_);
  subscription_ = 0;
}

void MatchReferee::Fail(std::string rule) {
  // The first violation is kept with its frame and later ones are dropped, since they often follow
  // from the first. Where several checks fail on one event, their order decides which is reported.
  if (!violation_.empty()) return;
  violation_ = std::move(rule);
  violationFrame_ = Frame();
}

bool MatchReferee::SetUp() {
  if (ready_) return true;
  // Until the seats are filled and the dice enabled this returns false, and the callers skip their
  // checks. Once it succeeds, the seat and token lists stay fixed for the match.
  if (!dice_ || !gm_ || gm_->AllPlayers.empty() || !dice_->enabled()) return false;
  ready_ = true;
  seats_ = gm_->AllPlayers;
  for (const Ref<GameObject>& seat : seats_) {
    Player* p = seat ? seat->GetComponent<Player>() : nullptr;
    if (!p) continue;
    for (const Ref<GameObject>& t : p->cookies) {
      cookie* c = t ? t->GetComponent<cookie>() : nullptr;
      if (!c) continue;
      // Each token keeps its second child, checked later as its highlight, and its last path
      // index: a path of 57 squares gives 56.
      tokens_.push_back({c, t->transform().GetChildObject(1), seat, static_cast<int>(c->path.size()) - 1, false});
    }
  }
  // The first seat in AllPlayers is taken to begin, and the idle clocks start now rather than at
  // frame 0.
  turn_ = 0;
  turnFrame_ = lastEventFrame_ = Frame();
  return true;
}

int MatchReferee::SeatIndex(const GameObject* seat) const {
  // Indexes follow AllPlayers, which is the turn order used here, while MatchObserver numbers
  // seats by sibling position.
  for (size_t i = 0; i < seats_.size(); ++i)
    if (seats_[i].get() == seat) return static_cast<int>(i);
  return -1;
}

std::string MatchReferee::SeatName(const GameObject* seat) const { return seat ? seat->name : std::string("no seat"); }

const GameObject* MatchReferee::TurnSeat() const { return turn_ < seats_.size() ? seats_[turn_].get() : nullptr; }

const MatchReferee::Token* MatchReferee::Find(const GameObject* token) const {
  for (const Token& t : tokens_)
    if (t.token && &t.token->gameObject() == token) return &t;
  return nullptr;
}

int MatchReferee::LegalMoves(const GameObject* seat, int value) const {
  int n = 0;
  for (const Token& t : tokens_) {
    const cookie* c = t.token.get();
    // Tokens that are walking or being walked back cannot be chosen, so they do not count as
    // moves.
    if (!c || t.seat.get() != seat || c->isMoving || c->isout) continue;
    const int from = c->currentStepOnpath;
    // A yard token aims at index 1 whatever the value. With a 6, two yard tokens and one at index
    // 10 count as three moves; with a 4, only the last counts.
    n += LegalStep(from, from == 0 ? 1 : from + value, value, t.last);
  }
  return n;
}

// Returns the name of the first token found walking, or "" when none is. With walkBackToo, tokens
// in the capture states isout and istouchedother count as well.
std::string MatchReferee::Walking(bool walkBackToo) const {
  for (const Token& t : tokens_) {
    const cookie* c = t.token.get();
    if (c && (c->isMoving || (walkBackToo && (c->isout || c->istouchedother)))) return c->gameObject().name;
  }
  return "";
}

// Follows a throw through its stages: Roll sets rolling_, Throw turns that into inPlay_, and Move
// or Turn ends it. Fail does not stop the handling, so the state keeps up with the game even after
// a violation.
void MatchReferee::OnEvent(const BoardEvent& e) {
  if (over_ || !SetUp()) return;
  lastEventFrame_ = Frame();
  const GameObject* turnSeat = TurnSeat();
  const std::string seatName = SeatName(e.seat);
  switch (e.kind) {
    case BoardEventKind::Roll: {
      if (e.seat != turnSeat) Fail(fmt::format("{} threw in {}'s turn", seatName, SeatName(turnSeat)));
      if (rolling_) Fail("a throw began while another was rolling");
      if (inPlay_) Fail(fmt::format("{} threw again while its throw of {} was in play", seatName, value_));
      // A new throw must also wait for captured tokens to get back, which is stricter than the
      // check on a passing turn.
      if (std::string w = Walking(true); !w.empty()) Fail(fmt::format("{} threw while {} walks", seatName, w));
      rolling_ = true;
      break;
    }
    case BoardEventKind::Throw: {
      if (!rolling_) Fail(fmt::format("{} finished a throw that never began", seatName));
      if (e.seat != turnSeat) Fail(fmt::format("{} finished a throw in {}'s turn", seatName, SeatName(turnSeat)));
      if (e.value < 1 || e.value > 6) Fail(fmt::format("a throw of {}", e.value));
      rolling_ = false;
      inPlay_ = true;
      value_ = e.value;
      // Counted at the moment of the throw, before a move changes the positions; the Move and Turn
      // checks rely on this number.
      legal_ = LegalMoves(e.seat, e.value);
      throwFrame_ = Frame();
      ++throwsThisTurn_;
      break;
    }
    case BoardEventKind::Move: {
      const Token* t = Find(e.token);
      const std::string name = e.token ? e.token->name : "?";
      if (!t) {
        Fail(fmt::format("{} moved, which is no token of the match", name));
        break;
      }
      if (t->seat.get() != turnSeat) Fail(fmt::format("{} moved in {}'s turn", name, SeatName(turnSeat)));
      if (!inPlay_) Fail(fmt::format("{} moved with no throw in play", name));
      if (t->home) Fail(fmt::format("{} moved from its final home square", name));
      // A move from 0 to 0 spends the throw on a yard token without moving it. It is accepted only
      // when the seat had no legal move.
      if (e.value == 0 && e.to == 0) {
        if (legal_ > 0) Fail(fmt::format("{} gave away a throw of {} on a yard token with {} legal move(s)", seatName, value_, legal_));
      } else if (!LegalStep(e.value, e.to, value_, t->last)) {
        Fail(fmt::format("{} moved {} -> {} with a throw of {}", name, e.value, e.to, value_));
      }
      // The moving token is left out, as it may already be marked as walking when the event
      // arrives.
      for (const Token& o : tokens_)
        if (o.token && o.token.get() != t->token.get() && o.token->isMoving)
          Fail(fmt::format("{} moved while {} walks", name, o.token->gameObject().name));
      // The throw is spent but the turn stays, so the same seat may roll again until a Turn event
      // comes.
      inPlay_ = false;
      break;
    }
    case BoardEventKind::Capture: {
      const Token* victim = Find(e.other);
      if (!victim || victim->seat.get() == e.seat) Fail(fmt::format("{} captured a token of its own seat", seatName));
      if (e.seat != turnSeat) Fail(fmt::format("{} captured in {}'s turn", seatName, SeatName(turnSeat)));
      if (const cookie* v = victim ? victim->token.get() : nullptr) {
        // Uses the victim's current index, so the event must be raised before the victim is sent
        // back. Index 0 and squares tagged Home or Star do not allow captures.
        const int at = v->currentStepOnpath;
        const GameObject* sq = at >= 0 && static_cast<size_t>(at) < v->path.size() ? v->path[static_cast<size_t>(at)].get() : nullptr;
        if (!sq || at == 0 || sq->CompareTag("Home") || sq->CompareTag("Star"))
          Fail(fmt::format("{} was captured on a safe square", v->gameObject().name));
      }
      break;
    }
    case BoardEventKind::Home:
      // Marks the token as finished; from then on any move or change of position by it is a
      // violation.
      for (Token& t : tokens_)
        if (t.token && &t.token->gameObject() == e.token) t.home = true;
      break;
    case BoardEventKind::Turn: {
      const int from = SeatIndex(e.seat), to = SeatIndex(e.other);
      // Wraps around the seat list: with four seats, seat 3 passes to seat 0.
      const size_t next = seats_.empty() ? 0 : (turn_ + 1) % seats_.size();
      const int64_t now = Frame();
      if (e.seat != turnSeat) Fail(fmt::format("the turn passed from {}, but {} had it", seatName, SeatName(turnSeat)));
      if (to != static_cast<int>(next))
        Fail(fmt::format("the turn went from {} to {}, skipping {}", seatName, SeatName(e.other), SeatName(seats_[next].get())));
      if (rolling_) Fail(fmt::format("the turn passed from {} while its throw was rolling", seatName));
      if (std::string w = Walking(false); !w.empty()) Fail(fmt::format("the turn passed from {} while {} walks", seatName, w));
      // A turn may pass without a throw once the seat has held it for kIdlePassFrames. A quicker
      // pass means the turn was handed on twice.
      if (throwsThisTurn_ == 0 && now - turnFrame_ < kIdlePassFrames)
        Fail(fmt::format("the turn passed twice for one turn: {} lost it {} frames after receiving it, without a throw", seatName, now - turnFrame_));
      // The same allowance applies to an unplayed throw, counted from the throw itself; with no
      // legal move it may pass at once.
      if (inPlay_ && legal_ > 0 && now - throwFrame_ < kIdlePassFrames)
        Fail(fmt::format("the turn passed from {} with a throw of {} unplayed ({} legal move(s))", seatName, value_, legal_));
      (void)from;
      // Follows the game's choice even when it broke the order, so later events are judged against
      // the seat that really has the turn. An unknown receiver falls back to the expected one.
      turn_ = to >= 0 ? static_cast<size_t>(to) : next;
      rolling_ = inPlay_ = false;
      throwsThisTurn_ = 0;
      turnFrame_ = now;
      break;
    }
    case BoardEventKind::GameOver:
      over_ = true;
      break;
    case BoardEventKind::Arrive:
    case BoardEventKind::Yard:
      break;
  }
}

void MatchReferee::LateUpdate() {
  // Checks between events what no event reports. They end at the first violation, as nothing later
  // would be recorded.
  if (over_ || !violation_.empty() || !SetUp()) return;
  if (dice_ && dice_->MatchOver()) return;
  const GameObject* turnSeat = TurnSeat();
  int walking = 0;
  for (const Token& t : tokens_) {
    const cookie* c = t.token.get();
    if (!c) continue;
    const int step = c->currentStepOnpath;
    const std::string& name = c->gameObject().name;
    // Returns at once because the index is used on the path further down, and outside this range
    // that read would be out of bounds.
    if (step < 0 || step > t.last) {
      Fail(fmt::format("{} stands at index {} of a {}-square path", name, step, t.last + 1));
      return;
    }
    if (t.home && (step != t.last || c->isMoving || c->isout)) Fail(fmt::format("{} left its final home square", name));
    if (c->isMoving) {
      ++walking;
      if (t.seat.get() != turnSeat) Fail(fmt::format("{} walks in {}'s turn", name, SeatName(turnSeat)));
    }
    if (c->isMoving && c->isout) Fail(fmt::format("{} walks while it is walked back", name));
    // Yard tokens are skipped, and so are tokens in motion, which are between squares.
    if (step >= 1 && !c->isMoving && !c->isout)
      if (const GameObject* sq = c->path[static_cast<size_t>(step)].get()) {
        // Only x and y are compared, so depth does not matter. The full spread of 25 on both axes
        // is about 35 units, within the limit of 48.
        const glm::vec3 d = c->transform().position() - sq->transform().position();
        if (glm::length(glm::vec2(d)) > kOffSquare)
          Fail(fmt::format("{} stands {:.0f} units off its square {}", name, glm::length(glm::vec2(d)), sq->name));
      }
    // An active highlight offers the token to the player, so it must match a legal move of the
    // seat in turn. A yard token lit after a 4 fails.
    if (const GameObject* hl = t.highlight.get(); hl && hl->activeSelf()) {
      const bool legal = t.seat.get() == turnSeat && inPlay_ && !c->isMoving && !c->isout &&
                         LegalStep(step, step == 0 ? 1 : step + value_, value_, t.last);
      if (!legal)
        Fail(fmt::format("{} is offered at index {} with {}", name, step,
                         inPlay_ ? fmt::format("a throw of {}", value_) : std::string("no throw in play")));
    }
  }
  if (walking > 1) Fail(fmt::format("{} tokens walk at once", walking));
  // Any event restarts this count, so it catches a game that is stuck without breaking another
  // rule.
  if (Frame() - lastEventFrame_ > kDeadWaitFrames)
    Fail(fmt::format("nothing happened for {} frames in {}'s turn (the game waits with nothing to do)",
                     Frame() - lastEventFrame_, SeatName(turnSeat)));
}

}  // namespace ys
