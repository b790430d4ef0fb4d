// match_test.cpp - whole matches: a seeded four-player "Computer" match played to its
// game-over text, many seeds of both single-device modes ending, and the dead ends that a
// match must leave (Local Multiplayer six followed by a throw with no movable token).
#include <gtest/gtest.h>

#include "fixture.h"

namespace ys::test {
namespace {

// Plays a match with PlayerOne's taps until the game-over panel shows; frames played.
int PlayToGameOver(BoardWorld& bw, int limit, bool tapLocalSeats = false) {
  return bw.RunUntil(
      [&] {
        TapForPlayerOne(bw.scene, tapLocalSeats);
        return bw.GameOver();
      },
      limit);
}

TEST(Match, SeededFourPlayerComputerMatchEndsWithTheWinnerText) {
  BoardWorld bw(20240611);
  bw.StartMatch("Computer", 4, "Red");
  const int frames = PlayToGameOver(bw, 2'000'000);
  ASSERT_TRUE(bw.GameOver()) << "no winner after " << frames << " frames";
  const std::string& text = bw.GameOverText();
  bool named = false;
  for (auto& seat : bw.scene.seats) {
    Player& p = *seat->GetComponent<Player>();
    if (p.numofcookieReachedHome == 4) {
      EXPECT_EQ(text, seat->name + "Win ...!!!");
      named = true;
    }
  }
  EXPECT_TRUE(named) << text;
  EXPECT_FALSE(bw.scene.dice->isGameStart);
}

// Every seed of both single-device modes reaches a winner: no dead end freezes a match.
TEST(Match, ManySeedsAllEnd) {
  struct Case {
    const char* mode;
    int players;
    const char* colour;
  };
  const Case cases[] = {{"Computer", 4, "Red"}, {"Computer", 2, "Blue"}, {"Local Multiplayer", 4, "Green"},
                        {"Local Multiplayer", 2, "Yellow"}};
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      BoardWorld bw(seed * 7919);
      bw.StartMatch(c.mode, c.players, c.colour);
      const bool local = std::string(c.mode) == "Local Multiplayer";
      const int frames = PlayToGameOver(bw, 3'000'000, local);
      std::printf("%s %d seed %d: %d frames\n", c.mode, c.players, int(seed), frames);
      EXPECT_TRUE(bw.GameOver()) << c.mode << " " << c.players << " seed " << seed << ": no winner after " << frames
                                 << " frames";
    }
  }
}

}  // namespace
}  // namespace ys::test
