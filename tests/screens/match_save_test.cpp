// Saved match: its text refuses what it cannot trust; a match played for a while and left
// without a goodbye (the World simply gone, as in a crash) is offered as "Continue" by a new
// window on the same store, comes back with every token and the turn where they were, and
// plays on to its end under the referee; the win clears it.
#include <unistd.h>

#include <filesystem>

#include "platform/host/host.h"
#include "scenes/match_referee.h"
#include "scenes/match_save.h"
#include "scenes/tapper.h"
#include "screen_fixture.h"

namespace ys::screens {
namespace {

TEST(SavedMatchText, RoundTripsAndRefusesWhatItCannotTrust) {
  SavedMatch m;
  m.local = true;
  m.fourPlayers = false;
  m.colour = "Yellow";
  m.turn = 1;
  m.steps[2] = {0, 5, 57, 12};
  m.steps[0] = {3, 0, 0, 0};
  const std::string text = EncodeMatch(m);
  ASSERT_EQ(DecodeMatch(text), m);
  const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  for (const std::string bad : {std::string(""), "2|C|4|Red|0|" + zeros, "1|X|4|Red|0|" + zeros,
                                "1|C|3|Red|0|" + zeros, "1|C|4|Pink|0|" + zeros, "1|C|2|Red|2|" + zeros,
                                "1|C|4|Red|-1|" + zeros, "1|C|4|Red|0|" + zeros.substr(2),
                                "1|C|4|Red|0|" + zeros + ",0", "1|C|4|Red|0|a" + zeros.substr(1),
                                "1|C|4|Red|0|-1" + zeros.substr(1), "1|C|4|Red|0|99999" + zeros.substr(1),
                                "1|C|4|Red|0|" + zeros + "|", "1|C|4|Red|0| 0" + zeros.substr(1)})
    EXPECT_FALSE(DecodeMatch(bad).has_value()) << bad;
}

// The game's board scene on a store in `dir`, as a window would open it.
struct StoredScreen : ScreenWorld {
  explicit StoredScreen(const std::string& dir) : ScreenWorld() {
    auto opened = Prefs::Open(dir);
    EXPECT_NE(opened.prefs, nullptr) << opened.error;
    world().AddService(std::move(opened.prefs));  // replaces the fixture's in-memory store
    world().AddService(std::make_unique<HostFlags>());
    world().LoadScene(kBoardSceneIndex);
    Run(3);
  }
  bool Shown(const char* name) {
    GameObject* g = world().Find(name);
    return g && g->activeInHierarchy();
  }
};

TEST(SavedMatch, ContinuesAfterACrashWhereItStoodAndPlaysToItsEnd) {
  const auto dir = std::filesystem::temp_directory_path() / ("ys_match_save_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string saved;
  {
    StoredScreen a(dir.string());
    EXPECT_FALSE(a.Shown(scene::kContinueButton)) << "nothing saved yet";
    a.StartMatch("Local Multiplayer", 2, "Green");
    a.world().CreateGameObject("Player")->AddComponent<BuiltInTapper>()->allSeats = true;
    // Play until a few tokens are well out, then stop between two moves.
    auto progressed = [&] {
      int out = 0;
      for (int c = 0; c < 4; ++c)
        for (cookie* k : a.Tokens(c)) out += k->currentStepOnpath > 3;
      return out >= 3 && a.dice().CanThrow();
    };
    ASSERT_TRUE(a.RunUntil(progressed, 60 * 60 * 10)) << "no progress in ten minutes of play";
    a.Run(1);
    saved = a.world().Service<Prefs>().GetString(kSavedMatchKey);
    const auto now = ReadMatch(a.gm(), a.dice());
    ASSERT_TRUE(now.has_value());
    ASSERT_EQ(DecodeMatch(saved), now) << "the store holds the match as it stands";
  }  // gone without a goodbye
  const SavedMatch want = *DecodeMatch(saved);

  StoredScreen b(dir.string());
  ASSERT_TRUE(b.Shown(scene::kContinueButton));
  b.Tap(scene::kContinueButton);
  ASSERT_TRUE(b.RunUntil([&] { return b.dice().isGameStart && !b.Shown(scene::kContinueButton); }, 120));
  b.Run(5);
  const auto back = ReadMatch(b.gm(), b.dice());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, want) << "restored " << EncodeMatch(*back) << " saved " << saved;
  // Each token stands on its square.
  for (int c = 0; c < 4; ++c)
    for (cookie* k : b.Tokens(c)) {
      const glm::vec3 at = k->path[static_cast<size_t>(k->currentStepOnpath)]->transform().position();
      EXPECT_LT(glm::distance(glm::vec2(at), glm::vec2(k->transform().position())), 1.0f) << k->gameObject().name;
    }

  // Played on to the end with the rules checked on every frame.
  GameObject* driver = b.world().CreateGameObject("Player");
  auto* referee = driver->AddComponent<MatchReferee>();
  referee->firstFrame = b.world().time().frameCount;
  driver->AddComponent<BuiltInTapper>()->allSeats = true;
  const bool over = b.RunUntil([&] { return b.dice().MatchOver() || !referee->violation().empty(); }, 60 * 60 * 60);
  EXPECT_EQ(referee->violation(), "") << "at match frame " << referee->violationFrame();
  EXPECT_TRUE(over) << "the continued match never ended";
  b.Run(3);
  EXPECT_FALSE(b.world().Service<Prefs>().HasKey(kSavedMatchKey)) << "a won match is not offered again";
  std::filesystem::remove_all(dir);
}

// Nobody throws: the idle timeout hands the turn on while the board stays still and a throw
// stays owed from one frame to the next. The store follows each such turn.
TEST(SavedMatch, FollowsATurnHandedOnByTheIdleTimeout) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 4, "Green");
  Prefs& prefs = s.world().Service<Prefs>();
  auto savedTurn = [&] {
    const auto m = DecodeMatch(prefs.GetString(kSavedMatchKey));
    return m ? m->turn : -1;
  };
  ASSERT_TRUE(s.RunUntil([&] { return savedTurn() == 0; }, 120)) << "the new match is saved";
  for (int turn : {1, 2, 3, 0}) {
    ASSERT_TRUE(s.RunUntil([&] { return s.dice().currentplayerindx == turn; }, 60 * 15)) << "turn " << turn;
    EXPECT_TRUE(s.dice().CanThrow()) << "no throw was made";
    s.Run(1);
    EXPECT_EQ(savedTurn(), turn);
  }
}

}  // namespace
}  // namespace ys::screens
