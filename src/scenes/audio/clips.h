// clips.h - the game's sounds, synthesized at start-up (no sound files): the die rattle,
// token tap, step, capture, turn pass, token home, win, game over, button click, the home
// jingle, the match-start sweep and a short background music loop.
// Depends on: media/audio.h (AudioClip), engine (Resources).
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/audio.h"

namespace ys::audio {

using Clip = std::shared_ptr<const AudioClip>;

struct GameClips {
  Clip homePage, gameStart, tap, tokenHome, step, capture, gameOver, win, turnPass, diceRattle;
  Clip click;  // the interface click
  Clip music;  // loops
};

// Synthesizes every clip (deterministic: the same samples on every run).
[[nodiscard]] GameClips SynthesizeClips(int sampleRate = 22050);

// The effect list of SoundControl by index: 0 tap, 1 home jingle, 2 match start, 3 token
// tap, 4 token home (played by no operation), 5 step, 6 capture, 7 game over, 8 win,
// 9 turn pass, 10 die rattle.
[[nodiscard]] std::vector<Clip> SoundControlList(const GameClips& c);

// Registers every clip in the World's resources under its name ("dice_rattle", "click",
// "music_loop", ...) and returns them. Clips made once per World are reused.
const GameClips& LoadGameClips(World& world);

}  // namespace ys::audio
