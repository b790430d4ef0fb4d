// real_scene_test.cpp - the board components in the game's own scene: seeded matches played
// through the start-screen controls to the game-over text, a restart into a second match, and
// a die cycle that stops for good once a seat has won.
#include <gtest/gtest.h>

#include "board/DiceRoll.h"
#include "board/GameManager.h"
#include "board/Player.h"
#include "platform/media/audio.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "scenes/scenes.h"
#include "scenes/sim_runner.h"

namespace ys {
namespace {

std::string WinnerName(World& w, int seat) {
  GameObject* list = w.Find(scene::kSeatList);
  GameObject* s = list ? list->transform().GetChildObject(seat) : nullptr;
  return s ? s->name : "";
}

TEST(RealScene, SeededComputerMatchesEndWithTheWinnerTextAndRestart) {
  SimOptions o;
  o.players = 4;
  o.seed = 20240611;
  o.maxFrames = 1'000'000;
  SimRunner sim(o);
  for (int m = 0; m < 2; ++m) {  // the second match starts through the restart control
    MatchResult r = sim.RunMatch();
    ASSERT_TRUE(r.finished) << "match " << m << " after " << r.frames << " frames";
    ASSERT_GE(r.winnerSeat, 0);
    EXPECT_EQ(r.gameOverText, WinnerName(sim.world(), r.winnerSeat) + "Win ...!!!");
    Player* p = sim.world().Find(scene::kSeatList)->transform().GetChildObject(r.winnerSeat)->GetComponent<Player>();
    EXPECT_EQ(p->numofcookieReachedHome, 4);
  }
}

TEST(RealScene, SeededLocalMatchEnds) {
  SimOptions o;
  o.mode = "Local Multiplayer";
  o.players = 2;
  o.colour = "Yellow";
  o.seed = 99;
  o.maxFrames = 1'000'000;
  SimRunner sim(o);
  MatchResult r = sim.RunMatch();
  ASSERT_TRUE(r.finished) << r.frames;
  EXPECT_EQ(r.gameOverText, WinnerName(sim.world(), r.winnerSeat) + "Win ...!!!");
}

// Once a seat has won, nothing of the turn cycle runs on: the tapper still plays every seat
// and the game-over panel stays up for longer than the idle ring takes, yet no throw starts,
// the turn stays with the winner, the ring stands still and the die is put away.
TEST(RealScene, TheDieCycleStopsForGoodAtGameOver) {
  for (const char* mode : {"Local Multiplayer", "Computer"}) {
    SCOPED_TRACE(mode);
    SimOptions o;
    o.mode = mode;
    o.players = 4;
    o.seed = 5;
    o.maxFrames = 1'000'000;
    SimRunner sim(o);
    MatchResult r = sim.RunMatch();
    ASSERT_TRUE(r.finished) << r.frames;
    World& w = sim.world();
    auto* d = w.FindObjectOfType<DiceRoll>();
    ASSERT_NE(d, nullptr);
    GameObject* winner = w.Find(scene::kSeatList)->transform().GetChildObject(r.winnerSeat);
    ASSERT_EQ(d->CurrentSeat(), winner) << "the winner had the turn";
    Image* ring = winner->transform().GetChildObject(6)->GetComponent<Image>();
    const float fill = ring->fillAmount;
    int rollingFrames = 0;
    for (int i = 0; i < 12 * 60; ++i) {
      w.Step(1.0f / 60);
      rollingFrames += d->isRolling;
      for (int seat = 0; seat < 4; ++seat)
        rollingFrames += w.Find(scene::kSeatList)->transform().GetChildObject(seat)->transform().GetChildObject(0)->activeInHierarchy();
    }
    EXPECT_EQ(rollingFrames, 0);
    EXPECT_EQ(d->CurrentSeat(), winner);
    EXPECT_FLOAT_EQ(ring->fillAmount, fill);
    EXPECT_FLOAT_EQ(fill, 1.0f) << "the winner's portrait keeps no timer sector";
    EXPECT_FALSE(d->die->gameObject().activeInHierarchy());
    EXPECT_FALSE(d->IsInvoking());
  }
}

// A stored "sound off" holds from the first frame of the game's own scene: the listener is off
// (so no music or effect is heard after a restart with sound off) and the toggle shows it;
// the toggle turns it on, and a restart keeps what was chosen last.
TEST(RealScene, TheStoredMuteIsAppliedWhenTheSceneStarts) {
  SimOptions o;
  SimRunner sim(o);
  World& w = sim.world();
  w.Service<Prefs>().SetInt("SoundOn", 1);
  auto load = [&] {
    w.LoadScene(kBoardSceneIndex);
    w.Step(1.0f / 60);
  };
  auto listenerOn = [&] { return w.Find(scene::kMainCamera)->GetComponent<AudioListener>()->enabled(); };
  auto face = [&] { return w.Find("soundbtn")->GetComponent<RawImage>()->texture; };
  load();
  GameManager* gm = w.FindObjectOfType<GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(listenerOn());
  EXPECT_EQ(face(), gm->soundoffimg);
  gm->SoundONOff();
  EXPECT_TRUE(listenerOn());
  EXPECT_EQ(face(), gm->soundonimg);
  load();
  EXPECT_TRUE(listenerOn());
  w.FindObjectOfType<GameManager>()->SoundONOff();
  load();
  EXPECT_FALSE(listenerOn());
  EXPECT_EQ(face(), w.FindObjectOfType<GameManager>()->soundoffimg);
}

}  // namespace
}  // namespace ys
