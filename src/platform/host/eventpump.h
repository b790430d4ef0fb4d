// eventpump.h - SDL events into a World's Input, Screen and focused InputField (internal
// to the host). Depends on: SDL2, input, ui, host/screencoords.h.
#pragma once
#include <SDL.h>

#include "platform/host/screencoords.h"

namespace ys {

class World;

class EventPump {
 public:
  // Window size in points and output size in pixels, for coordinate conversion.
  void SetSizes(glm::ivec2 window, glm::ivec2 output) {
    window_ = window;
    output_ = output;
  }
  // Hands one event to the World. True when the event asks to close the program.
  bool Handle(World& world, const SDL_Event& e);

 private:
  glm::ivec2 window_{1, 1}, output_{1, 1};
  FingerIds fingers_;
};

}  // namespace ys
