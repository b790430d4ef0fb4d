// board_picture.h - the board picture area (child 0 of each board). The pictures come in
// four orientations already turned to match the board, so the area itself stays upright
// while set-up turns the board under it; the online board's area shows whatever picture
// set-up put on the single-device board's area (GameManager keeps one picture reference).
// Set-up also nudges the area by a few units (its offset table was made for other art); the
// picture is drawn by the area's child "Art", held on the board's centre, so the drawn
// squares stay under the square objects and the tokens standing on them. The area's own
// RawImage keeps the picture reference and draws nothing.
// Depends on: engine, ui/graphic.h.
#pragma once
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class BoardPictureView : public Behaviour {
 public:
  Ref<RawImage> source;  // picture to mirror (none on the single-device board)
  Ref<RawImage> art;     // the drawn picture, on the child "Art"

  void Start() override { Settle(); }
  void LateUpdate() override { Settle(); }

 private:
  // Keeps the area upright, mirrors the picture into the art and holds the art on the
  // board's centre.
  void Settle();
  // What the last settle saw: while none of it changes, the picture stays settled.
  [[nodiscard]] bool Unchanged();
  glm::quat lastParent_{0, 0, 0, 0};
  struct Seen {
    glm::vec3 position{0.0f};
    glm::quat rotation{0, 0, 0, 0};
    glm::vec3 scale{0.0f};
    const Transform* parent = nullptr;
  };
  Seen seen_[3];  // the board, the area, the art
  const void* seenTextures_[3] = {};
  bool settled_ = false;
  Ref<RawImage> own_;  // the area's own picture, found once
  bool ownFound_ = false;
};

}  // namespace ys
