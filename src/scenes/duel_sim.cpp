// duel_sim.cpp - two devices, a player on each, and the referee.
// Depends on: engine, net (client, hub), physics3d, prefs, input, ui, media, treeduel, scenes.
#include "scenes/duel_sim.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/net/client.h"
#include "platform/net/hub.h"
#include "platform/physics3d/physics3d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/duel_scene.h"
#include "scenes/scenes.h"
#include "treeduel/DuelNames.h"
#include "treeduel/PiecePressSelect.h"
#include "treeduel/SelectablePiece.h"
#include "treeduel/otherGameManager.h"

namespace ys {

using namespace duel;

// Plays whole duels with nobody at the controls. Run builds two Devices, waits with Until through
// connecting, making and joining a room and loading the scene, then loops: Round advances the
// clock and both Worlds, each DuelPlayer acts, and the referee compares the confirmed placements.
// A setup stage that times out returns with setupError. Players draw their choices from Next, a
// xorshift generator whose state must not be zero, or it would yield zero forever.
uint32_t DuelPlayer::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return static_cast<uint32_t>(state_ >> 11);
}

void DuelPlayer::Act(World& w) {
  otherGameManager* gm = otherGameManager::instance(w);
  // Off turn the try count starts over, while wait_ is kept and runs down only during our own
  // turn.
  if (!gm || gm->IsGameOver || !gm->IsLocalTurn()) {
    tries_ = 0;
    return;
  }
  if (wait_ > 0) {
    --wait_;
    return;
  }
  // 4 to 15 frames of waiting: with wait_ at 4, four calls only count down and the fifth decides.
  wait_ = 4 + static_cast<int>(Next() % 12);
  GameObject* last = gm->LastNode.get();
  if (!gm->IsNodePlaced) {
    // Our node is pending: turn it now and then, then confirm.
    if (last && SideLetter(last->name) == gm->LocalSide()) {
      if (Next() % 4 == 0) gm->SetRotation(Next() % 2 ? "RotationUp" : "RotationDown");
      else gm->Confirm();
    }
    return;
  }
  if (!gm->SelectedNodeObj) {
    std::vector<SelectablePiece*> mine;
    const char* tag = gm->LocalSide() == "M" ? kMasterPiece : kClientPiece;
    for (GameObject* g : w.FindGameObjectsWithTag(tag))
      if (auto* s = g->GetComponent<SelectablePiece>(); s && s->OwnedHere()) mine.push_back(s);
    auto* selector = gm->GetComponent<PiecePressSelect>();
    if (mine.empty() || !selector) return;  // nothing left: the turn bar passes the turn
    selector->Select(std::nullopt, mine[Next() % mine.size()]);
    return;
  }
  std::vector<GameObject*> free;
  // A std::function so the lambda can call itself; an inactive object ends the walk there, so
  // sockets beneath it are left out.
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    if (!g.activeInHierarchy()) return;
    if (otherGameManager::IsFreeSocket(g)) free.push_back(&g);
    for (Transform* c : g.transform().children()) walk(c->gameObject());
  };
  if (GameObject* base = gm->Parent.get()) walk(*base);
  // tries_ counts the drops attempted since its last reset: eight are allowed, and the ninth
  // decision gives up instead. With no free socket the count is not consulted.
  if (free.empty() || ++tries_ > 8) {
    // No socket takes this node: put it back and pick another next time.
    if (auto* selector = gm->GetComponent<PiecePressSelect>()) selector->DeselectAll();
    gm->SelectedNodeObj.reset();
    tries_ = 0;
    return;
  }
  // Lower sockets first, with some chance of any: trees grow wide and then tip.
  std::sort(free.begin(), free.end(), [](GameObject* a, GameObject* b) {
    return a->transform().position().y < b->transform().position().y;
  });
  // free is not empty here. With five sockets, one draw in three takes any index from 0 to 4 and
  // the rest take 0 or 1; with one socket the min holds the index at 0.
  const size_t pick = Next() % 3 == 0 ? Next() % free.size() : std::min<size_t>(free.size() - 1, Next() % 2);
  gm->DropSelectedOn(free[pick]);
}

namespace {

struct Device {
  World world;
  DuelPlayer player;
  // The player's seed is derived from the World's, so one number fixes both: 3 gives 3 * 7919 + 13
  // = 23770.
  Device(uint64_t seed, bool deterministic) : world(WorldDef{seed}), player(seed * 7919 + 13) {
    world.AddService(std::make_unique<Prefs>());
    world.Service<Prefs>().SetString("FirstTime", "FirstTime");  // no slides in a headless duel
    world.Service<Input>();
    world.Service<Screen>().width = 540;
    world.Service<Screen>().height = 960;
    world.Service<UiService>();
    world.Service<AudioMixer>();
    world.Service<ArtSettings>().boardPixels = 64;
    Physics3D::Of(world).settings().deterministic = deterministic;
    RegisterGameScenes(world);
  }
  NetClient& net() { return NetClientOf(world); }
  otherGameManager* gm() { return otherGameManager::instance(world); }
};

}  // namespace

struct DuelSim::Impl {
  DuelSimOptions opt;
  double now = 1;
  // Declared before the devices so that it is destroyed after them: their clients are given a
  // plain pointer to it. A null hub also marks a duel through a real server.
  std::unique_ptr<NetHub> hub;
  std::unique_ptr<Device> a, b;

  void Round() {
    // The clock moves first, so both devices step at the same hub time.
    now += opt.dt;
    a->world.Step(opt.dt);
    b->world.Step(opt.dt);
  }
  // Waits for `done` for so many rounds through the hub. Through a real server an answer
  // takes wall-clock time however fast the frames run, so there the bound is time.
  bool Until(const std::function<bool()>& done, int rounds) {
    const auto until = std::chrono::steady_clock::now() + kServerPatience;
    for (int i = 0; hub ? i < rounds : std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      Round();
      if (!hub) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  static constexpr std::chrono::seconds kServerPatience{30};
};

DuelSim::DuelSim(DuelSimOptions options) : impl_(std::make_unique<Impl>()) { impl_->opt = std::move(options); }
DuelSim::~DuelSim() = default;

DuelResult DuelSim::Run() {
  Impl& s = *impl_;
  DuelResult r;
  s.hub.reset();
  if (s.opt.serverUrl.empty()) {
    s.hub = std::make_unique<NetHub>();
    s.hub->SetClock([&s] { return s.now; });
  }
  // Two seeds per duel with no overlap between neighbours: seed 1 gives 3 and 4, seed 2 gives 5
  // and 6.
  s.a = std::make_unique<Device>(s.opt.seed * 2 + 1, s.opt.deterministicPhysics);
  s.b = std::make_unique<Device>(s.opt.seed * 2 + 2, s.opt.deterministicPhysics);
  for (Device* d : {s.a.get(), s.b.get()}) {
    if (!s.opt.verbose) d->world.log().SetSink({});
    if (s.hub) d->net().settings.hub = s.hub.get();
    else d->net().settings.serverUrl = s.opt.serverUrl;
    d->net().SetNickName(d == s.a.get() ? "Oak" : "Birch");
    d->net().ConnectUsingSettings("v1.0");
  }
  // 1800 rounds, 30 simulated seconds at the default dt; through a real server kServerPatience
  // bounds the wait instead.
  const int bound = 60 * 30;
  if (!s.Until([&] { return s.a->net().IsConnectedAndReady() && s.b->net().IsConnectedAndReady(); }, bound)) {
    r.setupError = "the two devices could not connect";
    return r;
  }
  // The low 16 bits of this object's address make a clash less likely when several simulations
  // share a server and a seed.
  const std::string room = fmt::format("duel-{}-{}", s.opt.seed, reinterpret_cast<uintptr_t>(this) & 0xffff);
  RoomOptions ro;
  ro.maxPlayers = 2;
  s.a->net().CreateRoom(room, ro);
  if (!s.Until([&] { return s.a->net().InRoom(); }, bound)) {
    r.setupError = "the room could not be made";
    return r;
  }
  s.b->net().JoinRoom(room);
  // Both views are checked: b may be in the room before a's player list shows it.
  if (!s.Until([&] { return s.b->net().InRoom() && s.a->net().PlayerList().size() == 2; }, bound)) {
    r.setupError = "the second device could not join";
    return r;
  }
  s.a->world.LoadScene(kDuelSceneName);
  s.b->world.LoadScene(kDuelSceneName);
  if (!s.Until([&] { return s.a->gm() && s.b->gm() && !s.a->gm()->IsGameOver && !s.b->gm()->IsGameOver; }, bound)) {
    r.setupError = "the duel did not start on both devices";
    return r;
  }

  int64_t lagging = 0;
  auto lagStart = std::chrono::steady_clock::now();
  // Compares the common prefix of the two lists and fills in disagreement on a mismatch; setting
  // agreed is left to the caller. Call it only while both controllers exist.
  auto referee = [&]() -> bool {
    const auto& pa = s.a->gm()->placements();
    const auto& pb = s.b->gm()->placements();
    const size_t n = std::min(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i)
      if (!(pa[i] == pb[i])) {
        r.disagreement = fmt::format("placement {}: {} on {} here, {} on {} there", i + 1, pa[i].node, pa[i].socket,
                                     pb[i].node, pb[i].socket);
        return false;
      }
    // A confirmation is on its way for a few frames at most (through a real server, for a
    // moment of wall-clock time: the frames run faster than the sockets).
    if (pa.size() == pb.size()) {
      lagging = 0;
      lagStart = std::chrono::steady_clock::now();
    } else {
      ++lagging;
    }
    const bool tooLong = lagging > 120 && (s.hub || std::chrono::steady_clock::now() - lagStart > Impl::kServerPatience);
    // One placement of difference is tolerated for 120 frames, two seconds at the default dt, and
    // through a server for 30 wall-clock seconds as well; 7 against 5 fails at once, as 7 - 5 > 1.
    if (tooLong || std::max(pa.size(), pb.size()) - n > 1) {
      r.disagreement = fmt::format("placements {} here and {} there for {} frames", pa.size(), pb.size(), lagging);
      return false;
    }
    return true;
  };

  // Running out of maxFrames leaves finished false and agreed true.
  for (r.frames = 0; r.frames < s.opt.maxFrames; ++r.frames) {
    s.Round();
    s.a->player.Act(s.a->world);
    s.b->player.Act(s.b->world);
    otherGameManager* ga = s.a->gm();
    otherGameManager* gb = s.b->gm();
    if (!ga || !gb) {
      r.agreed = false;
      r.disagreement = "a device lost its duel controller";
      break;
    }
    if (!referee()) {
      r.agreed = false;
      break;
    }
    if (ga->IsGameOver && gb->IsGameOver && !ga->loserSide().empty() && !gb->loserSide().empty()) {
      // Both have the master client's verdict; let the messages settle, then compare.
      if (!s.Until([&] { return ga->placements().size() == gb->placements().size(); }, 120) || !referee()) {
        r.agreed = false;
        // Empty when the wait ran out, since the referee is then not called; otherwise its own
        // message stands.
        if (r.disagreement.empty()) r.disagreement = "placements differ at the end";
      }
      if (ga->loserSide() != gb->loserSide()) {
        r.agreed = false;
        r.disagreement = fmt::format("loser {} on one device, {} on the other", ga->loserSide(), gb->loserSide());
      }
      r.loser = ga->loserSide();
      r.finished = true;
      break;
    }
  }
  // Reached from each way out of the loop, so the controller may be gone; placed then stays 0.
  if (otherGameManager* ga = s.a->gm()) {
    r.placed = static_cast<int>(ga->placements().size());
    for (const auto& p : ga->placements()) r.placements.push_back(p.node + " on " + p.socket);
  }
  s.a.reset();
  s.b.reset();
  return r;
}

}  // namespace ys
