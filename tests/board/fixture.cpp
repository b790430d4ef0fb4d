// fixture.cpp - the board test scene. Depends on: fixture.h.
#include "fixture.h"

#include <gtest/gtest.h>

#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/Playermul.h"
#include "platform/media/animator.h"
#include "platform/physics2d/collider2d.h"

namespace ys::test {

namespace {

// Builds, in code, the scene that the board tests play in, and supplies the helpers that drive it.
// BuildBoardScene creates the objects and records handles to them in BoardScene; BoardWorld
// registers it as the loader of scene 0, so each load of that scene runs it again. StartMatch must
// come before the turn helpers, which work on the running match through scene.dice. Time moves
// only when World::Step is called, so the tests count in frames. Child positions are part of the
// contract: handles, helpers and tests fetch children by index.
const char* const kColourNames[4] = {"Red", "Green", "Yellow", "Blue"};
const char kLetter[4] = {'r', 'g', 'y', 'b'};

std::shared_ptr<Texture> Tex(const std::string& name) {
  auto t = std::make_shared<Texture>(name, 4, 4);
  t->Fill(0xffffffffu);
  return t;
}

std::shared_ptr<Sprite> Spr(const std::string& name) { return Sprite::Whole(name, Tex(name)); }

// Every parent used for squares and tokens sits at the origin, so the local position given here is
// also the board position. A null parent makes a root object.
GameObject* Make(World& w, const std::string& name, GameObject* parent, glm::vec3 pos = glm::vec3(0.0f)) {
  GameObject* g = w.CreateGameObject(name, parent ? &parent->transform() : nullptr);
  g->transform().localPosition = pos;
  return g;
}

// The 50-unit trigger box is smaller than the 80-unit spacing of the track and the 60-unit spacing
// of the home columns. A 40-unit token box centred on one square therefore overlaps that square
// alone.
GameObject* Square(World& w, const std::string& name, GameObject* parent, glm::vec2 pos, const std::string& tag) {
  GameObject* g = Make(w, name, parent, glm::vec3(pos, 0.0f));
  g->tag = tag;
  auto* box = g->AddComponent<BoxCollider2D>();
  box->isTrigger = true;
  box->size = glm::vec2(50, 50);
  g->AddComponent<locationManager>();
  return g;
}

// Track square k on a square loop of 13 squares per side, centred on the origin.
glm::vec2 TrackPos(int k) {
  // half is 520. Each corner is step 0 of the side that begins there: k = 12 gives (440, -520), k
  // = 13 gives (520, -520) and k = 14 gives (520, -440). Square 51 lies at (-520, -440), one
  // spacing from square 0, which closes the loop.
  const float half = 13 * kSpacing / 2;
  const int side = k / 13, step = k % 13;
  const float t = -half + step * kSpacing;
  switch (side) {
    case 0: return {t, -half};   // bottom, left to right
    case 1: return {half, t};    // right, bottom to top
    case 2: return {-t, half};   // top, right to left
    default: return {-half, -t}; // left, top to bottom
  }
}

// Home column of colour c: six squares from its side towards the centre, the last 100 away.
glm::vec2 HomePos(int c, int j) {
  // The distance falls from 400 at j = 0 to 100 at j = 5, so a whole column stays inside the loop,
  // whose sides are 520 from the centre.
  const float d = 100 + (5 - j) * 60.0f;
  switch (c) {
    case 0: return {0, -d};
    case 1: return {d, 0};
    case 2: return {0, d};
    default: return {-d, 0};
  }
}

glm::vec2 YardPos(int c, int i) {
  // base is 720, which puts the yards outside the track corners. The four slots form a two-by-two
  // block: for colour 0, slot 3 is at (-640, -640).
  const float base = 13 * kSpacing / 2 + 200;
  const glm::vec2 corner[4] = {{-base, -base}, {base, -base}, {base, base}, {-base, base}};
  return corner[c] + glm::vec2((i % 2) * 80.0f, (i / 2) * 80.0f);
}

std::shared_ptr<const AnimatorController> RollController() {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->name = "RollingDie";
  // Each state is keyed by its clip's name, and the tests compare currentState() with these
  // strings.
  for (const char* s : {"redanim", "blueanim", "greenanim", "yellowanim"}) {
    AnimationClip c;
    c.name = s;
    c.length = 0.5f;
    ctl->states[s] = c;
  }
  ctl->defaultState = "redanim";
  return ctl;
}

std::shared_ptr<const AudioClip> Clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(441, 0.1f);
  return c;
}

}  // namespace

void BuildBoardScene(World& w, BoardScene& s) {
  // The vectors below are only appended to, so the old handles must go first. Without this, a
  // second load would leave 104 track entries, with the stale ones at the low indexes that token()
  // and the path building read.
  s = BoardScene{};
  // Main camera with both dice controllers, the listener and a music source.
  GameObject* cam = Make(w, "Main Camera", nullptr);
  cam->tag = "MainCamera";
  auto* dice = cam->AddComponent<DiceRoll>();
  // Both dice controllers are built disabled, on the same camera object.
  dice->SetEnabled(false);
  auto* diceMul = cam->AddComponent<DiceRollMultiplayer>();
  diceMul->SetEnabled(false);
  cam->AddComponent<AudioListener>();
  cam->AddComponent<AudioSource>();
  s.camera = cam;
  s.dice = dice;

  GameObject* soundObj = Make(w, "SoundControl", nullptr);
  soundObj->AddComponent<AudioSource>();
  auto* sound = soundObj->AddComponent<SoundControl>();
  for (int i = 0; i < 11; ++i) sound->Music.push_back(Clip("fx" + std::to_string(i)));
  s.sound = sound;

  GameObject* lobby = Make(w, "MenuCorvan", nullptr);
  lobby->AddComponent<MenuCorvan>()->_tableentryFee = 100;
  s.lobby = lobby;

  // Boards: child 0 the picture area, then the squares, then the four colour groups.
  auto buildBoard = [&](const std::string& name, bool withSquares) {
    // Both boards get the same child order: picture 0, squares 1, then the colour groups at 2 to
    // 5, so colour c is child c + 2. The online board has the groups but neither squares nor
    // tokens.
    GameObject* board = Make(w, name, nullptr);
    Make(w, "BoardPicture", board);
    GameObject* squares = Make(w, "Squares", board);
    if (withSquares) {
      for (int k = 0; k < kTrack; ++k) {
        // This marks eight squares: the starts 0, 13, 26 and 39, and the stars 8, 21, 34 and 47.
        // The starts must stay equal to 13 * c, the offset used for the token paths below.
        const bool star = k % 13 == 0 || k % 13 == 8;  // start squares and stars are safe
        s.track.emplace_back(Square(w, "T" + std::to_string(k), squares, TrackPos(k), star ? "Star" : "path"));
      }
      for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 6; ++j)
          s.home[static_cast<size_t>(c)].emplace_back(
              Square(w, std::string("H") + kColourNames[c] + std::to_string(j), squares, HomePos(c, j), "Home"));
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
          s.yard[static_cast<size_t>(c)].emplace_back(
              Square(w, std::string("Y") + kColourNames[c] + std::to_string(i), squares, YardPos(c, i), "Yard"));
    }
    for (int c = 0; c < 4; ++c) {
      GameObject* group = Make(w, kColourNames[c], board);
      group->SetActive(false);
      if (!withSquares) continue;
      for (int i = 0; i < 4; ++i) {
        GameObject* tok = Make(w, std::string(kColourNames[c]) + std::to_string(i), group, glm::vec3(YardPos(c, i), 0));
        tok->tag = std::string(kColourNames[c]) + "Cookie";
        tok->AddComponent<Image>();
        auto* btn = tok->AddComponent<Button>();
        auto* box = tok->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = glm::vec2(40, 40);
        auto* ck = tok->AddComponent<cookie>();
        // Face must be child 0 and Highlight child 1, because TapForPlayerOne reads child 1 to see
        // whether the token is on offer.
        Make(w, "Face", tok)->AddComponent<Image>();
        Make(w, "Highlight", tok)->SetActive(false);
        // The listener holds a Ref and tests it before use, so a press after the token is gone
        // does nothing.
        Ref<cookie> ref(ck);
        btn->onClick.AddListener([ref] { if (ref) ref->Move(); });
        // Path: yard slot, 51 track squares from the colour's start square, 6 home squares.
        ck->path.emplace_back(s.yard[static_cast<size_t>(c)][static_cast<size_t>(i)]);
        // A path has 1 + 51 + 6 = 58 entries, indexes 0 to 57: the start square is 1, the last
        // track square 51 and the home column 52 to 57. Colour 1 runs from T13 round to T11, since
        // (13 + 50) % 52 = 11, and turns home without entering T12. The squares must already be
        // built, as the path takes its entries from s.track and s.home.
        for (int k = 0; k < 51; ++k) ck->path.push_back(s.track[static_cast<size_t>((13 * c + k) % kTrack)]);
        for (auto& h : s.home[static_cast<size_t>(c)]) ck->path.push_back(h);
        s.tokens[static_cast<size_t>(c)].emplace_back(ck);
      }
    }
    return board;
  };
  s.board = buildBoard("GameBoard", true);
  s.onlineBoard = buildBoard("MultiplayerGameBoard", false);
  s.onlineBoard->SetActive(false);

  GameObject* boardImg = Make(w, "Gameboardimg", nullptr);
  boardImg->AddComponent<RawImage>();

  // Seat list: four seats, then one further child.
  GameObject* list = Make(w, "playerlistobj", nullptr);
  const char* seatNames[4] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};
  for (int i = 0; i < 4; ++i) {
    GameObject* seat = Make(w, seatNames[i], list);
    seat->AddComponent<Player>();
    seat->AddComponent<Playermul>()->SetEnabled(false);
    // The order of a seat's children is fixed: rolling die 0, name 2, marker 5, portrait 6.
    // BoardScene::ring() and the tests use these indexes, so a new child may only go after the
    // portrait.
    GameObject* anim = Make(w, "RollingDie", seat);
    anim->AddComponent<Image>();
    anim->AddComponent<Animator>()->controller = RollController();
    anim->SetActive(false);
    Make(w, "Spare", seat);
    Make(w, "Name", seat)->AddComponent<Text>()->text = seatNames[i];
    Make(w, "C3", seat);
    Make(w, "C4", seat);
    GameObject* marker = Make(w, "Marker", seat);
    marker->AddComponent<Image>()->sprite = Spr(std::string(1, kLetter[i]) + "-round");
    marker->SetActive(false);
    auto* portrait = Make(w, "Portrait", seat)->AddComponent<Image>();
    // The portrait doubles as the idle ring, which is read through its fillAmount.
    portrait->type = Image::Type::Filled;
    // There is one die for the whole table, and it is moved under the seat that has the turn. It
    // is added last so that indexes 0 to 6 stay the same in a seat with or without it.
    if (i == 0) {
      GameObject* dieObj = Make(w, "Die", seat);
      dieObj->AddComponent<Image>();
      dieObj->AddComponent<Button>();
    }
    seat->SetActive(false);
    s.seats[static_cast<size_t>(i)] = seat;
  }
  Make(w, "SeatFooter", list);
  list->SetActive(false);
  s.seatList = list;

  GameObject* over = Make(w, "GameOverPanel", nullptr);
  for (int i = 0; i < 4; ++i) Make(w, "P" + std::to_string(i), over);
  // WinText has to be child 4, after the four player entries, because GameOverText() fetches it by
  // that index.
  Make(w, "WinText", over)->AddComponent<Text>();
  over->SetActive(false);
  s.gameOver = over;

  GameObject* six = Make(w, "SixCheat", nullptr);
  s.sixCheat = six;
  GameObject* sixBtn = Make(w, "DiceSixbtn", six);
  auto* sixButton = sixBtn->AddComponent<Button>();
  sixBtn->SetActive(false);
  s.diceSixBtn = sixBtn;
  Ref<DiceRoll> diceRef(dice);
  sixButton->onClick.AddListener([diceRef] { if (diceRef) diceRef->Set6DiceValue(6); });

  GameObject* hudObj = Make(w, "HUD", nullptr);
  auto* hud = hudObj->AddComponent<HUDHandler>();
  hud->DiceSixbtn = sixBtn;
  s.hud = hud;

  // Die faces, labels and the coin display of the match.
  for (int f = 1; f <= 6; ++f) {
    // Face f is stored at index f - 1, so a six is element 5, named "r6" in the red set.
    dice->r_dice.push_back(Spr("r" + std::to_string(f)));
    dice->g_dice.push_back(Spr("g" + std::to_string(f)));
    dice->y_Dice.push_back(Spr("y" + std::to_string(f)));
    dice->b_dice.push_back(Spr("b" + std::to_string(f)));
  }
  GameObject* hudTexts = Make(w, "MatchTexts", nullptr);
  dice->rollText = Make(w, "RollText", hudTexts)->AddComponent<Text>();
  dice->totalText = Make(w, "TotalText", hudTexts)->AddComponent<Text>();
  dice->time = Make(w, "TurnText", hudTexts)->AddComponent<Text>();
  dice->mycoinstxt = Make(w, "MatchCoins", hudTexts)->AddComponent<Text>();
  dice->mycoingicon = Make(w, "MatchCoinIcon", hudTexts);
  dice->mycoingicon->SetActive(false);
  dice->playerlistobj = list;
  dice->GameBoardObj = s.board;
  dice->multiplayerGameBoardObj = s.onlineBoard;
  dice->Gameoverpnlobj = over;
  dice->SixCheatValue = six;

  GameObject* gmObj = Make(w, "GameManager", nullptr);
  auto* gm = gmObj->AddComponent<GameManager>();
  gm->GameBoardObj = s.board;
  gm->playerlistobj = list;
  gm->multiplayerGameBoardObj = s.onlineBoard;
  gm->MenucorvanObjref = lobby;
  gm->Gameboardimg = boardImg;
  for (int i = 0; i < 4; ++i) {
    gm->Gameboardobjimages.push_back(Tex("board" + std::to_string(i)));
    gm->ProfileImgRef.push_back(Spr("portrait" + std::to_string(i)));
  }
  GameObject* menu = Make(w, "Menu", nullptr);
  gm->cheatcodesinglepl = Make(w, "CheatSingle", menu);
  gm->cheatcodemultipl = Make(w, "CheatMulti", menu);
  gm->mycointxt = Make(w, "Coins", menu)->AddComponent<Text>();
  gm->_tablebidtxt = Make(w, "FeeText", menu);
  gm->_tablebidtxtbg = Make(w, "FeeBg", menu);
  gm->_tablebdincrebtn = Make(w, "FeeUp", menu);
  gm->_tablebddecrbtn = Make(w, "FeeDown", menu);
  gm->colorselectionpnl = Make(w, "ColourPanel", menu);
  gm->colorselectionpnl->SetActive(false);
  GameObject* countPanel = Make(w, "CountPanel", menu);
  for (int i = 0; i < 5; ++i) Make(w, "CountChild" + std::to_string(i), countPanel);
  gm->playerselectionforonlineMultpnl = countPanel;
  gm->buychipsinfopnl = Make(w, "BuyChips", menu);
  gm->buychipsinfopnl->SetActive(false);
  gm->coinIcon = Make(w, "CoinIcon", menu);
  gm->cointxt = Make(w, "CoinText", menu);
  gm->soundbtn = Make(w, "SoundButton", menu);
  gm->soundbtn->AddComponent<RawImage>();
  gm->soundonimg = Tex("sound-on");
  gm->soundoffimg = Tex("sound-off");
  gm->dailrewardpnlObj = Make(w, "DailyReward", menu);
  gm->dailrewardpnlObj->SetActive(false);
  gm->spinnerpnlObj = Make(w, "Spinner", menu);
  gm->spinnerpnlObj->SetActive(false);
  s.gm = gm;
  // The seats are built before the GameManager exists, so their link to it can only be set here.
  for (int i = 0; i < 4; ++i) s.seats[static_cast<size_t>(i)]->GetComponent<Player>()->GamemangerScriptobj = gm;
}

BoardWorld::BoardWorld(uint64_t seed) : world(WorldDef{seed, 0, 8}) {
  world.Service<Prefs>();
  world.Service<Input>();
  // The callback keeps this object's address and writes to its scene member, so a BoardWorld must
  // stay where it was constructed.
  world.RegisterScene(0, "MenuAndBoard", [this](World& w) { BuildBoardScene(w, scene); });
  world.LoadScene(0);
  world.Step(kDt);
}

void BoardWorld::Run(int frames) {
  for (int i = 0; i < frames; ++i) world.Step(kDt);
}

// The calls follow the order of the start screens, with the player count passed as text. An empty
// colour skips the colour choice.
void BoardWorld::StartMatch(const std::string& mode, int players, const std::string& colour) {
  GameManager& gm = *scene.gm;
  gm.GameModeSelected(mode);
  gm.NumberofplayerSelected(std::to_string(players));
  gm.SelectedMode();
  if (!colour.empty()) gm.SelectedColor(colour);
  gm.StartGame();
  world.Step(kDt);
}

const std::string& BoardWorld::GameOverText() const {
  return scene.gameOver->transform().GetChildObject(4)->GetComponent<Text>()->text;
}

void BoardWorld::ForceThrow(int v) {
  // The failure is recorded but does not stop the helper, so the throw is still attempted. The
  // 60-frame limit leaves room for a half-second throw of about 30 frames; reaching it reports
  // nothing.
  if (!scene.dice->CanThrow()) ADD_FAILURE() << "ForceThrow(" << v << "): the seat has no throw to make now";
  scene.dice->Set6DiceValue(v);
  RunUntil([&] { return !scene.dice->isRolling; }, 60);
}

void BoardWorld::GiveTurn(int seat) {
  // Nothing is passed if the seat already has the turn. The loop stops after four passes even if
  // the seat never gets it, for example seat 1 in a two-player match, so check TurnSeat() when
  // that matters. No frames are played here.
  for (int i = 0; i < 4 && TurnSeat() != seat; ++i) scene.dice->Turnpass();
}

int BoardWorld::TurnSeat() const {
  GameObject* cur = scene.dice->CurrentSeat();
  for (int i = 0; i < 4; ++i)
    if (scene.seats[static_cast<size_t>(i)].get() == cur) return i;
  return -1;
}

bool TapForPlayerOne(BoardScene& s, bool anySeat) {
  DiceRoll& d = *s.dice;
  GameObject* seat = d.CurrentSeat();
  if (!seat || (!anySeat && !DiceRoll::IsPlayerOne(seat))) return false;
  Player& p = *seat->GetComponent<Player>();
  // Tokens come before the die, and the first one that is both interactable and highlighted is
  // pressed. One call makes at most one tap, so a caller plays frames and calls again.
  for (auto& tok : p.cookies) {
    auto* btn = tok->GetComponent<Button>();
    GameObject* hl = tok->transform().GetChildObject(1);
    if (btn && btn->IsInteractable() && hl && hl->activeSelf()) {
      btn->Press();
      return true;
    }
  }
  if (!d.die) return false;
  auto* btn = d.die->gameObject().GetComponent<Button>();
  // The throw flags are checked as well as the button, so true is not returned for a die press
  // while a throw is in play.
  if (btn && btn->IsInteractable() && !d.isRolling && !d.isDicetap) {
    btn->Press();
    return true;
  }
  return false;
}

void PlaceToken(BoardScene& s, int colour, int i, int idx) {
  cookie& c = s.token(colour, i);
  // idx must be from 0 to 57 and is not checked here; 0 is the yard slot and 52 the first home
  // square. The seat's isStartMove is left alone, so a test that needs it sets it itself.
  c.currentStepOnpath = idx;
  glm::vec3 p = c.path[static_cast<size_t>(idx)]->transform().position();
  p.z = 0;
  c.transform().SetPosition(p);
  if (auto* box = c.GetComponent<BoxCollider2D>()) box->SetEnabled(true);
  // A token without a Playerobj is still moved, but no seat record is updated.
  if (c.Playerobj)
    if (auto* seat = c.Playerobj->GetComponent<Player>()) seat->Allcookiepos(&c.gameObject(), idx);
}

}  // namespace ys::test
