// token_taps.cpp - from a tap on the board to the token it means.
// Depends on: token_taps.h, square_chooser.h, board_layout.h; board and online tokens.
#include "scenes/token_taps.h"

#include <algorithm>
#include <cmath>

#include "board/DiceRoll.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect.h"
#include "scenes/board_layout.h"
#include "scenes/square_chooser.h"

namespace ys {

namespace {

// Where a token stands: its path and its place on it, from either board's token.
struct Standing {
  const std::vector<Ref<GameObject>>* path = nullptr;
  int index = 0;
  [[nodiscard]] GameObject* square() const {
    return index >= 0 && static_cast<size_t>(index) < path->size() ? (*path)[static_cast<size_t>(index)].get() : nullptr;
  }
};

std::optional<Standing> StandingOf(GameObject* token) {
  if (!token) return std::nullopt;
  if (auto* c = token->GetComponent<cookie>()) return Standing{&c->path, c->currentStepOnpath};
  if (auto* c = token->GetComponent<cookieMul>()) return Standing{&c->path, c->currentStepOnpath};
  return std::nullopt;
}

// Half the side of a square's tap area, in board units: three quarters of a square, and never
// under 44 points across at 540 x 960 (88 canvas units, so 48 from the centre keeps a margin),
// however far the board is zoomed out.
float Reach(const Transform& squares) {
  const float zoom = std::abs(squares.lossyScale().x);
  const float floor = zoom > 0 ? 48.0f / zoom : 0.0f;
  return std::max(0.75f * board::kCell, floor);
}

// The 6 x 6 corner block of the yard that holds the slot at `slot` (board units).
glm::vec2 YardBlockCentre(glm::vec2 slot) {
  const float c = 4.5f * board::kCell;
  return {slot.x < 0 ? -c : c, slot.y < 0 ? -c : c};
}

bool Within(glm::vec2 p, glm::vec2 centre, float half) {
  return std::abs(p.x - centre.x) <= half && std::abs(p.y - centre.y) <= half;
}

}  // namespace

void TokenTaps::Start() {
  if (Transform* sq = transform().parent() ? transform().parent()->Find("Squares") : nullptr) squares_ = &sq->gameObject();
  if (auto* area = GetComponent<TapArea>())
    area->onTap = [ref = Ref<TokenTaps>(this)](glm::vec2 at) {
      if (TokenTaps* t = ref.get()) t->OnTap(at);
    };
}

Transform* TokenTaps::Squares() const { return squares_ ? &squares_->transform() : nullptr; }

DiceRollMultiplayer* TokenTaps::OnlineDice() const {
  if (!onlineDice_) onlineDice_ = OnlineDiceOf(world());
  return static_cast<DiceRollMultiplayer*>(onlineDice_.get());
}

bool TokenTaps::TappableHere(GameObject* token) const {
  Button* b = token ? token->GetComponent<Button>() : nullptr;
  if (!b || !b->IsInteractable()) return false;
  if (auto* c = token->GetComponent<cookie>()) {
    DiceRoll* d = c->_cDiceR.get();
    if (!d || !c->Playerobj || !d->isGameStart || d->MatchOver()) return false;
    GameObject* seat = d->CurrentSeat();
    // The computer's seats choose for themselves; a person taps only the seat with the turn.
    if (seat != c->Playerobj.get() || d->IsComputerSeat(seat)) return false;
    if (!d->ThrowInPlay() || d->isRolling || d->BoardBusy()) return false;
    return Player::Movable(*c, d->number);
  }
  if (auto* c = token->GetComponent<cookieMul>()) {
    DiceRollMultiplayer* d = OnlineDice();
    Playermul* seat = c->Seat();
    return d && seat && d->CanChooseToken(*seat) && c->Movable(d->number);
  }
  return false;
}

std::vector<GameObject*> TokenTaps::Tappable() const {
  std::vector<GameObject*> out;
  Transform* root = transform().parent();
  if (!root) return out;
  for (const char* colour : board::kColourNames)
    if (Transform* group = root->Find(colour))
      for (Transform* t : group->children())
        if (TappableHere(&t->gameObject())) out.push_back(&t->gameObject());
  return out;
}

int TokenTaps::SquaresToGo(GameObject* token) {
  const auto s = StandingOf(token);
  return s ? std::max(0, static_cast<int>(s->path->size()) - 1 - s->index) : 0;
}

std::optional<glm::vec2> TokenTaps::TapPointFor(GameObject* token) const {
  Transform* sq = Squares();
  const auto s = StandingOf(token);
  GameObject* square = s ? s->square() : nullptr;
  if (!sq || !square || &square->transform() == &token->transform()) return std::nullopt;
  glm::vec2 at = glm::vec2(square->transform().localPosition);
  if (s->index == 0) {
    // The far side of the yard block from the slot.
    const glm::vec2 block = YardBlockCentre(at);
    at = block + (block - at) * 0.8f;
  } else {
    // A corner of the square, away from where the occupancy layout may have put the token.
    const glm::vec2 drawn = glm::vec2(sq->InverseTransformPoint(token->transform().position()));
    const glm::vec2 off = drawn - at;
    at += glm::vec2(off.x > 0 ? -0.4f : 0.4f, off.y > 0 ? -0.4f : 0.4f) * board::kCell;
  }
  return glm::vec2(sq->localToWorld() * glm::vec4(at, 0.0f, 1.0f));
}

void TokenTaps::OnTap(glm::vec2 screen) {
  Transform* sq = Squares();
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Screen* scr = world().GetService<Screen>();
  if (!sq || !canvas || !scr) return;
  if (SquareChooser* c = chooser.get(); c && c->isOpen()) return;  // the chooser answers its own taps
  const std::vector<GameObject*> tokens = Tappable();
  if (tokens.empty()) return;
  const glm::vec2 world = canvas->ScreenToCanvas(screen, scr->width, scr->height);
  const glm::vec2 p = glm::vec2(sq->InverseTransformPoint(glm::vec3(world, 0.0f)));

  // A tap on a square (or in the yard) that holds a movable token moves the first of them.
  GameObject* onSquare = nullptr;
  struct Near {
    GameObject* token;
    GameObject* square;
    glm::vec2 at;
  };
  std::vector<Near> near;
  const float reach = Reach(*sq);
  for (GameObject* t : tokens) {
    const auto s = StandingOf(t);
    GameObject* square = s ? s->square() : nullptr;
    if (!square) continue;
    const glm::vec2 at = glm::vec2(square->transform().localPosition);
    const bool inYard = s->index == 0;
    if (inYard ? Within(p, YardBlockCentre(at), 3.0f * board::kCell) : Within(p, at, 0.5f * board::kCell)) {
      onSquare = t;
      break;
    }
    if (Within(p, at, reach) &&
        std::none_of(near.begin(), near.end(), [&](const Near& n) { return n.square == square; }))
      near.push_back({t, square, at});
  }
  GameObject* chosen = onSquare ? onSquare : near.size() == 1 ? near.front().token : nullptr;
  if (chosen) {
    if (auto* b = chosen->GetComponent<Button>()) b->Press();
    return;
  }
  if (near.size() < 2 || !chooser) return;
  // Several squares within reach of the finger and none under it: the player picks. The
  // choices are ordered as their squares lie on the screen, left to right, then top down.
  std::vector<std::pair<glm::vec2, GameObject*>> order;
  for (const Near& n : near) {
    const glm::vec3 w = n.square->transform().position();
    order.push_back({{w.x, w.y}, n.token});
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y > b.first.y;
  });
  std::vector<GameObject*> choices;
  for (const auto& o : order) choices.push_back(o.second);
  chooser->Open(choices, world);
}

}  // namespace ys
