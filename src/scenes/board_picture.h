// board_picture.h - the board picture area (child 0 of each board). The pictures come in
// four orientations already turned to match the board, so the area itself stays upright
// while set-up turns the board under it; the online board's area shows whatever picture
// set-up put on the single-device board's area (GameManager keeps one picture reference).
// Depends on: engine, ui/graphic.h.
#pragma once
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class BoardPictureView : public Behaviour {
 public:
  Ref<RawImage> source;  // picture to mirror (none on the single-device board)

  void Start() override { Settle(); }
  void LateUpdate() override { Settle(); }

 private:
  // Keeps the area upright and mirrors the source picture.
  void Settle();
  glm::quat lastParent_{0, 0, 0, 0};
};

}  // namespace ys
