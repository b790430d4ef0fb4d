// sound_switches.h - the music and click switches' behaviours on two round buttons, shared by
// the start screen and the pause menu.
// Depends on: engine, ui; MusicButton, SoundButton (shell); shell_art.
#pragma once

namespace ys {

class Button;
class MusicButton;
class SoundButton;
class World;

struct SoundSwitches {
  MusicButton* music = nullptr;
  SoundButton* click = nullptr;
};

// Adds the switches' behaviours to the two buttons with their on and off faces (drawn once per
// World: a scene built again, or a second set of switches, finds them among the resources) and
// shows the "on" face until the audio manager reports.
SoundSwitches AddSoundSwitches(World& w, Button& musicButton, Button& clickButton);

}  // namespace ys
