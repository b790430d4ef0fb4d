// board_picture.cpp - keeps the picture area upright. Depends on: board_picture.h.
#include "scenes/board_picture.h"

namespace ys {

void BoardPictureView::Settle() {
  if (RawImage* src = source.get())
    if (auto* own = GetComponent<RawImage>(); own && own != src && own->texture != src->texture) own->texture = src->texture;
  Transform& t = transform();
  const glm::quat parent = t.parent() ? t.parent()->rotation() : glm::quat(1, 0, 0, 0);
  if (parent == lastParent_) return;  // the board has not been turned since the last frame
  lastParent_ = parent;
  t.SetRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace ys
