// store_status.cpp - the saved-values status line. Depends on: store_status.h, scene_ui.
#include "scenes/store_status.h"

#include "scenes/scene_ui.h"

namespace ys {

std::string StoreStatusText(const Prefs::Status& s) {
  switch (s.state) {
    case Prefs::State::Saving: return {};
    // An empty text is the signal on which Refresh hides the bar.
    case Prefs::State::Holding:
      // A full disk takes precedence, and the store's own reason is then left out.
      if (s.diskFull) return "Cannot save: the disk is full";
      return "Cannot save: " + s.reason + "; trying again";
    case Prefs::State::ReadOnly: return "Changes will not be kept: " + s.reason;
    case Prefs::State::Unopened: return "Cannot open the saved data (" + s.reason + "); changes will not be kept";
  }
  return {};
}

void StoreStatusLine::Refresh() {
  // Without a Prefs service the line stays empty, so the bar is hidden.
  const Prefs* prefs = world().GetService<Prefs>();
  const std::string line = prefs ? StoreStatusText(prefs->status()) : std::string();
  // Refresh runs every frame from LateUpdate, so the text is written only when it differs.
  if (Text* t = text.get(); t && t->text != line) t->text = line;
  // The two flags are equal only when the bar is in the wrong state: active with no text, or
  // inactive with text to show. Otherwise SetActive is not called.
  if (GameObject* b = bar.get(); b && b->activeSelf() == line.empty()) b->SetActive(!line.empty());
}

GameObject* BuildStoreStatusLine(World& w, Transform* root) {
  using namespace sceneui;
  // The holder stays active so its behaviour runs while the bar is hidden.
  GameObject* holder = Element(w, "StoreStatus", root, {0, -720}, {1060, 130});
  GameObject* bar = ImageElement(w, "Bar", &holder->transform(), {0, 0}, {1060, 130}, nullptr,
                                 Color{0.55f, 0.10f, 0.10f, 0.92f});
  Text* text = Label(w, "Text", &bar->transform(), {0, 0}, {1030, 120}, "", 28, kPaper, true);
  auto* line = holder->AddComponent<StoreStatusLine>();
  line->bar = bar;
  line->text = text;
  // Hidden until the first Refresh finds something to report.
  bar->SetActive(false);
  return holder;
}

}  // namespace ys
