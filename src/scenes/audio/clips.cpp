// clips.cpp - additive and noise synthesis of the game's sounds into mono float clips.
// Depends on: media/audio.h, engine (Resources, Random for nothing: a local generator keeps
// the clips identical on every run).
#include "scenes/audio/clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace ys::audio {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// A small deterministic noise source (xorshift), so clips never depend on the World's seed.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;  // -1..1
  }
};

// Builds one clip of `seconds` length.
struct Synth {
  int rate;
  std::vector<float> buf;
  Synth(int sampleRate, float seconds)
      : rate(sampleRate), buf(static_cast<size_t>(std::max(1.0f, seconds * sampleRate)), 0.0f) {}

  [[nodiscard]] float seconds() const { return static_cast<float>(buf.size()) / rate; }

  // A sine-ish tone from t0 for `dur` s, frequency sliding f0 -> f1, with a soft attack and
  // an exponential decay; `harm` adds odd harmonics for a brighter, rounder timbre.
  void Tone(float t0, float dur, float f0, float f1, float amp, float decay, float harm = 0.0f, float attack = 0.004f) {
    const size_t a = static_cast<size_t>(std::max(0.0f, t0) * rate);
    const size_t n = static_cast<size_t>(dur * rate);
    float phase = 0;
    for (size_t i = 0; i < n && a + i < buf.size(); ++i) {
      const float t = static_cast<float>(i) / rate;
      const float f = f0 + (f1 - f0) * (t / dur);
      phase += kTwoPi * f / rate;
      float env = std::exp(-t * decay);
      if (t < attack) env *= t / attack;
      const float tail = std::min(1.0f, (dur - t) * 200.0f);  // no click at the end
      float v = std::sin(phase) + harm * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 8);
      buf[a + i] += amp * env * tail * v;
    }
  }

  // A burst of noise through a one-pole band (low-passed minus a slower low-pass).
  void NoiseBurst(float t0, float dur, float amp, float decay, float bright, Noise& rng) {
    const size_t a = static_cast<size_t>(std::max(0.0f, t0) * rate);
    const size_t n = static_cast<size_t>(dur * rate);
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < n && a + i < buf.size(); ++i) {
      const float t = static_cast<float>(i) / rate;
      const float x = rng.next();
      lp += bright * (x - lp);
      lp2 += 0.02f * (lp - lp2);
      const float tail = std::min(1.0f, (dur - t) * 300.0f);
      buf[a + i] += amp * std::exp(-t * decay) * tail * (lp - lp2);
    }
  }

  // Scales the peak to `peak` and fades both ends by a few milliseconds.
  Clip Finish(const std::string& name, float peak = 0.8f) {
    float m = 0;
    for (float v : buf) m = std::max(m, std::fabs(v));
    const float g = m > 0 ? peak / m : 0;
    const size_t fade = std::min(buf.size() / 2, static_cast<size_t>(rate * 0.003f));
    for (size_t i = 0; i < buf.size(); ++i) {
      float v = buf[i] * g;
      if (i < fade) v *= static_cast<float>(i) / fade;
      if (buf.size() - i <= fade) v *= static_cast<float>(buf.size() - i) / fade;
      buf[i] = v;
    }
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = rate;
    c->samples = std::move(buf);
    return c;
  }
};

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// The die shaken in a cupped hand: a dozen uneven knocks, each a woody click.
Clip DiceRattle(int rate) {
  Synth s(rate, 0.55f);
  Noise rng(0x5eed01);
  float t = 0.0f;
  for (int i = 0; i < 13 && t < 0.5f; ++i) {
    const float amp = 0.5f + 0.5f * std::fabs(rng.next());
    s.NoiseBurst(t, 0.03f, amp, 140.0f, 0.6f, rng);
    s.Tone(t, 0.04f, 1100 + 500 * rng.next(), 900, 0.35f * amp, 90.0f, 0.4f, 0.001f);
    t += 0.025f + 0.025f * std::fabs(rng.next());
  }
  return s.Finish("dice_rattle", 0.75f);
}

Clip Tap(int rate) {
  Synth s(rate, 0.12f);
  Noise rng(0x7a9);
  s.Tone(0, 0.12f, Note(12), Note(10), 0.8f, 38.0f, 0.3f, 0.002f);
  s.NoiseBurst(0, 0.01f, 0.3f, 400.0f, 0.8f, rng);
  return s.Finish("token_tap", 0.7f);
}

Clip Step(int rate) {
  Synth s(rate, 0.07f);
  s.Tone(0, 0.07f, Note(7), Note(5), 0.8f, 60.0f, 0.2f, 0.002f);
  return s.Finish("token_step", 0.45f);
}

// A falling bonk with a thump under it.
Clip Capture(int rate) {
  Synth s(rate, 0.45f);
  Noise rng(0xca97);
  s.Tone(0, 0.42f, 620, 140, 0.9f, 7.0f, 0.8f, 0.003f);
  s.Tone(0.02f, 0.3f, 310, 90, 0.5f, 9.0f, 0.0f);
  s.NoiseBurst(0, 0.08f, 0.6f, 45.0f, 0.3f, rng);
  return s.Finish("capture", 0.8f);
}

Clip TurnPass(int rate) {
  Synth s(rate, 0.42f);
  s.Tone(0.00f, 0.30f, Note(7), Note(7), 0.6f, 9.0f, 0.2f);
  s.Tone(0.11f, 0.30f, Note(12), Note(12), 0.6f, 8.0f, 0.2f);
  return s.Finish("turn_pass", 0.55f);
}

Clip TokenHome(int rate) {
  Synth s(rate, 0.6f);
  const int notes[] = {3, 7, 10, 15};
  for (int i = 0; i < 4; ++i) s.Tone(0.07f * i, 0.45f, Note(notes[i]), Note(notes[i]), 0.5f, 6.0f, 0.25f);
  return s.Finish("token_home", 0.6f);
}

// A bright rising arpeggio ending on a held major chord.
Clip Win(int rate) {
  Synth s(rate, 1.6f);
  const int arp[] = {3, 7, 10, 15, 19, 22};
  for (int i = 0; i < 6; ++i) s.Tone(0.09f * i, 0.35f, Note(arp[i]), Note(arp[i]), 0.5f, 7.0f, 0.3f);
  for (int n : {15, 19, 22, 27}) s.Tone(0.58f, 1.0f, Note(n), Note(n), 0.35f, 2.5f, 0.25f, 0.02f);
  return s.Finish("win", 0.8f);
}

// A slow falling minor line.
Clip GameOver(int rate) {
  Synth s(rate, 1.5f);
  const int line[] = {10, 6, 3, -2};
  for (int i = 0; i < 4; ++i) s.Tone(0.25f * i, 0.5f, Note(line[i]), Note(line[i]) * 0.99f, 0.55f, 3.5f, 0.5f, 0.01f);
  s.Tone(1.0f, 0.5f, Note(-14), Note(-14), 0.4f, 4.0f, 0.6f, 0.01f);
  return s.Finish("game_over", 0.75f);
}

Clip Click(int rate) {
  Synth s(rate, 0.04f);
  Noise rng(0xc11c);
  s.Tone(0, 0.04f, 2200, 1800, 0.7f, 120.0f, 0.0f, 0.0005f);
  s.NoiseBurst(0, 0.006f, 0.4f, 600.0f, 0.9f, rng);
  return s.Finish("click", 0.55f);
}

Clip HomeJingle(int rate) {
  Synth s(rate, 0.9f);
  const int notes[] = {-2, 3, 7, 10};
  for (int i = 0; i < 4; ++i) s.Tone(0.12f * i, 0.45f, Note(notes[i]), Note(notes[i]), 0.5f, 5.0f, 0.3f);
  return s.Finish("home_jingle", 0.6f);
}

Clip GameStart(int rate) {
  Synth s(rate, 0.5f);
  s.Tone(0, 0.45f, 300, 900, 0.6f, 4.0f, 0.4f, 0.01f);
  s.Tone(0.25f, 0.25f, Note(10), Note(10), 0.4f, 8.0f, 0.2f);
  return s.Finish("game_start", 0.6f);
}

// Four bars at 104 beats a minute: a soft bass on each beat, a chord pad per bar and a
// plucked motif; the last bar leads back into the first so the loop is seamless.
Clip MusicLoop(int rate) {
  const float beat = 60.0f / 104.0f;
  Synth s(rate, beat * 16);
  // Bars: C, A minor, F, G (semitones from A4 of the chord roots, one octave down).
  const int roots[] = {-9, -12, -16, -14};
  const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
  const int motif[8] = {0, 2, 1, 2, 0, 1, 2, 1};  // chord tone per half beat
  for (int bar = 0; bar < 4; ++bar) {
    const float t0 = bar * 4 * beat;
    for (int b = 0; b < 4; ++b)
      s.Tone(t0 + b * beat, beat * 0.9f, Note(roots[bar] - 12), Note(roots[bar] - 12), 0.35f, 3.0f, 0.5f, 0.01f);
    for (int k = 0; k < 3; ++k)
      s.Tone(t0, 4 * beat, Note(chords[bar][k]), Note(chords[bar][k]), 0.08f, 0.35f, 0.0f, 0.25f);
    for (int h = 0; h < 8; ++h) {
      if (h == 7 && bar == 3) continue;  // a breath before the loop returns
      const int n = chords[bar][motif[h]] + 12;
      s.Tone(t0 + h * beat / 2, beat * 0.45f, Note(n), Note(n), 0.16f, 9.0f, 0.15f, 0.003f);
    }
  }
  return s.Finish("music_loop", 0.5f);
}

}  // namespace

GameClips SynthesizeClips(int sampleRate) {
  const int r = sampleRate > 0 ? sampleRate : 22050;
  GameClips c;
  c.homePage = HomeJingle(r);
  c.gameStart = GameStart(r);
  c.tap = Tap(r);
  c.tokenHome = TokenHome(r);
  c.step = Step(r);
  c.capture = Capture(r);
  c.gameOver = GameOver(r);
  c.win = Win(r);
  c.turnPass = TurnPass(r);
  c.diceRattle = DiceRattle(r);
  c.click = Click(r);
  c.music = MusicLoop(r);
  return c;
}

std::vector<Clip> SoundControlList(const GameClips& c) {
  return {c.click, c.homePage, c.gameStart, c.tap, c.tokenHome, c.step,
          c.capture, c.gameOver, c.win, c.turnPass, c.diceRattle};
}

namespace {
// Holds the World's clips once they are made.
struct ClipCache : WorldService {
  GameClips clips;
  bool made = false;
};
}  // namespace

const GameClips& LoadGameClips(World& world) {
  ClipCache& cache = world.Service<ClipCache>();
  if (!cache.made) {
    // The samples never change once made, so every World of the process shares one set
    // (tests and the simulator make many Worlds).
    static const GameClips shared = SynthesizeClips();
    cache.clips = shared;
    cache.made = true;
    const GameClips& c = cache.clips;
    for (const Clip& clip : {c.homePage, c.gameStart, c.tap, c.tokenHome, c.step, c.capture, c.gameOver, c.win,
                             c.turnPass, c.diceRattle, c.click, c.music})
      world.resources().Add<const AudioClip>(clip->name, clip);
  }
  return cache.clips;
}

}  // namespace ys::audio
