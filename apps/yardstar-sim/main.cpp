// main.cpp - yardstar-sim: plays whole board-game matches headless through the real scene
// and components, frame by frame at 1/60 s, with the built-in tapper on the human seats.
// Writes an event log (JSON lines), dumps the board, and measures throughput.
// Exit codes: 0 every match finished, 1 a file could not be written, 2 misuse, 3 a match
// reached --max-frames unfinished.
// Depends on: CLI11, nlohmann-json; scenes/sim_runner.h.
//
// Scripted dice: with --dice, each finished throw takes its face from the list (the die's
// throw asks the DiceScript service when one is installed); once the list is used up, the
// throws are random again. Forced throws (the force-six button) keep their forced value.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "board/GameManager.h"
#include "scenes/sim_runner.h"
#include "scenes/scenes.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "yardstar-sim: %s\n", reason.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Headless Yardstar matches: plays through the real board scene, writes an event log "
               "and measures throughput.\nScripted dice (--dice) decide the face of each finished throw "
               "in order, then throws are random.",
               "yardstar-sim"};
  ys::SimOptions opt;
  std::string mode = "computer", dice, eventsPath, dumpPath;
  int matches = 1;
  bool bench = false;
  cli.add_option("--players", opt.players, "Players in the match: 2 or 4")->capture_default_str();
  cli.add_option("--colour", opt.colour, "Colour of seat 0: Red, Green, Yellow or Blue")->capture_default_str();
  cli.add_option("--mode", mode, "computer (PlayerOne against the computer) or local (the tapper plays every seat)")
      ->capture_default_str();
  cli.add_option("--seed", opt.seed, "Seed of the random numbers")->capture_default_str();
  cli.add_option("--matches", matches, "Matches to play, one after the other")->capture_default_str();
  cli.add_option("--dice", dice, "Scripted throws, e.g. 6,3,1 (faces 1..6), then random")->type_name("LIST");
  cli.add_option("--events", eventsPath, "Write the event log to FILE (one JSON object per line)")->type_name("FILE");
  cli.add_option("--dump-board", dumpPath, "Write the board's tokens and paths to FILE (JSON)")->type_name("FILE");
  cli.add_option("--max-frames", opt.maxFrames, "Frames after which a match counts as unfinished")
      ->capture_default_str();
  cli.add_flag("--bench", bench, "Report matches per second, frames per second and frames per match");
  cli.add_flag("--verbose", opt.verbose, "Print the engine log to standard error");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    return Fail(e.what());
  }
  if (mode == "computer") opt.mode = "Computer";
  else if (mode == "local") opt.mode = "Local Multiplayer";
  else return Fail("--mode must be computer or local, got \"" + mode + "\"");
  if (matches < 1) return Fail("--matches must be at least 1");
  if (!dice.empty() || cli.count("--dice")) {
    std::string reason;
    if (!ys::ParseDiceList(dice, opt.dice, reason)) return Fail(reason);
  }
  if (std::string why = ys::ValidateSimOptions(opt); !why.empty()) return Fail(why);

  std::ofstream events;
  if (!eventsPath.empty()) {
    events.open(eventsPath, std::ios::out | std::ios::trunc);
    if (!events) {
      std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
      return 1;
    }
  }
  ys::SimRunner runner(opt, eventsPath.empty() ? nullptr : &events);

  if (!dumpPath.empty()) {
    runner.world().LoadScene(ys::kBoardSceneIndex);
    runner.world().Step(opt.dt);
    std::ofstream dump(dumpPath, std::ios::out | std::ios::trunc);
    dump << ys::DumpBoard(runner.world()).dump(2) << '\n';
    if (!dump) {
      std::fprintf(stderr, "yardstar-sim: cannot write %s\n", dumpPath.c_str());
      return 1;
    }
  }

  int unfinished = 0;
  int64_t totalFrames = 0, minFrames = std::numeric_limits<int64_t>::max(), maxFrames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int m = 0; m < matches; ++m) {
    const ys::MatchResult r = runner.RunMatch();
    totalFrames += r.frames;
    minFrames = std::min(minFrames, r.frames);
    maxFrames = std::max(maxFrames, r.frames);
    if (!r.finished) ++unfinished;
    if (!bench) {
      if (r.finished)
        std::printf("match %d: %s after %lld frames (%d throws, %d moves, %d captures)\n", r.match,
                    r.gameOverText.c_str(), static_cast<long long>(r.frames), r.throws, r.moves, r.captures);
      else
        std::printf("match %d: unfinished after %lld frames (%d throws, %d moves, %d captures)\n", r.match,
                    static_cast<long long>(r.frames), r.throws, r.moves, r.captures);
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (events) events.flush();
  if (!eventsPath.empty() && !events) {
    std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
    return 1;
  }
  if (bench) {
    std::printf("matches: %d (%d unfinished), players: %d, mode: %s\n", matches, unfinished, opt.players,
                opt.mode.c_str());
    std::printf("time: %.3f s\n", secs);
    std::printf("matches per second: %.2f\n", secs > 0 ? matches / secs : 0.0);
    std::printf("frames per second: %.0f\n", secs > 0 ? totalFrames / secs : 0.0);
    std::printf("frames per match: mean %.1f, min %lld, max %lld\n", static_cast<double>(totalFrames) / matches,
                static_cast<long long>(minFrames), static_cast<long long>(maxFrames));
  }
  if (unfinished > 0) {
    std::fprintf(stderr, "yardstar-sim: %d of %d matches reached --max-frames unfinished\n", unfinished, matches);
    return 3;
  }
  return 0;
}
