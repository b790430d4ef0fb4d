// audioout.cpp - the SDL audio device, fed with queued samples.
// Depends on: SDL2, media/audio.h.
#include "platform/host/audioout.h"

#include <SDL.h>

#include <algorithm>

#include "platform/host/sdlsession.h"
#include "platform/media/audio.h"

namespace ys {

constexpr int kChannels = 2;
constexpr int kTargetFrames = AudioOut::kRate * 60 / 1000;  // 60 ms queued
constexpr int kChunk = 4096;

std::unique_ptr<AudioOut> AudioOut::Open(std::string* reason) {
  std::unique_ptr<AudioOut> out(new AudioOut());
  QuietStderr quiet;  // with no sound card the libraries below SDL complain at length
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (reason) *reason = SDL_GetError();
    return nullptr;
  }
  out->subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = nullptr;  // queued: the main loop pushes samples
  SDL_AudioSpec have{};
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) {
    if (reason) *reason = SDL_GetError();
    return nullptr;  // the destructor releases the subsystem
  }
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Feed(AudioMixer& mixer) {
  const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * kChannels));
  int need = kTargetFrames - queued;
  while (need > 0) {
    const int n = std::min(need, kChunk);
    buffer_.assign(static_cast<size_t>(n) * kChannels, 0.0f);
    mixer.Mix(buffer_.data(), n, kRate);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
    need -= n;
  }
}

}  // namespace ys
