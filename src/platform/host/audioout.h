// audioout.h - sound out of a World's AudioMixer: an SDL audio device fed from the main
// loop (queued audio, so mixing stays on the game's thread). With no device the mixer
// advances its voices by itself (see audio.h).
// Depends on: media/audio.h; SDL2 inside audioout.cpp only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ys {

class AudioMixer;

class AudioOut {
 public:
  static constexpr int kRate = 44100;
  // Opens the default output device; nullptr with `reason` set when there is none.
  static std::unique_ptr<AudioOut> Open(std::string* reason);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;
  // Tops the device's queue up to about 60 ms of mixed sound.
  void Feed(AudioMixer& mixer);

 private:
  AudioOut() = default;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::vector<float> buffer_;
};

}  // namespace ys
