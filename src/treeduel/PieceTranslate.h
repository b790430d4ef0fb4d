// PieceTranslate.h - a selected duel node follows the pointer at the depth of the world
// origin, lifted towards the top of the screen in proportion to its distance from the
// camera (so it stays visible above the finger). SampleDrag is the same rule on any object.
// Depends on: engine, treeduel (SelectablePiece, DuelView).
#pragma once
#include <glm/vec3.hpp>

#include "platform/engine/engine.h"

namespace ys {

class SelectablePiece;

class PieceTranslate : public Behaviour {
 public:
  bool IgnoreGuiFingers = true;
  int32_t RequiredFingerCount = 1;
  Ref<SelectablePiece> RequiredSelectable;  // found on the node at start when not set
  glm::vec3 pos{0.0f};

  void Start() override;
  void Update() override;
};

class SampleDrag : public Behaviour {
 public:
  glm::vec3 pos{0.0f};
  void Update() override;
};

// Moves `obj` under the pointer by the drag rule; `p` keeps the working screen point.
void DragToPointer(World& w, GameObject& obj, glm::vec3& p);

}  // namespace ys
