// time.h - the clock of one World, advanced by World::Step.
#pragma once
#include <cstdint>

namespace ys {

struct Time {
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;  // frame time without timeScale
  double time = 0;              // scaled seconds since the World began
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;  // real seconds: the sum of the host's frame times
  float timeScale = 1;
  float fixedDeltaTime = 0;     // 0: one fixed step per frame with the frame time
  float fixedTime = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace ys
