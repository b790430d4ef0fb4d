// PiecePressSelect.h - the duel's touch selector on the tree base: a finger going down finds
// the node under it and asks the duel rules whether it may be selected; a lifted finger
// deselects, putting a node that never reached the tree back on its supply spot.
// Depends on: engine, treeduel (SelectablePiece).
#pragma once
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "treeduel/SelectablePiece.h"

namespace ys {

class PiecePressSelect : public Behaviour {
 public:
  bool IgnoreStartedOverGui = true;
  bool DeselectOnExit = false;
  std::vector<Ref<SelectablePiece>> CurrentSelectables;
  Ref<GameObject> GM;  // the tree base

  // The duel rules of a press with `finger` on `selectable` (which may be none).
  void Select(std::optional<FingerId> finger, SelectablePiece* selectable);
  // Lifts one selectable: back to the supply unless it hangs in the tree.
  void Deselect(SelectablePiece* selectable);
  void DeselectAll();

  void Start() override;
  void Update() override;

 private:
  // The selectable on the object hit under a screen point, or on one of its parents.
  SelectablePiece* SelectableUnder(glm::vec2 screen);
  std::optional<FingerId> down_;
};

}  // namespace ys
