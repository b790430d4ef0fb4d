// duel_fixture.h - two devices (one World each) running the real duel scene, meeting in one
// room through the in-process hub whose clock the rounds advance; the duel has started on
// both when the fixture is ready.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/net/client.h"
#include "platform/net/hub.h"
#include "platform/net/network_view.h"
#include "platform/physics3d/physics3d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/scenes.h"
#include "treeduel/CorvanRaceManager.h"
#include "treeduel/DuelNames.h"
#include "treeduel/PiecePressSelect.h"
#include "treeduel/SelectablePiece.h"
#include "treeduel/otherGameManager.h"

namespace ys::dueltest {

constexpr float kDt = 1.0f / 60;

struct DuelDevice {
  World world;
  explicit DuelDevice(uint64_t seed, NetHub& hub, const std::string& nick) : world(WorldDef{seed}) {
    world.log().SetSink({});
    world.log().Capture(true);
    world.AddService(std::make_unique<Prefs>());
    world.Service<Prefs>().SetString("FirstTime", "FirstTime");
    world.Service<Input>();
    world.Service<Screen>().width = 540;
    world.Service<Screen>().height = 960;
    world.Service<UiService>();
    world.Service<AudioMixer>();
    world.Service<ArtSettings>().boardPixels = 64;
    Physics3D::Of(world).settings().deterministic = true;
    RegisterGameScenes(world);
    net().settings.hub = &hub;
    net().SetNickName(nick);
    net().ConnectUsingSettings("v1.0");
  }
  NetClient& net() { return NetClientOf(world); }
  otherGameManager& gm() { return *otherGameManager::instance(world); }
  GameObject* Find(const std::string& name) { return world.Find(name); }
  // The object of that name, shown or not.
  GameObject* Any(const std::string& name) { return world.FindAny(name); }
  // Runs a remote call from this device's controller, to all.
  void Send(const char* method, const Args& args) { gm().View()->RPC(method, Target::All, args); }
  std::string Message() {
    Text* t = gm().InGameMessageText.get();
    return t ? t->text : "";
  }
  std::string TurnLabel() {
    GameObject* c2 = world.Find("Canvas2");
    Text* t = c2 ? c2->transform().GetChildObject(7)->GetComponent<Text>() : nullptr;
    return t ? t->text : "";
  }
  // This device's own supply node `name` selected as a touch would.
  void SelectOwn(const std::string& name) {
    auto* sel = gm().GetComponent<PiecePressSelect>();
    sel->Select(std::nullopt, Find(name)->GetComponent<SelectablePiece>());
  }
};

struct DuelFixture : ::testing::Test {
  double now = 1;
  NetHub hub;
  std::unique_ptr<DuelDevice> m, c;  // the master client and the other client

  DuelFixture() {
    hub.SetClock([this] { return now; });
    m = std::make_unique<DuelDevice>(11, hub, "Oak");
    c = std::make_unique<DuelDevice>(12, hub, "Birch");
  }
  void SetUp() override {
    ASSERT_TRUE(Until([&] { return m->net().IsConnectedAndReady() && c->net().IsConnectedAndReady(); }));
    RoomOptions o;
    o.maxPlayers = 2;
    m->net().CreateRoom("duel-test", o);
    ASSERT_TRUE(Until([&] { return m->net().InRoom(); }));
    c->net().JoinRoom("duel-test");
    ASSERT_TRUE(Until([&] { return c->net().InRoom() && m->net().PlayerList().size() == 2; }));
    m->world.LoadScene(duel::kDuelSceneName);
    c->world.LoadScene(duel::kDuelSceneName);
    ASSERT_TRUE(Until([&] {
      return otherGameManager::instance(m->world) && otherGameManager::instance(c->world) && !m->gm().IsGameOver &&
             !c->gm().IsGameOver && m->Find("C-SingleNode17") && c->Find("M-SingleNode17") &&
             c->Find("C-SingleNode17") && m->Find("M-SingleNode17");
    }));
    // The other client adopts the base two seconds after its scene started.
    ASSERT_TRUE(Until([&] {
      return CorvanRaceManager::instance(m->world)->baseReady() && CorvanRaceManager::instance(c->world)->baseReady();
    }));
    Rounds(5);  // the supplies' calls have arrived on both sides
  }
  void Round() {
    now += kDt;
    m->world.Step(kDt);
    c->world.Step(kDt);
  }
  void Rounds(int n) {
    for (int i = 0; i < n; ++i) Round();
  }
  bool Until(const std::function<bool()>& done, int rounds = 1200) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      Round();
    }
    return done();
  }
  // The mover `d` selects its node and drops it on `socket`; both devices see it pending.
  void Place(DuelDevice& d, const std::string& node, const std::string& socket) {
    d.SelectOwn(node);
    ASSERT_TRUE(d.gm().DropSelectedOn(d.Find(socket))) << node << " on " << socket;
    Rounds(3);
  }
  void Confirm(DuelDevice& d) {
    d.gm().Confirm();
    Rounds(3);
  }
};

}  // namespace ys::dueltest
