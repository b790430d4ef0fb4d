// game_over_view.cpp - the game-over headline, portrait and standings; the replay.
// Depends on: engine, ui; DiceRoll, GameManager, Player (board); scenes, tapper, turn_prompt.
#include "scenes/game_over_view.h"

#include <algorithm>
#include <numeric>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "online/DiceRollMultiplayer.h"
#include "online/Playermul.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"
#include "scenes/tapper.h"
#include "scenes/turn_prompt.h"

namespace ys {
namespace {

constexpr const char* kSeatNames[4] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};

const Player* SeatPlayer(const GameObject* list, int i) {
  Transform* t = list ? list->transform().Find(kSeatNames[i]) : nullptr;
  return t && t->gameObject().activeSelf() ? t->gameObject().GetComponent<Player>() : nullptr;
}

std::string ColourOf(const Player* p) {
  return p && p->SelectedColorcookie ? p->SelectedColorcookie->name : std::string();
}

int Progress(const Player* p) {
  return std::accumulate(p->playercookie.begin(), p->playercookie.end(), 0);
}

}  // namespace

std::vector<int> GameOverView::Standings() const {
  std::vector<int> seats;
  for (int i = 0; i < 4; ++i)
    if (SeatPlayer(seatList.get(), i)) seats.push_back(i);
  std::stable_sort(seats.begin(), seats.end(), [&](int a, int b) {
    const Player* pa = SeatPlayer(seatList.get(), a);
    const Player* pb = SeatPlayer(seatList.get(), b);
    if (pa->numofcookieReachedHome != pb->numofcookieReachedHome)
      return pa->numofcookieReachedHome > pb->numofcookieReachedHome;
    return Progress(pa) > Progress(pb);
  });
  return seats;
}

void GameOverView::OnEnable() {
  if (!gm) return;
  // Online, the match decides its winner (its tokens home, or the last one at the table)
  // and the seats carry the players' names: the card shows that seat, not a standing.
  const DiceRollMultiplayer* online = world().FindObjectOfType<DiceRollMultiplayer>();
  const Playermul* onlineWinner = online && online->GameIsOver() ? online->WinnerSeat() : nullptr;
  if (onlineWinner) {
    std::string nick = onlineWinner->objectName();
    if (GameObject* label = onlineWinner->gameObject().transform().GetChildObject(2))
      if (auto* t = label->GetComponent<Text>()) nick = t->text;
    const bool mine = onlineWinner == online->LocalSeat();
    const std::string colourName = onlineWinner->SelectedColorcookie ? onlineWinner->SelectedColorcookie->name : "";
    ShowWinner(mine ? "You win!" : nick + " wins", ColourIndex(colourName), &onlineWinner->gameObject().transform());
    if (Text* s = standings.get()) s->text.clear();
    return;
  }
  const std::vector<int> order = Standings();
  if (order.empty()) return;
  const bool computer = gm->SelectedGameMode == "Computer";
  // Names as the seats showed them during the match.
  std::string names[4];
  int computers = 0;
  for (int i = 0; i < 4; ++i) {
    const Player* p = SeatPlayer(seatList.get(), i);
    if (!p) continue;
    if (computer && i > 0) ++computers;
    names[i] = SeatDisplayName(computer, i, computers, ColourOf(p));
    if (computer && i > 0 && !ColourOf(p).empty()) names[i] += " (" + ColourOf(p) + ")";
  }
  const int winner = order.front();
  const Player* wp = SeatPlayer(seatList.get(), winner);
  ShowWinner(computer && winner == 0 ? "You win!" : names[winner] + " wins", ColourIndex(ColourOf(wp)),
             seatList ? seatList->transform().Find(kSeatNames[winner]) : nullptr);
  if (Text* s = standings.get()) {
    std::string line;
    static const char* kPlace[4] = {"1st", "2nd", "3rd", "4th"};
    if (order.size() > 2)
      for (size_t k = 0; k < order.size(); ++k)  // two places a line
        line += std::string(k == 0 ? "" : k % 2 ? "  ·  " : "\n") + kPlace[k] + " " + names[order[k]];
    s->text = line;
  }
}

void GameOverView::ShowWinner(const std::string& text, int colour, Transform* seat) {
  if (Text* h = headline.get()) {
    h->text = text;
    // A long headline ("Computer 2 (Blue) wins") is set smaller so it stays on one line
    // inside the card instead of wrapping onto the portrait.
    h->fontSize = h->text.size() > 14 ? 56 : 76;
  }
  if (Image* r = ring.get()) r->color = colour >= 0 ? sceneui::ColourOf(colour) : sceneui::kGold;
  if (Image* pic = portrait.get()) {
    GameObject* face = seat ? seat->GetChildObject(6) : nullptr;
    if (auto* img = face ? face->GetComponent<Image>() : nullptr) pic->sprite = img->sprite;
    // The seat's shape badge, when shapes are on, goes with its portrait.
    if (Image* badge = shapeBadge.get()) {
      Transform* seatBadge = face ? face->transform().Find("ShapeBadge") : nullptr;
      const bool shown = seatBadge && seatBadge->gameObject().activeSelf();
      if (shown) badge->sprite = seatBadge->gameObject().GetComponent<Image>()->sprite;
      badge->gameObject().SetActive(shown);
    }
  }
}

void PlayAgain(GameManager& gm) {
  if (gm.SelectedGameMode == "Computer" || gm.SelectedGameMode == "Local Multiplayer") {
    ReplaySettings s;
    s.local = gm.SelectedGameMode == "Local Multiplayer";
    s.fourPlayers = gm.numofplayerSelectedinGame != 2;
    if (ColourIndex(gm.Selectedcolor) >= 0) s.colour = gm.Selectedcolor;
    s.sceneLoads = gm.world().sceneLoadCount();
    gm.world().Service<MatchReplay>().pending = s;
  }
  gm.ApplicationRestrt();
}

void ReplayStarter::Update() {
  World& w = world();
  if (step_ < 0) {
    MatchReplay* r = w.GetService<MatchReplay>();
    // Only a request from before this scene was built: the old scene's starter sees it too
    // in the frame of the click.
    if (!r || !r->pending || r->pending->sceneLoads >= w.sceneLoadCount()) {
      // A request is made before the scene is built again; this scene's first frame found
      // none, so none will come for it.
      SetUpdateAsleep(true);
      return;
    }
    settings_ = *r->pending;
    r->pending.reset();
    step_ = 0;
    return;  // the first frame of the scene settles its start screen
  }
  const auto presses = scene::StartPresses(settings_.local, settings_.fourPlayers, settings_.colour);
  if (step_ >= static_cast<int>(presses.size())) {
    SetUpdateAsleep(true);  // the match is started: nothing more to do in this scene
    return;
  }
  // A control that cannot be pressed yet (its panel still opening) is tried again next frame,
  // for a second at most.
  GameObject* g = w.Find(presses[static_cast<size_t>(step_)]);
  if ((g && TapControl(w, g) != TapResult::None) || ++tries_ > 60) {
    ++step_;
    tries_ = 0;
  }
}

}  // namespace ys
