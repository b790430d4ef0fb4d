// PieceTranslate.cpp - the drag rule.
// Depends on: engine, input, treeduel.
#include "treeduel/PieceTranslate.h"

#include <glm/geometric.hpp>

#include "platform/input/input.h"
#include "treeduel/DuelNames.h"
#include "treeduel/DuelView.h"
#include "treeduel/SelectablePiece.h"

namespace ys {

void DragToPointer(World& w, GameObject& obj, glm::vec3& p) {
  const auto cam = duelview::MainCameraPose(w);
  const Input* in = w.GetService<Input>();
  if (!cam || !in) return;
  const glm::vec2 pointer = in->touchCount() > 0 ? in->GetTouch(0).position : in->mousePosition();
  p = {pointer.x, pointer.y, glm::length(cam->position)};
  const auto world = duelview::ScreenToWorldPoint(w, p);
  if (!world) return;
  Transform& t = obj.transform();
  t.SetPosition(*world);
  const float distance = glm::length(t.position() - cam->position);
  t.SetPosition(t.position() + glm::normalize(cam->up) * (distance / 10.0f));
}

void PieceTranslate::Start() {
  if (!RequiredSelectable) RequiredSelectable = GetComponent<SelectablePiece>();
}

void PieceTranslate::Update() {
  if (SelectablePiece* s = RequiredSelectable.get(); s && !s->IsSelected()) return;
  // A node that hangs in the tree (pending confirmation) stays on its socket: it stays
  // selected there, but the pointer no longer moves it.
  if (const Transform* p = transform().parent(); p && p->gameObject().CompareTag(duel::kInTree)) return;
  DragToPointer(world(), gameObject(), pos);
}

void SampleDrag::Update() { DragToPointer(world(), gameObject(), pos); }

}  // namespace ys
