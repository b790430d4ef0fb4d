// turn_prompt_test.cpp - who plays, on screen: every seat in play has a name, the seat with
// the turn is lit in its colour, and the line above the board says what to do or what the
// computer does, through a throw that leaves nothing to move and the turn passing on; online,
// on every frame of whole matches, each device's line names the player whose turn it is.
#include "screens/screen_fixture.h"

#include <map>
#include <set>

#include "board/DiceScript.h"
#include "board/Player.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "platform/net/client.h"
#include "scenes/online_runner.h"
#include "scenes/turn_prompt.h"

namespace ys::screens {
namespace {

std::string Prompt(ScreenWorld& s) { return s.world().Find(scene::kTurnPrompt)->GetComponent<Text>()->text; }
std::string SeatName(ScreenWorld& s, const char* seat) {
  return s.world().Find(seat)->transform().Find("SeatName")->gameObject().GetComponent<Text>()->text;
}

TEST(TurnPrompt, AgainstTheComputerSeatsAreYouAndNumberedComputers) {
  ScreenWorld s;
  s.StartMatch("Computer", 2, "Blue");
  s.Run(5);
  EXPECT_EQ(SeatName(s, "PlayerOne"), "You");
  EXPECT_EQ(SeatName(s, "PlayerThree"), "Computer 1");
  // The game's "Player 2" under the computer's portrait is not shown beside it.
  GameObject* seat = s.world().Find("PlayerThree");
  EXPECT_FALSE(seat->transform().GetChildObject(2)->GetComponent<Text>()->enabled());
  EXPECT_EQ(Prompt(s), "Your turn — tap the die");
  // The seat with the turn is lit in its colour.
  const Picture pic = s.Draw();
  auto plate = [&](const char* seatName) {
    const glm::vec3 c = s.world().Find(seatName)->transform().position();
    return pic.At(s.CanvasToScreen({c.x + 150, c.y - 60}));
  };
  EXPECT_TRUE(Near(plate("PlayerOne"), kColour[3], 70)) << plate("PlayerOne");
  EXPECT_FALSE(Near(plate("PlayerThree"), kColour[3], 70)) << "a seat without the turn: " << plate("PlayerThree");

  // A throw with every token in the yard and no six: nothing to move, and the line says so
  // until the turn passes; then the computer's seat says what it does.
  s.world().AddService(std::make_unique<DiceScript>(std::vector<int>{3, 3, 3, 3, 3, 3}));
  s.TapAt(s.ScreenOf(*s.world().Find(scene::kDie)));
  ASSERT_TRUE(s.RunUntil([&] { return !s.dice().isRolling; }, 300));
  s.Run(2);
  EXPECT_EQ(Prompt(s), "No move — turn passes");
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().CurrentSeat()->name == "PlayerThree"; }, 300));
  s.Run(2);
  EXPECT_EQ(Prompt(s), "Computer 1 is thinking…");
  ASSERT_TRUE(s.RunUntil([&] { return s.dice().isRolling; }, 300));
  s.Run(1);
  EXPECT_EQ(Prompt(s), "Computer 1 throws…");
}

TEST(TurnPrompt, PassAndPlaySeatsGoByTheirColour) {
  ScreenWorld s;
  s.StartMatch("Local Multiplayer", 4, "Green");
  s.Run(5);
  GameObject* turn = s.dice().CurrentSeat();
  ASSERT_NE(turn, nullptr);
  const std::string colour = turn->GetComponent<Player>()->SelectedColorcookie->name;
  EXPECT_EQ(Prompt(s), colour + "'s turn — tap the die");
  for (const char* seat : {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"}) {
    const std::string name = SeatName(s, seat);
    EXPECT_EQ(name, s.world().Find(seat)->GetComponent<Player>()->SelectedColorcookie->name) << seat;
  }
}

// On every frame of a match, every device: only the turn holder's line speaks to "you", every
// other line names the turn holder as that player's own device calls itself, and the game's
// bare-name turn label stays hidden.
TEST(TurnPrompt, OnlineEveryDeviceNamesTheTurnHolder) {
  for (int devices : {2, 4}) {
    OnlineOptions o;
    o.devices = devices;
    o.seed = 11;
    o.maxFrames = 200000;
    std::map<std::string, int> seen;  // how often each kind of line was shown
    int frames = 0;
    o.onFrame = [&](OnlineRunner& r) {
      // The frames where every device has heard who holds the turn (a handover reaches the
      // devices a frame or two apart).
      std::set<int> actors;
      std::string holder;
      for (int d = 0; d < r.devices(); ++d) {
        DiceRollMultiplayer* dice = OnlineDiceOf(r.device(d));
        if (!dice || !dice->isGameStart || dice->GameIsOver()) return;
        actors.insert(dice->TurnHolderActor());
        if (dice->LocalHoldsTurn()) holder = NetClientOf(r.device(d)).NickName();
      }
      if (actors.size() != 1 || holder.empty()) return;
      ++frames;
      for (int d = 0; d < r.devices(); ++d) {
        World& w = r.device(d);
        DiceRollMultiplayer* dice = OnlineDiceOf(w);
        const std::string line = w.Find(scene::kTurnPrompt)->GetComponent<Text>()->text;
        const bool you = dice->LocalHoldsTurn();
        if (you) {
          EXPECT_TRUE(line.rfind("Your", 0) == 0 || line.rfind("You threw a ", 0) == 0 || line == "Rolling…")
              << "device " << d << ": " << line;
          seen[line.rfind("You threw a ", 0) == 0 ? "You threw" : line]++;
        } else if (!line.empty()) {
          EXPECT_EQ(line.rfind(holder, 0), 0u) << "device " << d << " names " << line << ", the turn is " << holder;
          seen[line.substr(holder.size())]++;
        }
        if (GameObject* label = w.Find("TurnText")) {
          EXPECT_FALSE(label->GetComponent<Text>()->enabled()) << "device " << d << ": the bare name label shows";
        }
        if (HasFailure()) return;
      }
    };
    OnlineRunner runner(o);
    const OnlineMatchResult result = runner.RunMatch();
    ASSERT_TRUE(result.finished) << devices << " devices";
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(frames, 1000);
    for (const char* kind : {"Your turn — tap the die", "You threw", "Rolling…", "Your token moves", "'s turn",
                             " throws…", " moves"})
      EXPECT_GT(seen[kind], 0) << devices << " devices: never \"" << kind << "\"";
  }
}

TEST(TurnPrompt, SeatNamesTable) {
  struct Case {
    bool computer;
    int seat, number;
    const char* colour;
    const char* name;
  };
  const Case cases[] = {{true, 0, 0, "Red", "You"},      {true, 2, 1, "Green", "Computer 1"},
                        {true, 3, 3, "Blue", "Computer 3"}, {false, 1, 0, "Yellow", "Yellow"},
                        {false, 2, 0, "", "Player 3"}};
  for (const Case& c : cases) EXPECT_EQ(SeatDisplayName(c.computer, c.seat, c.number, c.colour), c.name);
}

}  // namespace
}  // namespace ys::screens
