// audio.h - clips, sources and the listener. Clips are mono float PCM (synthesized at
// start-up). Sources mix into the World's AudioMixer; the host pulls mixed samples from it
// (or nothing plays, with no audio device). With no enabled AudioListener nothing is heard.
// Depends on: engine.
//
// The voices have one clock. While an audio device is attached only Mix advances them, by
// the frames it fills; the first Mix call attaches one by itself (AttachDevice(false) hands
// the clock back, e.g. when the device closes). With no device attached (tests, the
// simulator, offscreen mode) the mixer advances them itself by each frame's unscaled time in
// OnRender (World step 10). Either way a non-looping voice
// ends once its clip has played out, and AudioSource::isPlaying turns false.
//
// Threads: Mix may be called from the device's own thread. The voice list is guarded by a
// mutex held briefly in Mix and in every voice change; everything else (sources, the
// listener count, playLog) belongs to the main thread. Detach the device (stop its callback)
// before the World is destroyed.
//
// Sources: Play starts the source's clip (replacing its previous one), PlayOneShot plays a
// clip on top, Stop ends every voice of the source, Pause holds them, and disabling the
// source stops them. isPlaying reports the clip started by Play, not one-shots. A disabled
// or inactive source does not play (one log line). Volume and mute are read every frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1
  [[nodiscard]] float length() const { return sampleRate ? static_cast<float>(samples.size()) / sampleRate : 0; }
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void Pause();
  void PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
  [[nodiscard]] bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
};

class AudioListener : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Mixes every playing voice; one per World.
class AudioMixer : public WorldService {
 public:
  AudioMixer();
  ~AudioMixer() override;
  // Fills `out` (interleaved stereo float at `rate`) and advances the voices.
  void Mix(float* out, int frames, int rate);
  // The host tells whether a device pulls samples (see the clock rule above).
  void AttachDevice(bool attached);
  [[nodiscard]] bool deviceAttached() const;
  // Advances the voices by `seconds` with no output (what OnRender does without a device).
  void AdvanceSilently(float seconds);
  void OnRender(World& w) override;
  [[nodiscard]] int activeVoices() const;
  // Voices started since the World began, by clip name (tests and the simulator read it).
  [[nodiscard]] const std::vector<std::string>& playLog() const;
  [[nodiscard]] bool listenerEnabled() const;

  // Used by AudioSource / AudioListener.
  struct Voice;
  void StartVoice(const AudioSource* src, std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool oneShot);
  void StopVoices(const AudioSource* src);
  void PauseVoices(const AudioSource* src, bool paused);
  [[nodiscard]] bool Playing(const AudioSource* src) const;
  void ListenerChanged(int delta);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
