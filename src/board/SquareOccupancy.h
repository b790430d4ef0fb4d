// SquareOccupancy.h - the one code path behind both square components (locationManager on the
// single-device board, locationmangermultiplayer on the online board): a square keeps the
// tokens standing on it and, 0.3 s after each arrival or departure, shrinks and spreads them
// into a fixed pattern around its centre (a token alone returns to full size at the centre).
// Depends on: engine, physics2d (trigger callbacks).
#pragma once
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

class Collider2D;

class SquareOccupancy : public Behaviour {
 public:
  // Fields, in declaration order.
  std::vector<Ref<GameObject>> currentCookiesatpos;  // tokens on the square, in arrival order
  glm::vec3 currentpositonObj{0.0f};                 // square's world position at start (diagnostics)
  const PrefabBuilder* imgTemplate = nullptr;        // the resource "img", loaded at start; not used further
  float tilesiez = 0;                                // not used
  std::vector<glm::vec3> tilepositon;                // not used

  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;
  // Starts "Setpost" with the current count.
  void refrshPos();
  // The layout routine: waits 0.3 s, then lays out the first `count` tokens (1..8).
  Coroutine Setpost(int count);

  // The layout of `count` tokens: scale and (x, y) offset of token `i` (0-based). False for
  // a count of 0 or above 8.
  static bool LayoutSlot(int count, int i, glm::vec3& scale, glm::vec2& offset);

 protected:
  SquareOccupancy();
  // Clears the token component's `isalone`; false when the object carries no token of the
  // board this square belongs to (then it is not registered).
  virtual bool MarkTokenNotAlone(GameObject& obj) = 0;
};

}  // namespace ys
