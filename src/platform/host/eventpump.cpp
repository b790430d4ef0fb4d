// eventpump.cpp - mouse, touch, keys and text from SDL into the engine's Input.
// Depends on: SDL2, input, ui.
#include "platform/host/eventpump.h"

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"

namespace ys {
namespace {

// Leaves `out` untouched when it returns false, so a caller may read it only after true. Several
// SDL keys can share one engine key: the keypad's Enter and the main Return both come out as
// Key::Return.
bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_AC_BACK: out = Key::Escape; return true;  // the phone's back key
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_LCTRL: out = Key::LeftControl; return true;
    case SDLK_RCTRL: out = Key::RightControl; return true;
    default: return false;
  }
}

// SDL numbers buttons from 1 (left, middle, right); the engine uses 0 left, 1 right, 2 middle.
int MapButton(Uint8 b) {
  // SDL's right button is 3 and its middle one 2, so 3 becomes 1 while 2 stays 2. Extra side
  // buttons give -1, which Handle drops.
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

// True means the user asked to close the program; every other event, handled or not, gives false.
// The Input service is created here if the World has none yet.
bool EventPump::Handle(World& world, const SDL_Event& e) {
  Input& in = world.Service<Input>();
  switch (e.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) world.SetPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) world.SetPaused(false);
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      world.SetPaused(true);
      return false;
    case SDL_APP_DIDENTERFOREGROUND:
      world.SetPaused(false);
      return false;
    case SDL_MOUSEMOTION:
      // SDL also makes up mouse events from touches; letting them through would report one finger
      // twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // fingers arrive as touches
      in.InjectMouseMove(WindowPointToScreen({e.motion.x, e.motion.y}, window_, output_));
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      const int b = MapButton(e.button.button);
      if (b < 0) return false;
      // The position goes in before the button, so a click counts where it happened even if no
      // motion event came first.
      in.InjectMouseMove(WindowPointToScreen({e.button.x, e.button.y}, window_, output_));
      in.InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return false;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      in.InjectScroll(e.wheel.preciseY);
      return false;
    case SDL_FINGERDOWN: {
      const int id = fingers_.Acquire(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window (0 to 1), not pixels, so this
      // conversion needs only the output, unlike the mouse's.
      in.InjectTouch(id, TouchPhase::Began, TouchToScreen({e.tfinger.x, e.tfinger.y}, output_));
      return false;
    }
    case SDL_FINGERMOTION: {
      const int id = fingers_.Find(e.tfinger.fingerId);
      // A negative id means the finger isn't being tracked, and its movement is dropped.
      if (id >= 0) in.InjectTouch(id, TouchPhase::Moved, TouchToScreen({e.tfinger.x, e.tfinger.y}, output_));
      return false;
    }
    case SDL_FINGERUP: {
      const int id = fingers_.Release(e.tfinger.fingerId);
      if (id >= 0) in.InjectTouch(id, TouchPhase::Ended, TouchToScreen({e.tfinger.x, e.tfinger.y}, output_));
      return false;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // The event system deletes on the key going down; a held key repeats here.
      if (down && e.key.repeat != 0 && e.key.keysym.sym == SDLK_BACKSPACE)
        if (InputField* f = UiService::FocusedInputField(world)) f->Backspace();
      Key k;
      // Repeats are skipped, so a held key gives one press and one release. The test order
      // matters: `k` has no value until MapKey returns true.
      if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, k)) in.InjectKey(k, down);
      return false;
    }
    case SDL_TEXTINPUT:
      // Typed characters come from this event, not from key presses, because SDL has already
      // applied the keyboard layout and any input method. Without a focused field the text is
      // dropped.
      if (InputField* f = UiService::FocusedInputField(world)) f->AppendText(e.text.text);
      return false;
    default:
      return false;
  }
}

}  // namespace ys
