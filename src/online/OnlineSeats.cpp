// OnlineSeats.cpp - shared lookups of the online board. Depends on: OnlineSeats.h.
#include "online/OnlineSeats.h"

#include <charconv>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/net/client.h"

namespace ys {

// Turns the names that travel in calls and properties into the seats, tokens and colours of this
// scene, answering nullptr, -1 or an empty text when nothing matches. A token is reached in two
// steps: SeatNamed finds the seat, then TokenOfSeat takes a number such as TokenNumber parses. For
// colours, TableColoursText feeds the players' choices to TableColours, and LocalTableColour reads
// this device's entry from the published text or from one built on the spot. ColourClaim supplies
// the local choice until the colours are published.
int TokenNumber(std::string_view tokenName) {
  const size_t us = tokenName.find('_');
  if (us == std::string_view::npos) return -1;
  const std::string_view digits = tokenName.substr(us + 1);
  int k = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  // from_chars stops at the first non-digit, so the end check is what refuses "Red_3x"; "Red_12"
  // parses but fails the range.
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
  // Numbers count from 1 and children from 0: token 3 is child 2.
  GameObject* tok = pm->SelectedColorcookie->transform().GetChildObject(number - 1);
  return tok ? tok->GetComponent<cookieMul>() : nullptr;
}

DiceRollMultiplayer* OnlineDiceOf(World& w) {
  if (GameObject* cam = w.FindWithTag("MainCamera"))
    if (auto* d = cam->GetComponent<DiceRollMultiplayer>()) return d;
  return w.FindObjectOfType<DiceRollMultiplayer>(true);
}

std::vector<int> TableColours(const std::vector<int>& wanted) {
  const int n = static_cast<int>(wanted.size());
  const int step = n == 2 ? 2 : 1;  // two players sit opposite each other
  // Turn 1 gives two players the colours 1 and 3, and four players 1, 2, 3 and 0.
  auto colourOf = [&](int turn, int p) { return (turn + step * p) % 4; };
  int best = 0;
  auto better = [&](int a, int b) {  // turn a gives more than turn b
    int ka = 0, kb = 0;
    for (int p = 0; p < n; ++p) {
      // A player without a choice (-1) equals no colour, so it adds to neither count.
      ka += colourOf(a, p) == wanted[static_cast<size_t>(p)];
      kb += colourOf(b, p) == wanted[static_cast<size_t>(p)];
    }
    if (ka != kb) return ka > kb;
    // On equal counts the first position that only one turn satisfies decides. For wanted {1, 1},
    // turns 1 and 3 satisfy one player each; turn 1 satisfies position 0, so the result is {1, 3}.
    for (int p = 0; p < n; ++p) {
      const bool ma = colourOf(a, p) == wanted[static_cast<size_t>(p)];
      const bool mb = colourOf(b, p) == wanted[static_cast<size_t>(p)];
      if (ma != mb) return ma;
    }
    return false;  // equal: the lower turn (the first player Red) stays
  };
  for (int t = 1; t < 4; ++t)
    if (better(t, best)) best = t;
  std::vector<int> out(static_cast<size_t>(n));
  for (int p = 0; p < n; ++p) out[static_cast<size_t>(p)] = colourOf(best, p);
  return out;
}

namespace {
// A missing or unreadable property counts as no choice; the player still gets a colour from the
// turn.
int WantedColour(const NetPlayer& p) {
  auto it = p.CustomProperties().find(kColourProperty);
  std::string text;
  return it != p.CustomProperties().end() && ReadValue(it->second, text) ? ColourIndex(text) : -1;
}
}  // namespace

std::string TableColoursText(const NetClient& net) {
  // The list is read once, so index i means the same player in the choices, the colours and the
  // text.
  const auto players = net.PlayerList();
  std::vector<int> wanted;
  for (const NetPlayer* p : players) wanted.push_back(WantedColour(*p));
  const std::vector<int> colours = TableColours(wanted);
  std::string text;
  for (size_t i = 0; i < players.size(); ++i)
    text += std::to_string(players[i]->ActorNumber()) + ColourName(colours[i]) + "_";
  return text;
}

std::string LocalTableColour(NetClient& net) {
  const NetRoom* room = net.CurrentRoom();
  if (!room) return "";
  const std::string me = std::to_string(net.LocalPlayer().ActorNumber());
  std::string text;
  if (auto it = room->CustomProperties().find(kRoomColours);
      it == room->CustomProperties().end() || !ReadValue(it->second, text))
    text = TableColoursText(net);
  // Entries are "<actor><Colour>_"; anything else is skipped.
  for (size_t i = 0; i < text.size();) {
    const size_t us = text.find('_', i);
    // A tail without its closing "_" is ignored, which is why the writer ends the last entry with
    // one too.
    if (us == std::string::npos) break;
    const std::string_view entry(text.data() + i, us - i);
    i = us + 1;
    size_t digits = 0;
    while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
    // The whole run of digits must match, so actor 1 does not take the entry "12Red_".
    if (digits == 0 || entry.substr(0, digits) != me) continue;
    if (const int c = ColourIndex(entry.substr(digits)); c >= 0) return ColourName(c);
  }
  return "";
}

// Compares on every update but writes only on a difference, so a property overwritten with another
// colour is put back without repeated sends.
void ColourClaim::Update() {
  NetClient& net = Net();
  NetRoom* room = net.CurrentRoom();
  if (!room) return;
  const Properties& rp = room->CustomProperties();
  if (!rp.count(kRoomTwo) && !rp.count(kRoomFour)) return;
  if (rp.count(kRoomColours)) return;  // the start has laid the colours out
  if (!gm_) gm_ = world().FindObjectOfType<GameManager>(true);
  if (!gm_ || ColourIndex(gm_->Selectedcolor) < 0) return;
  const std::string& chosen = gm_->Selectedcolor;
  NetPlayer& me = net.LocalPlayer();
  const Properties& mine = me.CustomProperties();
  std::string have;
  if (auto it = mine.find(kColourProperty); it != mine.end()) (void)ReadValue(it->second, have);
  if (have == chosen) return;
  // The three player keys always go together.
  int32_t spawn = 0, car = 0;
  // Values already set are written back as they are; a missing one goes out as 0.
  if (auto it = mine.find("spawn"); it != mine.end()) (void)ReadValue(it->second, spawn);
  if (auto it = mine.find("car"); it != mine.end()) (void)ReadValue(it->second, car);
  me.SetCustomProperties({{"spawn", spawn}, {"car", car}, {kColourProperty, chosen}});
}

void DroppedCalls::Drop(World& w, std::string_view who, std::string_view call, int sender, std::string_view why) {
  ++count_;
  // The reason is not part of the key: a second refusal of the same pair for another reason is
  // counted but not logged.
  if (logged_.emplace(sender, std::string(call)).second)
    w.log().Warn("{}: {} from actor {} dropped: {}", who, call, sender, why);
}

}  // namespace ys
