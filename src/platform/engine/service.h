// service.h - a device service hung off a World (input, physics, network, audio, ...).
// The World calls each service at its fixed places in the frame, in install order.
//
// A hook a service does not override marks itself the first time it runs, and the World
// stops calling it: most services hold data and have no per-frame work at all. So an
// override should not call the base version of a frame hook.
#pragma once
#include <cstdint>

namespace ys {

class World;

class WorldService {
 public:
  virtual ~WorldService() = default;
  virtual void OnInput(World&) { skip_ |= kSkipInput; }            // 1. input snapshot
  virtual void OnFixedStep(World&, float) { skip_ |= kSkipFixed; } // 4. after FixedUpdate
  virtual void OnNetwork(World&) { skip_ |= kSkipNetwork; }        // 5. network dispatch
  virtual void OnPreUpdate(World&) { skip_ |= kSkipPreUpdate; }    // 6. before Update (the event system)
  virtual void OnRender(World&) { skip_ |= kSkipRender; }          // 10. the host renders
  virtual void OnSceneUnload(World&) {}                            // before the old scene is destroyed

 private:
  friend class World;
  static constexpr uint8_t kSkipInput = 1, kSkipFixed = 2, kSkipNetwork = 4, kSkipPreUpdate = 8, kSkipRender = 16;
  uint8_t skip_ = 0;  // frame hooks found not overridden
};

}  // namespace ys
