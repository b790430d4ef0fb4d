// CorvanRaceManager.h - sets the tree duel up on both devices: the master client spawns the
// tree base and hangs it under the image target, the other client adopts it once it has
// arrived (trying every second), the AR camera is switched on, the first-time instructions
// are shown, an opponent who leaves is reported, and the menu is reached again.
// Depends on: engine, net, media (audio), prefs, treeduel.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/audio.h"
#include "platform/net/network_view.h"

namespace ys {

class CorvanRaceManager : public NetworkBehaviour {
 public:
  CorvanRaceManager();
  [[nodiscard]] static CorvanRaceManager* instance(World& w);

  Ref<GameObject> ARCam;
  std::vector<std::shared_ptr<const AudioClip>> AudioClipList;  // 0 confirm, 1 win, 2 loss
  Ref<GameObject> FirstTimeInstruction;
  Ref<GameObject> Canvas2;  // child 7 turn label, child 8 result screen (child 2 its label)

  void CreateBase();
  void ClientSpawn();
  void ResetToMenu();
  // Plays clip `i` of the list through this object's audio source.
  void PlayClip(size_t i);
  // The spawn of the base has happened here (master) or it has been adopted (other client).
  [[nodiscard]] bool baseReady() const { return baseReady_; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnPlayerLeftRoom(NetPlayer& player) override;
  void OnPlayerPropertiesUpdate(NetPlayer& player, const Properties& changed) override;
  void OnPlayerEnteredRoom(NetPlayer& player) override;

  // The player property each device sets when its duel scene is up: how many times this
  // device has loaded the duel scene in this room. The master client spawns the base once the other
  // device shows the same count, so the base never arrives while that device is still in
  // the scene before (where it would be thrown away with it).
  static constexpr const char* kSceneLoadsKey = "duelLoads";

 private:
  void HangUnderTarget(GameObject& base);
  void SpawnWhenBothAreHere();
  bool baseReady_ = false;
  bool waiting_ = false;
  int32_t loads_ = 0;
};

}  // namespace ys
