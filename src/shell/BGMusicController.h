// BGMusicController.h - the background music: its clip plays on this object's audio source
// (the source starts it when the scene loads); switching music off stops it at once, and
// switching it on again leaves it silent until the scene is loaded anew.
// Depends on: engine, media/audio.h, shell/PreferenceToggle.h (the music event).
#pragma once
#include "platform/engine/engine.h"
#include "shell/PreferenceToggle.h"

namespace ys {

class BGMusicController;

// The scene-wide music controller of one World (what the game calls its shared instance).
class BGMusicShared : public WorldService {
 public:
  Ref<BGMusicController> instance;
};

class BGMusicController : public Behaviour {
 public:
  BGMusicController();

  // The World's scene-wide controller, or nullptr.
  static BGMusicController* instance(World& w) { return w.Service<BGMusicShared>().instance.get(); }

  // Scheduled 0.2 s after enabling; the source itself starts the music, so it does nothing.
  void StartBGMusic();
  void StopBGMusic();
  // Music preference handler: off stops the music; on does nothing.
  void OnMusicStatusChanged(bool enabled);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  PreferenceToggle music_{Preference::Music};
};

}  // namespace ys
