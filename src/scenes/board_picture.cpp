// board_picture.cpp - keeps the picture area upright and its drawn art on the board's
// centre. Depends on: board_picture.h.
#include "scenes/board_picture.h"

#include <cmath>

namespace ys {

void BoardPictureView::Settle() {
  RawImage* own = GetComponent<RawImage>();
  RawImage* from = source ? source.get() : own;
  if (RawImage* src = source.get())
    if (own && own != src && own->texture != src->texture) own->texture = src->texture;
  Transform& t = transform();
  if (RawImage* a = art.get()) {
    if (from && a->texture != from->texture) a->texture = from->texture;
    if (Transform* board = t.parent()) {
      // Only a real change moves it: a transform keeps its matrices until a value changes.
      const glm::vec3 want = board->position(), have = a->transform().position();
      if (std::fabs(want.x - have.x) > 1e-3f || std::fabs(want.y - have.y) > 1e-3f || std::fabs(want.z - have.z) > 1e-3f)
        a->transform().SetPosition(want);
    }
  }
  const glm::quat parent = t.parent() ? t.parent()->rotation() : glm::quat(1, 0, 0, 0);
  if (parent == lastParent_) return;  // the board has not been turned since the last frame
  lastParent_ = parent;
  t.SetRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace ys
