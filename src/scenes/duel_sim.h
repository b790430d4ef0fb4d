// duel_sim.h - headless tree duels: two devices (two Worlds running the real duel scene)
// meet in one room through the in-process hub or a room server, a built-in player on each
// side picks a supply node and a free socket by a seeded rule and confirms, until the tree
// falls. A referee compares the two devices every frame: the confirmed placements (node,
// socket) must agree, and at the end both must name the same loser.
// Depends on: engine, net, treeduel, scenes (duel scene).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

struct DuelSimOptions {
  uint64_t seed = 1;
  std::string serverUrl;      // empty: the in-process hub
  int64_t maxFrames = 60 * 60 * 30;  // per duel
  float dt = 1.0f / 60;
  bool verbose = false;
  bool deterministicPhysics = true;
};

struct DuelResult {
  bool finished = false;       // both devices ended the duel and agree on the verdict
  bool agreed = true;          // the referee found no difference
  std::string disagreement;    // the first difference, when not agreed
  std::string loser;           // "M", "C", or "-" for a tree that stood to the end
  int placed = 0;              // confirmed nodes
  std::vector<std::string> placements;  // "node on socket", in order (the master client's device)
  int64_t frames = 0;          // frames of one device
  std::string setupError;      // set when the two never met in a room
};

// The built-in duel player of one device: on its turn it waits a little, selects one of its
// own supply nodes, drops it on a free socket, sometimes turns it, and confirms.
class DuelPlayer {
 public:
  explicit DuelPlayer(uint64_t seed) : state_(seed ? seed : 1) {}
  // One frame of decisions for the device's World (call after its Step).
  void Act(World& w);

 private:
  uint32_t Next();
  int wait_ = 0;
  int tries_ = 0;
  uint64_t state_;
};

class DuelSim {
 public:
  explicit DuelSim(DuelSimOptions options);
  ~DuelSim();
  // Plays one duel from connecting to the verdict.
  DuelResult Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
