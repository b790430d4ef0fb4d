// sim_runner_test.cpp - the headless runner: seeded matches through the real scene finish
// with a game-over, the event log tells a consistent story (every move follows its throw,
// every arrival ends its move, captured tokens reach their yard), scripted dice show up as
// the throws, and the program's command line (board dump, --max-frames, misuse).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenes/sim_runner.h"

namespace ys {
namespace {

using json = nlohmann::json;

std::vector<json> Lines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

// Plays `matches` matches in-process and returns the results and the parsed log.
struct Played {
  std::vector<MatchResult> results;
  std::vector<json> events;
};
Played Play(SimOptions o, int matches = 1) {
  std::ostringstream log;
  Played p;
  {
    SimRunner r(o, &log);
    for (int i = 0; i < matches; ++i) p.results.push_back(r.RunMatch());
  }
  p.events = Lines(log.str());
  return p;
}

// Checks the story the log tells for one match: moves follow throws of the same seat with the
// thrown value, each walk arrives where its move said, captured tokens reach their yard,
// turns go from the seat that had the turn, and the log ends with one "end".
void CheckStory(const std::vector<json>& ev, int match, int players) {
  std::map<std::string, int> walking;    // token -> planned arrival index
  std::set<std::string> capturedPending; // victims not yet back in the yard
  int lastThrowSeat = -1, lastThrowValue = 0, turnSeat = 0, homes = 0, ends = 0;
  bool throwConsumed = true, over = false;
  int64_t lastFrame = -1;
  for (const json& e : ev) {
    if (e["match"] != match) continue;
    ASSERT_TRUE(e.contains("frame") && e.contains("ev")) << e.dump();
    ASSERT_GE(e["frame"].get<int64_t>(), lastFrame) << e.dump();
    lastFrame = e["frame"];
    const std::string k = e["ev"];
    ASSERT_FALSE(over && k != "end") << "events after the game over: " << e.dump();
    if (k == "throw") {
      EXPECT_EQ(e["seat"], turnSeat) << e.dump();
      EXPECT_GE(e["value"].get<int>(), 1);
      EXPECT_LE(e["value"].get<int>(), 6);
      lastThrowSeat = e["seat"];
      lastThrowValue = e["value"];
      throwConsumed = false;
    } else if (k == "move") {
      EXPECT_EQ(e["seat"], lastThrowSeat) << e.dump();
      EXPECT_FALSE(throwConsumed) << "a move without a throw: " << e.dump();
      throwConsumed = true;
      const int from = e["from"], to = e["to"];
      if (from == 0) EXPECT_EQ(to, lastThrowValue == 6 ? 1 : 0) << e.dump();
      else EXPECT_EQ(to - from, lastThrowValue) << e.dump();
      if (to != from || from != 0) walking[e["token"]] = to;
    } else if (k == "arrive") {
      ASSERT_TRUE(walking.count(e["token"])) << "arrival without a move: " << e.dump();
      EXPECT_EQ(e["at"], walking[e["token"]]) << e.dump();
      walking.erase(e["token"].get<std::string>());
    } else if (k == "capture") {
      EXPECT_NE(e["seat"], e["victim_seat"]) << e.dump();
      capturedPending.insert(e["victim"].get<std::string>());
    } else if (k == "yard") {
      EXPECT_EQ(capturedPending.erase(e["token"].get<std::string>()), 1u) << e.dump();
    } else if (k == "home") {
      ++homes;
    } else if (k == "turn") {
      EXPECT_EQ(e["from"], turnSeat) << e.dump();
      const int to = e["to"];
      EXPECT_EQ(to, players == 4 ? (turnSeat + 1) % 4 : (turnSeat + 2) % 4) << e.dump();
      turnSeat = to;
    } else if (k == "gameover") {
      over = true;
      EXPECT_GE(homes, 4);
    } else if (k == "end") {
      ++ends;
    }
  }
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(capturedPending.empty());
}

TEST(SimRunner, SeededFourPlayerComputerMatchEndsWithTheWinnersText) {
  SimOptions o;
  o.players = 4;
  o.seed = 7;
  Played p = Play(o);
  ASSERT_EQ(p.results.size(), 1u);
  const MatchResult& r = p.results[0];
  ASSERT_TRUE(r.finished) << "frames " << r.frames;
  ASSERT_GE(r.winnerSeat, 0);
  const char* seatNames[] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};
  EXPECT_EQ(r.gameOverText, std::string(seatNames[r.winnerSeat]) + "Win ...!!!");
  EXPECT_GT(r.throws, 40);
  CheckStory(p.events, 0, 4);
  ASSERT_FALSE(p.events.empty());
  EXPECT_EQ(p.events.back()["ev"], "end");
  EXPECT_EQ(p.events.back()["finished"], true);
  int winnerHomes = 0;
  for (const json& e : p.events) winnerHomes += e["ev"] == "home" && e["seat"] == r.winnerSeat;
  EXPECT_EQ(winnerHomes, 4);

  // The same seed plays the same match.
  Played again = Play(o);
  EXPECT_EQ(again.results[0].frames, r.frames);
  EXPECT_EQ(again.events.size(), p.events.size());
}

// The tapper plays every seat of a two-player pass-and-play match, which must end too.
TEST(SimRunner, TwoPlayerLocalMatchPlayedByTheTapperFinishes) {
  SimOptions o;
  o.players = 2;
  o.mode = "Local Multiplayer";
  o.colour = "Green";
  o.seed = 11;
  Played p = Play(o);
  ASSERT_TRUE(p.results[0].finished) << "frames " << p.results[0].frames;
  CheckStory(p.events, 0, 2);
  bool tapped = false;
  for (const json& e : p.events) tapped |= e["ev"] == "move" && e["auto"] == false;
  EXPECT_TRUE(tapped) << "some moves come from taps";
}

// The tapper moves tokens only by taps on their squares. With scripted sixes that crowd the
// start squares, every tap it makes moves a token, and the referee finds no rule broken on
// any frame of the whole match.
TEST(SimRunner, EveryTapOnASquareMovesATokenInAScriptedPassAndPlayMatch) {
  SimOptions o;
  o.players = 4;
  o.mode = "Local Multiplayer";
  o.colour = "Blue";
  o.seed = 3;
  o.dice = {6, 6, 2, 6, 6, 3, 6, 6, 1, 6, 6, 4, 6, 5, 6, 2, 6, 6, 6, 1, 3, 6, 2, 6, 4, 1, 6, 6, 5, 2};
  std::ostringstream log;
  SimRunner r(o, &log);
  const MatchResult m = r.RunMatch();
  ASSERT_TRUE(m.finished) << "frames " << m.frames;
  EXPECT_EQ(m.violation, "") << "frame " << m.violationFrame;
  const std::vector<json> ev = Lines(log.str());
  CheckStory(ev, 0, 4);
  int tapped = 0;
  for (const json& e : ev) tapped += e["ev"] == "move" && e["auto"] == false;
  EXPECT_GT(tapped, 20);
  EXPECT_EQ(tapped, r.taps().tokenTaps) << "each tap on a square moved its token";
}

// Scripted faces are the first throws; seat 0 brings a token out with its six.
TEST(SimRunner, ScriptedDiceAreTheThrowsInOrder) {
  SimOptions o;
  o.players = 2;
  o.seed = 5;
  o.dice = {6, 3, 2, 5, 1, 4};
  o.maxFrames = 3000;
  Played p = Play(o);
  std::vector<int> thrown;
  for (const json& e : p.events)
    if (e["ev"] == "throw") thrown.push_back(e["value"]);
  ASSERT_GE(thrown.size(), o.dice.size());
  EXPECT_EQ(std::vector<int>(thrown.begin(), thrown.begin() + 6), o.dice);
  bool out = false;
  for (const json& e : p.events)
    if (e["ev"] == "move") {
      out = e["seat"] == 0 && e["from"] == 0 && e["to"] == 1;
      break;
    }
  EXPECT_TRUE(out);
  EXPECT_FALSE(p.results[0].finished);
}

// Each match reloads the scene and is numbered in the log.
TEST(SimRunner, ConsecutiveMatchesReloadTheScene) {
  SimOptions o;
  o.players = 2;
  o.seed = 3;
  Played p = Play(o, 2);
  ASSERT_EQ(p.results.size(), 2u);
  EXPECT_TRUE(p.results[0].finished);
  EXPECT_TRUE(p.results[1].finished);
  CheckStory(p.events, 0, 2);
  CheckStory(p.events, 1, 2);
}

TEST(SimRunner, OptionsAndDiceListsAreChecked) {
  std::vector<int> dice;
  std::string why;
  EXPECT_TRUE(ParseDiceList("6,3,1", dice, why));
  EXPECT_EQ(dice, (std::vector<int>{6, 3, 1}));
  for (const char* bad : {"", "7", "6,,3", "0", "6,x", "6,3,", "-1"}) {
    EXPECT_FALSE(ParseDiceList(bad, dice, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  SimOptions o;
  EXPECT_EQ(ValidateSimOptions(o), "");
  o.players = 3;
  EXPECT_NE(ValidateSimOptions(o), "");
  o = {};
  o.colour = "red";
  EXPECT_NE(ValidateSimOptions(o), "");
  o = {};
  o.mode = "Online Multiplayer";
  EXPECT_NE(ValidateSimOptions(o), "");
}

// --- the program ---------------------------------------------------------------------------

const std::string kSim = std::string(YS_BINARY_DIR) + "/apps/yardstar-sim";

int RunSim(const std::string& args, std::string* out = nullptr) {
  // CTest runs the tests of this program side by side: each process gets its own file.
  const std::string tmp = ::testing::TempDir() + "sim_out-" + std::to_string(getpid()) + ".txt";
  const int status = std::system((kSim + " " + args + " >" + tmp + " 2>&1").c_str());
  if (out) {
    std::ifstream f(tmp);
    std::stringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimProgram, DumpBoardListsEveryColoursTokensAndPath) {
  const std::string file = ::testing::TempDir() + "board-" + std::to_string(getpid()) + ".json";
  ASSERT_EQ(RunSim("--players 2 --max-frames 10 --dump-board " + file), 3);
  std::ifstream f(file);
  const json b = json::parse(f);
  ASSERT_EQ(b["colours"].size(), 4u);
  std::set<std::string> track;
  for (const json& c : b["colours"]) {
    const std::string colour = c["colour"];
    ASSERT_EQ(c["tokens"].size(), 4u);
    EXPECT_EQ(c["tokens"][0], colour + "_1");
    const json& path = c["path"];
    ASSERT_EQ(path.size(), 58u);
    EXPECT_EQ(path[0]["name"], c["yard_slots"][0]);
    EXPECT_EQ(path[1]["tag"], "Star");
    EXPECT_EQ(path[1]["safe"], true);
    EXPECT_EQ(path.back()["name"], colour + "Final");
    EXPECT_EQ(path.back()["tag"], "Home");
    for (size_t i = 1; i <= 51; ++i) {
      track.insert(path[i]["name"].get<std::string>());
      EXPECT_EQ(path[i]["safe"], path[i]["tag"] == "Star") << path[i].dump();
    }
  }
  EXPECT_EQ(track.size(), 52u) << "the four colours' paths cover the 52 track squares";
}

TEST(SimProgram, MaxFramesReportsAnUnfinishedMatchWithExitCode3) {
  const std::string file = ::testing::TempDir() + "short-" + std::to_string(getpid()) + ".jsonl";
  std::string out;
  EXPECT_EQ(RunSim("--players 4 --max-frames 600 --events " + file, &out), 3);
  EXPECT_NE(out.find("unfinished"), std::string::npos) << out;
  EXPECT_EQ(out.find("Win"), std::string::npos) << out;
  std::ifstream f(file);
  std::stringstream ss;
  ss << f.rdbuf();
  const auto ev = Lines(ss.str());
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back()["ev"], "end");
  EXPECT_EQ(ev.back()["finished"], false);
  EXPECT_EQ(ev.back()["frames"], 600);
  for (const json& e : ev) EXPECT_NE(e["ev"], "gameover");
}

TEST(SimProgram, MisuseExitsWith2AndOneLineReason) {
  for (const char* args : {"--players 3", "--dice 6,9", "--mode online", "--colour Purple", "--matches 0",
                           "--max-frames 0", "--no-such-option"}) {
    std::string out;
    EXPECT_EQ(RunSim(args, &out), 2) << args;
    EXPECT_NE(out.find("yardstar-sim: "), std::string::npos) << args << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
  }
  std::string help;
  EXPECT_EQ(RunSim("--help", &help), 0);
  EXPECT_NE(help.find("--dice"), std::string::npos);
}

}  // namespace
}  // namespace ys
