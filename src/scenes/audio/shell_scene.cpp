// shell_scene.cpp - the app shell's part of the board scene. Depends on: board
// (GameManager, DiceRoll), shell (SoundControl, AudioManager, BGMusicController,
// MusicButton, SoundButton, PinchZoom), ui, media, scenes (art, clips, scene names,
// interface builders).
#include "scenes/audio/shell_scene.h"

#include <string>
#include <utility>
#include <vector>

#include "board/BoardEvents.h"
#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/cookie.h"
#include "platform/media/audio.h"
#include "platform/ui/controls.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "scenes/art/game_art.h"
#include "scenes/art/shell_art.h"
#include "scenes/audio/clips.h"
#include "scenes/board_layout.h"
#include "scenes/scene_ui.h"
#include "scenes/scenes.h"
#include "scenes/sound_switches.h"
#include "shell/AudioManager.h"
#include "shell/BGMusicController.h"
#include "shell/MusicButton.h"
#include "shell/PinchZoom.h"
#include "shell/SoundButton.h"
#include "shell/SoundControl.h"

namespace ys {

namespace {

using namespace sceneui;

// Plays the win or the game-over tune when the game-over panel opens: the win tune unless
// the computer beat PlayerOne.
class GameOverTune : public Behaviour {
 public:
  Ref<SoundControl> sound;
  Ref<GameManager> manager;
  void OnEnable() override { pending_ = true; }
  void LateUpdate() override {
    if (!pending_) return;
    pending_ = false;  // the winner's text is on the panel by now
    SoundControl* s = sound.get();
    if (!s) return;
    std::string text;
    if (Transform* c4 = transform().GetChild(4))
      if (auto* t = c4->gameObject().GetComponent<Text>()) text = t->text;
    const bool computerWon = manager && manager->SelectedGameMode == "Computer" && text.rfind("PlayerOne", 0) != 0;
    computerWon ? s->OnGameOver() : s->OnGameWin();
  }

 private:
  bool pending_ = false;
};

// Once set-up has run, sets every token still in its yard onto the middle of its yard slot:
// the set-up nudges of the colour groups would otherwise leave them off their slot circles
// until their first move.
class YardSnap : public Behaviour {
 public:
  Ref<GameManager> manager;
  void LateUpdate() override {
    GameManager* gm = manager.get();
    if (!gm || gm->AllPlayers.empty()) return;
    for (cookie* c : world().FindObjectsOfType<cookie>())
      if (c->currentStepOnpath == 0 && !c->path.empty() && c->path[0])
        c->transform().SetPosition(c->path[0]->transform().position());
    SetEnabled(false);  // once per match
  }
};

// A soft tick for every square a token walks (the step clip of SoundControl). Only the tokens
// walking are watched: a token joins when its move starts and leaves once it stands again.
class StepTicker : public Behaviour {
 public:
  Ref<SoundControl> sound;
  void Start() override {
    subscription_ = world().Service<BoardEvents>().Subscribe([ref = Ref<StepTicker>(this)](const BoardEvent& e) {
      StepTicker* self = ref.get();
      if (!self || e.kind != BoardEventKind::Move || !e.token) return;
      auto* c = e.token->GetComponent<cookie>();
      if (!c || !c->isMoving) return;
      for (const Watched& t : self->walking_)
        if (t.token.get() == c) return;
      self->walking_.push_back({c, c->Stepmove});
    });
  }
  void OnDestroy() override {
    if (auto* ev = world().GetService<BoardEvents>()) ev->Unsubscribe(subscription_);
  }
  void LateUpdate() override {
    for (size_t i = 0; i < walking_.size();) {
      Watched& t = walking_[i];
      cookie* c = t.token.get();
      if (c && c->isMoving && c->Stepmove > t.step && sound) sound->OnPlayerMoving();
      if (c) t.step = c->Stepmove;
      if (c && c->isMoving) ++i;
      else walking_.erase(walking_.begin() + static_cast<long>(i));
    }
  }

 private:
  struct Watched {
    Ref<cookie> token;
    int32_t step;
  };
  std::vector<Watched> walking_;
  int subscription_ = 0;
};

// A dimmed copy of a seat's portrait drawn under it, so that while the portrait's fill (the
// turn timer) drains, the time gone shows as a greyed face rather than a hole. It follows
// whatever picture set-up gives the portrait.
class PortraitUnderlays : public Behaviour {
 public:
  std::vector<std::pair<Ref<Image>, Ref<Image>>> pairs;  // portrait, its dimmed copy
  void LateUpdate() override {
    for (auto& [portrait, dim] : pairs) {
      Image* p = portrait.get();
      Image* d = dim.get();
      if (p && d && d->sprite != p->sprite) d->sprite = p->sprite;
    }
  }
};

// A round toggle with a caption under it.
Button* Toggle(World& w, Transform* parent, const char* name, glm::vec2 pos, const char* caption) {
  GameObject* g = Element(w, name, parent, pos, {96, 96});
  Image* img = AddImage(g, nullptr, {1, 1, 1, 1}, true);
  auto* b = g->AddComponent<Button>();
  b->targetGraphic = img;
  Label(w, "Caption", &g->transform(), {0, -66}, {160, 34}, caption, 24, {0.85f, 0.9f, 0.95f, 1});
  return b;
}

// A press of `b` plays the interface click.
void ClickOnPress(Button* b, AudioManager* am) {
  b->onClick.AddListener([ref = Ref<AudioManager>(am)] {
    if (AudioManager* a = ref.get()) a->AddButtonTouchEffect();
  });
}

// Every button under `root` also plays the interface click (heard while the click sound is on),
// except the music and click toggles: their gated press plays its own click, judged before the
// toggle, and a second click from here would double it.
void ClickOnEveryButton(GameObject* root, AudioManager* am) {
  if (!root || !am) return;
  for (Button* b : root->GetComponentsInChildren<Button>(true)) {
    if (b->GetComponent<MusicButton>() || b->GetComponent<SoundButton>()) continue;
    ClickOnPress(b, am);
  }
}

}  // namespace

void AddShellToBoardScene(World& w) {
  const GameArt& art = LoadGameArt(w);
  const audio::GameClips& clips = audio::LoadGameClips(w);
  GameObject* startScreen = w.FindAny("StartScreen");
  GameObject* gameOver = w.FindAny(scene::kGameOverPanel);
  auto* gm = w.FindObjectOfType<GameManager>(true);

  // Effects.
  auto* sound = w.FindObjectOfType<SoundControl>(true);
  if (sound) sound->Music = audio::SoundControlList(clips);

  // Background music, ahead of the AudioManager so it hears a stored "music off" at start.
  GameObject* musicObj = w.CreateGameObject("BGMusic");
  auto* musicSrc = musicObj->AddComponent<AudioSource>();
  musicSrc->clip = clips.music;
  musicSrc->loop = true;
  musicSrc->volume = 0.35f;
  musicSrc->playOnAwake = true;
  musicObj->AddComponent<BGMusicController>();

  GameObject* amObj = w.CreateGameObject("AudioManager");
  amObj->AddComponent<AudioSource>();
  auto* am = amObj->AddComponent<AudioManager>();
  am->eventSystem = w.FindObjectOfType<EventSystem>(true);
  am->ClickSound = clips.click;

  // The two preference toggles, in the top bar of the start screen.
  if (startScreen) {
    Transform* st = &startScreen->transform();
    Button* mb = Toggle(w, st, "MusicButton", {-50, 880}, "Music");
    Button* cb = Toggle(w, st, "SoundButton", {70, 880}, "Clicks");
    AddSoundSwitches(w, *mb, *cb);  // a face before the manager reports
  }

  // Clicks on the start screens and the game-over panel; the start sweep on Start.
  ClickOnEveryButton(startScreen, am);
  ClickOnEveryButton(gameOver, am);
  // The pause control, its menu and the rules; the coin panels and the advert button.
  for (const char* root : {"PauseMenu", "SpinnerPanel", "DailyRewards", "WatchAdButton"})
    ClickOnEveryButton(w.FindAny(root), am);
  if (GameObject* start = w.FindAny(scene::kStartButton); start && sound)
    OnClick<SoundControl>(start->GetComponent<Button>(), sound, [](SoundControl& s) { s.OnGamePlayStart(); });
  if (gm) gm->gameObject().AddComponent<YardSnap>()->manager = gm;
  if (sound) sound->gameObject().AddComponent<StepTicker>()->sound = sound;
  if (gameOver) {
    auto* tune = gameOver->AddComponent<GameOverTune>();
    tune->sound = sound;
    tune->manager = gm;
  }

  // Pinch zoom on both boards; the colour's shape on every token's cap.
  for (const char* boardName : {scene::kGameBoard, scene::kOnlineBoard}) {
    GameObject* b = w.FindAny(boardName);
    if (!b) continue;
    b->AddComponent<PinchZoom>();
    for (int c = 0; c < 4; ++c)
      if (Transform* group = b->transform().Find(board::kColourNames[c]))
        for (Transform* tok : group->children())
          if (Transform* cap = tok->Find("Cap"))
            if (auto* img = cap->gameObject().GetComponent<Image>()) img->sprite = art.shapeCaps[c];
  }

  // Each seat's portrait (child 6) gets its dimmed copy inside the portrait's shadow (child 1),
  // which is drawn before it; the seat's own child indexes stay as they are.
  PortraitUnderlays* underlays = gm ? gm->gameObject().AddComponent<PortraitUnderlays>() : nullptr;
  if (gm && gm->playerlistobj)
    for (int i = 0; i < 4; ++i) {
      GameObject* seat = gm->playerlistobj->transform().GetChildObject(i);
      GameObject* shadow = seat ? seat->transform().GetChildObject(1) : nullptr;
      GameObject* portrait = seat ? seat->transform().GetChildObject(6) : nullptr;
      auto* img = portrait ? portrait->GetComponent<Image>() : nullptr;
      auto* rect = portrait ? portrait->GetComponent<RectTransform>() : nullptr;
      if (!shadow || !img || !rect) continue;
      GameObject* dim = w.CreateGameObject("PortraitDim", &shadow->transform());
      dim->AddComponent<RectTransform>()->sizeDelta = rect->sizeDelta;
      dim->transform().SetPosition(portrait->transform().position());
      auto* dimImg = AddImage(dim, img->sprite, {0.42f, 0.44f, 0.5f, 1});
      dimImg->raycastTarget = false;
      underlays->pairs.emplace_back(img, dimImg);
    }

  // Test controls live under a hidden holder unless asked for.
  if (!w.Service<ShellSettings>().devControls) {
    GameObject* hud = w.FindAny("HUD");
    GameObject* hidden = w.CreateGameObject("DevControls", hud ? &hud->transform() : nullptr);
    hidden->SetActive(false);
    for (const char* n : {"cheatcodesinglepl", "cheatcodemultipl", scene::kDiePanel})
      if (GameObject* g = w.FindAny(n); g && g != hidden) g->transform().SetParent(&hidden->transform(), true);
  }
}

}  // namespace ys
