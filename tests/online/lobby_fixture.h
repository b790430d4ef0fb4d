// lobby_fixture.h - devices that each run the game's real board scene headless (one World
// each), meeting through one in-process hub whose clock the rounds advance.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "online/MenuCorvan.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/media/audio.h"
#include "platform/net/client.h"
#include "platform/net/hub.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/rect.h"
#include "scenes/scenes.h"

namespace ys::lobbytest {

struct LobbyDevice {
  World world;
  // `configure` runs before the scene is built (services the scene's components find).
  LobbyDevice(uint64_t seed, NetHub* hub, int coins, const std::function<void(World&)>& configure = {})
      : world(WorldDef{seed}) {
    world.log().Capture(true);
    world.AddService(std::make_unique<Prefs>());
    world.Service<Input>();
    world.Service<Screen>();
    world.Service<UiService>();
    world.Service<Physics2D>();
    world.Service<AudioMixer>();
    world.Service<Prefs>().SetInt("coins", coins);
    if (configure) configure(world);
    if (hub) NetClientOf(world).settings.hub = hub;
    RegisterGameScenes(world);
    world.LoadScene(kBoardSceneIndex);
    world.Step(1.0f / 60);
  }
  MenuCorvan& lobby() { return *world.FindObjectOfType<MenuCorvan>(true); }
  GameManager& gm() { return *world.FindObjectOfType<GameManager>(true); }
  NetClient& net() { return NetClientOf(world); }
  [[nodiscard]] bool Shown(const char* name) {
    GameObject* g = world.Find(name);
    return g && g->activeInHierarchy();
  }
  [[nodiscard]] std::string Status() {
    Text* t = lobby().messages.get();
    return t && t->gameObject().activeInHierarchy() ? t->text : "";
  }
  // Chooses an online mode and a nickname as the start screen's controls would.
  void Enter(const std::string& mode, const std::string& nick) {
    gm().GameModeSelected(mode);
    lobby().OpenLobby(mode);
    lobby().edtNickname->text = nick;
    lobby().EnteredNickname();
  }
};

struct LobbyNet : ::testing::Test {
  double now = 1;
  NetHub hub;
  std::vector<std::unique_ptr<LobbyDevice>> devices;

  LobbyNet() { hub.SetClock([this] { return now; }); }
  LobbyDevice& Add(int coins = 500) {
    devices.push_back(std::make_unique<LobbyDevice>(devices.size() + 11, &hub, coins));
    return *devices.back();
  }
  void Round() {
    now += 1.0 / 60;
    for (auto& d : devices) d->world.Step(1.0f / 60);
  }
  bool Until(const std::function<bool()>& done, int rounds = 600) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      Round();
    }
    return done();
  }
  void Rounds(int n) {
    for (int i = 0; i < n; ++i) Round();
  }
  // Enters the mode, waits for the lobby, picks the count and asks for a public table.
  void FindTable(LobbyDevice& d, const std::string& nick, int players) {
    d.Enter(kOnlineMode, nick);
    ASSERT_TRUE(Until([&] { return d.net().InLobby(); })) << nick;
    d.gm().NumberofplayerSelected(std::to_string(players));
    d.gm().SelectedMode();
    ASSERT_TRUE(Until([&] { return d.net().InRoom(); })) << nick;
  }
};

}  // namespace ys::lobbytest
