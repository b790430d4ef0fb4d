// store_status.h - the line that tells the player when saved values are not being saved:
// a full disk (changes are held until there is room), a store that can be read but not
// changed, a store that could not be opened at all. Hidden while everything is saved.
// Depends on: engine, ui, prefs.
#pragma once
#include <string>

#include "platform/engine/engine.h"
#include "platform/prefs/prefs.h"

namespace ys {

class Text;

// The player's words for a store's status; empty while every change is saved.
[[nodiscard]] std::string StoreStatusText(const Prefs::Status& s);

// Keeps `bar` shown with the status text while the World's store is not saving.
class StoreStatusLine : public Behaviour {
 public:
  Ref<GameObject> bar;
  Ref<Text> text;
  void Start() override { Refresh(); }
  void LateUpdate() override { Refresh(); }

 private:
  void Refresh();
};

// The status line low on the canvas `root`, clear of the menu and the advert button;
// drawn over what comes before it.
GameObject* BuildStoreStatusLine(World& w, Transform* root);

}  // namespace ys
