// CorvanRaceManager.cpp - the duel's bootstrap, the opponent leaving, the way back.
// Depends on: engine, net, media, prefs, ui, treeduel.
#include "treeduel/CorvanRaceManager.h"

#include "board/GameManager.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "treeduel/DuelInstances.h"
#include "treeduel/DuelNames.h"
#include "treeduel/otherGameManager.h"

namespace ys {

using namespace duel;

// Brings both devices to the same duel scene before the tree base exists. Awake counts this scene
// load, and OnEnable publishes the count as a player property, so Awake has to run first. The
// master client then waits until the others show an equal count and spawns the base, while the
// other client polls for it by name; both paths end in HangUnderTarget and set baseReady_. When
// the opponent leaves, the result screen is shown and the duel is marked over.
CorvanRaceManager::CorvanRaceManager() {
  Expose("ClientSpawn", &CorvanRaceManager::ClientSpawn);
  Expose("ResetToMenu", &CorvanRaceManager::ResetToMenu);
}

CorvanRaceManager* CorvanRaceManager::instance(World& w) {
  auto* d = w.GetService<DuelInstances>();
  return d ? d->raceManager.get() : nullptr;
}

void CorvanRaceManager::Awake() {
  auto& d = world().Service<DuelInstances>();
  if (!d.raceManager) d.raceManager = this;
  const NetRoom* room = Net().CurrentRoom();
  const std::string name = room ? room->Name() : "";
  // The count lives in the world service, so it outlasts this object: a second load in the same
  // room gives 2, while a room with another name starts again at 1.
  if (name != d.room) {
    d.room = name;
    d.sceneLoads = 0;
  }
  loads_ = ++d.sceneLoads;
}

void CorvanRaceManager::OnDestroy() {
  // Only the registered manager clears the entry; destroying a later duplicate leaves the first
  // one in place.
  if (auto* d = world().GetService<DuelInstances>(); d && d->raceManager.get() == this) d->raceManager.reset();
}

void CorvanRaceManager::OnEnable() {
  CreateBase();
  if (!world().Service<Prefs>().HasKey("FirstTime"))
    if (GameObject* panel = FirstTimeInstruction.get()) panel->SetActive(true);
}

void CorvanRaceManager::HangUnderTarget(GameObject& base) {
  GameObject* target = world().Find(kImageTarget);
  if (target) base.transform().SetParent(&target->transform(), false);
  base.transform().localPosition = glm::vec3(0.0f);
  // The base's match controller comes on once the base hangs in its place.
  if (auto* controller = base.GetComponentInChildren<GameManager>(true)) controller->SetEnabled(true);
}

void CorvanRaceManager::CreateBase() {
  NetClient& net = Net();
  if (!net.InRoom()) return;  // the duel starts once both players are in one room
  // Published before the roles split, because the master client compares the other player's value
  // with its own.
  net.LocalPlayer().SetCustomProperties({{kSceneLoadsKey, Value{loads_}}});
  if (!net.IsMasterClient()) {
    Invoke("ClientSpawn", 2);
    return;
  }
  waiting_ = true;
  SpawnWhenBothAreHere();
}

void CorvanRaceManager::OnPlayerPropertiesUpdate(NetPlayer&, const Properties&) { SpawnWhenBothAreHere(); }
void CorvanRaceManager::OnPlayerEnteredRoom(NetPlayer&) { SpawnWhenBothAreHere(); }

void CorvanRaceManager::SpawnWhenBothAreHere() {
  NetClient& net = Net();
  if (!waiting_ || !net.IsMasterClient()) return;
  const auto others = net.PlayerListOthers();
  if (others.empty()) return;
  for (NetPlayer* p : others) {
    int32_t theirs = 0;
    auto it = p->CustomProperties().find(kSceneLoadsKey);
    // A missing, unreadable or different count means the other device is not in this scene yet.
    // After a reload loads_ is 2 here while the other may still show 1; its next property update
    // runs this check again.
    if (it == p->CustomProperties().end() || !ReadValue(it->second, theirs) || theirs != loads_) return;
  }
  // Cleared before the spawn, so later property or join callbacks return early instead of creating
  // a second base.
  waiting_ = false;
  GameObject* base = net.Instantiate(kBaseResource, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), 0);
  if (!base) return;
  HangUnderTarget(*base);
  if (GameObject* cam = ARCam.get()) cam->SetActive(true);
  baseReady_ = true;
}

void CorvanRaceManager::ClientSpawn() {
  GameObject* base = world().Find(kBaseName);
  // The camera goes on at the first attempt, even if the base is not found yet and the search
  // repeats a second later.
  if (GameObject* cam = ARCam.get()) cam->SetActive(true);
  if (!base) {
    Invoke("ClientSpawn", 1);
    return;
  }
  HangUnderTarget(*base);
  baseReady_ = true;
}

void CorvanRaceManager::ResetToMenu() {
  Net().LeaveRoom();
  world().LoadScene(0);
}

void CorvanRaceManager::PlayClip(size_t i) {
  auto* source = GetComponent<AudioSource>();
  if (!source || i >= AudioClipList.size() || !AudioClipList[i]) return;
  source->PlayOneShot(AudioClipList[i]);
}

void CorvanRaceManager::OnPlayerLeftRoom(NetPlayer&) {
  GameObject* canvas2 = Canvas2.get();
  GameObject* screen = canvas2 && canvas2->transform().childCount() > 8 ? canvas2->transform().GetChildObject(8) : nullptr;
  otherGameManager* gm = otherGameManager::instance(world());
  // Read before IsGameOver is set below; otherwise the label would never announce a win by the
  // opponent's leaving.
  const bool over = gm && gm->IsGameOver;
  if (screen && screen->transform().childCount() > 2)
    if (auto* label = screen->transform().GetChildObject(2)->GetComponentInChildren<Text>(true))
      label->text = over ? kOpponentLeft : kOpponentLeftYouWon;
  if (screen) screen->SetActive(true);
  // The one who stays has won: the duel stops here (no more turns, bars or placements).
  if (gm) {
    gm->IsGameOver = true;
    gm->HideTurnLabel();
  }
}

}  // namespace ys
