// audio.cpp - the World's audio mixer, audio sources and the listener.
// Depends on: engine (services, log, time). See audio.h for the clock and thread rules.
#include "platform/media/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace ys {

struct AudioMixer::Voice {
  const AudioSource* src = nullptr;  // identity only; never read off the main thread
  Ref<AudioSource> ref;              // main thread: volume and mute refresh
  std::shared_ptr<const AudioClip> clip;
  double pos = 0;  // in clip samples
  float volumeScale = 1;
  float gain = 1;  // volumeScale × source volume, 0 when muted
  bool loop = false;
  bool oneShot = false;
  bool paused = false;
};

struct AudioMixer::Impl {
  mutable std::mutex mu;
  std::vector<Voice> voices;
  std::vector<std::string> playLog;  // main thread
  std::atomic<int> listeners{0};
  std::atomic<bool> device{false};
};

namespace {

float GainOf(const AudioSource* s, float scale) {
  if (!s || s->mute) return 0;
  const float v = std::isfinite(s->volume) ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f;
  return v * scale;
}

// Moves a voice on by `samples`; false once a non-looping voice has played out.
bool AdvanceVoice(AudioMixer::Voice& v, double samples) {
  const double n = static_cast<double>(v.clip->samples.size());
  v.pos += samples;
  if (v.pos < n) return true;
  if (!v.loop || n <= 0) return false;
  v.pos = std::fmod(v.pos, n);
  return true;
}

}  // namespace

AudioMixer::AudioMixer() : impl_(std::make_unique<Impl>()) {}
AudioMixer::~AudioMixer() = default;

void AudioMixer::Mix(float* out, int frames, int rate) {
  impl_->device.store(true);  // whoever pulls samples owns the clock from now on
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  if (rate <= 0) return;
  const bool heard = impl_->listeners.load() > 0;
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& voices = impl_->voices;
  for (size_t vi = 0; vi < voices.size();) {
    Voice& v = voices[vi];
    if (v.paused) { ++vi; continue; }
    const double step = static_cast<double>(v.clip->sampleRate) / rate;
    bool alive = true;
    if (!heard || v.gain <= 0) {
      alive = AdvanceVoice(v, step * frames);  // silent, but time still passes
    } else {
      const auto& s = v.clip->samples;
      const size_t n = s.size();
      for (int f = 0; f < frames && alive; ++f) {
        const size_t i = static_cast<size_t>(v.pos);
        const double frac = v.pos - static_cast<double>(i);
        const float a = s[i];
        const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
        const float x = (a + static_cast<float>(frac) * (b - a)) * v.gain;
        out[f * 2] += x;
        out[f * 2 + 1] += x;
        alive = AdvanceVoice(v, step);
      }
    }
    if (alive) ++vi;
    else voices.erase(voices.begin() + static_cast<long>(vi));
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

namespace {

// Moves every playing voice on by `seconds`, dropping those played out (the mixer's lock held).
void AdvanceVoices(std::vector<AudioMixer::Voice>& voices, float seconds) {
  if (!(seconds > 0)) return;
  voices.erase(std::remove_if(voices.begin(), voices.end(),
                              [&](AudioMixer::Voice& v) {
                                return !v.paused && !AdvanceVoice(v, static_cast<double>(seconds) * v.clip->sampleRate);
                              }),
               voices.end());
}

}  // namespace

void AudioMixer::AdvanceSilently(float seconds) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  AdvanceVoices(impl_->voices, seconds);
}

void AudioMixer::OnRender(World& w) {
  // Once a frame: the gains follow the sources, and with no device the voices move on by the
  // frame's time, under one taking of the lock.
  const bool silent = !impl_->device.load();
  std::lock_guard<std::mutex> lock(impl_->mu);
  for (Voice& v : impl_->voices) v.gain = GainOf(v.ref.get(), v.volumeScale);
  if (silent) AdvanceVoices(impl_->voices, w.time().unscaledDeltaTime);
}

void AudioMixer::AttachDevice(bool attached) { impl_->device.store(attached); }
bool AudioMixer::deviceAttached() const { return impl_->device.load(); }

int AudioMixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return static_cast<int>(impl_->voices.size());
}

const std::vector<std::string>& AudioMixer::playLog() const { return impl_->playLog; }
bool AudioMixer::listenerEnabled() const { return impl_->listeners.load() > 0; }
void AudioMixer::ListenerChanged(int delta) { impl_->listeners.fetch_add(delta); }

void AudioMixer::StartVoice(const AudioSource* src, std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                            bool oneShot) {
  if (!clip) return;
  impl_->playLog.push_back(clip->name);
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& voices = impl_->voices;
  if (!oneShot) {
    // A source plays one clip at a time: Play replaces the previous one and resumes the rest.
    voices.erase(std::remove_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.src == src && !v.oneShot; }),
                 voices.end());
    for (Voice& v : voices)
      if (v.src == src) v.paused = false;
  }
  if (clip->samples.empty() || clip->sampleRate <= 0) return;  // nothing to hear: over at once
  Voice v;
  v.src = src;
  v.ref = Ref<AudioSource>(const_cast<AudioSource*>(src));
  v.clip = std::move(clip);
  v.volumeScale = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
  v.gain = GainOf(src, v.volumeScale);
  v.loop = loop && !oneShot;
  v.oneShot = oneShot;
  voices.push_back(std::move(v));
}

void AudioMixer::StopVoices(const AudioSource* src) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& voices = impl_->voices;
  voices.erase(std::remove_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.src == src; }), voices.end());
}

void AudioMixer::PauseVoices(const AudioSource* src, bool paused) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  for (Voice& v : impl_->voices)
    if (v.src == src) v.paused = paused;
}

bool AudioMixer::Playing(const AudioSource* src) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  for (const Voice& v : impl_->voices)
    if (v.src == src && !v.oneShot && !v.paused) return true;
  return false;
}

// --- AudioSource ------------------------------------------------------------------

namespace {
// A source that is not live (inactive object or disabled component) does not play.
bool CanPlay(const AudioSource& s, const char* what) {
  if (s.isActiveAndEnabled()) return true;
  if (s.worldPtr())
    WorldOf(s).log().Warn("audio: {} on {}: the source is disabled or inactive; ignored", what, s.objectName());
  return false;
}
}  // namespace

void AudioSource::Play() {
  if (!CanPlay(*this, "Play")) return;
  if (!clip) {
    WorldOf(*this).log().Debug("audio: Play on {}: no clip", objectName());
    return;
  }
  WorldOf(*this).Service<AudioMixer>().StartVoice(this, clip, 1.0f, loop, false);
}

void AudioSource::Stop() {
  if (!worldPtr()) return;
  if (auto* m = WorldOf(*this).GetService<AudioMixer>()) m->StopVoices(this);
}

void AudioSource::Pause() {
  if (!worldPtr()) return;
  if (auto* m = WorldOf(*this).GetService<AudioMixer>()) m->PauseVoices(this, true);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
  if (!CanPlay(*this, "PlayOneShot")) return;
  if (!c) {
    WorldOf(*this).log().Debug("audio: PlayOneShot on {}: no clip", objectName());
    return;
  }
  WorldOf(*this).Service<AudioMixer>().StartVoice(this, std::move(c), volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
  if (!worldPtr()) return false;
  auto* m = WorldOf(*this).GetService<AudioMixer>();
  return m && m->Playing(this);
}

void AudioSource::OnEnable() {
  WorldOf(*this).Service<AudioMixer>();
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// --- AudioListener ----------------------------------------------------------------

void AudioListener::OnEnable() { WorldOf(*this).Service<AudioMixer>().ListenerChanged(+1); }

void AudioListener::OnDisable() {
  if (auto* m = WorldOf(*this).GetService<AudioMixer>()) m->ListenerChanged(-1);
}

}  // namespace ys
