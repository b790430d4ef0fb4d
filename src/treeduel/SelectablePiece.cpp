// SelectablePiece.cpp - owner-only selection.
// Depends on: engine, input, net.
#include "treeduel/SelectablePiece.h"

#include "platform/input/input.h"
#include "platform/net/network_view.h"

namespace ys {

// Keeps two facts apart: whether the node is selected and which finger still holds it. Select sets
// both after the ownership check, Update polls the holding finger and clears it through FingerUp,
// and Deselect ends both.
bool SelectablePiece::OwnedHere() const {
  const NetworkView* v = GetComponent<NetworkView>();
  return v && v->IsMine();
}

void SelectablePiece::Select(std::optional<FingerId> finger) {
  if (!OwnedHere()) {
    world().log().Debug("SelectablePiece: {} belongs to the other device", objectName());
    return;
  }
  SelectingFinger = finger;
  isSelected = true;
  OnSelect.Invoke(finger);
}

void SelectablePiece::Deselect() {
  // When a finger still holds the node, OnSelectUp fires before OnDeselect, with isSelected still
  // true.
  if (SelectingFinger) {
    const FingerId f = *SelectingFinger;
    SelectingFinger.reset();
    OnSelectUp.Invoke(f);
  }
  isSelected = false;
  OnDeselect.Invoke();
}

void SelectablePiece::FingerUp(FingerId finger) {
  if (SelectingFinger != finger) return;
  SelectingFinger.reset();
  OnSelectUp.Invoke(finger);  // the node stays selected
}

void SelectablePiece::Update() {
  if (!SelectingFinger) return;
  const Input* in = world().GetService<Input>();
  if (!in) return;
  const FingerId f = *SelectingFinger;
  bool lifted = false;
  if (f < 0) {
    lifted = in->GetMouseButtonUp(0) || !in->GetMouseButton(0);
  } else {
    // A touch missing from this frame's list counts as lifted, so a vanished finger cannot go on
    // holding the node.
    lifted = true;
    for (int i = 0; i < in->touchCount(); ++i) {
      const Touch t = in->GetTouch(i);
      if (t.fingerId == f) lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    }
  }
  if (lifted) FingerUp(f);
}

}  // namespace ys
