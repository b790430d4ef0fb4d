// board_layout.h - the geometry of the 15 x 15 cross board, in one place for the scene
// builder, the board art and the tests: cells, the 52-square track, start and star squares,
// home columns, final home squares, yard slots, and each colour's path.
// Depends on: GLM.
//
// Cells are numbered (col, row) with col 0 at the left and row 0 at the bottom of the board
// as built (before set-up turns it). Corners as built: Blue bottom-left, Red top-left, Green
// top-right, Yellow bottom-right, so turning the board by the colour's rotation (Blue 0, Red
// 90, Green 180, Yellow 270 degrees, counter-clockwise) brings that colour to the bottom-left
// corner, where seat 0 sits. Tokens travel clockwise: Red, Green, Yellow, Blue.
#pragma once
#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace ys::board {

constexpr int kGrid = 15;              // cells per side
constexpr float kCell = 64.0f;         // canvas units per cell
constexpr float kBoardSize = kGrid * kCell;
constexpr int kTrackSquares = 52;
constexpr int kHomeColumn = 5;         // squares of a home column, before the final home square
constexpr int kTokens = 4;             // per colour
constexpr int kPathCount = 1 + 51 + kHomeColumn + 1;  // yard slot, 51 track squares, column, final
constexpr int kStarAfterStart = 8;     // a star square lies 8 squares past each start square

// Colour index in the cyclic order Red, Green, Yellow, Blue.
enum Colour { kRed = 0, kGreen = 1, kYellow = 2, kBlue = 3 };
inline constexpr std::array<const char*, 4> kColourNames = {"Red", "Green", "Yellow", "Blue"};

// A cell position; fractional values fall between cell centres.
struct Cell {
  float col = 0, row = 0;
};

// Centre of a cell in the board's local canvas units (origin at the board centre, y up).
[[nodiscard]] glm::vec2 CellCentre(Cell c);

// Track square i (0..51), clockwise from the left arm's top row.
[[nodiscard]] Cell TrackCell(int i);
// Track index of the colour's start square and of the star square after it.
[[nodiscard]] int StartIndex(int colour);
[[nodiscard]] int StarIndex(int colour);
// True for the four start squares and the four star squares (the safe track squares).
[[nodiscard]] bool IsStartSquare(int trackIndex);
[[nodiscard]] bool IsStarSquare(int trackIndex);
// Square k (0..4) of the colour's home column, from the track towards the centre.
[[nodiscard]] Cell HomeColumnCell(int colour, int k);
// The colour's final home square (its triangle in the centre).
[[nodiscard]] Cell FinalHomeCell(int colour);
// Slot t (0..3) in the colour's yard, in reading order; and the yard's centre.
[[nodiscard]] Cell YardSlotCell(int colour, int t);
[[nodiscard]] Cell YardCentre(int colour);

// One entry of a path, as the scene names it.
enum class SquareKind { Yard, Track, HomeColumn, Final };
struct PathSquare {
  SquareKind kind;
  int index;  // Yard: token slot 0..3; Track: 0..51; HomeColumn: 0..4; Final: 0
  int colour; // owner colour for Yard, HomeColumn and Final; -1 for Track
};
// The path of token t of a colour: its yard slot, its start square, the track clockwise up to
// the square before its home column, the home column, and the final home square.
[[nodiscard]] std::vector<PathSquare> PathOf(int colour, int t);

// Square tags and names, as the board components test them.
inline constexpr const char* kTagPath = "path";
inline constexpr const char* kTagHome = "Home";
inline constexpr const char* kTagStar = "Star";
inline constexpr const char* kSafeName = "safe";
// The tag shared by the four tokens of a colour ("RedCookie", ...).
[[nodiscard]] std::string TokenTag(int colour);

}  // namespace ys::board
