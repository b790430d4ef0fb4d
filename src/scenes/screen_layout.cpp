// screen_layout.cpp - the landscape places of the board scene's elements, read like a scene
// file: the board's area, the match (seats, prompt, pause control, coins), the start screen
// (top bar, title, panels), the lobby and the coin panels. Landscape places are in canvas
// units of a 1920 x 1080 canvas (wider or taller screens add room at the edges, where the
// corner anchors follow).
// Depends on: ui (placement, RectMask), scenes (names), lobby_panels.h, pause_menu.h.
#include "scenes/screen_layout.h"

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/placement.h"
#include "scenes/lobby_panels.h"
#include "scenes/match_save.h"
#include "scenes/pause_menu.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"

namespace ys {

namespace {

// Columns beside the board in landscape: their centre and width (canvas units).
constexpr float kSideX = 750;
constexpr float kSideWidth = 400;
// The board's area: room for the board (960 units) and a little for its frame.
constexpr float kAreaSide = 980;

// The first object named `name` under `t` (depth first, hidden ones included).
GameObject* Under(Transform* t, const std::string& name) {
  if (!t) return nullptr;
  for (Transform* c : t->children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (GameObject* g = Under(c, name)) return g;
  }
  return nullptr;
}

Place At(glm::vec2 anchor, glm::vec2 offset, float scale = 1, glm::vec2 size = {0, 0}) {
  Place p;
  p.anchor = anchor;
  p.offset = offset;
  p.scale = scale;
  p.size = size;
  return p;
}
Place Centre(glm::vec2 offset, float scale = 1, glm::vec2 size = {0, 0}) { return At({0, 0}, offset, scale, size); }
// Anchored to the top-left, top-right, bottom-left, bottom-right corners of the parent.
Place TopLeft(glm::vec2 offset, float scale = 1) { return At({-1, 1}, offset, scale); }
Place TopRight(glm::vec2 offset, float scale = 1) { return At({1, 1}, offset, scale); }
Place BottomRight(glm::vec2 offset, float scale = 1) { return At({1, -1}, offset, scale); }
// Centred and shrunk to fit the screen's height where it is taller than the screen.
Place Fitted(glm::vec2 offset = {0, 0}, glm::vec2 extent = {0, 0}) {
  Place p;
  p.offset = offset;
  p.fit = true;
  p.extent = extent;
  return p;
}

void Landscape(GameObject* g, const Place& p) {
  if (g) PlaceByOrientation(g, p);
}

// In landscape the lobby's strip (open tables, the wait, the room) stands beside the middle
// panel instead of under it: while a strip shows, the middle panels move to the left half;
// alone, they stay centred.
class SideBySide : public Behaviour {
 public:
  std::vector<Ref<ScreenPlacement>> middle;
  std::vector<Ref<GameObject>> strips;
  float leftX = -440;

  void LateUpdate() override {
    // a strip shows or hides only when something in the World does
    const uint64_t activity = world().activityRevision();
    if (activity == seenActivity_) return;
    seenActivity_ = activity;
    bool strip = false;
    for (const Ref<GameObject>& g : strips) strip = strip || (g && g->activeInHierarchy());
    if (strip == beside_) return;
    beside_ = strip;
    for (const Ref<ScreenPlacement>& m : middle)
      if (ScreenPlacement* p = m.get()) {
        p->landscape.offset.x = strip ? leftX : 0;
        p->Invalidate();
        p->Apply();
      }
  }

 private:
  bool beside_ = false;
  uint64_t seenActivity_ = 0;
};

}  // namespace

GameObject* BuildBoardArea(World& w, Transform* root) {
  // Portrait: the band between the seat rows and under the turn prompt. Landscape: the
  // middle of the screen, the board as high as the screen allows beside the seat columns.
  GameObject* area = sceneui::Element(w, scene::kBoardArea, root, {0, 0}, {1080, 968});
  area->AddComponent<RectMask>();
  Place wide;
  wide.size = {kAreaSide, kAreaSide};
  wide.scale = 1.2f;
  wide.fit = true;
  wide.margin = {kSideWidth + 40, 10};  // the side columns stay free
  Landscape(area, wide);
  return area;
}

void LayOutForScreens(World& w) {
  GameObject* canvas = w.FindAny(scene::kCanvas);
  if (!canvas) return;
  Transform* root = &canvas->transform();

  // --- the match --------------------------------------------------------------------------
  // Seats in the columns beside the board, each by its own corner of the board.
  if (GameObject* list = Under(root, "playerlistobj")) {
    const glm::vec2 seatAt[4] = {{-kSideX, -300}, {-kSideX, 300}, {kSideX, 300}, {kSideX, -300}};
    for (int i = 0; i < 4; ++i)
      Landscape(list->transform().GetChildObject(i), Centre(seatAt[i], 0.95f));
    Landscape(Under(&list->transform(), "rpcpass"), Centre({-kSideX, -110}));
  }
  if (GameObject* hud = Under(root, "HUD")) {
    Transform* ht = &hud->transform();
    // What happens now and whose turn it is: in the left column, between the seats.
    Landscape(Under(ht, scene::kTurnPrompt), Centre({-kSideX, 20}, 1, {kSideWidth, 130}));
    Landscape(Under(ht, "TurnText"), Centre({-kSideX, 120}, 1, {kSideWidth, 44}));
    Landscape(Under(ht, "MatchCoinIcon"), TopLeft({100, -60}));
    Landscape(Under(ht, "MatchCoinText"), TopLeft({291, -60}));
    Landscape(Under(ht, "cheatcodesinglepl"), BottomRight({-150, 70}));
    Landscape(Under(ht, "cheatcodemultipl"), BottomRight({-150, 70}));
  }
  // The pause control: in the right column, between the seats.
  Landscape(Under(root, scene::kPauseButton), Centre({kSideX, 60}));
  // The coin toast rises from the coin counter, wherever the counter is.
  // (the toast is built at (-440, 880) in its holder; the counter goes to TopLeft(100, -60)).
  Landscape(Under(root, "CoinToastHolder"), TopLeft({100 + 440, -60 - 880}));
  Landscape(Under(root, "StoreStatus"), At({0, -1}, {0, 90}, 0.9f));
  // The test panel slides in sideways (its animator moves it across): in landscape it stands
  // higher, inside the screen.
  Landscape(Under(root, scene::kDiePanel), Centre({2600, -250}));

  // --- the start screen -------------------------------------------------------------------
  GameObject* menu = Under(root, "StartScreen");
  if (menu) {
    Transform* mt = &menu->transform();
    Landscape(Under(mt, "Title"), Centre({0, 410}, 0.8f));
    // Top bar: the coins in the top-left corner, the switches and coin panels' buttons in
    // the top-right one, in the order they have in portrait.
    Landscape(Under(mt, "coinIcon"), TopLeft({100, -60}));
    Landscape(Under(mt, "cointxt"), TopLeft({286, -60}));
    const struct { const char* name; float fromRight; } right[] = {
        {"soundbtn", 100}, {"RewardButton", 220}, {"WheelButton", 350}};
    for (const auto& r : right) Landscape(Under(mt, r.name), TopRight({-r.fromRight, -60}));
    // The music and click switches do not fit beside them: they sit under the pause control.
    Landscape(Under(mt, "MusicButton"), Centre({kSideX - 70, -100}));
    Landscape(Under(mt, "SoundButton"), Centre({kSideX + 70, -100}));
    Landscape(Under(mt, "PrivacyPolicyButton"), BottomRight({-200, 60}));
    // "Continue" stands over the title in portrait; beside the panels, it goes to the left
    // column, opposite the music and click switches.
    Landscape(Under(mt, scene::kContinueButton), Centre({-kSideX + 200, -100}, 0.8f));
    Landscape(Under(mt, "WatchAdButton"), At({-1, -1}, {260, 70}, 0.8f));
    // The panels of the start screens: centred under the title, a little smaller.
    std::vector<Ref<ScreenPlacement>> middle;
    for (const char* panel : {"ModePanel", "playerselectionforonlineMultpnl", "colorselectionpnl", "buychipsinfopnl"})
      if (GameObject* g = Under(mt, panel)) middle.emplace_back(PlaceByOrientation(g, Centre({0, -60}, 0.8f)));

    // The lobby: its middle panels beside the strip of tables and rooms (in the right half,
    // under the switches), the status line along the bottom.
    if (GameObject* lobby = Under(mt, scene::kLobby)) {
      Transform* lt = &lobby->transform();
      for (const char* panel : {scene::kNickPanel, scene::kFriendsPanel})
        if (GameObject* g = Under(lt, panel)) middle.emplace_back(PlaceByOrientation(g, Centre({0, -60}, 0.8f)));
      auto* side = lobby->AddComponent<SideBySide>();
      side->middle = middle;
      for (const char* strip : {scene::kRoomsPanel, scene::kWaitPanel, scene::kInRoomPanel})
        if (GameObject* g = Under(lt, strip)) {
          Landscape(g, Centre({470, -320}, 0.8f));
          side->strips.emplace_back(g);
        }
      // The not-full card (its shade covers the whole screen in either orientation).
      if (GameObject* notFull = Under(lt, scene::kNotFullPanel))
        Landscape(Under(&notFull->transform(), "Card"), Centre({0, -40}, 0.85f));
      Landscape(Under(lt, "HostNotice"), Centre({0, 286}, 0.7f));  // between the title and the panels
      Landscape(Under(lt, scene::kStatusLine), At({0, -1}, {0, 40}, 0.85f));
    }
  }
  // The advert button is built with the coin panels when it is not under the start screen.
  if (GameObject* ad = w.FindAny("WatchAdButton"); ad && !ad->GetComponent<ScreenPlacement>())
    Landscape(ad, At({-1, -1}, {260, 70}, 0.8f));

  // --- the coin panels: their frames shrink to the screen's height ------------------------
  for (const char* panel : {"SpinnerPanel", "DailyRewardPanel"})
    if (GameObject* p = w.FindAny(panel)) Landscape(Under(&p->transform(), "Frame"), Fitted());
}

}  // namespace ys
