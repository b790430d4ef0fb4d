// online_runner.cpp - headless online matches and their referee.
// Depends on: online_runner.h, the board scene, the online components, net (hub, client).
#include "scenes/online_runner.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <functional>
#include <thread>

#include "board/GameManager.h"
#include "online/ConnectionWatch.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/net/client.h"
#include "platform/net/hub.h"
#include "platform/net/network_view.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/headless_device.h"
#include "scenes/scenes.h"
#include "scenes/tapper.h"

namespace ys {

namespace {

constexpr const char* kNames[] = {"Ann", "Bob", "Cid", "Dee"};
constexpr int64_t kSetupFrames = 3000;  // bound on every set-up wait (50 s of frames)

// Plays seat 0 of its device: taps the die when it can be thrown, then the square of the first
// highlighted token of the seat when a throw waits for its token.
class OnlineTapper : public Behaviour {
 public:
  int reactionFrames = 1;

  void Update() override {
    if (!dice_) dice_ = OnlineDiceOf(world());
    DiceRollMultiplayer* dice = dice_.get();
    if (!dice || !dice->isActiveAndEnabled() || !dice->isGameStart) return;
    Playermul* seat = dice->LocalSeat();
    if (!seat) return;
    GameObject* target = nullptr;
    if (dice->CanThrow() && dice->die) {
      target = &dice->die->gameObject();
    } else if (dice->CanChooseToken(*seat)) {
      for (const Ref<GameObject>& t : seat->cookies) {
        GameObject* g = t.get();
        GameObject* hi = g ? g->transform().GetChildObject(1) : nullptr;
        Button* b = g ? g->GetComponent<Button>() : nullptr;
        if (hi && hi->activeSelf() && b && b->IsInteractable()) {
          target = g;
          break;
        }
      }
    }
    if (!target) {
      waited_ = 0;
      return;
    }
    if (++waited_ <= reactionFrames) return;
    waited_ = 0;
    if (dice->die && target == &dice->die->gameObject()) (void)TapControl(world(), target);
    else (void)TapSquareOf(world(), target);  // a token: a tap on its square
  }

 private:
  Ref<DiceRollMultiplayer> dice_;
  int waited_ = 0;
};

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

struct OnlineRunner::Device {
  std::unique_ptr<World> world;
  std::string name;
  bool gone = false;          // left the room: no longer played or refereed
  int64_t droppedAt = -1;     // frame its connection dropped; -1 while connected
  bool awaitingSync = false;  // back in the room, the board not yet received
  int64_t rejoinedAt = -1;    // frame of the rejoin request
  int rolls = 0;              // throws seen
  int holder = -1;            // turn position seen
  bool over = false;
  std::chrono::steady_clock::time_point lastFace;
  Ref<DiceRollMultiplayer> dice;  // found once per scene load
  DiceRollMultiplayer* Dice() {
    if (!dice) dice = OnlineDiceOf(*world);
    return dice.get();
  }
};

World& OnlineRunner::device(int d) { return *devices_[static_cast<size_t>(d)]->world; }

bool ParseFault(const std::string& text, int devices, OnlineOptions::Fault& out, std::string& reason) {
  const size_t at = text.find('@');
  auto num = [](std::string_view s, int64_t& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
  };
  int64_t d = 0, f = 0;
  if (at == std::string::npos || !num(std::string_view(text).substr(0, at), d) ||
      !num(std::string_view(text).substr(at + 1), f) || d < 0 || d >= devices || f < 0) {
    reason = "a fault is DEVICE@FRAME with DEVICE 0.." + std::to_string(devices - 1) + ", got \"" + text + "\"";
    return false;
  }
  out.device = static_cast<int>(d);
  out.frame = f;
  return true;
}

std::string ValidateOnlineOptions(const OnlineOptions& o) {
  if (o.devices != 2 && o.devices != 4) return "--devices must be 2 or 4";
  if (o.maxFrames < 1) return "--max-frames must be at least 1";
  if (o.latencyMs < 0 || o.latencyMs > 5000) return "--latency must be 0..5000 ms";
  if (o.loss < 0 || o.loss > 1) return "--loss must be 0..1";
  if (!o.serverUrl.empty() && (o.latencyMs > 0 || o.loss > 0)) return "--latency and --loss are the hub's: not with --server";
  if (o.fee < 50 || o.fee > 1000 || o.fee % 50 != 0) return "the fee must be 50..1000 in steps of 50";
  return "";
}

OnlineRunner::OnlineRunner(OnlineOptions options, std::ostream* events)
    : opt_(std::move(options)), events_(events), rng_(Mix(opt_.seed)) {
  if (opt_.serverUrl.empty()) {
    HubOptions h;
    h.latency = opt_.latencyMs / 1000.0;
    h.lossRate = opt_.loss;
    h.seed = opt_.seed;
    h.service.seed = opt_.seed;
    hub_ = std::make_unique<NetHub>(h);
    hub_->SetClock([this] { return now_; });
  }
  Build();
}

OnlineRunner::~OnlineRunner() {
  for (auto& d : devices_)
    if (d->world) NetClientOf(*d->world).Disconnect();
}

void OnlineRunner::Build() {
  for (int i = 0; i < opt_.devices; ++i) {
    auto dev = std::make_unique<Device>();
    WorldDef def;
    def.seed = Mix(opt_.seed * 31 + static_cast<uint64_t>(i) + 1);
    dev->world = std::make_unique<World>(def);
    dev->name = kNames[i];
    World& w = *dev->world;
    if (opt_.verbose) w.log().SetSink(Log::StderrSink);
    else w.log().SetSink({});
    InstallHeadlessDevice(w, opt_.boardPixels);
    NetClient& net = NetClientOf(w);
    if (hub_) net.settings.hub = hub_.get();
    else net.settings.serverUrl = opt_.serverUrl;
    RegisterGameScenes(w);
    devices_.push_back(std::move(dev));
  }
}

bool OnlineRunner::InPlay(int d) const {
  const Device& dev = *devices_[static_cast<size_t>(d)];
  return !dev.gone && dev.droppedAt < 0 && !dev.awaitingSync;
}

void OnlineRunner::Write(nlohmann::ordered_json j) {
  if (events_) *events_ << j.dump() << '\n';
}

nlohmann::ordered_json OnlineRunner::Base(int d, const char* ev) const {
  nlohmann::ordered_json j;
  j["frame"] = frame_;
  j["match"] = match_;
  j["device"] = d;
  j["ev"] = ev;
  return j;
}

void OnlineRunner::StepAll() {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto& d : devices_)
    if (!d->gone) d->world->Step(opt_.dt);
  now_ += opt_.dt;
  ++frame_;
  if (current_) {
    for (auto& d : devices_) current_->deviceFrames += d->gone ? 0 : 1;
    Referee(*current_);
  }
  if (opt_.pace > 0)
    std::this_thread::sleep_until(t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(opt_.pace)));
}

bool OnlineRunner::WaitFor(const std::function<bool()>& done, int64_t frames) {
  // Through a real service the answer takes wall-clock time, however fast the frames run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int64_t i = 0; hub_ ? i < frames : std::chrono::steady_clock::now() < until; ++i) {
    if (done()) return true;
    StepAll();
    if (!hub_ && opt_.pace <= 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

std::map<std::string, int> OnlineRunner::Board(int d) {
  std::map<std::string, int> out;
  World& w = device(d);
  GameManager* gm = w.FindObjectOfType<GameManager>();
  if (!gm) return out;
  for (const auto& seat : gm->AllPlayers) {
    Playermul* pm = seat ? seat->GetComponent<Playermul>() : nullptr;
    if (!pm) continue;
    // Each player shows in one colour on every device.
    out[seat->name + " colour"] = pm->SelectedColorcookie ? ColourIndex(pm->SelectedColorcookie->name) : -1;
    for (const auto& tok : pm->cookies)
      if (cookieMul* c = tok ? tok->GetComponent<cookieMul>() : nullptr)
        out[seat->name + "#" + std::to_string(c->Number())] = c->currentStepOnpath;
  }
  return out;
}

void OnlineRunner::OnBoardEvent(int d, int64_t serial, const char* kind, OnlineMatchResult& r) {
  Device& dev = *devices_[static_cast<size_t>(d)];
  const std::string k = kind;
  if (k == "sync" || k == "stand") {
    dev.awaitingSync = false;
    auto j = Base(d, k.c_str());
    j["serial"] = serial;
    if (dev.rejoinedAt >= 0) {
      j["waited"] = frame_ - dev.rejoinedAt;
      r.boardWaitFrames.push_back(frame_ - dev.rejoinedAt);
      dev.rejoinedAt = -1;
    }
    Write(j);
  }
  // Back where nobody else could send the board, the device's own board stands: what the
  // others did after it while it was away is gone with their boards.
  if (k == "stand") boards_.erase(boards_.upper_bound(serial), boards_.end());
  if (!InPlay(d)) return;
  Snapshot s{d, k, Board(d)};
  auto it = boards_.find(serial);
  if (it == boards_.end()) {
    boards_.emplace(serial, s);
    if (k != "sync" && k != "stand") {
      auto j = Base(d, k == "back" ? "captured-home" : k.c_str());
      j["serial"] = serial;
      Write(j);
      if (k == "back") ++r.captures;
      else ++r.moves;
    }
    return;
  }
  const Snapshot& ref = it->second;
  if (ref.tokens == s.tokens) return;
  r.disagreement = true;
  auto view = [](const std::map<std::string, int>& t) {
    std::string out;
    for (const auto& [name, pos] : t) out += (out.empty() ? "" : " ") + name + "=" + std::to_string(pos);
    return out;
  };
  r.problems.push_back("after move " + std::to_string(serial) + " (" + k + ") device " + std::to_string(d) + " sees [" +
                       view(s.tokens) + "] but device " + std::to_string(ref.device) + " saw [" + view(ref.tokens) +
                       "]");
  auto j = Base(d, "disagreement");
  j["serial"] = serial;
  j["other"] = ref.device;
  Write(j);
}

void OnlineRunner::Referee(OnlineMatchResult& r) {
  int throwers = 0;
  int counter = -1;  // the device whose throws and turns are counted
  for (int d = 0; d < devices() && counter < 0; ++d)
    if (InPlay(d)) counter = d;
  for (int d = 0; d < devices(); ++d) {
    Device& dev = *devices_[static_cast<size_t>(d)];
    if (dev.gone) continue;
    DiceRollMultiplayer* dice = dev.Dice();
    if (!dice) continue;
    if (!InPlay(d) || !dice->isGameStart) {
      if (dice->GameIsOver() && !dev.over) {
        dev.over = true;
        auto j = Base(d, "gameover");
        j["text"] = dice->WinnerText();
        Write(j);
      }
      continue;
    }
    if (dice->CanThrow()) ++throwers;
    int walking = 0;
    for (const auto& t : dice->TokensInPlay())
      if (const cookieMul* c = t.get()) walking += c->isMoving ? 1 : 0;
    const bool anyWalk = dice->AnyWalking();
    if (walking > 1) r.problems.push_back("frame " + std::to_string(frame_) + ": two tokens walk at once on device " + std::to_string(d));
    // The thrower's device decides: nothing is thrown there while a token walks. (Elsewhere
    // the throw's animation may start a frame before a walk ends when the network delays
    // the move more than the throw; the boards are compared after every move.)
    if (dice->isRolling && anyWalk && dice->LocalHoldsTurn())
      r.problems.push_back("frame " + std::to_string(frame_) + ": a throw rolls while a token walks on device " + std::to_string(d));
    // Throws and turn changes, once per device, for the log.
    if (dice->rolls != dev.rolls) {
      dev.rolls = dice->rolls;
      auto j = Base(d, "throw");
      j["face"] = dice->number;
      if (Playermul* s0 = dice->LocalSeat()) j["seat"] = s0->CurrentplayerName;
      Write(j);
      if (d == counter) ++r.throws;
      const auto now = std::chrono::steady_clock::now();
      if (dice->LocalHoldsTurn()) {
        dev.lastFace = now;
        for (auto& other : devices_) other->lastFace = now;  // the holder's end of the throw
      } else {
        r.faceLatencyMs.push_back(std::chrono::duration<double, std::milli>(now - dev.lastFace).count());
      }
    }
    if (Playermul* s0 = dice->LocalSeat(); s0 && s0->LaidOut()) {
      const int holder = s0->PositionOf(dice->TurnHolderActor());
      if (holder != dev.holder) {
        dev.holder = holder;
        auto j = Base(d, "turn");
        j["position"] = holder;
        j["seat"] = s0->CurrentplayerName;
        Write(j);
        if (d == counter) ++r.turns;
      }
    }
  }
  if (throwers > 1) r.problems.push_back("frame " + std::to_string(frame_) + ": " + std::to_string(throwers) + " devices can throw");
}

void OnlineRunner::ApplyFaults() {
  for (const auto& f : opt_.leaves) {
    Device& dev = *devices_[static_cast<size_t>(f.device)];
    if (f.frame != frame_ || dev.gone) continue;
    NetClientOf(*dev.world).LeaveRoom();
    dev.world->Step(opt_.dt);  // the leave goes out
    dev.gone = true;
    Write(Base(f.device, "left"));
  }
  for (const auto& f : opt_.drops) {
    Device& dev = *devices_[static_cast<size_t>(f.device)];
    NetClient& net = NetClientOf(*dev.world);
    if (f.frame == frame_ && !dev.gone && dev.droppedAt < 0) {
      if (Transport* t = net.transport()) {
        if (hub_) NetHub::Drop(*t);
        else t->Close();
      }
      dev.droppedAt = frame_;
      if (ConnectionWatch* watch = ConnectionWatchOf(*dev.world)) watch->hold = true;  // away until the rejoin frame
      Write(Base(f.device, "dropped"));
    }
    // The game's own reconnection comes back into the seat; a device whose seat is lost is out.
    ConnectionWatch* watch = ConnectionWatchOf(*dev.world);
    if (dev.droppedAt >= 0 && frame_ == dev.droppedAt + opt_.rejoinAfterFrames) {
      if (watch) watch->Release();
      dev.droppedAt = -1;
      dev.awaitingSync = watch != nullptr;
      dev.rejoinedAt = frame_;
      dev.gone = !watch;
      Write(Base(f.device, watch ? "rejoining" : "lost"));
    }
    if (dev.awaitingSync && watch && watch->state() == ConnectionWatch::State::Over) {
      dev.awaitingSync = false;
      dev.gone = true;
      Write(Base(f.device, "lost"));
    }
    // Past the service's rejoin window the room no longer takes the player back.
    if (dev.awaitingSync && !dev.gone && frame_ - dev.rejoinedAt > 600 && !net.InRoom()) {
      dev.gone = true;
      dev.awaitingSync = false;
      Write(Base(f.device, "lost"));
    }
  }
}

// Fresh scenes, a room with every device in it, and the start call.
bool OnlineRunner::Prepare(OnlineMatchResult& r) {
  boards_.clear();
  for (int d = 0; d < devices(); ++d) {
    Device& dev = *devices_[static_cast<size_t>(d)];
    World& w = *dev.world;
    NetClient& net = NetClientOf(w);
    if (net.InRoom()) net.LeaveRoom();
    w.Service<Prefs>().SetInt("coins", opt_.startCoins);
    w.LoadScene(kBoardSceneIndex);
    dev.gone = false;
    dev.droppedAt = -1;
    dev.awaitingSync = false;
    dev.rolls = 0;
    dev.holder = -1;
    dev.over = false;
    dev.dice = nullptr;
  }
  StepAll();
  // The last match's room is gone for every device before the next table is looked for.
  WaitFor([&] {
    for (int d = 0; d < devices(); ++d)
      if (NetClientOf(device(d)).InRoom()) return false;
    return true;
  }, kSetupFrames);
  // Through the lobby, one device after the other, as players would: the online mode, the
  // nickname, the table size and fee; the first device's matchmaking makes the table, the
  // others' find it. Each device picks its own colour.
  for (int d = 0; d < devices(); ++d) {
    World& w = device(d);
    w.CreateGameObject("SimDriver")->AddComponent<OnlineTapper>();
    GameManager* gm = w.FindObjectOfType<GameManager>();
    MenuCorvan* lobby = w.FindObjectOfType<MenuCorvan>(true);
    if (!gm || !lobby || !lobby->edtNickname) {
      r.problems.push_back("the board scene has no lobby");
      return false;
    }
    NetClient& net = NetClientOf(w);
    gm->GameModeSelected(kOnlineMode);
    lobby->OpenLobby(kOnlineMode);
    lobby->edtNickname->text = devices_[static_cast<size_t>(d)]->name;
    lobby->EnteredNickname();
    if (!WaitFor([&] { return net.InLobby(); }, kSetupFrames)) {
      r.problems.push_back("device " + std::to_string(d) + " could not reach the room service's lobby");
      return false;
    }
    // A player picks a table once the list shows it: the first device's table, which reaches
    // a lobby already open a moment after the first device is in it (over a real network the
    // first device can hear of its table before another hears of it).
    if (d > 0)
      if (const NetRoom* table = NetClientOf(device(0)).CurrentRoom()) {
        const std::string tableName = table->Name();
        (void)WaitFor([&] {
          for (const RoomInfo& info : net.GetRoomList())
            if (info.Name == tableName) return true;
          return false;
        }, kSetupFrames);
      }
    lobby->_tableentryFee = opt_.fee;
    lobby->CreateDevRooms = opt_.devRoom;
    gm->NumberofplayerSelected(opt_.devices == 4 ? "4" : "2");
    gm->SelectedMode();
    if (!WaitFor([&] { return net.InRoom(); }, kSetupFrames)) {
      r.problems.push_back("device " + std::to_string(d) + " found no table");
      return false;
    }
    gm->SelectedColor(static_cast<size_t>(d) < opt_.colours.size()
                          ? opt_.colours[static_cast<size_t>(d)]
                          : std::string(ColourName(static_cast<int>(Mix(rng_ + static_cast<uint64_t>(d)) % 4))));
  }
  rng_ = Mix(rng_);
  NetClient& creator = NetClientOf(device(0));
  if (!WaitFor([&] { return static_cast<int>(creator.PlayerList().size()) == opt_.devices; }, kSetupFrames)) {
    std::string seen;
    for (int d = 0; d < devices(); ++d) {
      NetClient& n = NetClientOf(device(d));
      const NetRoom* room = n.CurrentRoom();
      seen += " device " + std::to_string(d) + ": " +
              (room ? "\"" + room->Name() + "\" with " + std::to_string(n.PlayerList().size()) : std::string("no room")) + ";";
    }
    r.problems.push_back("the room did not fill (" + seen.substr(1, seen.size() - 2) + ")");
    return false;
  }
  for (int d = 1; d < devices(); ++d)
    if (NetClientOf(device(d)).CurrentRoom()->Name() != creator.CurrentRoom()->Name()) {
      r.problems.push_back("device " + std::to_string(d) + " sits at another table");
      return false;
    }
  // The starter sees everyone's colour before it starts, as a player looking at the room would.
  (void)WaitFor([&] {
    for (int d = 0; d < devices(); ++d) {
      NetPlayer* p = creator.FindPlayer(NetClientOf(device(d)).LocalPlayer().ActorNumber());
      const std::string chosen = device(d).FindObjectOfType<GameManager>()->Selectedcolor;
      std::string have;
      if (!p) return false;
      if (auto it = p->CustomProperties().find("color"); it == p->CustomProperties().end() || !ReadValue(it->second, have) || have != chosen)
        return false;
    }
    return true;
  }, kSetupFrames);
  const std::string name = creator.CurrentRoom()->Name();
  for (int d = 0; d < devices(); ++d)
    if (DiceRollMultiplayer* dice = OnlineDiceOf(device(d)))
      dice->onBoardEvent = [this, d](int64_t serial, const char* kind) {
        if (current_) OnBoardEvent(d, serial, kind, *current_);
      };
  // The creator starts the match on every device.
  device(0).FindObjectOfType<MenuCorvan>(true)->CallLoadRace();
  auto j = Base(0, "start");
  j["room"] = name;
  j["devices"] = opt_.devices;
  Write(j);
  return true;
}

OnlineMatchResult OnlineRunner::RunMatch() {
  OnlineMatchResult r;
  r.match = match_;
  frame_ = 0;
  current_ = nullptr;
  const bool ready = Prepare(r);
  frame_ = 0;
  current_ = &r;
  auto allOver = [&] {
    bool any = false;
    for (int d = 0; d < devices(); ++d) {
      Device& dev = *devices_[static_cast<size_t>(d)];
      if (dev.gone) continue;
      DiceRollMultiplayer* dice = dev.Dice();
      if (!dice || !dice->GameIsOver()) return false;
      any = true;
    }
    return any;
  };
  while (ready && frame_ < opt_.maxFrames && !r.disagreement) {
    ApplyFaults();
    StepAll();
    if (opt_.onFrame) opt_.onFrame(*this);
    if (allOver()) break;
    // Nobody is left at the table (every seat lost): the match cannot end.
    if (std::all_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->gone; })) {
      r.problems.push_back("frame " + std::to_string(frame_) + ": every device has lost its seat");
      break;
    }
  }
  r.frames = frame_;
  r.finished = ready && allOver();
  for (int d = 0; d < devices(); ++d) {
    DiceRollMultiplayer* dice = OnlineDiceOf(device(d));
    if (!dice) continue;
    r.droppedCalls += dice->dropped.count();
    if (!devices_[static_cast<size_t>(d)]->gone && dice->GameIsOver() && r.winnerText.empty()) r.winnerText = dice->WinnerText();
  }
  // Every device still at the table names the same winner.
  for (int d = 0; d < devices(); ++d) {
    DiceRollMultiplayer* dice = OnlineDiceOf(device(d));
    if (r.finished && dice && !devices_[static_cast<size_t>(d)]->gone && dice->WinnerText() != r.winnerText &&
        dice->WinnerText().rfind("Other player left", 0) != 0)
      r.problems.push_back("device " + std::to_string(d) + " names another winner: " + dice->WinnerText());
  }
  current_ = nullptr;
  auto end = Base(0, "end");
  end["finished"] = r.finished;
  end["frames"] = r.frames;
  end["winner"] = r.winnerText;
  Write(end);
  ++match_;
  return r;
}

}  // namespace ys
