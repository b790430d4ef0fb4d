// screencoords.cpp - window-to-screen conversions and finger ids.
#include "platform/host/screencoords.h"

#include <algorithm>

namespace ys {

// Scales window and touch points to output pixels, flipping y to a bottom-left origin, and keeps a
// list pairing platform finger ids with small ones.
glm::vec2 WindowPointToScreen(glm::vec2 point, glm::ivec2 windowSize, glm::ivec2 outputSize) {
  const float sx = windowSize.x > 0 ? static_cast<float>(outputSize.x) / windowSize.x : 1.0f;
  const float sy = windowSize.y > 0 ? static_cast<float>(outputSize.y) / windowSize.y : 1.0f;
  // The half aims at the point's centre: (10, 20) in a 100 x 100 window with 200 x 200 output
  // gives (21, 159).
  return {(point.x + 0.5f) * sx, outputSize.y - (point.y + 0.5f) * sy};
}

glm::vec2 TouchToScreen(glm::vec2 n, glm::ivec2 outputSize) {
  const float x = std::clamp(n.x, 0.0f, 1.0f), y = std::clamp(n.y, 0.0f, 1.0f);
  return {x * outputSize.x, (1.0f - y) * outputSize.y};
}

int FingerIds::Acquire(int64_t platformId) {
  if (int known = Find(platformId); known >= 0) return known;
  // Counts up to the first id no finger holds: with 0 and 2 down, the next is 1.
  int id = 0;
  while (std::any_of(ids_.begin(), ids_.end(), [&](const auto& p) { return p.second == id; })) ++id;
  ids_.emplace_back(platformId, id);
  return id;
}

int FingerIds::Find(int64_t platformId) const {
  for (const auto& [pid, id] : ids_)
    if (pid == platformId) return id;
  return -1;
}

int FingerIds::Release(int64_t platformId) {
  for (auto it = ids_.begin(); it != ids_.end(); ++it) {
    if (it->first == platformId) {
      int id = it->second;
      ids_.erase(it);
      return id;
    }
  }
  return -1;
}

}  // namespace ys
