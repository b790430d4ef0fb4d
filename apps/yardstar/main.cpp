// main.cpp - the yardstar program: command line, settings file, data directory and
// key-value store, the device services, the game's scenes, then the host (a window, or
// offscreen with --offscreen), and --demo, where the built-in tapper plays PlayerOne.
// Depends on: CLI11, platform/app (paths, App), platform/prefs, platform/host,
// platform/physics2d, shell (settings file, mouse gestures), scenes (art, clips); match_driver.h.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "match_driver.h"
#include "platform/app/app.h"
#include "platform/app/paths.h"
#include "platform/host/host.h"
#include "platform/host/offscreen.h"
#include "platform/media/texture.h"
#include "platform/net/client.h"
#include "platform/net/local_host.h"
#include "platform/net/ws_client.h"
#include "platform/physics2d/physics2d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/rect.h"
#include "scenes/art/game_art.h"
#include "scenes/audio/clips.h"
#include "scenes/audio/shell_scene.h"
#include "scenes/board_layout.h"
#include "scenes/lobby_panels.h"
#include "scenes/scenes.h"
#include "shell/ConfigFile.h"
#include "shell/DesktopTouch.h"

namespace {

int Misuse(const std::string& reason) {
  std::fprintf(stderr, "yardstar: %s\n", reason.c_str());
  return 2;
}

// "10,600,1200" -> frames; false on anything that is not a positive frame number.
bool ParseFrames(const std::string& text, std::vector<int>& out) {
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 7) return false;
    const int f = std::stoi(item);
    if (f < 1) return false;
    out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return !out.empty();
}

// "shot.png" + 600 -> "shot-600.png".
std::string ShotPath(const std::string& base, int frame) {
  const size_t dot = base.rfind('.');
  const size_t slash = base.rfind('/');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? base.substr(0, dot) : base;
  return stem + "-" + std::to_string(frame) + (hasExt ? base.substr(dot) : ".png");
}

// Steps the World at 1/60 s up to the last listed frame and writes a picture at each one.
int RunShots(ys::World& world, int width, int height, const std::string& base, const std::vector<int>& frames) {
  ys::OffscreenTarget target(width, height);
  if (!target.valid()) {
    std::fprintf(stderr, "yardstar: %s\n", target.error().c_str());
    return 1;
  }
  ys::Screen& screen = world.Service<ys::Screen>();
  screen.width = width;
  screen.height = height;
  size_t next = 0;
  for (int f = 1; next < frames.size() && !world.quitRequested(); ++f) {
    world.Step(1.0f / 60.0f);
    if (f != frames[next]) continue;
    target.Draw(world);
    const std::string path = ShotPath(base, f);
    if (!ys::WritePNG(path, target.width(), target.height(), target.ReadPixels(), false)) {
      std::fprintf(stderr, "yardstar: cannot write %s\n", path.c_str());
      return 1;
    }
    ++next;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Yardstar: a four-colour race board game.\n"
               "Settings file: $XDG_CONFIG_HOME/yardstar/yardstar.toml (privacy_policy_url, colour_blind_shapes, server_url).\n"
               "Mouse: Ctrl + wheel zooms the board, right-drag pans it, a right double-click resets it.",
               "yardstar"};
  ys::HostOptions opt;
  std::string dataDir, configPath, privacyUrl, shotAt, mode, colour, serverUrl;
  uint64_t seed = 0;
  int players = 4;
  bool demo = false, dev = false, noSound = false, hostLan = false;
  cli.add_option("--offscreen", opt.offscreenPath, "Render with no display and write the last frame to FILE (PNG)")
      ->type_name("FILE");
  cli.add_option("--frames", opt.frames, "Frames to step in offscreen mode (1/60 s each)")
      ->check(CLI::Range(1, 1000000))->capture_default_str();
  cli.add_option("--shot-at", shotAt, "With --offscreen FILE.png: write FILE-F.png at each listed frame")
      ->type_name("F1,F2,...");
  cli.add_option("--width", opt.width, "Window width in points, or offscreen width in pixels")
      ->check(CLI::Range(1, 16384))->capture_default_str();
  cli.add_option("--height", opt.height, "Window height in points, or offscreen height in pixels")
      ->check(CLI::Range(1, 16384))->capture_default_str();
  cli.add_flag("--fullscreen", opt.fullscreen, "Fill the screen");
  cli.add_flag("--gpu", opt.accelerated, "Draw the window with the graphics card (default: software, only what changed)");
  cli.add_option("--bench-frames", opt.benchFrames,
                 "Step and draw N frames (every one, in the window or offscreen), print the CPU time a frame, stop")
      ->check(CLI::Range(1, 1000000));
  cli.add_flag("--no-sound", noSound, "Open no audio device");
  cli.add_option("--data-dir", dataDir, "Folder for the saved settings and coins")->type_name("DIR");
  cli.add_option("--config", configPath, "Settings file to read instead of the default one")->type_name("FILE");
  cli.add_option("--privacy-url", privacyUrl, "Address the privacy-policy control opens (http or https)")
      ->type_name("URL");
  cli.add_flag("--demo", demo, "The built-in player plays PlayerOne: a match runs by itself, again and again");
  cli.add_option("--mode", mode, "Start this match at once: computer or local")->type_name("MODE");
  cli.add_option("--players", players, "Players of that match: 2 or 4")->capture_default_str();
  cli.add_option("--colour", colour, "Your colour in that match: Red, Green, Yellow or Blue")->type_name("COLOUR");
  cli.add_option("--seed", seed, "Seed of the random numbers (default: a new one each run)");
  cli.add_flag("--dev", dev, "Show the test controls (force a six, the die test panel)");
  cli.add_option("--server", serverUrl,
                 "Play online through the yardstar-roomd at this address (default: the settings file's "
                 "server_url, else port 7350 of this machine, served by the game itself when nothing listens there)")
      ->type_name("ws://HOST:PORT");
  cli.add_flag("--host-lan", hostLan,
               "The rooms this game serves are open to the local network (port 7350 on every interface)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    return Misuse(std::string(e.what()) + " (see --help)");
  }

  opt.fitToDisplay = !cli.count("--width") && !cli.count("--height");  // a size asked for is kept
  // The match to start by itself, if any.
  const bool chooseMatch = demo || cli.count("--mode") || cli.count("--colour") || cli.count("--players");
  ys::MatchChoice choice;
  if (mode.empty() || mode == "computer") choice.mode = "Computer";
  else if (mode == "local") choice.mode = "Local Multiplayer";
  else return Misuse("--mode must be computer or local, got \"" + mode + "\"");
  if (players != 2 && players != 4) return Misuse("--players must be 2 or 4");
  choice.players = players;
  if (!colour.empty()) {
    if (std::find(ys::board::kColourNames.begin(), ys::board::kColourNames.end(), colour) ==
        ys::board::kColourNames.end())
      return Misuse("--colour must be Red, Green, Yellow or Blue, got \"" + colour + "\"");
    choice.colour = colour;
  }
  choice.tapper = demo;
  choice.restart = demo;
  std::vector<int> shots;
  if (!shotAt.empty()) {
    if (opt.offscreenPath.empty()) return Misuse("--shot-at needs --offscreen FILE.png");
    if (!ParseFrames(shotAt, shots)) return Misuse("--shot-at takes frame numbers such as 10,600,1200");
  }
  if (!privacyUrl.empty() && !ys::App::IsWebAddress(privacyUrl))
    return Misuse("--privacy-url must be an http or https address");
  std::string wsHost, wsPort, wsPath;
  if (!serverUrl.empty() && !ys::ParseWsUrl(serverUrl, wsHost, wsPort, wsPath))
    return Misuse("--server takes an address such as ws://192.168.1.20:7350, got \"" + serverUrl + "\"");
  if (!serverUrl.empty() && hostLan) return Misuse("--host-lan serves rooms from this game; it cannot go with --server");

  // Settings file: an explicit one must exist; the default one may be missing.
  const bool explicitConfig = !configPath.empty();
  if (!explicitConfig) configPath = ys::DefaultConfigPath();
  ys::ConfigLoad config = ys::LoadConfigFile(configPath);
  if (explicitConfig && !config.found && config.messages.empty())
    return Misuse("no settings file at " + configPath);
  if (explicitConfig && config.refused) return Misuse(config.messages.front());
  for (const std::string& m : config.messages) std::fprintf(stderr, "yardstar: %s\n", m.c_str());
  if (!privacyUrl.empty()) config.config.privacy_policy_url = privacyUrl;
  if (serverUrl.empty() && !config.config.server_url.empty()) {
    if (hostLan)
      std::fprintf(stderr, "yardstar: --host-lan ignored: the settings file names a room service (%s)\n",
                   config.config.server_url.c_str());
    else
      serverUrl = config.config.server_url;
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
    prefs = ys::Prefs::Unopened(error, &world.log());  // the screen says so too
  }
  world.AddService(std::move(prefs));
  ys::AppOf(world).SetPersistentDataPath(dir);  // screenshots go next to the settings

  ys::InstallHostServices(world);
  world.AddService(std::make_unique<ys::DesktopTouch>());  // after Input: reads its snapshot
  world.Service<ys::Physics2D>();
  world.Service<ys::GameSettings>().privacyPolicyUrl = config.config.privacy_policy_url;
  world.Service<ys::ArtSettings>().colourBlindShapes = config.config.colour_blind_shapes;
  world.Service<ys::ShellSettings>().devControls = dev;
  world.Service<ys::LobbySettings>().devRooms = dev;
  // Online: a named room service, or this machine's port, served by this game when free.
  if (serverUrl.empty()) {
    auto* host = world.AddService(std::make_unique<ys::LocalRoomHost>(
        std::string(hostLan ? "0.0.0.0:" : "127.0.0.1:") + std::to_string(ys::kLocalRoomPort)));
    ys::NetClient& net = ys::NetClientOf(world);
    net.settings.serverUrl = "ws://127.0.0.1:" + std::to_string(ys::kLocalRoomPort) + "/";
    net.settings.connect = host->Connector(net.settings.serverUrl);
  } else {
    ys::NetClientOf(world).settings.serverUrl = serverUrl;
  }
  // Only a real window opens addresses in the browser; offscreen runs record them.
  ys::AppOf(world).SetLaunchEnabled(opt.offscreenPath.empty());
  opt.sound = !noSound && opt.offscreenPath.empty();

  // The generated pictures and sounds are made before the host starts: they take most of a
  // second in a Debug build, and made by the first frame's scene build they left a freshly
  // opened window frozen for that long, deaf to Escape and to its close button.
  (void)ys::LoadGameArt(world);
  (void)ys::audio::LoadGameClips(world);
  ys::RegisterGameScenes(world);
  world.LoadScene(ys::kBoardSceneIndex);
  if (chooseMatch) {
    if (!opt.offscreenPath.empty()) choice.framesBetweenPresses = 2;  // pictures, not a show
    ys::AddMatchDriver(world, choice);
  }
  if (!shots.empty()) return RunShots(world, opt.width, opt.height, opt.offscreenPath, shots);
  return ys::Host::Run(world, opt);
}
