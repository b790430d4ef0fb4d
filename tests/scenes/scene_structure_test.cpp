// scene_structure_test.cpp - the board scene's contract with the components: seat children
// by index, colour groups and tokens, the 52 track squares, paths from yard slot to final
// home square along neighbouring squares, safe squares, identical online names, the board
// turned to each local colour with a matching picture, and the wiring of the controls.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/HUDHandler.h"
#include "board/Player.h"
#include "board/cookie.h"
#include "board/locationManager.h"
#include "board/locationmangermultiplayer.h"
#include "online/Playermul.h"
#include "online/cookieMul.h"
#include "platform/media/animator.h"
#include "platform/physics2d/collider2d.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "scenes/audio/shell_scene.h"
#include "scenes/board_layout.h"
#include "scenes/scenes.h"
#include "scenes/sim_runner.h"
#include "scenes/tapper.h"

namespace ys {
namespace {

// One simulated frame at 60 per second. Waits in these tests are counted in such frames, so 40 of
// them make about 0.67 s of game time.
constexpr float kDt = 1.0f / 60;

// The board scene loaded into a headless World (the simulator's device services).
struct LoadedScene {
  // The switch is set before the scene is loaded, so no frame of the scene runs without it. One
  // step follows, so each test begins with a scene that has already had its first frame.
  explicit LoadedScene(SimOptions o = {}) : runner(o) {
    runner.world().Service<ShellSettings>().devControls = true;  // the test controls are reachable
    runner.world().LoadScene(kBoardSceneIndex);
    runner.world().Step(kDt);
  }
  World& w() { return runner.world(); }
  GameObject* Find(const std::string& n) { return w().Find(n); }
  // Walks the world's objects and keeps the first one with the name, or gives null if none has it.
  // The tests use it for the seat list and the boards while no match has been started yet.
  GameObject* FindAny(const std::string& n) {
    GameObject* found = nullptr;
    w().ForEachObject([&](GameObject& g) {
      if (!found && g.name == n) found = &g;
    });
    return found;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) w().Step(kDt);
  }
  // The tap must hit something, and the frame after it lets the game act on the tap before the
  // next one. ASSERT_NE returns only from this helper, so after a failed tap the test is marked
  // failed but its following lines still run.
  void Press(const std::string& n) {
    ASSERT_NE(TapControl(w(), Find(n)), TapResult::None) << n;
    w().Step(kDt);
  }
  // Goes through the start screens to a running match.
  void Start(const std::string& mode, int players, const std::string& colour) {
    // The order is fixed, as each press needs the control that the screen before it brings up. Any
    // player count other than 4 chooses the two-player button.
    Press(mode);
    Press(players == 4 ? scene::kPlayersFour : scene::kPlayersTwo);
    Press(scene::kPlayersConfirm);
    Press(scene::ColourButton(colour));
    Press(scene::kStartButton);
  }
  SimRunner runner;
};

// Gives the squares in child order, which the online comparison relies on. A board with no
// "Squares" child gives an empty list, so loops over the result check nothing and the square
// counts are what notice it.
std::vector<GameObject*> Squares(GameObject* boardObj) {
  std::vector<GameObject*> out;
  Transform* sq = boardObj->transform().Find("Squares");
  if (sq)
    for (Transform* t : sq->children()) out.push_back(&t->gameObject());
  return out;
}

// Uses local positions, so turning the whole board doesn't change the result. Between objects
// under different parents, such as a token and its yard slot, it is a true distance only while
// both parents share one origin. Depth is ignored.
float Distance(const GameObject* a, const GameObject* b) {
  const glm::vec3 d = a->transform().localPosition - b->transform().localPosition;
  return std::hypot(d.x, d.y);
}

TEST(BoardScene, SeatListHasFourSeatsWithTheirChildrenAtFixedIndexes) {
  LoadedScene s;
  GameObject* list = s.FindAny(scene::kSeatList);
  ASSERT_NE(list, nullptr);
  // Four seats at 0 to 3 and "rpcpass" at 4. This is an ASSERT because the lines below index the
  // children directly.
  ASSERT_EQ(list->transform().childCount(), 5);
  EXPECT_EQ(list->transform().GetChildObject(0)->name, "PlayerOne");
  EXPECT_EQ(list->transform().GetChildObject(4)->name, "rpcpass");
  // The first letter of each name stands for a colour, and a later test compares it with the
  // colour a seat was given.
  const std::set<std::string> markers = {"r-round", "g-round", "y-round", "b-round"};
  std::set<std::string> seatNames;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    GameObject* seat = list->transform().GetChildObject(i);
    seatNames.insert(seat->name);
    EXPECT_NE(seat->GetComponent<Player>(), nullptr);
    EXPECT_NE(seat->GetComponent<Playermul>(), nullptr);
    // Every seat carries the animation states of all four colours, because the colour a seat plays
    // depends on what the local player picks.
    auto* anim = seat->transform().GetChildObject(0)->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    for (const char* st : {"redanim", "blueanim", "greenanim", "yellowanim"})
      EXPECT_TRUE(anim->controller->states.count(st)) << st;
    EXPECT_NE(seat->transform().GetChildObject(2)->GetComponent<Text>(), nullptr);
    auto* marker = seat->transform().GetChildObject(5)->GetComponent<Image>();
    ASSERT_TRUE(marker && marker->sprite);
    EXPECT_TRUE(markers.count(marker->sprite->name)) << marker->sprite->name;
    auto* portrait = seat->transform().GetChildObject(6)->GetComponent<Image>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->type, Image::Type::Filled);
    EXPECT_EQ(portrait->fillMethod, Image::FillMethod::Radial360);
    EXPECT_NE(seat->transform().GetChildObject(8)->GetComponent<Button>(), nullptr);
  }
  // The set drops repeats, so a size of 4 means that no two seats share a name.
  EXPECT_EQ(seatNames.size(), 4u);
  // The die is looked up by name under seat 0, unlike the other seat parts, which are reached by
  // index.
  Transform* die = list->transform().GetChild(0)->Find(scene::kDie);
  ASSERT_NE(die, nullptr);
  EXPECT_NE(die->gameObject().GetComponent<Image>(), nullptr);
  EXPECT_NE(die->gameObject().GetComponent<Button>(), nullptr);
}

// Both boards: picture area first, then the four colour groups of four tokens.
TEST(BoardScene, BoardsHoldPictureAndFourColourGroupsOfTokens) {
  LoadedScene s;
  for (const char* boardName : {scene::kGameBoard, scene::kOnlineBoard}) {
    SCOPED_TRACE(boardName);
    // Decides which token component is expected below; the rest of the layout is the same for both
    // boards.
    const bool online = std::string(boardName) == scene::kOnlineBoard;
    GameObject* b = s.FindAny(boardName);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->transform().GetChildObject(0)->GetComponent<RawImage>(), nullptr);
    std::set<std::string> tags;
    for (int c = 0; c < 4; ++c) {
      // Child 0 is the picture, so colour c sits at 1 + c: Red at 1 when it is first in
      // board::kColourNames. Reordering the groups or that table alone breaks this match.
      GameObject* group = b->transform().GetChildObject(1 + c);
      ASSERT_EQ(group->name, board::kColourNames[c]);
      ASSERT_EQ(group->transform().childCount(), 4);
      // The first token's tag stands for the whole group, and the other three must carry the same
      // one.
      const std::string tag = group->transform().GetChildObject(0)->tag;
      tags.insert(tag);
      for (int t = 0; t < 4; ++t) {
        GameObject* tok = group->transform().GetChildObject(t);
        EXPECT_EQ(tok->name, std::string(board::kColourNames[c]) + "_" + std::to_string(t + 1));
        EXPECT_EQ(tok->tag, tag);
        EXPECT_NE(tok->GetComponent<Image>(), nullptr);
        EXPECT_NE(tok->GetComponent<Button>(), nullptr);
        auto* box = tok->GetComponent<BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_NE(tok->transform().GetChildObject(0)->GetComponent<Image>(), nullptr);
        // Child 1 is the highlight that marks a token as movable; the force-six test counts the
        // active ones to see which tokens a throw offers.
        EXPECT_FALSE(tok->transform().GetChildObject(1)->activeSelf()) << "highlight starts hidden";
        if (online) EXPECT_NE(tok->GetComponent<cookieMul>(), nullptr);
        else EXPECT_NE(tok->GetComponent<cookie>(), nullptr);
      }
    }
    // Four different tags mean that no two colours can be confused by tag.
    EXPECT_EQ(tags.size(), 4u);
    // A token tag must also differ from the square tags, so that a tag alone tells a token from a
    // square.
    for (const char* squareTag : {"path", "Home", "Star"}) EXPECT_FALSE(tags.count(squareTag));
  }
}

TEST(BoardScene, TrackHas52UniquelyNamedSquaresAndEightSafeOnes) {
  LoadedScene s;
  GameObject* b = s.FindAny(scene::kGameBoard);
  std::set<std::string> names;
  int track = 0, stars = 0;
  for (GameObject* sq : Squares(b)) {
    names.insert(sq->name);
    auto* box = sq->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(box && box->isTrigger) << sq->name;
    EXPECT_NE(sq->GetComponent<locationManager>(), nullptr) << sq->name;
    // A safe track square is tagged "Star" in place of "path", so both tags count towards the
    // track: 44 plain squares and 8 safe ones make 52. Home squares are left out.
    if (sq->tag == "path" || sq->tag == "Star") ++track;
    if (sq->tag == "Star") ++stars;
  }
  EXPECT_EQ(names.size(), Squares(b).size()) << "single-device square names must be unique";
  EXPECT_EQ(track, 52);
  EXPECT_EQ(stars, 8) << "four start squares and four star squares";

  // Squares never overlap: a token's box meets only the square it stands on.
  auto all = Squares(b);
  // Each pair is compared once, since j starts after i. Centres must be at least one cell apart,
  // less 0.01 for rounding.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_GE(Distance(all[i], all[j]), board::kCell - 0.01f) << all[i]->name << " " << all[j]->name;
}

// Every path: its own yard slot, its start square, 51 track squares walked one neighbour at a
// time, the five home-column squares and the final home square.
TEST(BoardScene, EachPathRunsFromItsYardSlotAlongNeighboursToTheFinalHomeSquare) {
  LoadedScene s;
  GameObject* b = s.FindAny(scene::kGameBoard);
  std::set<const GameObject*> yardSlots;
  for (int c = 0; c < 4; ++c) {
    // Skips the picture at child 0, as in the board layout test.
    Transform* group = b->transform().GetChild(1 + c);
    // The colour's first token is the reference; its three companions must share its path from
    // index 1 on.
    const cookie* first = group->GetChild(0)->gameObject().GetComponent<cookie>();
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(std::string(board::kColourNames[c]) + " token " + std::to_string(t));
      const cookie* ck = group->GetChild(t)->gameObject().GetComponent<cookie>();
      ASSERT_EQ(ck->path.size(), static_cast<size_t>(board::kPathCount));
      const GameObject* yard = ck->path.front().get();
      // The set lives outside both loops, so a slot used twice is noticed across all 16 tokens and
      // not just within one colour.
      EXPECT_TRUE(yardSlots.insert(yard).second) << "each token has its own yard slot";
      EXPECT_LT(Distance(yard, &group->GetChild(t)->gameObject()), 1.0f) << "token starts on its slot";
      EXPECT_EQ(ck->path[1]->tag, "Star") << "start square is safe";
      // Compares the objects themselves, not their names. Index 0 is skipped because the yard slot
      // is the one entry that differs between tokens of a colour.
      for (size_t i = 1; i < ck->path.size(); ++i) EXPECT_EQ(ck->path[i].get(), first->path[i].get());
      // Straight steps, except the four inner corners of the cross, crossed diagonally.
      int diagonal = 0;
      // Starts at 1, so the jump from the yard slot to the start square isn't judged as a step.
      // The last pair compared is the last home-column square and the final one.
      for (size_t i = 1; i + 1 < ck->path.size(); ++i) {
        const float d = Distance(ck->path[i].get(), ck->path[i + 1].get());
        // A diagonal step is a cell times the square root of 2. With a cell of 64 units that is
        // about 90.5, far enough from 64 for the 0.01 tolerance to separate the two kinds.
        if (std::abs(d - board::kCell * std::sqrt(2.0f)) < 0.01f) ++diagonal;
        else EXPECT_NEAR(d, board::kCell, 0.01f) << "step " << i;
      }
      EXPECT_EQ(diagonal, 4);
      // Index 0 is the yard slot and index 1 the start square, so the track ends at 51 and
      // everything from 52 on is a home square.
      for (size_t i = 52; i < ck->path.size(); ++i) EXPECT_EQ(ck->path[i]->tag, "Home") << i;
      EXPECT_EQ(ck->path.back()->name, std::string(board::kColourNames[c]) + "Final");
    }
  }
  // The four start squares are 13 apart on the track.
  std::set<std::string> starts;
  for (int c = 0; c < 4; ++c)
    starts.insert(b->transform().GetChild(1 + c)->GetChild(0)->gameObject().GetComponent<cookie>()->path[1]->name);
  // 1, 14, 27 and 40 are each 13 on from the last, and 40 + 13 = 53 wraps to 1 on a track of 52.
  // The set checks which squares are starts, not which colour owns which.
  EXPECT_EQ(starts, (std::set<std::string>{"Track01", "Track14", "Track27", "Track40"}));
}

// The online board names its safe squares "safe" and is built the same on every device.
TEST(BoardScene, OnlineBoardNamesSafeSquaresAndIsIdenticalOnEveryDevice) {
  // Two separate worlds stand for two devices. Their lists are compared in order, since many
  // squares share the name "safe" and only position tells those apart.
  LoadedScene a, b;
  auto names = [](LoadedScene& s) {
    std::vector<std::string> n;
    for (GameObject* sq : Squares(s.FindAny(scene::kOnlineBoard))) n.push_back(sq->name + "/" + sq->tag);
    return n;
  };
  EXPECT_EQ(names(a), names(b));
  int safe = 0;
  for (GameObject* sq : Squares(a.FindAny(scene::kOnlineBoard))) {
    EXPECT_NE(sq->GetComponent<locationmangermultiplayer>(), nullptr);
    // The name and the tag must agree in both directions: a safe square is never left with another
    // name, and a plain one is never called "safe".
    if (sq->tag == "Star" || sq->tag == "Home") EXPECT_EQ(sq->name, "safe");
    else EXPECT_NE(sq->name, "safe");
    safe += sq->name == "safe";
  }
  // Eight safe track squares, then for each colour five home-column squares, one final square and
  // four yard slots: 8 + 4 * 10 = 48.
  EXPECT_EQ(safe, 8 + 4 * (5 + 1 + 4));
}

// The local colour's yard comes to seat 0's corner (bottom left), every seat's colour to its
// own corner, and the picture shown there is drawn in that colour.
TEST(BoardScene, StartGameTurnsTheBoardSoEachSeatFacesItsColour) {
  struct Expect { const char* colour; int dominant; };  // channel 0 r, 1 g, 2 b; yellow: r+g
  for (const char* colour : {"Red", "Green", "Yellow", "Blue"}) {
    SCOPED_TRACE(colour);
    // A new scene for each colour, so no choice or board turn carries over from the one before.
    LoadedScene s;
    s.Start(scene::kModeComputer, 4, colour);
    s.Steps(2);
    auto* gm = s.w().FindObjectOfType<GameManager>();
    ASSERT_EQ(gm->AllPlayers.size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
      GameObject* seatObj = gm->AllPlayers[static_cast<size_t>(seat)].get();
      Player* p = seatObj->GetComponent<Player>();
      ASSERT_TRUE(p->SelectedColorcookie);
      // World positions are needed here, because turning the board leaves the local positions of
      // its squares unchanged.
      const glm::vec3 yard = p->cookies[0]->GetComponent<cookie>()->path[0]->transform().position();
      const glm::vec3 at = seatObj->transform().position();
      // The product is positive only when both lie on the same side of the centre: -200 * -300
      // passes, 200 * -300 fails. Checking x and y together pins the corner.
      EXPECT_GT(yard.x * at.x, 0) << "seat " << seat << " yard x " << yard.x;
      EXPECT_GT(yard.y * at.y, 0) << "seat " << seat << " yard y " << yard.y;
      // The seat's marker follows its colour.
      auto* marker = seatObj->transform().GetChildObject(5)->GetComponent<Image>();
      // "Red" gives 'r', which must open the marker's name, "r-round".
      EXPECT_EQ(marker->sprite->name[0], static_cast<char>(std::tolower(p->SelectedColorcookie->name[0])));
    }
    // Picture: upright, and at the bottom-left yard its pixels are the local colour.
    auto* raw = gm->Gameboardimg->GetComponent<RawImage>();
    ASSERT_TRUE(raw && raw->texture);
    // The picture stays upright while the yards move round, so the right colour in the corner has
    // to come from the texture itself, which is sampled next.
    EXPECT_NEAR(gm->Gameboardimg->transform().eulerAngles().z, 0.0f, 0.01f);
    const Texture& tex = *raw->texture;
    // Samples a fortieth of the size in from the left and bottom edges, with rows counted from the
    // top. At 800 by 800 that is column 20, row 779.
    const uint32_t px = tex.GetPixel(tex.width() / 40, tex.height() - 1 - tex.height() / 40);
    // The pixel is packed with red in the top byte, then green, blue and alpha.
    const int r = px >> 24, g = (px >> 16) & 255, bl = (px >> 8) & 255;
    const std::string c = colour;
    // The limits are loose bands rather than exact shades. Yellow needs red and green both high,
    // so a red or a green yard can't pass for it.
    if (c == "Red") {
      EXPECT_TRUE(r > 150 && g < 110 && bl < 110) << std::hex << px;
    }
    if (c == "Green") {
      EXPECT_TRUE(g > 120 && r < 110 && bl < 140) << std::hex << px;
    }
    if (c == "Yellow") {
      EXPECT_TRUE(r > 180 && g > 150 && bl < 100) << std::hex << px;
    }
    if (c == "Blue") {
      EXPECT_TRUE(bl > 150 && r < 110) << std::hex << px;
    }
  }
}

// Controller references are filled, and the force-six button throws a six.
TEST(BoardScene, ControllersAreWiredAndTheForceSixButtonThrowsSix) {
  LoadedScene s;
  auto* gm = s.w().FindObjectOfType<GameManager>(true);
  auto* dice = s.w().FindObjectOfType<DiceRoll>(true);
  ASSERT_TRUE(gm && dice);
  // These are joined into one condition, so a single empty reference fails the whole check.
  EXPECT_TRUE(gm->GameBoardObj && gm->playerlistobj && gm->multiplayerGameBoardObj && gm->MenucorvanObjref &&
              gm->Gameboardimg && gm->cheatcodesinglepl && gm->cheatcodemultipl && gm->mycointxt &&
              gm->dailrewardpnlObj && gm->spinnerpnlObj && gm->colorselectionpnl &&
              gm->playerselectionforonlineMultpnl && gm->buychipsinfopnl && gm->coinIcon && gm->cointxt &&
              gm->soundbtn && gm->soundonimg && gm->soundoffimg);
  EXPECT_EQ(gm->Gameboardobjimages.size(), 4u);
  EXPECT_EQ(gm->ProfileImgRef.size(), 4u);
  EXPECT_NE(gm->playerselectionforonlineMultpnl->transform().GetChildObject(4), nullptr);
  // Each colour needs one picture for each face of the die.
  for (auto* faces : {&dice->r_dice, &dice->g_dice, &dice->y_Dice, &dice->b_dice}) EXPECT_EQ(faces->size(), 6u);
  EXPECT_TRUE(dice->Gameoverpnlobj && dice->Gameoverpnlobj->transform().GetChildObject(4)->GetComponent<Text>());
  GameObject* diePanel = s.Find(scene::kDiePanel);
  ASSERT_NE(diePanel, nullptr);
  auto* anim = diePanel->GetComponent<Animator>();
  EXPECT_TRUE(anim->controller->states.count("DiePanelOpen") && anim->controller->states.count("DiePanelClose"));
  EXPECT_NE(s.w().resources().FindPrefab("img"), nullptr);

  // The wiring is checked before the match starts; from here on the test needs a running one, with
  // seat 0 to throw first.
  s.Start(scene::kModeComputer, 4, "Blue");
  ASSERT_TRUE(dice->isActiveAndEnabled());
  auto* hud = s.w().FindObjectOfType<HUDHandler>();
  ASSERT_TRUE(hud && hud->DiceSixbtn);
  EXPECT_FALSE(hud->DiceSixbtn->activeSelf());
  // The six button is hidden until this control shows it, so it can't be tapped earlier.
  s.Press("CheatButton");
  ASSERT_TRUE(hud->DiceSixbtn->activeSelf());
  // Tapped through the reference the HUD holds, which proves that the wired object is the one that
  // can be reached on screen.
  ASSERT_NE(TapControl(s.w(), hud->DiceSixbtn.get()), TapResult::None);
  // 40 frames are about 0.67 s, which leaves some room after the throw.
  s.Steps(40);  // the throw takes 0.5 s
  EXPECT_FALSE(dice->isRolling);
  // The face is stored from zero, so a six is held as 5.
  EXPECT_EQ(dice->currrentDie + 1, 6);
  // Seat 0 brings a token out with the six (the only choice is tapped by the seat or the player).
  Player* p0 = gm->AllPlayers[0]->GetComponent<Player>();
  // Adds one for each token whose highlight is active. All four still stand in the yard on the
  // first throw, so all four must be offered.
  int highlighted = 0;
  for (auto& t : p0->cookies) highlighted += t->transform().GetChildObject(1)->activeSelf();
  EXPECT_EQ(highlighted, 4) << "a six offers every yard token";
}

}  // namespace
}  // namespace ys
