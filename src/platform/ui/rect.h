// rect.h - the canvas and rectangle layout of the interface.
// Depends on: engine. A Canvas root sits at the world origin and spans its reference
// resolution in canvas units (x right, y up, origin at the centre). Every interface element
// carries a RectTransform: its Transform places the element's pivot (in its parent's space,
// like any object); the RectTransform adds a size, the pivot within that size, and optional
// stretching to the parent's rectangle.
//
// Canvas units are world units: keep a screen canvas at the origin with an identity
// Transform. Elements are flat in their local x-y plane; the screen sees them along the z
// axis (their world x and y), so hit testing and drawing both follow the full world
// transform of every parent (rotation, scale) and ignore z.
#pragma once
#include <array>
#include <string>
#include <glm/vec2.hpp>

#include "platform/engine/engine.h"

namespace ys {

class RectTransform : public Behaviour {
 public:
  glm::vec2 sizeDelta{100.0f, 100.0f};  // width, height in canvas units (added to the parent's when stretched)
  glm::vec2 pivot{0.5f, 0.5f};          // 0..1 within the rectangle
  bool stretch = false;                 // size = parent size + sizeDelta

  // Width and height after stretching.
  [[nodiscard]] glm::vec2 size() const;
  // The rectangle in the object's own local space (min corner, size).
  [[nodiscard]] glm::vec2 localMin() const { return -pivot * size(); }
  // True when the world point (canvas units) falls inside the rectangle.
  [[nodiscard]] bool Contains(glm::vec2 worldPoint) const;
  // The rectangle's corners in world x-y (canvas units): bottom-left, bottom-right,
  // top-right, top-left of the local rectangle (the host draws from these).
  [[nodiscard]] std::array<glm::vec2, 4> WorldCorners() const;
  // World x-y point -> the object's local x-y plane; false when the element is seen edge-on.
  [[nodiscard]] bool WorldToLocal(glm::vec2 worldPoint, glm::vec2& local) const;
  // Size of the parent's rectangle (the Canvas's reference resolution for a canvas child),
  // or zero with no rectangle above.
  [[nodiscard]] glm::vec2 parentSize() const;
};

// The size of the device screen in pixels, set by the host (or a test).
class Screen : public WorldService {
 public:
  int width = 1080;
  int height = 1920;
  float dpi = 160;
  std::string renderer;  // what the host draws with, empty when it has not said
};

// The World's screen, or the default one (a World with no host has no Screen service; asking
// never installs one, so it is safe inside the World's service pass).
[[nodiscard]] const Screen& ScreenOf(const World& w);

// A design size turned to the screen's orientation: a portrait size on a landscape screen
// becomes the same size lying down, and the other way round (a square stays as it is).
[[nodiscard]] glm::vec2 TurnedToScreen(glm::vec2 design, int screenW, int screenH);

class Canvas : public Behaviour {
 public:
  // How the canvas meets the screen.
  enum class Fit {
    // The reference rectangle fits whole, centred, with bars on the longer side.
    Letterbox,
    // The reference turns with the screen (a portrait design lies down on a landscape screen)
    // and sets the scale as in Letterbox, but the canvas spans the whole screen: its
    // rectangle grows along the longer side instead of leaving bars.
    Screen,
  };
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  int sortingOrder = 0;
  Fit fit = Fit::Letterbox;

  // The reference as it meets this screen (turned with Fit::Screen).
  [[nodiscard]] glm::vec2 ReferenceFor(int screenW, int screenH) const;
  // The canvas rectangle in canvas units on this screen: the reference, or with Fit::Screen
  // the whole screen.
  [[nodiscard]] glm::vec2 SizeFor(int screenW, int screenH) const;
  // The rectangle on the World's screen now (the default screen when it has none).
  [[nodiscard]] glm::vec2 size() const;
  // True when the canvas lies wider than high on the World's screen now.
  [[nodiscard]] bool landscape() const;

  // Scale from canvas units to screen pixels: the whole reference rectangle (turned with
  // Fit::Screen) fits the screen. A screen or reference of no size gives 0, and
  // ScreenToCanvas then gives a point that hits nothing.
  [[nodiscard]] float ScaleFor(int screenW, int screenH) const;
  // Screen pixel (bottom-left origin) -> canvas world point, and back.
  [[nodiscard]] glm::vec2 ScreenToCanvas(glm::vec2 screen, int screenW, int screenH) const;
  [[nodiscard]] glm::vec2 CanvasToScreen(glm::vec2 canvas, int screenW, int screenH) const;
};

}  // namespace ys
