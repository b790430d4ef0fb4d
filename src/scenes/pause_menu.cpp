// pause_menu.cpp - the pause control, its menu, the rules pages and the restart.
#include "scenes/pause_menu.h"

#include <algorithm>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "platform/ads/advert_service.h"
#include "platform/app/app.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/ui/controls.h"
#include "scenes/art/game_art.h"
#include "scenes/art/shell_art.h"
#include "scenes/game_over_view.h"
#include "scenes/rules_pages.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"
#include "scenes/sound_switches.h"
#include "shell/AudioManager.h"

namespace ys {

namespace {

using namespace sceneui;

constexpr double kTapBlockSeconds = 0.5;  // as long as the switches block taps in a running match

void Show(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}

// A round switch with a caption under it.
Button* Switch(World& w, Transform* parent, const char* name, glm::vec2 pos, const char* caption) {
  GameObject* g = Element(w, name, parent, pos, {110, 110});
  Image* img = AddImage(g, nullptr, {1, 1, 1, 1}, true);
  auto* b = g->AddComponent<Button>();
  b->targetGraphic = img;
  Label(w, "Caption", &g->transform(), {0, -76}, {180, 40}, caption, 30, {0.85f, 0.9f, 0.95f, 1});
  return b;
}

}  // namespace

bool PauseMenu::MatchRunning() const {
  const DiceRoll* d = dice.get();
  const GameManager* g = gm.get();
  return d && g && d->isActiveAndEnabled() && d->isGameStart && !d->MatchOver() && g->IsSingleDevice();
}

bool PauseMenu::MenuOpen() const {
  return (panel && panel->activeSelf()) || (rules && rules->activeSelf());
}

void PauseMenu::Update() {
  const bool running = MatchRunning();
  // During a match the game answers Escape itself; otherwise the host quits at once.
  if (auto* flags = world().GetService<HostFlags>()) flags->escapeQuits = !running;
  Show(pauseButton, running);
  if (!running) {
    if (MenuOpen()) {
      Show(panel, false);
      Show(rules, false);
    }
    SetPaused(false);
    return;
  }
  if (Input* in = world().GetService<Input>(); in && in->GetKeyDown(Key::Escape)) {
    if (rules && rules->activeSelf()) ShowRules(false);  // back from the rules to the menu
    else if (MenuOpen()) AppOf(world()).Quit();          // a second press quits
    else Open();
  }
  const AdvertService* ads = world().GetService<AdvertService>();
  SetPaused(MenuOpen() || (ads && ads->isShowing()));
  ReleaseTapBlock();
}

// A press of the music or click switch blocks taps for half a second of game time, which does
// not pass while the match is paused: without this the menu would take no tap after a switch.
void PauseMenu::ReleaseTapBlock() {
  AudioShared* shared = paused_ ? world().GetService<AudioShared>() : nullptr;
  if (!paused_ || !shared || shared->isTouchAvailable) {
    blockedSince_ = -1;
    return;
  }
  const double now = world().time().realtimeSinceStartup;
  if (blockedSince_ < 0) blockedSince_ = now;
  if (now - blockedSince_ >= kTapBlockSeconds)
    if (AudioManager* am = AudioManager::instance(world())) am->EnableTouch();
}

void PauseMenu::OnDestroy() { SetPaused(false); }

void PauseMenu::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Time& t = world().time();
  if (paused) {
    scaleBefore_ = t.timeScale;
    t.timeScale = 0;
  } else {
    t.timeScale = scaleBefore_ > 0 ? scaleBefore_ : 1;
  }
}

void PauseMenu::Open() {
  if (!MatchRunning()) return;
  Show(panel, true);
  Show(rules, false);
  SetPaused(true);
}

void PauseMenu::Resume() {
  Show(panel, false);
  Show(rules, false);
  SetPaused(false);
}

void PauseMenu::ShowRules(bool show) {
  Show(rules, show);
  Show(panel, !show);
  if (show) {
    page_ = 0;
    TurnPage(0);
  }
}

void PauseMenu::TurnPage(int by) {
  if (pages.empty()) return;
  page_ = std::clamp(page_ + by, 0, static_cast<int>(pages.size()) - 1);
  for (size_t i = 0; i < pages.size(); ++i) Show(pages[i], static_cast<int>(i) == page_);
  if (Text* n = pageNumber.get()) n->text = std::to_string(page_ + 1) + " / " + std::to_string(pages.size());
}

void PauseMenu::Restart() {
  GameManager* g = gm.get();
  if (!g) return;
  SetPaused(false);
  PlayAgain(*g);
}

void PauseMenu::Home() {
  SetPaused(false);
  if (GameManager* g = gm.get()) g->ApplicationRestrt();
}

PauseMenu* BuildPauseMenu(World& w, Transform* root, const GameArt& art, DiceRoll* dice, GameManager* gm) {
  GameObject* holder = Stretched(w, "PauseMenu", root);
  auto* menu = holder->AddComponent<PauseMenu>();
  menu->dice = dice;
  menu->gm = gm;
  Transform* ht = &holder->transform();

  // The control: top centre, in the gap between the two top seats, clear of the turn lines.
  Button* pause = MakeButton(w, scene::kPauseButton, ht, {0, 640}, {112, 112}, art.disc,
                             {0.12f, 0.14f, 0.18f, 0.85f}, "II", 46);
  pause->gameObject().SetActive(false);
  menu->pauseButton = &pause->gameObject();

  // The menu: a shade that takes every tap, a card with the controls.
  GameObject* panel = Stretched(w, scene::kPausePanel, ht);
  Transform* pt = &panel->transform();
  Shade(w, pt);
  ImageElement(w, "Card", pt, {0, 0}, {760, 1060}, art.panel, {0.1f, 0.13f, 0.2f, 0.97f});
  Label(w, "Title", pt, {0, 430}, {700, 90}, "Paused", 64, kGold, true);
  Button* resume = MakeButton(w, scene::kResumeButton, pt, {0, 290}, {480, 120}, art.button, kAccent, "Resume", 50);
  Button* restart = MakeButton(w, scene::kPauseRestartButton, pt, {0, 150}, {480, 110}, art.button, kBlue,
                               "Restart", 44);
  Button* rulesBtn = MakeButton(w, scene::kRulesButton, pt, {0, 20}, {480, 110}, art.button,
                                {0.35f, 0.4f, 0.5f, 1}, "Rules", 44);
  Button* home = MakeButton(w, scene::kPauseHomeButton, pt, {0, -110}, {480, 110}, art.button,
                            {0.35f, 0.4f, 0.5f, 1}, "Start screen", 44);
  Button* mb = Switch(w, pt, "PauseMusicButton", {-110, -290}, "Music");
  Button* cb = Switch(w, pt, "PauseSoundButton", {110, -290}, "Clicks");
  AddSoundSwitches(w, *mb, *cb);
  panel->SetActive(false);
  menu->panel = panel;

  // The rules: pages turned with the arrows, "Back" returns to the menu.
  GameObject* rules = Stretched(w, scene::kRulesPanel, ht);
  Transform* rt = &rules->transform();
  Shade(w, rt);
  ImageElement(w, "Card", rt, {0, 0}, {800, 1060}, art.panel, {0.1f, 0.13f, 0.2f, 0.97f});
  GameObject* book = Element(w, "Pages", rt, {0, 80}, {700, 760});
  for (GameObject* p : BuildRulesPages(w, &book->transform(), art)) menu->pages.emplace_back(p);
  Button* prev = MakeButton(w, scene::kRulesPrev, rt, {-250, -380}, {120, 110}, art.button, kBlue, "\u2039", 60);
  Button* next = MakeButton(w, scene::kRulesNext, rt, {250, -380}, {120, 110}, art.button, kBlue, "\u203a", 60);
  menu->pageNumber = Label(w, "PageNumber", rt, {0, -380}, {200, 60}, "1 / 4", 36, {1, 1, 1, 1}, true);
  Button* close = MakeButton(w, scene::kRulesClose, rt, {0, -470}, {360, 100}, art.button, kAccent, "Back", 44);
  rules->SetActive(false);
  menu->rules = rules;

  OnClick<PauseMenu>(pause, menu, [](PauseMenu& m) { m.Open(); });
  OnClick<PauseMenu>(resume, menu, [](PauseMenu& m) { m.Resume(); });
  OnClick<PauseMenu>(restart, menu, [](PauseMenu& m) { m.Restart(); });
  OnClick<PauseMenu>(home, menu, [](PauseMenu& m) { m.Home(); });
  OnClick<PauseMenu>(rulesBtn, menu, [](PauseMenu& m) { m.ShowRules(true); });
  OnClick<PauseMenu>(close, menu, [](PauseMenu& m) { m.ShowRules(false); });
  OnClick<PauseMenu>(prev, menu, [](PauseMenu& m) { m.TurnPage(-1); });
  OnClick<PauseMenu>(next, menu, [](PauseMenu& m) { m.TurnPage(1); });
  return menu;
}

}  // namespace ys
