// main.cpp - the yardstar program: command line, data directory and key-value store, the
// device services, the first scene, then the host (window, or offscreen with --offscreen).
// Depends on: CLI11, platform/app (paths), platform/prefs, platform/host.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <random>
#include <string>

#include "platform/app/paths.h"
#include "platform/host/host.h"
#include "platform/host/titlescene.h"
#include "platform/prefs/prefs.h"

int main(int argc, char** argv) {
  CLI::App cli{"Yardstar: a four-colour race board game and an AR tree duel.", "yardstar"};
  ys::HostOptions opt;
  std::string dataDir;
  uint64_t seed = 0;
  cli.add_option("--offscreen", opt.offscreenPath, "Render with no display and write the last frame to FILE (PNG)")
      ->type_name("FILE");
  cli.add_option("--frames", opt.frames, "Frames to step in offscreen mode (1/60 s each)")
      ->check(CLI::Range(1, 1000000))->capture_default_str();
  cli.add_option("--width", opt.width, "Window width in points, or offscreen width in pixels")
      ->check(CLI::Range(1, 16384))->capture_default_str();
  cli.add_option("--height", opt.height, "Window height in points, or offscreen height in pixels")
      ->check(CLI::Range(1, 16384))->capture_default_str();
  cli.add_flag("--fullscreen", opt.fullscreen, "Fill the screen");
  cli.add_option("--data-dir", dataDir, "Folder for the saved settings and coins")->type_name("DIR");
  cli.add_option("--seed", seed, "Seed of the random numbers (default: a new one each run)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    std::fprintf(stderr, "yardstar: %s\n%s", e.what(), cli.help().c_str());
    return 2;
  }

  ys::WorldDef def;
  def.seed = cli.count("--seed") ? seed : std::random_device{}();
  ys::World world(def);

  // Saved values: a folder that cannot be used leaves the game running with defaults.
  std::string dir = ys::DataDir(dataDir.empty() ? std::nullopt : std::optional<std::string>(dataDir));
  std::string error;
  std::unique_ptr<ys::Prefs> prefs;
  if (ys::EnsureDir(dir, error)) {
    auto opened = ys::Prefs::Open(dir, &world.log());
    if (!opened.notice.empty()) std::fprintf(stderr, "yardstar: %s\n", opened.notice.c_str());
    error = opened.error;
    prefs = std::move(opened.prefs);
  }
  if (!prefs) {
    std::fprintf(stderr, "yardstar: %s; settings will not be kept\n", error.c_str());
    prefs = std::make_unique<ys::Prefs>();
  }
  world.AddService(std::move(prefs));

  ys::InstallHostServices(world);
  ys::RegisterTitleScene(world);
  world.LoadScene(0);
  return ys::Host::Run(world, opt);
}
