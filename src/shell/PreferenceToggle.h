// PreferenceToggle.h - what the music and sound toggles and the background music share: one
// of the AudioManager's two preferences (click sound or music), the subscription to its
// change event that a component holds while it is enabled, and, for the toggle buttons, the
// press that goes through the input gate and the on/off picture.
// Depends on: engine, coins/Signal.h, media (Sprite), shell/AudioManager.h, ui (Button, Image).
#pragma once
#include <functional>
#include <memory>

#include "coins/Signal.h"
#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

class Button;
class Image;

enum class Preference { Sound, Music };

class PreferenceToggle {
 public:
  explicit PreferenceToggle(Preference p) : pref_(p) {}

  // Subscribes the owner's handler to the preference's change event. An earlier subscription
  // is left first, so enabling twice never calls the handler twice; a destroyed owner is
  // never called.
  template <class T> void Listen(T& owner, void (T::*handler)(bool)) {
    World& w = owner.world();
    Leave(w);
    token_ = Event(w).AddListener([self = Ref<T>(&owner), handler](bool on) {
      if (T* o = self.get()) (o->*handler)(on);
    });
    subscribed_ = true;
  }
  // Listen, then hand the handler the scene-wide AudioManager's current flag (when there is
  // one), so a button shows the right picture as soon as it is enabled.
  template <class T> void ListenAndShow(T& owner, void (T::*handler)(bool)) {
    Listen(owner, handler);
    bool on = true;
    if (Current(owner.world(), on)) (owner.*handler)(on);
  }
  // Leaves the change event (nothing when not subscribed).
  void Leave(World& w);
  [[nodiscard]] bool listening() const { return subscribed_; }

  // A press of the owner's button calls its OnClick (nothing without a button).
  template <class T> static void BindPress(Button* button, T& owner) {
    if (button) AddPressListener(*button, [self = Ref<T>(&owner)] {
      if (T* o = self.get()) o->OnClick();
    });
  }
  // A press: nothing while interface input is blocked; otherwise restart the half-second
  // block, play the click (heard only when the click sound was on before this press), then
  // toggle the preference.
  void Press(World& w) const;
  // Puts the on or off picture on the button's image.
  static void ShowFace(const Ref<Image>& image, bool on, const std::shared_ptr<Sprite>& onSprite,
                       const std::shared_ptr<Sprite>& offSprite);

  [[nodiscard]] Preference preference() const { return pref_; }
  // The preference's change event of the World.
  [[nodiscard]] Signal<bool>& Event(World& w) const;
  // The scene-wide AudioManager's flag into `on`; false when the scene has no manager.
  [[nodiscard]] bool Current(World& w, bool& on) const;

 private:
  static void AddPressListener(Button& button, std::function<void()> fn);

  Preference pref_;
  Signal<bool>::Token token_ = 0;
  bool subscribed_ = false;
};

}  // namespace ys
