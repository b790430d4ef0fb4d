// service.h - a device service hung off a World (input, physics, network, audio, ...).
// The World calls each service at its fixed places in the frame, in install order.
#pragma once

namespace ys {

class World;

class WorldService {
 public:
  virtual ~WorldService() = default;
  virtual void OnInput(World&) {}                 // 1. input snapshot
  virtual void OnFixedStep(World&, float) {}      // 4. after FixedUpdate
  virtual void OnNetwork(World&) {}               // 5. network dispatch
  virtual void OnPreUpdate(World&) {}             // 6. before Update (the event system)
  virtual void OnRender(World&) {}                // 10. the host renders
  virtual void OnSceneUnload(World&) {}           // before the old scene is destroyed
};

}  // namespace ys
