// screencoords.h - from window events to the engine's screen pixels (origin bottom left,
// y up) and small touch finger ids. Pure functions: the host's event pump uses them.
// Depends on: GLM.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace ys {

// A mouse point in window coordinates (top-left origin, in points on high-DPI displays)
// -> the centre of the output pixel under it, bottom-left origin.
[[nodiscard]] glm::vec2 WindowPointToScreen(glm::vec2 point, glm::ivec2 windowSize, glm::ivec2 outputSize);

// A touch point normalised to the window (0..1, top-left origin) -> output pixels,
// bottom-left origin, clamped to the output.
[[nodiscard]] glm::vec2 TouchToScreen(glm::vec2 normalized, glm::ivec2 outputSize);

// Maps the platform's 64-bit finger ids to the small ids games expect (0 for the first
// finger down, the lowest free id for each next one).
class FingerIds {
 public:
  // The id of a finger that just went down (the same id if it is already known).
  int Acquire(int64_t platformId);
  // The id of a finger that is down, or -1.
  [[nodiscard]] int Find(int64_t platformId) const;
  // Frees the id of a finger that went up; returns it, or -1 when it was not down.
  int Release(int64_t platformId);
  [[nodiscard]] size_t down() const { return ids_.size(); }

 private:
  std::vector<std::pair<int64_t, int>> ids_;
};

}  // namespace ys
