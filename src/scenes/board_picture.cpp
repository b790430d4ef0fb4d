// board_picture.cpp - keeps the picture area upright and its drawn art on the board's
// centre. Depends on: board_picture.h.
#include "scenes/board_picture.h"

#include <cmath>

namespace ys {

// Nothing of the board, the area or the art moved, turned or changed picture since the last
// settle. The board's ancestors may move: that moves all three together and keeps the art on
// the board's centre and the area upright.
bool BoardPictureView::Unchanged() {
  const Transform* ts[3] = {transform().parent(), &transform(), art ? &art->transform() : nullptr};
  if (!ownFound_) {
    own_ = GetComponent<RawImage>();
    ownFound_ = true;
  }
  RawImage* own = own_.get();
  const void* tex[3] = {own ? own->texture.get() : nullptr, source ? source->texture.get() : nullptr,
                        art ? art->texture.get() : nullptr};
  bool same = settled_;
  for (int i = 0; i < 3; ++i) {
    Seen now;
    if (const Transform* t = ts[i]) now = {t->localPosition, t->localRotation, t->localScale, t->parent()};
    Seen& was = seen_[i];
    same = same && now.position == was.position && now.rotation == was.rotation && now.scale == was.scale &&
           now.parent == was.parent && tex[i] == seenTextures_[i];
    was = now;
    seenTextures_[i] = tex[i];
  }
  settled_ = true;
  return same;
}

void BoardPictureView::Settle() {
  if (Unchanged()) return;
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
  settled_ = false;  // the area turned: look again next frame
}

}  // namespace ys
