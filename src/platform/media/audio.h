// audio.h - clips, sources and the listener. Clips are mono float PCM (synthesized at
// start-up). Sources mix into the World's AudioMixer; the host pulls mixed samples from it
// (or nothing plays, with no audio device). With no enabled AudioListener nothing is heard.
// Depends on: engine.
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
  [[nodiscard]] int activeVoices() const;
  // Voices started since the World began, by clip name (tests and the simulator read it).
  [[nodiscard]] const std::vector<std::string>& playLog() const;
  [[nodiscard]] bool listenerEnabled() const;

  // Used by AudioSource / AudioListener.
  struct Voice;
  void StartVoice(const AudioSource* src, std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool oneShot);
  void StopVoices(const AudioSource* src);
  [[nodiscard]] bool Playing(const AudioSource* src) const;
  void ListenerChanged(int delta);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
