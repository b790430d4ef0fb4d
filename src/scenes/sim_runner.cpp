// sim_runner.cpp - the headless match loop. Depends on: sim_runner.h and the scene.
#include "scenes/sim_runner.h"

#include <charconv>
#include <cstdio>

#include "board/BoardEvents.h"
#include "board/DiceRoll.h"
#include "board/DiceScript.h"
#include "board/GameManager.h"
#include "board/cookie.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/board_layout.h"
#include "scenes/headless_device.h"
#include "scenes/match_observer.h"
#include "scenes/match_referee.h"
#include "scenes/scenes.h"

namespace ys {

// Plays whole matches headless at a fixed time step, working the scene through its own controls.
// The constructor prepares the World and its services, then each RunMatch reloads the scene,
// attaches watchers, presses the start controls and steps until the game ends, a rule is broken or
// the frame limit is reached. Events leave as one JSON object per line. The match number and the
// last outcome carry over between matches and decide how the next reload is done. DumpBoard stands
// apart and describes a World's board as JSON.
std::string ValidateSimOptions(const SimOptions& o) {
  if (o.players != 2 && o.players != 4) return "--players must be 2 or 4";
  if (ColourIndex(o.colour) < 0) return "--colour must be one of Red, Green, Yellow, Blue";
  if (o.mode != "Computer" && o.mode != "Local Multiplayer") return "--mode must be computer or local";
  if (o.maxFrames < 1) return "--max-frames must be at least 1";
  // Negated so that NaN is refused too; a test for dt <= 0 would let it through.
  if (!(o.dt > 0)) return "the frame step must be positive";
  return "";
}

// Replaces the contents of out. On failure, out keeps the faces read before the bad item: "2,9"
// returns false with 2 in the list.
bool ParseDiceList(const std::string& text, std::vector<int>& out, std::string& reason) {
  out.clear();
  size_t i = 0;
  // The loop also runs when i equals the size, so a trailing comma is caught: for "3,", i becomes
  // 2, the item is empty and the list is refused. Empty text fails the same way.
  while (i <= text.size()) {
    const size_t comma = text.find(',', i);
    const std::string item = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    int v = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // The end check refuses trailing characters such as "3x". Spaces are refused as well, because
    // from_chars does not skip them: "1, 2" fails on " 2".
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || v < 1 || v > 6) {
      reason = "--dice takes faces 1..6 separated by commas, got \"" + item + "\"";
      return false;
    }
    out.push_back(v);
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return true;
}

SimRunner::SimRunner(SimOptions options, std::ostream* events) : opt_(std::move(options)), events_(events) {
  WorldDef def;
  def.seed = opt_.seed;
  world_ = std::make_unique<World>(def);
  World& w = *world_;
  if (opt_.verbose) w.log().SetSink(Log::StderrSink);
  else w.log().SetSink({});
  InstallHeadlessDevice(w, opt_.boardPixels);
  w.Service<BoardEvents>();
  // An empty list adds no script service at all, rather than an empty one.
  if (!opt_.dice.empty()) w.AddService(std::make_unique<DiceScript>(opt_.dice));
  RegisterGameScenes(w);
}

SimRunner::~SimRunner() = default;

void SimRunner::Step() { world_->Step(opt_.dt); }

void SimRunner::Write(const nlohmann::ordered_json& j) {
  if (events_) *events_ << j.dump() << '\n';
}

// Presses a start-screen control by its object name, as a tap would.
void SimRunner::Press(const std::string& objectName) {
  GameObject* g = world_->Find(objectName);
  if (!g || TapControl(*world_, g) == TapResult::None)
    world_->log().Warn("yardstar-sim: control \"{}\" cannot be pressed", objectName);
  // A failed press only warns, and still spends this frame.
  Step();
}

MatchResult SimRunner::RunMatch() {
  World& w = *world_;
  MatchResult r;
  r.match = match_;

  // Reload scene 0: through the game-over panel's restart control after a finished match.
  GameObject* restart = match_ > 0 && lastFinished_ ? w.Find(scene::kRestartButton) : nullptr;
  // Covers the first match, a previous match that did not finish, and a restart control that is
  // absent or does not take the tap.
  if (!restart || TapControl(w, restart) == TapResult::None) w.LoadScene(kBoardSceneIndex);
  // Taken before the loading step, so loading and the start-screen presses count against
  // maxFrames.
  matchStart_ = w.time().frameCount;
  Step();  // the scene loads and starts

  // Watchers of this match live in the scene, so the next reload removes them.
  GameObject* driver = w.CreateGameObject("SimDriver");
  auto* tapper = driver->AddComponent<BuiltInTapper>();
  tapper->allSeats = opt_.mode == "Local Multiplayer";
  tapper->record = &taps_;
  auto* observer = driver->AddComponent<MatchObserver>();
  observer->match = match_;
  observer->firstFrame = matchStart_;
  // The sink captures this, so the runner must outlive the observer in its World.
  if (events_) observer->sink = [this](nlohmann::ordered_json j) { Write(j); };
  Ref<MatchReferee> referee;
  if (opt_.referee) {
    referee = driver->AddComponent<MatchReferee>();
    referee->firstFrame = matchStart_;
  }

  // The start screens, by their controls.
  for (const std::string& control : scene::StartPresses(opt_.mode != "Computer", opt_.players == 4, opt_.colour))
    Press(control);

  // Held as a Ref and tested before each use, because the observer belongs to the scene and may go
  // with it.
  Ref<MatchObserver> obs = observer;
  while (w.time().frameCount - matchStart_ < opt_.maxFrames) {
    if (obs && obs->gameOver) break;
    if (referee && !referee->violation().empty()) break;
    Step();
  }
  r.frames = w.time().frameCount - matchStart_;
  if (obs) {
    r.finished = obs->gameOver;
    r.winnerSeat = obs->winnerSeat;
    r.gameOverText = obs->gameOverText;
    r.throws = obs->throws;
    r.moves = obs->moves;
    r.captures = obs->captures;
    r.turns = obs->turns;
  }
  // A violation overrides a game over seen by the observer, and its line is written before the
  // "end" line.
  if (referee && !referee->violation().empty()) {
    r.finished = false;
    r.violation = referee->violation();
    r.violationFrame = referee->violationFrame();
    nlohmann::ordered_json v;
    v["frame"] = r.violationFrame;
    v["match"] = match_;
    v["ev"] = "violation";
    v["rule"] = r.violation;
    Write(v);
  }
  nlohmann::ordered_json end;
  end["frame"] = r.frames;
  end["match"] = match_;
  end["ev"] = "end";
  end["finished"] = r.finished;
  end["frames"] = r.frames;
  Write(end);
  // False after a violation or a timeout, which makes the next match load the scene directly
  // instead of using the restart control.
  lastFinished_ = r.finished;
  ++match_;
  return r;
}

nlohmann::ordered_json DumpBoard(World& w) {
  nlohmann::ordered_json out;
  GameObject* boardObj = nullptr;
  w.ForEachObject([&](GameObject& g) {
    if (!boardObj && g.name == scene::kGameBoard) boardObj = &g;
  });
  out["board"] = scene::kGameBoard;
  out["colours"] = nlohmann::ordered_json::array();
  // Without a board the result still has its "colours" key, as an empty array.
  if (!boardObj) return out;
  auto squareJson = [](const GameObject* sq) {
    nlohmann::ordered_json s;
    s["name"] = sq ? sq->name : "";
    s["tag"] = sq ? sq->tag : "";
    // A null square gives empty strings and false here, so path entries keep their positions.
    s["safe"] = sq && (sq->tag == board::kTagHome || sq->tag == board::kTagStar);
    return s;
  };
  for (const char* colour : board::kColourNames) {
    Transform* group = boardObj->transform().Find(colour);
    nlohmann::ordered_json c;
    c["colour"] = colour;
    c["tokens"] = nlohmann::ordered_json::array();
    c["path"] = nlohmann::ordered_json::array();
    c["yard_slots"] = nlohmann::ordered_json::array();
    if (group) {
      bool first = true;
      for (Transform* t : group->children()) {
        // Names every child of the group, while yard_slots skips children without a cookie, so the
        // two arrays need not line up by index.
        c["tokens"].push_back(t->gameObject().name);
        cookie* ck = t->gameObject().GetComponent<cookie>();
        if (!ck) continue;
        c["yard_slots"].push_back(ck->path.empty() || !ck->path[0] ? "" : ck->path[0]->name);
        // One path stands for the whole colour: that of the first child with a cookie, including
        // that token's own first square at index 0.
        if (first)
          for (const Ref<GameObject>& sq : ck->path) c["path"].push_back(squareJson(sq.get()));
        first = false;
      }
    }
    out["colours"].push_back(c);
  }
  return out;
}

}  // namespace ys
