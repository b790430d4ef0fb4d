// shell_scene.h - what the app shell adds to the board scene once it is built: the effect
// clips of SoundControl, the background music, the AudioManager with the click sound and
// the input gate, the music and click-sound toggles on the start screen, pinch zoom on both
// boards, the colour-blind shapes on the tokens, sounds for the start and the end of a
// match, and the test controls (only with --dev).
// Depends on: engine, ui, media, board and shell components, scenes (art, names).
#pragma once
#include "platform/engine/engine.h"

namespace ys {

// Settings of the window game (filled by the app before the scene is built).
class ShellSettings : public WorldService {
 public:
  bool devControls = false;  // the force-six button and the die test panel are reachable
};

// Adds the shell's objects and bindings to the board scene being built.
void AddShellToBoardScene(World& w);

}  // namespace ys
