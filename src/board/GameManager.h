// GameManager.h - the controller of the board game's start screens and match set-up: mode,
// player count and colour choice, the coin balance on the start screen, and StartGame, which
// turns the board to the local colour, colours the seats, hides the colours out of play,
// fills the turn order AllPlayers and arms the die. Also a few small screen actions.
// Depends on: engine, ui, media, prefs, app; DiceRoll, Player (board); Playermul,
// DiceRollMultiplayer, MenuCorvan (online seams).
//
// Scene conventions it relies on: the seat list's children 0..3 are seats followed by one
// more child; seat child 0 is the rolling-die animation, 1 free, 2 the name label, 5 the
// colour marker, 6 the portrait; seat 0 has a child "Die" (die image + button) placed after
// child 6, since the die moves from seat to seat as the last child; a board's child 0 is its picture area and its children
// "Red", "Green", "Yellow", "Blue" are the colour groups of four tokens. The main camera is
// the object tagged "MainCamera" (DiceRoll, DiceRollMultiplayer, AudioListener).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/graphic.h"

namespace ys {

class DiceRoll;

class GameManager : public Behaviour {
 public:
  GameManager();

  // Scene data, in declaration order.
  Ref<GameObject> GameBoardObj;
  Ref<GameObject> playerlistobj;
  Ref<GameObject> multiplayerGameBoardObj;
  std::string Selectedcolor;
  std::string SelectedGameMode;
  int32_t numofplayerSelectedinGame = 2;
  Ref<GameObject> MenucorvanObjref;
  Ref<GameObject> diceobj, diceobjformultiplayer;
  Ref<GameObject> Gameboardimg;
  std::vector<Ref<GameObject>> SelectedColorofcookie;
  std::vector<Ref<GameObject>> AllPlayers;
  std::vector<std::shared_ptr<Texture>> Gameboardobjimages;
  std::vector<std::shared_ptr<Sprite>> ProfileImgRef;
  Ref<GameObject> cheatcodesinglepl, cheatcodemultipl;
  Ref<Text> mycointxt;
  Ref<Image> _coinimg;
  Ref<GameObject> dailrewardpnlObj, spinnerpnlObj;
  Ref<DiceRoll> _cDiceR;
  Ref<GameObject> rewawrdbtn, spinnerbtn;
  int32_t mycoins = 0;
  Ref<GameObject> _tablebidtxt, _tablebidtxtbg, _tablebdincrebtn, _tablebddecrbtn;
  Ref<GameObject> colorselectionpnl;
  Ref<GameObject> playerselectionforonlineMultpnl;
  Ref<GameObject> buychipsinfopnl;
  Ref<GameObject> coinIcon, cointxt;
  Ref<GameObject> soundbtn;
  std::shared_ptr<Texture> soundoffimg, soundonimg;

  // Setting: the privacy-policy web address (filled by the app; empty = log and do nothing).
  std::string privacyPolicyUrl;

  // Operations (controls call them; all are also exposed by name).
  void GameModeSelected(std::string mode);
  void NumberofplayerSelected(std::string count);
  void SelectedMode();
  void SelectedColor(std::string colour);
  void StartGame();
  void SetRotaionofCookie(std::string colour);
  void DisableRender(std::string colour);
  void decidewhatodo(bool show);
  void selectedplayer();
  void ApplicationRestrt();
  void openrewardpnl();
  void openspinnerpnl();
  void OpenprivacypolicyUrl();
  void SoundONOff();

  // True for "Computer" and "Local Multiplayer".
  [[nodiscard]] bool IsSingleDevice() const;

  void Start() override;

 private:
  void ArmDie();
  [[nodiscard]] GameObject* Board() const;
  [[nodiscard]] GameObject* MainCamera() const;
  bool dieBound_ = false;  // the die button is bound once per match
};

// Helpers shared by the board components.
// Index of a colour name in the cyclic order Red, Green, Yellow, Blue; -1 for anything else.
int ColourIndex(std::string_view colour);
// Colour name by cyclic index (any integer, wrapped).
const char* ColourName(int index);

}  // namespace ys
