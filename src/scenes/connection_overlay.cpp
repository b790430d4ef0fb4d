// connection_overlay.cpp - the reconnecting line and the match-over card. Depends on:
// connection_overlay.h, scene_ui, art.
#include "scenes/connection_overlay.h"

#include "online/ConnectionWatch.h"
#include "online/OnlineSeats.h"
#include "scenes/art/game_art.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"

namespace ys {

void AddConnectionWatchToBoardScene(World& w) {
  using namespace sceneui;
  GameObject* canvas = w.Find(scene::kCanvas);
  if (!canvas) return;
  const GameArt& art = LoadGameArt(w);
  // The holder stays active so the watch runs while both screens are hidden.
  GameObject* holder = Stretched(w, scene::kConnectionWatch, &canvas->transform());
  auto* watch = holder->AddComponent<ConnectionWatch>();
  // The colour a player chooses in a board room reaches the room from here (always running).
  holder->AddComponent<ColourClaim>();

  // The line: across the middle of the board, where the player looks; it takes no taps (the
  // board waits anyway until the connection is back).
  GameObject* line = ImageElement(w, scene::kConnectionLine, &holder->transform(), {0, 0}, {1040, 150}, nullptr,
                                  Color{0.55f, 0.10f, 0.10f, 0.94f});
  Text* lineText = Label(w, "Text", &line->transform(), {0, 0}, {1000, 130}, "", 40, kPaper, true);

  // The card: a shade over everything (nothing under it can be pressed), what happened, why,
  // and the way back.
  GameObject* card = Stretched(w, scene::kConnectionCard, &holder->transform());
  Transform* ct = &card->transform();
  Shade(w, ct);
  ImageElement(w, "Card", ct, {0, 0}, {900, 640}, art.panel, {0.1f, 0.13f, 0.2f, 0.97f});
  Label(w, "Headline", ct, {0, 190}, {840, 130}, "Connection lost: the match is over for you", 50, kGold, true);
  Text* reason = Label(w, "Reason", ct, {0, 30}, {820, 150}, "", 32, {0.85f, 0.87f, 0.92f, 1}, false);
  Button* back = MakeButton(w, scene::kConnectionBack, ct, {0, -190}, {480, 120}, art.button, kAccent,
                            "Back to the lobby", 44);
  OnClick<ConnectionWatch>(back, watch, [](ConnectionWatch& c) { c.Back(); });

  watch->banner = line;
  watch->bannerText = lineText;
  watch->card = card;
  watch->cardReason = reason;
  if (Transform* l = back->transform().Find("Label")) watch->backLabel = l->gameObject().GetComponent<Text>();
  line->SetActive(false);
  card->SetActive(false);
}

}  // namespace ys
