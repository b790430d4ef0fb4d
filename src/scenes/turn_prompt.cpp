// turn_prompt.cpp - seat names, the lit seat and the prompt line of a single-device match;
// the prompt line of an online match.
// Depends on: engine, ui; DiceRoll, GameManager, Player, cookie (board); DiceRollMultiplayer
// (online); scene_ui.
#include "scenes/turn_prompt.h"

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/NameIs.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "platform/ui/controls.h"
#include "scenes/scene_ui.h"

namespace ys {
namespace {

// Views: their lengths settle most comparisons before a byte is read.
constexpr std::string_view kSeatNames[4] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};

int SeatIndexOf(const GameObject* seat) {
  for (int i = 0; i < 4; ++i)
    if (seat && seat->name == kSeatNames[i]) return i;
  return -1;
}

std::string ColourOfSeat(const GameObject* seat) {
  const Player* p = seat ? seat->GetComponent<Player>() : nullptr;
  return p && p->SelectedColorcookie ? p->SelectedColorcookie->name : std::string();
}

int ColourIndexOfSeat(const GameObject* seat) {
  const Player* p = seat ? seat->GetComponent<Player>() : nullptr;
  const GameObject* group = p ? p->SelectedColorcookie.get() : nullptr;
  return group ? ColourIndex(group->name) : -1;
}

}  // namespace

std::string SeatDisplayName(bool computerMode, int seatIndex, int computerNumber, const std::string& colour) {
  if (computerMode) return seatIndex == 0 ? "You" : "Computer " + std::to_string(computerNumber);
  return colour.empty() ? "Player " + std::to_string(seatIndex + 1) : colour;
}

// Names every seat in play once the match has its turn order.
void TurnPrompt::NameSeats() {
  const bool computer = NameIs(gm->SelectedGameMode, "Computer");
  int computers = 0;
  for (int i = 0; i < 4; ++i) {
    Transform* st = seatList ? seatList->transform().Find(kSeatNames[i]) : nullptr;
    GameObject* seat = st ? &st->gameObject() : nullptr;
    const bool inPlay = seat && seat->activeSelf();
    if (inPlay && computer && i > 0) ++computers;
    names_[static_cast<size_t>(i)] = inPlay ? SeatDisplayName(computer, i, computers, ColourOfSeat(seat)) : "";
    if (Text* t = seatNames[static_cast<size_t>(i)].get()) t->text = names_[static_cast<size_t>(i)];
    // The game's own name label says "Player 2" for the computer of a two-player match: the
    // seat's display name stands in its place.
    if (GameObject* label = seat ? seat->transform().GetChildObject(2) : nullptr)
      if (auto* gameName = label->GetComponent<Text>()) gameName->SetEnabled(false);
    if (seat && !platesKept_)
      if (auto* plate = seat->GetComponent<Image>()) plate_[static_cast<size_t>(i)] = plate->color;
  }
  platesKept_ = true;
  lit_.reset();  // the plates are lit afresh
  named_ = true;
  said_ = {};  // the names changed: the line is made again
}

// Seat `i` of the seat list, looked up by name; the answer is kept while it still holds.
GameObject* TurnPrompt::SeatObject(int i) {
  GameObject* list = seatList.get();
  if (!list) return nullptr;
  Ref<GameObject>& known = seatObjects_[static_cast<size_t>(i)];
  if (GameObject* g = known.get(); g && g->transform().parent() == &list->transform() && g->name == kSeatNames[i])
    return g;
  Transform* t = list->transform().Find(kSeatNames[i]);
  known = t ? &t->gameObject() : nullptr;
  return known.get();
}

// The seat with the turn is lit in its colour; the others keep their plain plate. The plates
// are painted again only when the seat with the turn changes (a seat's colour is settled
// before its match starts, and the seats are named with it once).
void TurnPrompt::Light(GameObject* turnSeat) {
  if (!platesKept_) return;
  if (lit_ && *lit_ == turnSeat && litSeat_.get() == turnSeat) return;
  lit_ = turnSeat;
  litSeat_ = turnSeat;
  const int colour = ColourIndexOfSeat(turnSeat);
  for (int i = 0; i < 4; ++i) {
    GameObject* seat = SeatObject(i);
    auto* plate = seat ? seat->GetComponent<Image>() : nullptr;
    if (!plate) continue;
    Color c = plate_[static_cast<size_t>(i)];
    if (seat == turnSeat) {
      if (colour >= 0) c = sceneui::ColourOf(colour);
      c.a = 0.85f;
    }
    plate->color = c;
  }
}

// The tokens of the seat with the turn, found again only when the seat or its token list
// changes.
const std::vector<Ref<cookie>>& TurnPrompt::TokensOf(GameObject* seat) {
  const Player* p = seat ? seat->GetComponent<Player>() : nullptr;
  if (p && p == tokensOf_.get() && p->cookies.size() == tokens_.size()) return tokens_;
  tokensOf_ = const_cast<Player*>(p);
  tokens_.clear();
  if (p)
    for (const Ref<GameObject>& t : p->cookies) tokens_.emplace_back(t ? t->GetComponent<cookie>() : nullptr);
  return tokens_;
}

std::string TurnPrompt::OnlineLine() const {
  const DiceRollMultiplayer* d = onlineDice.get();
  if (!d || !d->isGameStart || d->GameIsOver() || d->AwaitingBoard() || gm->AllPlayers.empty()) return "";
  // The die stands at the turn holder's seat; the seat's label carries the player's name.
  const Transform* seat = d->die ? d->die->transform().parent() : nullptr;
  const GameObject* label = seat ? seat->GetChildObject(2) : nullptr;
  const Text* nameText = label ? label->GetComponent<Text>() : nullptr;
  const std::string name = nameText ? nameText->text : "";
  const bool you = d->LocalHoldsTurn();
  if (!you && name.empty()) return "";
  if (d->isRolling) return you ? "Rolling…" : name + " throws…";
  if (d->AnyWalking()) return you ? "Your token moves" : name + " moves";
  if (!you) return name + "'s turn";
  if (d->CanThrow()) return "Your turn — tap the die";
  if (d->number > 0) return "You threw a " + std::to_string(d->number) + " — tap a token";
  return "Your turn";
}

void TurnPrompt::LateUpdate() {
  if (gm && (gm->SelectedGameMode == std::string_view(kOnlineMode) || gm->SelectedGameMode == std::string_view(kFriendsMode))) {
    // The game's own label shows the turn holder's bare name; this line says it in words.
    const DiceRollMultiplayer* od = onlineDice.get();
    if (Text* g = gameTurnLabel.get(); g && od && od->isGameStart && g->enabled()) g->SetEnabled(false);
    text_ = OnlineLine();
    if (Text* l = line.get(); l && l->text != text_) l->text = text_;
    return;
  }
  DiceRoll* d = dice.get();
  const bool computerMode = gm && NameIs(gm->SelectedGameMode, "Computer");
  const bool single = computerMode || (gm && NameIs(gm->SelectedGameMode, "Local Multiplayer"));
  if (!d || !single || !d->isGameStart || gm->AllPlayers.empty()) {
    if (named_ && d && !d->isGameStart) Light(nullptr);
    text_.clear();
    said_ = {};
    if (Text* l = line.get()) l->text = text_;
    return;
  }
  if (!named_) NameSeats();
  if (Text* g = gameTurnLabel.get()) g->SetEnabled(false);

  GameObject* seat = d->CurrentSeat();
  if (seat != seat_.get()) {
    seat_ = seat;
    seatIndex_ = SeatIndexOf(seat);
    thrown_ = again_ = false;
    wasRolling_ = false;
  }
  GameObject* dieObject = d->die ? &d->die->gameObject() : nullptr;
  if (dieObject != dieObject_.get()) {  // found once per die
    dieObject_ = dieObject;
    dieButton_ = dieObject ? dieObject->GetComponent<Button>() : nullptr;
  }
  const Button* dieButton = dieButton_.get();
  const bool dieReady = dieButton && dieButton->enabled() && !d->isRolling;
  // The seat's tokens, read only for what the line needs: one walks, one moves or is being
  // sent home (both unasked while the die rolls), one fits the throw (asked once thrown).
  bool walking = false, moving = false, movable = false;
  if (!d->isRolling)
    for (const Ref<cookie>& t : TokensOf(seat))
      if (const cookie* c = t.get()) {
        walking = walking || c->isMoving;
        moving = moving || c->isMoving || c->istouchedother;
      }
  if (wasRolling_ && !d->isRolling) thrown_ = true;
  if (thrown_ && dieReady && !d->isRolling && !walking) {  // handed the die again without a turn change
    thrown_ = false;
    again_ = true;
  }
  wasRolling_ = d->isRolling;
  if (thrown_ && !d->isRolling && !moving)
    for (const Ref<cookie>& t : TokensOf(seat))
      if (const cookie* c = t.get(); c && Player::Movable(*c, d->number)) {
        movable = true;
        break;
      }

  const int seatIndex = seatIndex_;
  const bool computer = computerMode && seatIndex > 0;
  const bool you = computerMode && !computer;
  enum class Says { Rolling, Moving, NoMove, Threw, ComputerAgain, ComputerThinks, RollAgain, YourTurn };
  const Says says = d->isRolling ? Says::Rolling
                    : moving     ? Says::Moving
                    : thrown_    ? (movable ? Says::Threw : Says::NoMove)
                    : computer   ? (again_ ? Says::ComputerAgain : Says::ComputerThinks)
                    : again_     ? Says::RollAgain
                                 : Says::YourTurn;
  // The line is written anew only when what it says changes (most frames it does not).
  const Said said{static_cast<int>(says), seatIndex, says == Says::Threw ? d->number : 0, computer, you};
  if (!(said == said_)) {
    said_ = said;
    const std::string name = seatIndex < 0 ? std::string() : names_[static_cast<size_t>(seatIndex)];
    switch (says) {
      case Says::Rolling: text_ = computer ? name + " throws…" : (you ? "Rolling…" : name + " throws…"); break;
      case Says::Moving: text_ = you ? "Your token moves" : name + " moves"; break;
      case Says::NoMove: text_ = "No move — turn passes"; break;
      case Says::Threw: {
        const std::string n = std::to_string(d->number);
        if (computer) text_ = name + " threw a " + n;
        else text_ = (you ? "You threw a " : name + " threw a ") + n + " — tap a token";
        break;
      }
      case Says::ComputerAgain: text_ = name + " rolls again"; break;
      case Says::ComputerThinks: text_ = name + " is thinking…"; break;
      case Says::RollAgain: text_ = "Roll again — tap the die"; break;
      case Says::YourTurn: text_ = you ? "Your turn — tap the die" : name + "'s turn — tap the die"; break;
    }
  }
  if (Text* l = line.get(); l && l->text != text_) l->text = text_;
  Light(seat);
}

}  // namespace ys
