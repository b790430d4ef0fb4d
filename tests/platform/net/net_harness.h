// net_harness.h - devices (one World each) with a probe behaviour that records every
// network callback and remote call, a networked prefab, and stepping helpers shared by the
// hub and WebSocket tests.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"

namespace nettest {

using namespace ys;

// Records what reaches one device.
class Probe : public NetworkBehaviour, public NetObserved {
 public:
  Probe() {
    Expose("Hit", &Probe::Hit);
    Expose("Ping", &Probe::Ping);
  }
  std::vector<std::string> events;
  std::vector<RoomInfo> rooms;
  std::string lastReason;
  std::vector<std::string> calls;  // "Hit n s from sender"
  bool hitBeforeReturn = false;
  float streamed = 0;          // written by the view's owner, read by the others
  int streamsRead = 0;
  Properties lastChanged;

  void Hit(int32_t n, std::string s) { calls.push_back(fmt::format("Hit {} {} from {}", n, s, Net().CurrentRpcSender())); }
  void Ping() { calls.push_back(fmt::format("Ping from {}", Net().CurrentRpcSender())); }

  void OnConnectedToMaster() override { events.push_back("connected"); }
  void OnJoinedLobby() override { events.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& r) override {
    rooms = r;
    events.push_back("roomlist");
  }
  void OnCreatedRoom() override { events.push_back(fmt::format("created {}", Net().PlayerList().size())); }
  void OnCreateRoomFailed(const std::string& why) override { events.push_back("create failed"); lastReason = why; }
  void OnJoinedRoom() override { events.push_back(fmt::format("joined {}", Net().LocalPlayer().ActorNumber())); }
  void OnJoinRoomFailed(const std::string& why) override { events.push_back("join failed"); lastReason = why; }
  void OnJoinRandomFailed(const std::string& why) override { events.push_back("random failed"); lastReason = why; }
  void OnPlayerEnteredRoom(NetPlayer& p) override { events.push_back(fmt::format("entered {}", p.ActorNumber())); }
  void OnPlayerLeftRoom(NetPlayer& p) override {
    events.push_back(fmt::format("left {} master {}", p.ActorNumber(), Net().IsMasterClient()));
  }
  void OnPlayerPropertiesUpdate(NetPlayer& p, const Properties& c) override {
    events.push_back(fmt::format("props {}", p.ActorNumber()));
    lastChanged = c;
  }
  void OnRoomPropertiesUpdate(const Properties& c) override {
    events.push_back("roomprops");
    lastChanged = c;
  }
  void OnMasterClientSwitched(NetPlayer& p) override { events.push_back(fmt::format("master {}", p.ActorNumber())); }
  void OnDisconnected(const std::string& why) override {
    events.push_back("disconnected");
    lastReason = why;
  }
  void OnLeftRoom() override { events.push_back("leftroom"); }
  void OnPlayerActivityChanged(NetPlayer& p) override {
    events.push_back(fmt::format("activity {} {}", p.ActorNumber(), p.IsInactive() ? "inactive" : "active"));
  }
  void OnSerializeView(NetStream& s, bool writing) override {
    if (writing) s.SendNext(streamed);
    else if (s.Serialize(streamed)) ++streamsRead;
  }

  [[nodiscard]] bool Has(const std::string& e) const {
    for (auto& x : events)
      if (x == e) return true;
    return false;
  }
  [[nodiscard]] int IndexOf(const std::string& e) const {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == e) return static_cast<int>(i);
    return -1;
  }
};

// The instantiated prefab's behaviour: counts the pings peers send it.
class Token : public NetworkBehaviour {
 public:
  Token() { Expose("Ping", &Token::Ping); }
  int pings = 0;
  void Ping() { ++pings; }
};

// A plain behaviour beside it whose operation is for a button of this device only.
class TokenButton : public Behaviour {
 public:
  TokenButton() { Expose("Quit", &TokenButton::Quit); }
  int quits = 0;
  void Quit() { ++quits; }
};

struct Device {
  std::unique_ptr<World> world;
  Probe* probe = nullptr;
  NetworkView* view = nullptr;
  NetClient* net = nullptr;

  explicit Device(uint64_t seed) {
    world = std::make_unique<World>(WorldDef{seed});
    world->log().Capture(true);
    world->resources().RegisterPrefab("Token", [](World& w) {
      GameObject* g = w.CreateGameObject("Token");
      g->AddComponent<NetworkView>();
      g->AddComponent<Token>();
      g->AddComponent<TokenButton>();
      GameObject* child = w.CreateGameObject("Arm", &g->transform());
      child->AddComponent<NetworkView>();
      return g;
    });
    GameObject* g = world->CreateGameObject("Lobby");
    view = g->AddComponent<NetworkView>();
    view->viewID = 1;  // a scene view: the same id on every device
    probe = g->AddComponent<Probe>();
    view->ObservedComponents.push_back(Ref<Behaviour>(probe));
    net = &NetClientOf(*world);
  }
  GameObject* FindToken() const { return world->Find("Token(Clone)"); }
};

// Steps every device one frame per round until `done` holds or `rounds` have run.
// `tick` advances the clock between rounds (simulated or real).
struct Stepper {
  std::vector<Device*> devices;
  std::function<void()> tick;
  bool StepUntil(const std::function<bool()>& done, int rounds = 600) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      Round();
    }
    return done();
  }
  void Round() {
    if (tick) tick();
    for (Device* d : devices) d->world->Step(1.0f / 60);
  }
  void Rounds(int n) {
    for (int i = 0; i < n; ++i) Round();
  }
};

// The common scenario over any transport (see hub_test.cpp and ws_test.cpp).
void RunRoomScenario(const std::function<void(NetClient&)>& configure, Stepper& st, std::vector<Device*> dev);

}  // namespace nettest
