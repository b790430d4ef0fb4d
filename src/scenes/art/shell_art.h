// shell_art.h - pictures the window game adds to the scene's art: the colour-blind shapes
// (Red a circle, Green a square, Yellow a diamond, Blue a cross) on the tokens, the home
// columns, the yards, the colour panel's buttons and the seats' portraits, and the faces of
// the music and click-sound toggles. No colour has a triangle: the start squares' arrows are
// white triangles, and a triangle mark would read as one more arrow.
// Depends on: media/texture.h, scenes/art/raster.h, scenes/board_layout.h.
#pragma once
#include <array>
#include <memory>

#include "platform/media/texture.h"

namespace ys::art {

enum class Shape { Circle, Square, Diamond, Cross };
// The shape that marks a colour (by colour index Red, Green, Yellow, Blue).
[[nodiscard]] Shape ShapeOf(int colour);

class Raster;
struct Rgba;
// Draws a colour's shape centred at (cx, cy) with outer half-size `r`.
void DrawShape(Raster& r, Shape s, float cx, float cy, float half, Rgba fill);

// The board picture turned clockwise by `quarterTurns` with each colour's shape, upright, on
// its home column squares and in the middle of its yard.
[[nodiscard]] std::shared_ptr<Texture> WithColourShapes(const Texture& turned, int quarterTurns);

// The white cap drawn over a token, carrying the colour's shape (64 x 64).
[[nodiscard]] std::shared_ptr<Texture> ShapeCap(int colour);
// The badge by a seat's portrait (64 x 64): a disc in the colour, ringed in white, with the
// colour's shape in white on it.
[[nodiscard]] std::shared_ptr<Texture> ShapeBadge(int colour);

// Faces of the two preference toggles (96 x 96): a note for music, a tapping finger's
// ripple for the click sound; the off faces are greyed and struck through.
[[nodiscard]] std::shared_ptr<Texture> MusicFace(bool on);
[[nodiscard]] std::shared_ptr<Texture> ClickFace(bool on);
// Their names (the textures' names), to find a face drawn before without drawing it again.
[[nodiscard]] const char* MusicFaceName(bool on);
[[nodiscard]] const char* ClickFaceName(bool on);

// A claimed day's mark (96 x 96): a green disc with a white tick.
[[nodiscard]] std::shared_ptr<Texture> TickBadge();
// The outline round the day that can be claimed now (`w` x `h`): a white border with a warm
// glow inside it, clear in the middle.
[[nodiscard]] std::shared_ptr<Texture> TodayFrame(int w, int h);

}  // namespace ys::art
