// match_save.cpp - the saved match: its text, reading it off the board, putting it back, and
// the keeper that writes it and offers "Continue".
#include "scenes/match_save.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "scenes/art/game_art.h"
#include "scenes/game_over_view.h"
#include "scenes/scene_ui.h"

namespace ys {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char ch : s) {
    if (ch == sep) out.emplace_back();
    else out.back() += ch;
  }
  return out;
}

bool Number(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 4) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// The seats in play with their Player and colour index.
struct Seat {
  Player* player = nullptr;
  int colour = -1;
};
Seat SeatOf(const Ref<GameObject>& s) {
  Player* p = s ? s->GetComponent<Player>() : nullptr;
  GameObject* group = p ? p->SelectedColorcookie.get() : nullptr;
  return group ? Seat{p, ColourIndex(group->name)} : Seat{};
}
// Every seat in play, or none when one of them has no colour.
std::vector<Seat> Seats(const GameManager& gm) {
  std::vector<Seat> out;
  for (const Ref<GameObject>& s : gm.AllPlayers) {
    out.push_back(SeatOf(s));
    if (out.back().colour < 0) return {};
  }
  return out;
}

cookie* TokenOf(const Player& p, size_t k) {
  return k < p.cookies.size() && p.cookies[k] ? p.cookies[k]->GetComponent<cookie>() : nullptr;
}

}  // namespace

std::string EncodeMatch(const SavedMatch& m) {
  std::ostringstream os;
  os << "1|" << (m.local ? 'L' : 'C') << '|' << (m.fourPlayers ? 4 : 2) << '|' << m.colour << '|' << m.turn << '|';
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) os << (c || k ? "," : "") << m.steps[static_cast<size_t>(c)][static_cast<size_t>(k)];
  return os.str();
}

std::optional<SavedMatch> DecodeMatch(const std::string& text) {
  if (text.size() > 200) return std::nullopt;
  const auto f = Split(text, '|');
  if (f.size() != 6 || f[0] != "1" || (f[1] != "C" && f[1] != "L") || (f[2] != "2" && f[2] != "4")) return std::nullopt;
  SavedMatch m;
  m.local = f[1] == "L";
  m.fourPlayers = f[2] == "4";
  if (ColourIndex(f[3]) < 0) return std::nullopt;
  m.colour = f[3];
  if (!Number(f[4], 0, m.fourPlayers ? 3 : 1, m.turn)) return std::nullopt;
  const auto steps = Split(f[5], ',');
  if (steps.size() != 16) return std::nullopt;
  for (size_t i = 0; i < 16; ++i)
    if (!Number(steps[i], 0, 999, m.steps[i / 4][i % 4])) return std::nullopt;
  return m;
}

std::optional<SavedMatch> ReadMatch(const GameManager& gm, const DiceRoll& dice) {
  // Read every still frame: the seats are walked in place, nothing is gathered.
  if (!gm.IsSingleDevice() || gm.AllPlayers.empty()) return std::nullopt;
  SavedMatch m;
  int firstColour = -1;
  for (const Ref<GameObject>& ref : gm.AllPlayers) {
    const Seat s = SeatOf(ref);
    if (s.colour < 0) return std::nullopt;
    if (firstColour < 0) firstColour = s.colour;
    for (size_t k = 0; k < 4; ++k)
      if (const cookie* c = TokenOf(*s.player, k)) m.steps[static_cast<size_t>(s.colour)][k] = c->currentStepOnpath;
  }
  m.local = gm.SelectedGameMode == "Local Multiplayer";
  m.fourPlayers = gm.AllPlayers.size() == 4;
  m.colour = ColourName(firstColour);
  m.turn = dice.currentplayerindx;
  return m;
}

bool ApplyMatch(GameManager& gm, DiceRoll& dice, const SavedMatch& m) {
  const auto seats = Seats(gm);
  if (seats.size() != (m.fourPlayers ? 4u : 2u) || ColourName(seats[0].colour) != m.colour) return false;
  if (m.turn < 0 || m.turn >= static_cast<int>(seats.size())) return false;
  // Every place must lie on its token's path, and colours out of play stay in their yards.
  std::array<bool, 4> inPlay{};
  for (const Seat& s : seats) {
    inPlay[static_cast<size_t>(s.colour)] = true;
    for (size_t k = 0; k < 4; ++k) {
      const cookie* c = TokenOf(*s.player, k);
      const int at = m.steps[static_cast<size_t>(s.colour)][k];
      if (!c || at >= static_cast<int>(c->path.size()) || !c->path[static_cast<size_t>(at)]) return false;
    }
  }
  for (size_t c = 0; c < 4; ++c)
    if (!inPlay[c])
      for (int at : m.steps[c])
        if (at != 0) return false;

  for (const Seat& s : seats) {
    Player& p = *s.player;
    p.numofplayeroutofhome = 0;
    p.numofcookieReachedHome = 0;
    for (size_t k = 0; k < 4; ++k) {
      cookie* c = TokenOf(p, k);
      const int at = m.steps[static_cast<size_t>(s.colour)][k];
      const int last = static_cast<int>(c->path.size()) - 1;
      c->currentStepOnpath = at;
      c->transform().SetPosition(c->path[static_cast<size_t>(at)]->transform().position());
      p.Allcookiepos(&c->gameObject(), at);
      if (at == last) p.numofcookieReachedHome += 1;
      else if (at > 0) p.numofplayeroutofhome += 1;
    }
    p.isStartMove = p.numofplayeroutofhome > 0;
  }
  // The turn is handed on as the game hands it, seat by seat.
  for (int i = 0; i < m.turn; ++i) dice.Turnpass();
  return true;
}

void MatchKeeper::Start() {
  if (auto* r = world().GetService<MatchResume>()) {
    restore_ = r->pending;
    r->pending.reset();
  }
}

void MatchKeeper::LateUpdate() {
  GameManager* g = gm.get();
  DiceRoll* d = dice.get();
  if (!g || !d) return;
  Prefs& prefs = world().Service<Prefs>();
  const bool single = g->IsSingleDevice();
  const bool matchOn = single && d->isGameStart && d->isActiveAndEnabled();
  if (GameObject* b = continueButton.get()) {
    const bool offer = !matchOn && !restore_ && modePanel && modePanel->activeInHierarchy() &&
                       DecodeMatch(prefs.GetString(kSavedMatchKey)).has_value();
    if (b->activeSelf() != offer) b->SetActive(offer);
  }
  if (single && d->MatchOver()) {  // won: nothing left to continue
    if (prefs.HasKey(kSavedMatchKey)) prefs.DeleteKey(kSavedMatchKey);
    lastSaved_.reset();
    read_.reset();
    return;
  }
  if (!matchOn) {
    read_.reset();
    return;
  }
  if (restore_) {
    // Put back once the match is set up and before anything is thrown.
    if (!d->CanThrow()) return;
    if (!ApplyMatch(*g, *d, *restore_)) world().log().Warn("saved match does not fit the board; a new match starts");
    restore_.reset();
    read_.reset();
    return;
  }
  // A token moves only on a throw, so the board read at the last still moment holds until a
  // throw starts or the turn moves on (the idle timeout passes it without one).
  const Read now{d->currentplayerindx, g->AllPlayers.size(), d->ThrowsStarted()};
  if (read_ == now) return;
  // A still board with a throw owed: between moves, never in the middle of one.
  if (!d->CanThrow()) return;
  read_ = now;
  const auto m = ReadMatch(*g, *d);
  if (!m || m == lastSaved_) return;  // the text is made only for a change
  prefs.SetString(kSavedMatchKey, EncodeMatch(*m));  // one key: one transaction
  lastSaved_ = m;
}

void MatchKeeper::Continue() {
  GameManager* g = gm.get();
  if (!g) return;
  const auto m = DecodeMatch(world().Service<Prefs>().GetString(kSavedMatchKey));
  if (!m) return;
  world().Service<MatchResume>().pending = m;
  ReplaySettings s;
  s.local = m->local;
  s.fourPlayers = m->fourPlayers;
  s.colour = m->colour;
  s.sceneLoads = world().sceneLoadCount();
  world().Service<MatchReplay>().pending = s;
  g->ApplicationRestrt();
}

MatchKeeper* AddMatchKeeper(World& w, Transform* startScreen, GameObject* modePanel, const GameArt& art, DiceRoll* dice,
                            GameManager* gm) {
  using namespace sceneui;
  GameObject* holder = w.CreateGameObject("MatchKeeper");
  auto* keeper = holder->AddComponent<MatchKeeper>();
  keeper->dice = dice;
  keeper->gm = gm;
  keeper->modePanel = modePanel;
  Button* b = MakeButton(w, scene::kContinueButton, startScreen, {0, 460}, {560, 120}, art.button, kGold, "Continue", 52);
  if (Transform* l = b->transform().Find("Label")) l->gameObject().GetComponent<Text>()->color = kInk;
  b->gameObject().SetActive(false);
  keeper->continueButton = &b->gameObject();
  OnClick<MatchKeeper>(b, keeper, [](MatchKeeper& k) { k.Continue(); });
  return keeper;
}

}  // namespace ys
