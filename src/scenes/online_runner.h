// online_runner.h - plays whole online matches headless: one World per device in one process,
// through the in-process hub (or a real room service at a WebSocket address), each device's
// seat played by the built-in tapper on its own device. The runner is the referee: on every
// frame it checks that at most one device can throw and that nothing is thrown while a token
// walks, and after every move and every capture it compares the boards of all devices (each
// token, named by its seat's player and its number, on the same path index). Faults can be
// injected: latency and loss (the hub's), a device leaving, a connection dropped and rejoined.
// Used by yardstar-sim --online and by tests.
// Depends on: engine, prefs, ui, physics2d, net; scenes (board scene, tapper);
// online (DiceRollMultiplayer, Playermul, cookieMul).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace ys {

class NetHub;

struct OnlineOptions {
  int devices = 2;                 // 2 or 4
  uint64_t seed = 1;
  int64_t maxFrames = 400000;      // per match; reaching it leaves the match unfinished
  float dt = 1.0f / 60.0f;
  std::string serverUrl;           // empty: the in-process hub
  double latencyMs = 0;            // the hub's delay, each way
  double loss = 0;                 // the hub's share of streamed values lost
  struct Fault {
    int device = 0;
    int64_t frame = 0;
  };
  std::vector<Fault> leaves;       // the device leaves the room at that frame of every match
  std::vector<Fault> drops;        // the device's connection drops there and it rejoins
  int64_t rejoinAfterFrames = 300; // frames a dropped device stays away (5 s)
  int fee = 50;
  int startCoins = 1000;
  bool devRoom = false;            // rooms made for development (force-six allowed)
  std::vector<std::string> colours;  // the colour each device chooses (empty: one drawn per device)
  double pace = 0;                 // wall-clock seconds each frame takes at least (0: as fast as
                                   // it runs; dt: real time, as on a phone)
  bool verbose = false;            // every device's engine log to standard error
  int boardPixels = 96;
  // Called after every refereed frame of a match (tests act on the devices there).
  std::function<void(class OnlineRunner&)> onFrame;
};

struct OnlineMatchResult {
  int match = 0;
  bool finished = false;           // every device still at the table shows the game over
  int64_t frames = 0;
  int64_t deviceFrames = 0;        // frames stepped, summed over the devices
  std::string winnerText;
  int throws = 0, moves = 0, captures = 0, turns = 0;  // as the first device still playing saw them
  bool disagreement = false;       // the boards of two devices differed
  std::vector<std::string> problems;  // disagreements and broken rules, one line each
  uint64_t droppedCalls = 0;       // remote calls refused, over all devices
  std::vector<double> faceLatencyMs;  // throw's end on the holder -> face shown elsewhere
  std::vector<int64_t> boardWaitFrames;  // a dropped device's return -> the board on it
};

// Parses "D@FRAME" (device 0-based); false with a reason otherwise.
[[nodiscard]] bool ParseFault(const std::string& text, int devices, OnlineOptions::Fault& out, std::string& reason);
// An empty string when the options are usable, else a one-line reason.
[[nodiscard]] std::string ValidateOnlineOptions(const OnlineOptions& o);

class OnlineRunner {
 public:
  explicit OnlineRunner(OnlineOptions options, std::ostream* events = nullptr);
  ~OnlineRunner();
  OnlineRunner(const OnlineRunner&) = delete;
  OnlineRunner& operator=(const OnlineRunner&) = delete;

  // Plays the next match: fresh scenes, a room made and filled through the client API, the
  // start call from the room's creator, then frames until every device shows the game over.
  OnlineMatchResult RunMatch();

  [[nodiscard]] int devices() const { return static_cast<int>(devices_.size()); }
  [[nodiscard]] World& device(int d);
  // The in-process hub (null with a server address).
  [[nodiscard]] NetHub* hub() { return hub_.get(); }
  // Steps every device that still plays by one frame, then referees the frame.
  void StepAll();
  // Frames of the current match.
  [[nodiscard]] int64_t frame() const { return frame_; }

 private:
  struct Device;
  struct Snapshot {
    int device = -1;
    std::string kind;
    std::map<std::string, int> tokens;
  };
  void Build();
  bool Prepare(OnlineMatchResult& r);
  bool WaitFor(const std::function<bool()>& done, int64_t frames);
  void ApplyFaults();
  void Referee(OnlineMatchResult& r);
  void OnBoardEvent(int d, int64_t serial, const char* kind, OnlineMatchResult& r);
  [[nodiscard]] std::map<std::string, int> Board(int d);
  [[nodiscard]] bool InPlay(int d) const;
  void Write(nlohmann::ordered_json j);
  nlohmann::ordered_json Base(int d, const char* ev) const;

  OnlineOptions opt_;
  std::ostream* events_;
  std::unique_ptr<NetHub> hub_;
  double now_ = 0;  // the hub's clock: the frames stepped, in seconds
  std::vector<std::unique_ptr<Device>> devices_;
  std::map<int64_t, Snapshot> boards_;  // move serial -> the first device's board at it
  OnlineMatchResult* current_ = nullptr;
  int match_ = 0;
  int64_t frame_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace ys
