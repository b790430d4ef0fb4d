// OnlineSeats.cpp - shared lookups of the online board. Depends on: OnlineSeats.h.
#include "online/OnlineSeats.h"

#include <charconv>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"

namespace ys {

int TokenNumber(std::string_view tokenName) {
  const size_t us = tokenName.find('_');
  if (us == std::string_view::npos) return -1;
  const std::string_view digits = tokenName.substr(us + 1);
  int k = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || k < 1 || k > 4) return -1;
  return k;
}

bool IsSafeSquare(const GameObject* square) { return square && (square->name == "safe" || square->CompareTag("Star")); }

GameObject* SeatNamed(const GameManager* gm, std::string_view seatName) {
  if (!gm || !gm->playerlistobj || seatName.empty()) return nullptr;
  for (Transform* t : gm->playerlistobj->transform().children())
    if (t->gameObject().name == seatName) return &t->gameObject();
  return nullptr;
}

cookieMul* TokenOfSeat(GameObject* seat, int number) {
  Playermul* pm = seat ? seat->GetComponent<Playermul>() : nullptr;
  if (!pm || !pm->SelectedColorcookie || number < 1) return nullptr;
  GameObject* tok = pm->SelectedColorcookie->transform().GetChildObject(number - 1);
  return tok ? tok->GetComponent<cookieMul>() : nullptr;
}

DiceRollMultiplayer* OnlineDiceOf(World& w) {
  if (GameObject* cam = w.FindWithTag("MainCamera"))
    if (auto* d = cam->GetComponent<DiceRollMultiplayer>()) return d;
  return w.FindObjectOfType<DiceRollMultiplayer>(true);
}

void DroppedCalls::Drop(World& w, std::string_view who, std::string_view call, int sender, std::string_view why) {
  ++count_;
  if (logged_.emplace(sender, std::string(call)).second)
    w.log().Warn("{}: {} from actor {} dropped: {}", who, call, sender, why);
}

}  // namespace ys
