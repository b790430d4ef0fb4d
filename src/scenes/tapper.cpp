// tapper.cpp - the built-in tapper. Depends on: tapper.h, ui (event system, canvas).
#include "scenes/tapper.h"

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/token_taps.h"

namespace ys {

namespace {

// The screen pixel at the centre of an interface element, or false without a canvas.
bool ScreenCentre(World& w, GameObject& g, glm::vec2& out) {
  auto* rect = g.GetComponent<RectTransform>();
  Canvas* canvas = g.GetComponentInParent<Canvas>();
  const Screen* screen = w.GetService<Screen>();
  if (!rect || !canvas || !screen) return false;
  const auto c = rect->WorldCorners();
  const glm::vec2 mid = (c[0] + c[2]) * 0.5f;
  out = canvas->CanvasToScreen(mid, screen->width, screen->height);
  return true;
}

// The first Selectable on the object or above it.
Selectable* SelectableAt(GameObject* g) {
  for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
  return nullptr;
}

}  // namespace

TapResult TapControl(World& w, GameObject* control) {
  Button* b = control ? control->GetComponent<Button>() : nullptr;
  if (!b || !b->IsInteractable()) return TapResult::None;
  glm::vec2 at;
  if (UiService::Current(w) && ScreenCentre(w, *control, at)) {
    // One hit test at the finger's place: when it finds this button, the tap clicks it as the
    // event system's release would.
    Graphic* hit = UiService::RaycastScreen(w, at);
    if (hit && SelectableAt(&hit->gameObject()) == b) {
      b->Press();
      return TapResult::Tapped;
    }
  }
  b->Press();
  return TapResult::Pressed;
}

bool TapSquareOf(World& w, GameObject* token) {
  Transform* group = token ? token->transform().parent() : nullptr;
  Transform* board = group ? group->parent() : nullptr;
  Transform* layer = board ? board->Find("TokenTaps") : nullptr;
  auto* taps = layer ? layer->gameObject().GetComponent<TokenTaps>() : nullptr;
  auto* area = layer ? layer->gameObject().GetComponent<TapArea>() : nullptr;
  Canvas* canvas = layer ? layer->gameObject().GetComponentInParent<Canvas>() : nullptr;
  const Screen* screen = w.GetService<Screen>();
  if (!taps || !area || !canvas || !screen) return false;
  const std::optional<glm::vec2> point = taps->TapPointFor(token);
  if (!point) return false;
  const glm::vec2 at = canvas->CanvasToScreen(*point, screen->width, screen->height);
  // A tap the board's area would receive goes through the event system; when something
  // covers the board there (an advert, a toast), the area hears the tap directly.
  Graphic* hit = UiService::Current(w) ? UiService::RaycastScreen(w, at) : nullptr;
  if (hit && SelectableAt(&hit->gameObject()) == area) UiService::Tap(w, at);
  else area->TapAt(at);
  return true;
}

void BuiltInTapper::Start() {
  dice_ = world().FindObjectOfType<DiceRoll>(true);
  diceRef_ = dice_;
}

bool BuiltInTapper::Plays(const GameObject* seat) const {
  return seat && (allSeats || DiceRoll::IsPlayerOne(seat));
}

const BuiltInTapper::SeatParts& BuiltInTapper::PartsOf(GameObject* seat) {
  for (const SeatParts& s : seats_)
    if (s.seat == seat) return s;
  SeatParts parts;
  parts.seat = seat;
  if (auto* p = seat->GetComponent<Player>())
    for (const Ref<GameObject>& t : p->cookies) {
      GameObject* g = t.get();
      if (!g) continue;
      parts.tokens.push_back({g, g->transform().GetChildObject(1), g->GetComponent<Button>()});
    }
  // Before set-up the seat has no tokens yet: look again next time.
  if (parts.tokens.empty()) {
    static const SeatParts none;
    return none;
  }
  seats_.push_back(std::move(parts));
  return seats_.back();
}

void BuiltInTapper::Update() {
  if (!diceRef_ || !dice_->isActiveAndEnabled() || !dice_->isGameStart) {
    turnSeen_ = -1;
    return;
  }
  // The turn order stands while the match runs: whose the turn is, and whether this player
  // plays it, is looked up again only when the turn moves on.
  if (dice_->currentplayerindx != turnSeen_ || !seat_) {
    turnSeen_ = dice_->currentplayerindx;
    seat_ = dice_->CurrentSeat();
    plays_ = Plays(seat_.get());
  }
  if (!plays_) {
    waited_ = 0;
    return;
  }
  GameObject* seat = seat_.get();
  // A highlighted token whose button is on is a choice waiting for a tap.
  GameObject* token = nullptr;
  for (const TokenParts& t : PartsOf(seat).tokens) {
    GameObject* hi = t.highlight.get();
    Button* b = t.button.get();
    if (hi && hi->activeSelf() && b && b->IsInteractable()) {
      token = t.token.get();
      break;
    }
  }
  GameObject* die = dice_->die ? &dice_->die->gameObject() : nullptr;
  if (die && !(dieButton_ && &dieButton_->gameObject() == die)) dieButton_ = die->GetComponent<Button>();
  Button* dieButton = dieButton_.get();
  const bool dieReady = !token && die && die->transform().parent() == &seat->transform() && dice_->die->enabled() &&
                        dieButton && dieButton->IsInteractable() && !dice_->isRolling;
  if (!token && !dieReady) {
    waited_ = 0;
    return;
  }
  if (++waited_ <= reactionFrames) return;
  waited_ = 0;
  // A token is moved as a finger would: a tap on its square, away from its picture, through
  // the board's tap area. The die is pressed as the event system's click does.
  const int64_t frame = world().time().frameCount;
  if (token) {
    if (!TapSquareOf(world(), token)) return;
  } else {
    if (!dieButton || !dieButton->IsInteractable()) return;
    dieButton->Press();
  }
  if (record) {
    if (token) {
      record->lastToken = token;
      record->lastTokenFrame = frame;
      ++record->tokenTaps;
    } else {
      ++record->dieTaps;
    }
  }
}

}  // namespace ys
