// scenes.cpp - the menu-and-board scene (build index 0, "Board"), read top to bottom like a
// scene file: canvas and event system, background, both boards, the seat list, the match
// HUD, the start screens, the test controls, the coin panels, the game-over panel (on top of
// them all), the controllers (GameManager, HUDHandler, MenuCorvan) and the main camera; then
// every scene reference of the components is filled in.
// Depends on: board components, shell (SoundControl), online seams, coins panels, ui, media,
// prefs; board_builder, seats_builder, game_art.
#include "scenes/scenes.h"

#include <string>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/HUDHandler.h"
#include "board/Player.h"
#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "scenes/connection_overlay.h"
#include "online/Playermul.h"
#include "platform/media/animator.h"
#include "platform/net/network_view.h"
#include "platform/media/audio.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/camera.h"
#include "platform/ui/eventsystem.h"
#include "scenes/audio/shell_scene.h"
#include "scenes/board_layout.h"
#include "scenes/board_picture.h"
#include "scenes/capture_flash.h"
#include "scenes/coin_toast.h"
#include "scenes/colour_choice.h"
#include "scenes/coins_panels.h"
#include "scenes/duel_scene.h"
#include "treeduel/DuelNames.h"
#include "scenes/lobby_panels.h"
#include "scenes/match_save.h"
#include "scenes/pause_menu.h"
#include "scenes/store_status.h"
#include "scenes/scene_parts.h"
#include "scenes/scene_ui.h"
#include "scenes/game_over_view.h"
#include "scenes/turn_prompt.h"
#include "scenes/screen_layout.h"
#include "scenes/seat_marker.h"
#include "shell/SoundControl.h"

namespace ys {

std::string scene::ColourButton(const std::string& colour) { return "Colour" + colour; }

std::array<std::string, 5> scene::StartPresses(bool local, bool fourPlayers, const std::string& colour) {
  return {local ? kModeLocal : kModeComputer, fourPlayers ? kPlayersFour : kPlayersTwo, kPlayersConfirm,
          ColourButton(colour), kStartButton};
}

namespace {

using namespace sceneui;

// The "DiePanel" slides in from the right and back out.
std::shared_ptr<AnimatorController> DiePanelAnimation() {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->name = "DiePanel";
  auto clip = [](const char* name, float length, std::vector<Keyframe> x) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = false;
    c.positionX = std::move(x);
    return c;
  };
  // Closed, it waits past the right edge of any screen, landscape ones included.
  constexpr float kAway = 2600;
  AnimationClip closed = clip("DiePanelClosed", 1, {{0, kAway}});
  AnimationClip open = clip("DiePanelOpen", 0.25f, {{0, kAway}, {0.25f, 0}});
  AnimationClip close = clip("DiePanelClose", 0.25f, {{0, 0}, {0.25f, kAway}});
  ctl->states["DiePanelClosed"] = std::move(closed);
  ctl->states["DiePanelOpen"] = std::move(open);
  ctl->states["DiePanelClose"] = std::move(close);
  ctl->defaultState = "DiePanelClosed";
  return ctl;
}

// Registers the prefab "img": a bare image element (the squares load it at start).
void RegisterPrefabs(World& w) {
  if (w.resources().FindPrefab("img")) return;
  w.resources().RegisterPrefab("img", [](World& world) {
    GameObject* g = world.CreateGameObject("img");
    g->AddComponent<RectTransform>()->sizeDelta = {board::kCell, board::kCell};
    g->AddComponent<Image>()->raycastTarget = false;
    return g;
  });
}

// Dark letters on a light face (gold, yellow), where white can hardly be read.
void DarkCaption(Button* b) {
  if (Transform* l = b->transform().Find("Label")) l->gameObject().GetComponent<Text>()->color = kInk;
}

}  // namespace

void BuildBoardScene(World& w) {
  RegisterPrefabs(w);
  const GameArt& art = LoadGameArt(w);
  const int muted = w.Service<Prefs>().GetInt("SoundOn", 0);

  // --- canvas -----------------------------------------------------------------------------
  GameObject* canvasObj = w.CreateGameObject(scene::kCanvas);
  auto* canvas = canvasObj->AddComponent<Canvas>();
  canvas->referenceResolution = {1080, 1920};
  canvas->fit = Canvas::Fit::Screen;  // lies down on a landscape screen and fills every screen
  canvasObj->AddComponent<RectTransform>()->sizeDelta = canvas->referenceResolution;
  Transform* root = &canvasObj->transform();
  w.CreateGameObject("EventSystem")->AddComponent<EventSystem>();

  AddImage(Stretched(w, "Background", root), art.background);

  // --- boards -----------------------------------------------------------------------------
  Transform* boardArea = &BuildBoardArea(w, root)->transform();
  BuiltBoard single = BuildBoard(w, boardArea, scene::kGameBoard, false, art, root);
  BuiltBoard online = BuildBoard(w, boardArea, scene::kOnlineBoard, true, art, root);
  online.picture->GetComponent<BoardPictureView>()->source = single.pictureImage;
  single.root->SetActive(false);  // the mode choice shows the board of the mode
  online.root->SetActive(false);

  // --- seats ------------------------------------------------------------------------------
  BuiltSeats seats = BuildSeats(w, root, art);
  for (GameObject* s : seats.seats) AddSeatMarkerView(w, s, art);

  // --- match HUD: whose turn, coins during the match, force-six holders ---------------------
  GameObject* hud = Stretched(w, "HUD", root);
  // Whose turn: in the strip between the top bar's captions and the top seats, clear of the
  // music and click toggles that sit in the middle of the top bar.
  Text* turnText = Label(w, "TurnText", &hud->transform(), {0, 770}, {700, 44}, "", 34, {1, 1, 1, 1}, true);
  // What happens now, for players: between the top seats and the board's area, clear of the
  // top bar's captions.
  Text* promptLine = Label(w, scene::kTurnPrompt, &hud->transform(), {0, 512}, {1040, 56}, "", 38, {1, 1, 1, 1}, true);
  GameObject* matchCoinIcon = ImageElement(w, "MatchCoinIcon", &hud->transform(), {-440, 880}, {64, 64}, art.coin);
  matchCoinIcon->SetActive(false);
  // Wide enough for any balance ("-2147483648") on one line.
  Text* matchCoins = Label(w, "MatchCoinText", &hud->transform(), {-249, 880}, {290, 60}, "0", 34, kGold, true);
  matchCoins->alignment = Text::Align::Left;

  auto cheatHolder = [&](const char* name) {
    GameObject* h = Element(w, name, &hud->transform(), {430, -880}, {200, 110});
    h->SetActive(false);
    return h;
  };
  GameObject* cheatSingle = cheatHolder("cheatcodesinglepl");
  GameObject* cheatOnline = cheatHolder("cheatcodemultipl");
  Button* cheatSingleReveal = MakeButton(w, "CheatButton", &cheatSingle->transform(), {-50, 0}, {90, 90}, art.disc,
                                         {1, 1, 1, 0.35f}, "6?", 30);
  Button* sixSingle = MakeButton(w, "DiceSixbtn", &cheatSingle->transform(), {50, 0}, {90, 90}, art.diceFaces[0][5],
                                 {1, 1, 1, 1}, "", 20);
  sixSingle->gameObject().SetActive(false);
  Button* testPanelButton = MakeButton(w, "TestPanelButton", &cheatSingle->transform(), {-50, 100}, {90, 60},
                                       art.button, {0.3f, 0.35f, 0.45f, 0.9f}, "Test", 24);
  Button* cheatOnlineReveal = MakeButton(w, "CheatButton", &cheatOnline->transform(), {-50, 0}, {90, 90}, art.disc,
                                         {1, 1, 1, 0.35f}, "6?", 30);
  Button* sixOnline = MakeButton(w, "DiceSixbtn", &cheatOnline->transform(), {50, 0}, {90, 90}, art.diceFaces[0][5],
                                 {1, 1, 1, 1}, "", 20);
  sixOnline->gameObject().SetActive(false);

  // --- start screens ----------------------------------------------------------------------
  GameObject* menu = Stretched(w, "StartScreen", root);
  Transform* mt = &menu->transform();
  GameObject* menuShade = Stretched(w, "MenuShade", mt);
  AddImage(menuShade, art.background, {1, 1, 1, 0.92f});
  Label(w, "Title", mt, {0, 640}, {1000, 200}, "Yardstar", 150, kGold, true);

  // Top bar: coins, sound, privacy policy, reward and wheel.
  GameObject* coinIcon = ImageElement(w, "coinIcon", mt, {-440, 880}, {72, 72}, art.coin);
  // Wide enough for any balance ("-2147483648") on one line, clear of the music toggle.
  Text* coinText = Label(w, "cointxt", mt, {-254, 880}, {280, 64}, "0", 36, kGold, true);
  coinText->alignment = Text::Align::Left;
  GameObject* soundBtn = Element(w, "soundbtn", mt, {440, 880}, {90, 90});
  auto* soundFace = soundBtn->AddComponent<RawImage>();
  soundFace->texture = muted ? art.soundOff : art.soundOn;
  auto* soundButton = soundBtn->AddComponent<Button>();
  soundButton->targetGraphic = soundFace;
  // Captioned like the music and click toggles beside it.
  Label(w, "Caption", &soundBtn->transform(), {0, -66}, {160, 34}, "Sound", 24, {0.85f, 0.9f, 0.95f, 1});
  Button* privacy = MakeButton(w, "PrivacyPolicyButton", mt, {120, -860}, {300, 70}, art.button, {1, 1, 1, 0.2f},
                               "Privacy policy", 28);
  // Near-square buttons take the rounded square face (the long pill face squeezed to this
  // shape bulges at the sides), and dark captions: white on gold can hardly be read.
  Button* rewardBtn = MakeButton(w, "RewardButton", mt, {330, 880}, {110, 90}, art.panel, kGold, "Daily", 26);
  Button* wheelBtn = MakeButton(w, "WheelButton", mt, {200, 880}, {110, 90}, art.panel, kGold, "Spin", 26);
  DarkCaption(rewardBtn);
  DarkCaption(wheelBtn);

  // Mode choice.
  GameObject* modePanel = Element(w, "ModePanel", mt, {0, 0}, {760, 760});
  AddImage(modePanel, art.panel, {0.08f, 0.12f, 0.18f, 0.85f});
  Label(w, "Title", &modePanel->transform(), {0, 300}, {700, 80}, "Choose a game", 52, {1, 1, 1, 1}, true);
  struct ModeDef { const char* name; const char* mode; const char* label; Color tint; };
  const ModeDef modes[] = {{scene::kModeComputer, "Computer", "Play vs Computer", kAccent},
                           {scene::kModeLocal, "Local Multiplayer", "Pass and Play", kBlue},
                           {scene::kModeOnline, "Online Multiplayer", "Play Online", kRed},
                           {scene::kModeFriends, "Play with Friends", "Play with Friends", kYellow}};
  std::vector<Button*> modeButtons;
  for (int i = 0; i < 4; ++i)
    modeButtons.push_back(MakeButton(w, modes[i].name, &modePanel->transform(), {0, 160 - 140.0f * i}, {600, 110},
                                     art.button, modes[i].tint, modes[i].label, 44));
  DarkCaption(modeButtons[3]);  // the yellow one
  // The second game: a duel of two online players on a shared tree (through the lobby). It
  // sits below the four modes and goes with their panel.
  Button* duelMode = MakeButton(w, scene::kModeTreeDuel, &modePanel->transform(), {0, -450}, {520, 100}, art.button,
                                {0.3f, 0.55f, 0.3f, 1}, "Tree Duel", 44);

  // Player count (with the online table fee controls).
  GameObject* countPanel = Element(w, "playerselectionforonlineMultpnl", mt, {0, 0}, {760, 760});
  Transform* ct = &countPanel->transform();
  Image* countBg = AddImage(countPanel, art.panel, {0.08f, 0.12f, 0.18f, 0.85f});
  (void)countBg;
  // The title keeps clear of the back control in the corner.
  Label(w, "Title", ct, {0, 300}, {540, 80}, "How many players?", 46, {1, 1, 1, 1}, true);  // child 0
  Button* two = MakeButton(w, scene::kPlayersTwo, ct, {-150, 140}, {240, 160}, art.panel, kBlue, "2", 90);  // 1
  Button* four = MakeButton(w, scene::kPlayersFour, ct, {150, 140}, {240, 160}, art.panel, {0.35f, 0.4f, 0.5f, 1},
                            "4", 90);  // 2
  GameObject* feeBox = Element(w, "TableFee", ct, {0, -40}, {600, 110});  // 3
  GameObject* feeBg = ImageElement(w, "_tablebidtxtbg", &feeBox->transform(), {0, 0}, {300, 90}, art.button,
                                   {0, 0, 0, 0.4f});
  Text* feeText = Label(w, "_tablebidtxt", &feeBox->transform(), {0, 0}, {280, 80}, "50", 44, kGold, true);
  Button* feeDown = MakeButton(w, "_tablebddecrbtn", &feeBox->transform(), {-230, 0}, {100, 90}, art.button, kRed,
                               "-", 60);
  Button* feeUp = MakeButton(w, "_tablebdincrebtn", &feeBox->transform(), {230, 0}, {100, 90}, art.button, kAccent,
                             "+", 60);
  Button* confirm = MakeButton(w, scene::kPlayersConfirm, ct, {0, -230}, {420, 120}, art.button, kAccent, "Next",
                               52);  // child 4
  // Back to the start screen: the last child, after every child the game reads by index.
  Button* countBack = MakeButton(w, scene::kCountBackButton, ct, {-326, 326}, {88, 88}, art.disc,
                                 {1, 1, 1, 0.25f}, "\u2039", 52);
  countPanel->SetActive(false);

  // Not enough coins for the table.
  GameObject* buyChips = Element(w, "buychipsinfopnl", mt, {0, 0}, {700, 420});
  AddImage(buyChips, art.panel, {0.1f, 0.1f, 0.12f, 0.95f});
  Label(w, "Text", &buyChips->transform(), {0, 70}, {640, 160}, "Not enough coins for this table", 42,
        {1, 1, 1, 1}, true);
  Button* buyOk = MakeButton(w, "OkButton", &buyChips->transform(), {0, -110}, {300, 100}, art.button, kAccent, "OK", 44);
  buyChips->SetActive(false);

  // Colour choice and start.
  GameObject* colourPanel = Element(w, "colorselectionpnl", mt, {0, 0}, {760, 760});
  AddImage(colourPanel, art.panel, {0.08f, 0.12f, 0.18f, 0.85f});
  Label(w, "Title", &colourPanel->transform(), {0, 300}, {540, 80}, "Choose your colour", 46, {1, 1, 1, 1}, true);
  std::vector<Button*> colourButtons;
  for (int c = 0; c < 4; ++c) {
    const glm::vec2 pos{(c % 2) ? 150.0f : -150.0f, (c < 2) ? 140.0f : -40.0f};
    Button* b = MakeButton(w, scene::ColourButton(board::kColourNames[c]), &colourPanel->transform(), pos, {150, 150},
                           art.tokens[c], {1, 1, 1, 1}, "", 20);
    colourButtons.push_back(b);
  }
  Button* start = MakeButton(w, scene::kStartButton, &colourPanel->transform(), {0, -240}, {420, 120}, art.button,
                             kAccent, "Start", 56);
  Button* colourBack = MakeButton(w, scene::kColourBackButton, &colourPanel->transform(), {-326, 326}, {88, 88},
                                  art.disc, {1, 1, 1, 0.25f}, "\u2039", 52);
  colourPanel->SetActive(false);

  // --- the test panel: type a face and throw it ---------------------------------------------
  GameObject* diePanel = Element(w, scene::kDiePanel, root, {2600, -600}, {700, 380});
  AddImage(diePanel, art.panel, {0.1f, 0.1f, 0.12f, 0.95f});
  diePanel->AddComponent<Animator>()->controller = DiePanelAnimation();
  Transform* dt = &diePanel->transform();
  GameObject* field = Element(w, "DieValueInput", dt, {-120, 80}, {260, 90});
  AddImage(field, art.button, {1, 1, 1, 1}, true);
  auto* input = field->AddComponent<InputField>();
  input->characterLimit = 1;
  input->textComponent = Label(w, "Text", &field->transform(), {0, 0}, {240, 80}, "", 44, kInk, true);
  Button* throwTyped = MakeButton(w, "SetDiceButton", dt, {160, 80}, {220, 90}, art.button, kAccent, "Throw", 40);
  Text* rollText = Label(w, "RollsText", dt, {-120, -50}, {300, 60}, "Rolls: ", 36, {1, 1, 1, 1});
  Text* totalText = Label(w, "TotalText", dt, {160, -50}, {200, 60}, "", 30, {0.8f, 0.8f, 0.8f, 1});
  Button* panelOk = MakeButton(w, "PanelOKButton", dt, {0, -140}, {240, 80}, art.button, kBlue, "OK", 40);

  // --- coin panels (spin wheel, daily reward calendar, advert) --------------------------------
  CoinsPanels coins = BuildCoinsPanels(w, root);
  BuildStoreStatusLine(w, root);  // over the menu and the coin panels, under the game over

  // --- the pause control and its menu (single-device matches) ------------------------------
  BuildCaptureFlash(w, root, art);  // over the boards and the seats
  PauseMenu* pauseMenu = BuildPauseMenu(w, root, art, nullptr, nullptr);
  CoinToast* coinToast = BuildCoinToast(w, root, art, {-440, 880}, nullptr);  // over the coin panels

  // --- game over --------------------------------------------------------------------------
  // The last root of the canvas, so its shade is drawn over everything else on the screen
  // (the test panel and the coin panels included), as it is hit-tested first.
  GameObject* gameOver = Stretched(w, scene::kGameOverPanel, root);
  Transform* gt = &gameOver->transform();
  // 0: the shade also takes every tap, so nothing under the panel can be pressed.
  Shade(w, gt);
  ImageElement(w, "Card", gt, {0, 0}, {860, 920}, art.panel, {0.1f, 0.13f, 0.2f, 0.97f});  // 1
  ImageElement(w, "Trophy", gt, {-270, 170}, {150, 150}, art.trophy);                    // 2
  Button* restart = MakeButton(w, scene::kRestartButton, gt, {0, -230}, {440, 120}, art.button, kAccent,
                               "Play again", 48);                                       // 3
  // 4: the game's own line ("PlayerThreeWin ...!!!"), small under the headline.
  Label(w, "WinText", gt, {0, 10}, {780, 60}, "", 30, {0.75f, 0.78f, 0.85f, 1}, true);
  // What players read: the headline in the winner's colour, the winner's portrait on a disc
  // of that colour, and the standing of every seat in four-seat games.
  Text* headline = Label(w, "Headline", gt, {0, 350}, {800, 110}, "", 76, kGold, true);
  Image* winnerRing = ImageElement(w, "WinnerRing", gt, {0, 170}, {210, 210}, art.disc, kGold)->GetComponent<Image>();
  Image* winnerFace = ImageElement(w, "WinnerPortrait", gt, {0, 170}, {180, 180}, art.portraits[0])->GetComponent<Image>();
  Text* standings = Label(w, "Standings", gt, {0, -80}, {800, 100}, "", 32, {1, 1, 1, 1}, false);
  Button* toMenu = MakeButton(w, scene::kStartScreenButton, gt, {0, -370}, {440, 100}, art.button,
                              {0.35f, 0.4f, 0.5f, 1}, "Start screen", 40);
  auto* overView = gameOver->AddComponent<GameOverView>();
  overView->headline = headline;
  overView->standings = standings;
  overView->portrait = winnerFace;
  overView->shapeBadge =
      ImageElement(w, "ShapeBadge", &winnerFace->transform(), {64, -64}, {76, 76}, nullptr)->GetComponent<Image>();
  overView->ring = winnerRing;
  overView->seatList = seats.list;
  gameOver->SetActive(false);

  // --- controllers ------------------------------------------------------------------------
  auto* gm = w.CreateGameObject("GameManager")->AddComponent<GameManager>();
  auto* hudSingle = w.CreateGameObject("HUDHandler")->AddComponent<HUDHandler>();
  auto* hudOnline = w.CreateGameObject("HUDHandlerMultiplayer")->AddComponent<HUDHandler>();
  GameObject* menuObj = w.CreateGameObject("MenuCorvan");
  auto* lobby = menuObj->AddComponent<MenuCorvan>();

  // --- main camera: both dice controllers, the listener and the sound effects --------------
  GameObject* cam = w.CreateGameObject(scene::kMainCamera);
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->turnsWithScreen = true;  // the same scale as the canvas
  auto* dice = cam->AddComponent<DiceRoll>();
  auto* diceOnline = cam->AddComponent<DiceRollMultiplayer>();
  auto* diceView = cam->AddComponent<NetworkView>();
  diceView->viewID = viewid::kOnlineDice;
  diceView->ObservedComponents.emplace_back(diceOnline);  // the master client streams the turn window
  auto* listener = cam->AddComponent<AudioListener>();
  cam->AddComponent<AudioSource>();
  auto* sound = cam->AddComponent<SoundControl>();
  dice->SetEnabled(false);        // set-up enables the controller of the mode
  diceOnline->SetEnabled(false);
  if (muted) listener->SetEnabled(false);

  // --- references -------------------------------------------------------------------------
  gm->GameBoardObj = single.root;
  gm->playerlistobj = seats.list;
  gm->multiplayerGameBoardObj = online.root;
  gm->MenucorvanObjref = menuObj;
  gm->diceobj = seats.die;
  gm->diceobjformultiplayer = seats.die;
  gm->Gameboardimg = single.picture;
  gm->Gameboardobjimages.assign(art.boardPictures.begin(), art.boardPictures.end());
  gm->ProfileImgRef.assign(art.portraits.begin(), art.portraits.end());
  gm->cheatcodesinglepl = cheatSingle;
  gm->cheatcodemultipl = cheatOnline;
  gm->mycointxt = coinText;
  gm->_coinimg = coinIcon->GetComponent<Image>();
  gm->_cDiceR = dice;
  gm->rewawrdbtn = &rewardBtn->gameObject();
  gm->spinnerbtn = &wheelBtn->gameObject();
  gm->_tablebidtxt = &feeText->gameObject();
  gm->_tablebidtxtbg = feeBg;
  gm->_tablebdincrebtn = &feeUp->gameObject();
  gm->_tablebddecrbtn = &feeDown->gameObject();
  gm->colorselectionpnl = colourPanel;
  gm->playerselectionforonlineMultpnl = countPanel;
  gm->buychipsinfopnl = buyChips;
  gm->coinIcon = coinIcon;
  gm->cointxt = &coinText->gameObject();
  gm->soundbtn = soundBtn;
  gm->soundoffimg = art.soundOff;
  gm->soundonimg = art.soundOn;
  if (auto* settings = w.GetService<GameSettings>()) gm->privacyPolicyUrl = settings->privacyPolicyUrl;
  // With no address configured the control would do nothing when pressed: it is not shown.
  privacy->gameObject().SetActive(!gm->privacyPolicyUrl.empty());
  gm->dailrewardpnlObj = coins.dailyRewardPanel;
  gm->spinnerpnlObj = coins.wheelPanel;
  ConnectCoinsPanels(coins, gm);

  dice->r_dice = art.diceFaces[board::kRed];
  dice->g_dice = art.diceFaces[board::kGreen];
  dice->y_Dice = art.diceFaces[board::kYellow];
  dice->b_dice = art.diceFaces[board::kBlue];
  dice->rollText = rollText;
  dice->totalText = totalText;
  dice->Gamemanagerobj = gm;
  dice->GameBoardObj = single.root;
  dice->playerlistobj = seats.list;
  dice->multiplayerGameBoardObj = online.root;
  dice->time = turnText;
  dice->die = seats.dieImage;
  dice->MenucorvanObjref = menuObj;
  dice->Gameoverpnlobj = gameOver;
  dice->SixCheatValue = cheatSingle;
  dice->_dSoundControl = sound;
  dice->mycoinstxt = matchCoins;
  dice->mycoingicon = matchCoinIcon;
  diceOnline->die = seats.dieImage;
  diceOnline->Dice = {art.diceFaces[board::kBlue][0]};
  diceOnline->r_dice = art.diceFaces[board::kRed];
  diceOnline->g_dice = art.diceFaces[board::kGreen];
  diceOnline->y_Dice = art.diceFaces[board::kYellow];
  diceOnline->b_dice = art.diceFaces[board::kBlue];
  diceOnline->Gamemanagerobj = gm;
  diceOnline->MenucorvanObjref = menuObj;
  diceOnline->Gameoverpnlobj = gameOver;
  diceOnline->time = turnText;
  diceOnline->SixCheatValue = cheatOnline;
  diceOnline->mycoinstxt = matchCoins;
  diceOnline->mycoingicon = matchCoinIcon;
  pauseMenu->dice = dice;
  pauseMenu->gm = gm;
  coinToast->gm = gm;
  AddColourChoiceView(w, colourPanel, colourButtons, art, gm);
  AddMatchKeeper(w, mt, modePanel, art, dice, gm);
  YS_WIRE(*lobby, GamemanagerRef, Ref<GameManager>(gm));

  for (GameObject* s : seats.seats) s->GetComponent<Player>()->GamemangerScriptobj = gm;
  hudSingle->DiceSixbtn = &sixSingle->gameObject();
  hudOnline->DiceSixbtn = &sixOnline->gameObject();

  // --- control bindings -------------------------------------------------------------------
  for (int i = 0; i < 4; ++i) {
    const std::string mode = modes[i].mode;
    OnClick<GameManager>(modeButtons[static_cast<size_t>(i)], gm, [mode](GameManager& g) { g.GameModeSelected(mode); });
    ShowOnClick(modeButtons[static_cast<size_t>(i)], modePanel, false);
    ShowOnClick(modeButtons[static_cast<size_t>(i)], countPanel, true);
  }
  // The chosen count is shown brighter than the other.
  auto tintCount = [two = Ref<Button>(two), four = Ref<Button>(four)](bool isTwo) {
    const Color on = kBlue, off{0.35f, 0.4f, 0.5f, 1};
    if (Button* b = two.get()) b->GetComponent<Image>()->color = isTwo ? on : off;
    if (Button* b = four.get()) b->GetComponent<Image>()->color = isTwo ? off : on;
  };
  OnClick<GameManager>(two, gm, [tintCount](GameManager& g) { g.NumberofplayerSelected("2"); tintCount(true); });
  OnClick<GameManager>(four, gm, [tintCount](GameManager& g) { g.NumberofplayerSelected("4"); tintCount(false); });
  OnClick<GameManager>(confirm, gm, [](GameManager& g) { g.SelectedMode(); });
  OnClick<MenuCorvan>(feeUp, lobby, [](MenuCorvan& m) { m.CallByName("increasebid"); });
  OnClick<MenuCorvan>(feeDown, lobby, [](MenuCorvan& m) { m.CallByName("decreasedbid"); });
  ShowOnClick(buyOk, buyChips, false);
  buyOk->onClick.AddListener([c = Ref<GameObject>(&confirm->gameObject())] {
    if (GameObject* g = c.get()) g->SetActive(true);
  });
  for (int c = 0; c < 4; ++c) {
    const std::string colour = board::kColourNames[c];
    OnClick<GameManager>(colourButtons[static_cast<size_t>(c)], gm, [colour](GameManager& g) { g.SelectedColor(colour); });
    // The chosen colour stands out.
    colourButtons[static_cast<size_t>(c)]->onClick.AddListener([all = std::vector<Ref<Button>>(colourButtons.begin(), colourButtons.end()), c] {
      for (size_t k = 0; k < all.size(); ++k)
        if (Button* b = all[k].get()) b->transform().localScale = glm::vec3(static_cast<int>(k) == c ? 1.15f : 1.0f);
    });
  }
  lobby->DuelSceneName = duel::kDuelSceneName;
  OnClick<MenuCorvan>(duelMode, lobby, [](MenuCorvan& l) { l.OpenLobby(kDuelMode); });
  ShowOnClick(duelMode, modePanel, false);
  OnClick<GameManager>(start, gm, [](GameManager& g) { g.StartGame(); });
  ShowOnClick(start, colourPanel, false);
  ShowOnClick(start, menuShade, false);
  start->onClick.AddListener([t = Ref<GameObject>(mt->Find("Title") ? &mt->Find("Title")->gameObject() : nullptr)] {
    if (GameObject* g = t.get()) g->SetActive(false);
  });
  OnClick<GameManager>(soundButton, gm, [](GameManager& g) { g.SoundONOff(); });
  OnClick<GameManager>(privacy, gm, [](GameManager& g) { g.OpenprivacypolicyUrl(); });
  OnClick<GameManager>(rewardBtn, gm, [](GameManager& g) { g.openrewardpnl(); });
  OnClick<GameManager>(wheelBtn, gm, [](GameManager& g) { g.openspinnerpnl(); });
  // Play again: a new match with the same settings; the start screen is the second control.
  OnClick<GameManager>(restart, gm, [](GameManager& g) { PlayAgain(g); });
  OnClick<GameManager>(toMenu, gm, [](GameManager& g) { g.ApplicationRestrt(); });
  overView->gm = gm;
  w.CreateGameObject("ReplayStarter")->AddComponent<ReplayStarter>();
  auto* prompt = hud->AddComponent<TurnPrompt>();
  prompt->line = promptLine;
  prompt->gameTurnLabel = turnText;
  prompt->seatList = seats.list;
  for (size_t i = 0; i < 4; ++i) prompt->seatNames[i] = seats.names[i];
  prompt->dice = dice;
  prompt->onlineDice = diceOnline;
  prompt->gm = gm;
  // A player who picked the wrong mode or count goes back to a fresh start screen.
  for (Button* back : {countBack, colourBack})
    OnClick<GameManager>(back, gm, [](GameManager& g) { g.ApplicationRestrt(); });

  OnClick<HUDHandler>(cheatSingleReveal, hudSingle, [](HUDHandler& h) { h.OnCheatDiceSixValue(); });
  OnClick<HUDHandler>(cheatOnlineReveal, hudOnline, [](HUDHandler& h) { h.OnCheatDiceSixValue(); });
  OnClick<DiceRoll>(sixSingle, dice, [](DiceRoll& d) { d.Set6DiceValue(6); });
  OnClick<DiceRollMultiplayer>(sixOnline, diceOnline, [](DiceRollMultiplayer& d) { d.cheatcode6value(); });
  OnClick<DiceRoll>(testPanelButton, dice, [](DiceRoll& d) { d.PanelTestButton_Click(); });
  OnClick<DiceRoll>(panelOk, dice, [](DiceRoll& d) { d.PanelOKButton_Click(); });
  OnClick<DiceRoll>(throwTyped, dice, [f = Ref<GameObject>(field)](DiceRoll& d) { d.setDiceValue(f); });

  // --- the lobby's screens, then the app shell: music, preferences, input gate, pinch zoom,
  // test-control gating (the shell gives every start-screen button its click, the lobby's too)
  AddLobbyToBoardScene(w);
  AddConnectionWatchToBoardScene(w);  // over the lobby and the match screens
  AddShellToBoardScene(w);
  LayOutForScreens(w);  // last: every part it places is built
}

void RegisterGameScenes(World& world) {
  world.RegisterScene(kBoardSceneIndex, "Board", BuildBoardScene);
  world.RegisterScene(duel::kDuelSceneIndex, duel::kDuelSceneName, BuildDuelScene);
}

}  // namespace ys
