// SelectablePiece.h - a duel node's selection state. Only the device that owns the node's
// network identity may select it; the selecting finger is remembered until it lifts.
// Depends on: engine, net (NetworkView), coins/Signal.h.
#pragma once
#include <optional>

#include "coins/Signal.h"
#include "platform/engine/engine.h"

namespace ys {

// A finger of the pointer layer: a touch's finger id, or -1 for the mouse's left button.
using FingerId = int;

class SelectablePiece : public Behaviour {
 public:
  bool HideWithFinger = false;               // selected only once the finger has lifted
  std::optional<FingerId> SelectingFinger;
  Signal<std::optional<FingerId>> OnSelect;
  Signal<FingerId> OnSelectUp;
  Signal<> OnDeselect;
  bool isSelected = false;

  [[nodiscard]] bool IsSelected() const { return HideWithFinger ? isSelected && !SelectingFinger : isSelected; }
  // Selects the node when this device owns it; otherwise only logs.
  void Select(std::optional<FingerId> finger);
  void Deselect();
  // The pointer layer reports a lifted finger.
  void FingerUp(FingerId finger);
  // Whether this device owns the node's network identity (no identity: nobody does).
  [[nodiscard]] bool OwnedHere() const;

  void Update() override;
};

}  // namespace ys
