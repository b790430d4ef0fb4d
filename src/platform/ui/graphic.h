// graphic.h - drawn interface elements: Image (sprite, colour, fill), Text and RawImage.
// Depends on: engine, media/texture.h, ui/rect.h. The host draws every enabled Graphic of an
// active object under a Canvas, parents before children, in child order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "platform/ui/rect.h"

namespace ys {

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

// A simple image whose sprite has a border is drawn in nine parts: the corners scaled alike
// in both directions (by the element's shorter side over the sprite's, and never so large
// that opposite edges overlap), the edges and the middle stretched between them.
class Image : public Graphic, public SpriteFrameTarget {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;   // Radial360: 0 bottom, 1 right, 2 top, 3 left; linear: 0 left/bottom
  bool fillClockwise = true;
  float fillAmount = 1;  // 0..1, clamped on write by SetFill
  bool preserveAspect = false;

  // Clamps to 0..1; a value that is not a number is ignored. The renderer clamps a field
  // written directly as well.
  void SetFill(float amount);
  // Animator sprite frames land here.
  void SetAnimatedSprite(const std::shared_ptr<Sprite>& s) override { sprite = s; }
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
};

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  int fontSize = 36;  // canvas units
  Align alignment = Align::Center;
  bool bold = false;
};

class Canvas;
class Camera;

// Implemented by a component on an interface element that may refuse the hits on it: a
// raycast target whose object carries a filter answering false is passed over by hit tests.
class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  [[nodiscard]] virtual bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const = 0;
};

// Clips what the descendants of its element draw, and where they can be tapped, to the
// element's rectangle (its upright bounding box in canvas units); a mask inside another
// clips to both. The element's own graphics are not clipped.
class RectMask : public Behaviour {};

// An upright box in canvas units.
struct ClipBox {
  glm::vec2 lo{0.0f}, hi{0.0f};
  [[nodiscard]] bool Contains(glm::vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};

// One drawn element, the root canvas that maps it to the screen and the box it is clipped
// to (when a RectMask is above it).
struct CanvasGraphic {
  Graphic* graphic;
  Canvas* canvas;
  bool clipped = false;
  ClipBox clip{};
};

// Every enabled Graphic of an active object under an enabled root Canvas, in draw order:
// canvases by sortingOrder (scene order for equal orders), within one canvas parents before
// children and children in child order. The last one drawn is the top-most. A disabled
// nested Canvas hides its subtree. With `raycastTargetsOnly`, only the raycast targets.
// Each carries the box of the enabled RectMasks above it.
[[nodiscard]] std::vector<CanvasGraphic> GraphicsInDrawOrder(World& w, bool raycastTargetsOnly = false);

}  // namespace ys
