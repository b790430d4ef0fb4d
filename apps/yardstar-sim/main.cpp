// main.cpp - yardstar-sim: plays whole board-game matches headless through the real scene
// and components, frame by frame at 1/60 s, with the built-in tapper on the human seats.
// Writes an event log (JSON lines), dumps the board, and measures throughput.
// Exit codes: 0 every match finished, 1 a file could not be written, 2 misuse, 3 a match
// reached --max-frames unfinished, 4 the referee saw a single-device match break a rule, or
// the devices of an online match (or of a duel) disagreed on the board or broke a rule of the
// turn cycle.
//
// Online matches (--online): one World per device in this process, through the in-process
// room hub or, with --server, a real yardstar-roomd; every device's seat is played by the
// built-in tapper on its own device, and the runner compares every device's board after every
// move and capture.
//
// Tree duels (--duel): two devices through the hub (or --server), a built-in player on each
// side, a referee comparing every placement (node, socket) and the loser.
// Depends on: CLI11, nlohmann-json; scenes/sim_runner.h.
//
// Scripted dice: with --dice, each finished throw takes its face from the list (the die's
// throw asks the DiceScript service when one is installed); once the list is used up, the
// throws are random again. Forced throws (the force-six button) keep their forced value.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "board/GameManager.h"
#include "scenes/online_runner.h"
#include "scenes/duel_sim.h"
#include "scenes/sim_runner.h"
#include "scenes/scenes.h"

namespace {

// The CPU time this process has used, in seconds. The bench reports frames per second of CPU
// as well as of wall-clock time: on a shared machine the two part, and the speed target is
// set in CPU time on one core.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Prints the reason and hands back the misuse code, so that main can write return Fail(...) at
// each check. Files that cannot be written don't go through here, since they return 1.
int Fail(const std::string& reason) {
  std::fprintf(stderr, "yardstar-sim: %s\n", reason.c_str());
  return 2;
}

}  // namespace

// Plays the matches on one runner, adds up their figures and returns the exit code for main.
// events may be null when no log was asked for; otherwise the stream belongs to the caller and
// must outlive this call. matches must be at least 1, which main checks, because the mean below
// divides by it.
int RunOnline(const ys::OnlineOptions& opt, int matches, bool bench, std::ofstream* events, const std::string& eventsPath) {
  ys::OnlineRunner runner(opt, events);
  int unfinished = 0, bad = 0;
  int64_t frames = 0, deviceFrames = 0;
  std::vector<double> latency;
  std::vector<int64_t> boardWaits;
  // The steady clock is used because a change of the system time during the run can't distort it.
  const auto t0 = std::chrono::steady_clock::now();
  for (int m = 0; m < matches; ++m) {
    const ys::OnlineMatchResult r = runner.RunMatch();
    frames += r.frames;
    deviceFrames += r.deviceFrames;
    // Samples from all matches are pooled, so the percentiles below describe the whole run and not
    // an average of per-match percentiles.
    latency.insert(latency.end(), r.faceLatencyMs.begin(), r.faceLatencyMs.end());
    boardWaits.insert(boardWaits.end(), r.boardWaitFrames.begin(), r.boardWaitFrames.end());
    if (!r.finished) ++unfinished;
    // A match counts once here, however many problems it lists. It is counted apart from
    // unfinished, so one match can add to both.
    if (r.disagreement || !r.problems.empty()) ++bad;
    // Problems are printed in bench mode too; only the per-match summary is left out there.
    for (const std::string& p : r.problems) std::fprintf(stderr, "yardstar-sim: match %d: %s\n", r.match, p.c_str());
    if (!bench)
      std::printf("match %d: %s after %lld frames (%d throws, %d moves, %d captures, %llu calls refused)\n", r.match,
                  r.finished ? r.winnerText.c_str() : "unfinished", static_cast<long long>(r.frames), r.throws, r.moves,
                  r.captures, static_cast<unsigned long long>(r.droppedCalls));
    // A disagreement between devices ends the run at once, while other problems are counted and
    // the next match is played.
    if (r.disagreement) break;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (events) {
    // The flush pushes buffered lines out first, so that a write error still pending, such as a
    // full disk, shows in the stream state tested next. This return comes before the exit codes
    // for bad or unfinished matches.
    events->flush();
    if (!*events) {
      std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
      return 1;
    }
  }
  if (bench) {
    std::printf("online matches: %d (%d unfinished, %d with problems), devices: %d\n", matches, unfinished, bad, opt.devices);
    std::printf("time: %.3f s\n", secs);
    std::printf("matches per second: %.2f\n", secs > 0 ? matches / secs : 0.0);
    std::printf("frames per match: mean %.1f\n", static_cast<double>(frames) / matches);
    std::printf("device-frames per second: %.0f\n", secs > 0 ? deviceFrames / secs : 0.0);
  }
  if (!latency.empty()) {
    std::sort(latency.begin(), latency.end());
    // Picks a percentile from the sorted samples by truncating q times the size: with 150 samples
    // p50 reads index 75, and p99 reads index 148 (148.5 cut down). The min keeps the index inside
    // the vector, and the empty case is ruled out by the enclosing if.
    auto at = [&](double q) { return latency[std::min(latency.size() - 1, static_cast<size_t>(q * latency.size()))]; };
    // The latencies are in milliseconds and dt in seconds, hence the 1000: at 60 frames per
    // second, 50 ms is 3 frames.
    std::printf("throw to face on the other devices: %zu samples, p50 %.2f ms, p99 %.2f ms, max %.2f ms (p99 %.2f frames)\n",
                latency.size(), at(0.5), at(0.99), latency.back(), at(0.99) / (1000.0 * opt.dt));
  }
  if (!boardWaits.empty())
    std::printf("board on a returning device: %zu returns, at most %lld frames after the return\n", boardWaits.size(),
                static_cast<long long>(*std::max_element(boardWaits.begin(), boardWaits.end())));
  // Tested before unfinished, so a run with both kinds of trouble returns 4, the more serious
  // result.
  if (bad > 0) {
    std::fprintf(stderr, "yardstar-sim: %d of %d online matches broke a rule or disagreed\n", bad, matches);
    return 4;
  }
  if (unfinished > 0) {
    std::fprintf(stderr, "yardstar-sim: %d of %d matches reached --max-frames unfinished\n", unfinished, matches);
    return 3;
  }
  return 0;
}

// Declares the options of all three kinds of run, then takes one path: online matches, duels or
// single-device matches. The first two return from inside their own blocks, so everything after
// them concerns single-device matches alone. Online is tested first and wins when --online and
// --duel are both given.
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
  cli.add_flag("--bench", bench,
               "Report matches per second, frames per second and frames per match (the game alone: no referee)");
  cli.add_flag("--verbose", opt.verbose, "Print the engine log to standard error");
  bool online = false;
  ys::OnlineOptions on;
  std::vector<std::string> leaves, drops;
  cli.add_flag("--online", online, "Play online matches, one device per seat, in this process");
  cli.add_option("--devices", on.devices, "Online: devices at the table, 2 or 4")->capture_default_str();
  // Stored in the online options but read by the duel path too, which copies it into its own.
  cli.add_option("--server", on.serverUrl, "Online or --duel: play through the room service at ws://HOST:PORT instead of the in-process hub")
      ->type_name("URL");
  cli.add_option("--latency", on.latencyMs, "Online: the hub's delay each way, in milliseconds")->capture_default_str();
  cli.add_option("--loss", on.loss, "Online: the hub's share of streamed values lost, 0..1")->capture_default_str();
  cli.add_option("--leave", leaves, "Online: device D leaves the room at frame F of each match (D@F, D from 0)")
      ->type_name("D@FRAME");
  cli.add_option("--drop", drops, "Online: device D's connection drops at frame F and it rejoins 5 s later (D@F)")
      ->type_name("D@FRAME");
  cli.add_option("--fee", on.fee, "Online: the table fee, 50..1000 in steps of 50")->capture_default_str();
  cli.add_flag("--dev", on.devRoom, "Online: rooms made for development (the force-six button works)");
  bool realtime = false;
  cli.add_flag("--realtime", realtime, "Online: pace the frames at 60 per second of wall-clock time, as on a phone");
  bool duel = false;
  int64_t duelMaxFrames = ys::DuelSimOptions{}.maxFrames;
  cli.add_flag("--duel", duel, "Play tree duels instead: two devices with a built-in player each, through the "
                               "in-process hub (or --server); exit 4 when the devices disagree");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help arrives as a ParseError with exit code 0. cli.exit prints the text and returns that
    // code, while real errors become misuse.
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    return Fail(e.what());
  }
  if (online) {
    // The seed and the verbose flag are shared options parsed into opt, so they have to be carried
    // over by hand.
    on.seed = opt.seed;
    // Sets the pace to one frame's length, so that a frame takes as much wall-clock time as it
    // simulates. Without --realtime the default pace stays.
    if (realtime) on.pace = on.dt;
    on.verbose = opt.verbose;
    // Copied only when given on the command line; otherwise the online default would be
    // overwritten by the single-device one.
    if (cli.count("--max-frames")) on.maxFrames = opt.maxFrames;
    if (matches < 1) return Fail("--matches must be at least 1");
    // Both lists have the same D@FRAME form, so one loop parses them and each pair says where the
    // results go. The first entry that does not parse ends the program with its reason.
    for (const auto& [list, out] : {std::pair{&leaves, &on.leaves}, std::pair{&drops, &on.drops}})
      for (const std::string& f : *list) {
        ys::OnlineOptions::Fault fault;
        std::string reason;
        if (!ys::ParseFault(f, on.devices, fault, reason)) return Fail(reason);
        out->push_back(fault);
      }
    if (std::string why = ys::ValidateOnlineOptions(on); !why.empty()) return Fail(why);
    // Declared outside the if so that the stream stays alive through RunOnline. Opening it before
    // play makes a bad path fail at once and not after a long run.
    std::ofstream ev;
    if (!eventsPath.empty()) {
      ev.open(eventsPath, std::ios::out | std::ios::trunc);
      if (!ev) {
        std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
        return 1;
      }
    }
    return RunOnline(on, matches, bench, eventsPath.empty() ? nullptr : &ev, eventsPath);
  }
  if (duel) {
    if (!on.serverUrl.empty() && on.serverUrl.rfind("ws://", 0) != 0) return Fail("--server must be a ws:// address");
    if (matches < 1) return Fail("--matches must be at least 1");
    ys::DuelSimOptions d;
    d.serverUrl = on.serverUrl;
    d.verbose = opt.verbose;
    if (cli.count("--max-frames")) d.maxFrames = opt.maxFrames;
    (void)duelMaxFrames;
    int disagreed = 0, unfinished = 0;
    int64_t frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int m = 0; m < matches; ++m) {
      // Each duel gets its own seed and a fresh simulation: --seed 7 --matches 3 uses 7, 8 and 9.
      // The third duel can therefore be started by itself with --seed 9.
      d.seed = opt.seed + static_cast<uint64_t>(m);
      ys::DuelSim sim(d);
      const ys::DuelResult r = sim.Run();
      // A setup error ends the whole run with code 1, without the bench summary or the remaining
      // duels.
      if (!r.setupError.empty()) {
        std::fprintf(stderr, "yardstar-sim: duel %d: %s\n", m + 1, r.setupError.c_str());
        return 1;
      }
      frames += r.frames;
      if (!r.agreed) ++disagreed;
      if (!r.finished) ++unfinished;
      if (!bench) {
        // The loser is a one-letter code, and any value other than M or C is printed as nobody.
        const std::string who = r.loser == "M" ? "the master client (M)" : r.loser == "C" ? "the other client (C)"
                                                                                          : "nobody (the tree stood)";
        if (r.finished)
          std::printf("duel %d: loser %s, %d nodes placed, %lld frames\n", m + 1, who.c_str(), r.placed,
                      static_cast<long long>(r.frames));
        else
          std::printf("duel %d: unfinished after %lld frames, %d nodes placed\n", m + 1,
                      static_cast<long long>(r.frames), r.placed);
        if (!r.agreed) std::printf("duel %d: the devices disagree: %s\n", m + 1, r.disagreement.c_str());
      }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (bench) {
      std::printf("duels: %d (%d unfinished, %d disagreeing), %s\n", matches, unfinished, disagreed,
                  on.serverUrl.empty() ? "through the hub" : on.serverUrl.c_str());
      std::printf("time: %.3f s\n", secs);
      std::printf("duels per second: %.2f\n", secs > 0 ? matches / secs : 0.0);
      // Both devices step in every frame, hence the factor 2: 600 frames in one second are 1200
      // device-frames.
      std::printf("device-frames per second: %.0f\n", secs > 0 ? 2.0 * static_cast<double>(frames) / secs : 0.0);
    }
    // A disagreement outranks an unfinished duel when both happened.
    if (disagreed > 0) return 4;
    if (unfinished > 0) return 3;
    return 0;
  }
  // Translates the command-line word into the mode string the options carry. The match is exact,
  // so Computer with a capital is refused.
  if (mode == "computer") opt.mode = "Computer";
  else if (mode == "local") opt.mode = "Local Multiplayer";
  else return Fail("--mode must be computer or local, got \"" + mode + "\"");
  if (matches < 1) return Fail("--matches must be at least 1");
  // The count makes an explicitly empty --dice go through the parser too, instead of passing for
  // an option that was not given.
  if (!dice.empty() || cli.count("--dice")) {
    std::string reason;
    if (!ys::ParseDiceList(dice, opt.dice, reason)) return Fail(reason);
  }
  if (std::string why = ys::ValidateSimOptions(opt); !why.empty()) return Fail(why);
  // The bench measures the game alone; the referee is for the matches that are judged.
  if (bench) opt.referee = false;

  // Declared before the runner, which receives its address, so it is destroyed after the runner.
  std::ofstream events;
  if (!eventsPath.empty()) {
    events.open(eventsPath, std::ios::out | std::ios::trunc);
    if (!events) {
      std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
      return 1;
    }
  }
  ys::SimRunner runner(opt, eventsPath.empty() ? nullptr : &events);

  // The dump shows the board after the scene is loaded and stepped once, before the first match.
  // It uses the runner's own world, and the matches still follow.
  if (!dumpPath.empty()) {
    runner.world().LoadScene(ys::kBoardSceneIndex);
    runner.world().Step(opt.dt);
    std::ofstream dump(dumpPath, std::ios::out | std::ios::trunc);
    dump << ys::DumpBoard(runner.world()).dump(2) << '\n';
    // A failed open leaves the stream in a failed state in which writing does nothing, so this
    // later test catches a bad path as well.
    if (!dump) {
      std::fprintf(stderr, "yardstar-sim: cannot write %s\n", dumpPath.c_str());
      return 1;
    }
  }

  int unfinished = 0, broken = 0;
  // The minimum starts at the largest value so that the first match always replaces it.
  int64_t totalFrames = 0, minFrames = std::numeric_limits<int64_t>::max(), maxFrames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  for (int m = 0; m < matches; ++m) {
    // One runner plays all the matches in turn, unlike the duels, which build a new simulation
    // each time.
    const ys::MatchResult r = runner.RunMatch();
    totalFrames += r.frames;
    minFrames = std::min(minFrames, r.frames);
    maxFrames = std::max(maxFrames, r.frames);
    // A match that broke a rule counts as broken only, even if it did not finish either. Its
    // violation line replaces the usual summary, and the run goes on with the next match.
    if (!r.violation.empty()) {
      ++broken;
      std::fprintf(stderr, "yardstar-sim: match %d, frame %lld: %s\n", r.match,
                   static_cast<long long>(r.violationFrame), r.violation.c_str());
    } else if (!r.finished) {
      ++unfinished;
    }
    if (!bench && r.violation.empty()) {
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
  // Without --events the stream was never opened, so the path is tested first. A log that could
  // not be written returns 1 ahead of the match results.
  if (!eventsPath.empty() && !events) {
    std::fprintf(stderr, "yardstar-sim: cannot write %s\n", eventsPath.c_str());
    return 1;
  }
  if (bench) {
    std::printf("matches: %d (%d unfinished), players: %d, mode: %s\n", matches, unfinished, opt.players,
                opt.mode.c_str());
    const double cpu = CpuSeconds() - cpu0;
    std::printf("time: %.3f s wall, %.3f s CPU\n", secs, cpu);
    std::printf("matches per second: %.2f (wall)\n", secs > 0 ? matches / secs : 0.0);
    // The clock can report zero CPU time for a very short run, so each rate falls back to 0
    // instead of dividing by it.
    std::printf("frames per second: %.0f per CPU-second, %.0f per wall-second\n", cpu > 0 ? totalFrames / cpu : 0.0,
                secs > 0 ? totalFrames / secs : 0.0);
    std::printf("frames per match: mean %.1f, min %lld, max %lld\n", static_cast<double>(totalFrames) / matches,
                static_cast<long long>(minFrames), static_cast<long long>(maxFrames));
  }
  // Same order as for online matches: a broken rule is reported before unfinished matches, and 0
  // is left for runs with neither.
  if (broken > 0) {
    std::fprintf(stderr, "yardstar-sim: %d of %d matches broke a rule\n", broken, matches);
    return 4;
  }
  if (unfinished > 0) {
    std::fprintf(stderr, "yardstar-sim: %d of %d matches reached --max-frames unfinished\n", unfinished, matches);
    return 3;
  }
  return 0;
}
