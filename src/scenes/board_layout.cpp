// board_layout.cpp - the cross board's cells and paths. Depends on: board_layout.h.
#include "scenes/board_layout.h"

#include <cassert>

namespace ys::board {

glm::vec2 CellCentre(Cell c) { return {(c.col - 7.0f) * kCell, (c.row - 7.0f) * kCell}; }

Cell TrackCell(int i) {
  i = ((i % kTrackSquares) + kTrackSquares) % kTrackSquares;
  // Twelve runs clockwise around the centre: each arm gives two runs of six and one turn.
  auto f = [](int v) { return static_cast<float>(v); };
  if (i < 6) return {f(i), 8};                 // left arm, top row, eastwards
  if (i < 12) return {6, f(9 + (i - 6))};      // top arm, left column, northwards
  if (i == 12) return {7, 14};
  if (i < 19) return {8, f(14 - (i - 13))};    // top arm, right column, southwards
  if (i < 25) return {f(9 + (i - 19)), 8};     // right arm, top row, eastwards
  if (i == 25) return {14, 7};
  if (i < 32) return {f(14 - (i - 26)), 6};    // right arm, bottom row, westwards
  if (i < 38) return {8, f(5 - (i - 32))};     // bottom arm, right column, southwards
  if (i == 38) return {7, 0};
  if (i < 45) return {6, f(i - 39)};           // bottom arm, left column, northwards
  if (i < 51) return {f(5 - (i - 45)), 6};     // left arm, bottom row, westwards
  return {0, 7};
}

int StartIndex(int colour) { return 1 + 13 * (colour & 3); }
int StarIndex(int colour) { return (StartIndex(colour) + kStarAfterStart) % kTrackSquares; }

bool IsStartSquare(int trackIndex) {
  for (int c = 0; c < 4; ++c)
    if (StartIndex(c) == trackIndex) return true;
  return false;
}

bool IsStarSquare(int trackIndex) {
  for (int c = 0; c < 4; ++c)
    if (StarIndex(c) == trackIndex) return true;
  return false;
}

Cell HomeColumnCell(int colour, int k) {
  const float s = static_cast<float>(k);
  switch (colour & 3) {
    case kRed: return {1 + s, 7};
    case kGreen: return {7, 13 - s};
    case kYellow: return {13 - s, 7};
    default: return {7, 1 + s};
  }
}

Cell FinalHomeCell(int colour) {
  switch (colour & 3) {
    case kRed: return {6, 7};
    case kGreen: return {7, 8};
    case kYellow: return {8, 7};
    default: return {7, 6};
  }
}

Cell YardCentre(int colour) {
  switch (colour & 3) {
    case kRed: return {2.5f, 11.5f};
    case kGreen: return {11.5f, 11.5f};
    case kYellow: return {11.5f, 2.5f};
    default: return {2.5f, 2.5f};
  }
}

Cell YardSlotCell(int colour, int t) {
  const Cell c = YardCentre(colour);
  // Reading order: top-left, top-right, bottom-left, bottom-right.
  const float dx = (t % 2) ? 1.0f : -1.0f;
  const float dy = (t < 2) ? 1.0f : -1.0f;
  return {c.col + dx, c.row + dy};
}

std::vector<PathSquare> PathOf(int colour, int t) {
  std::vector<PathSquare> p;
  p.reserve(kPathCount);
  p.push_back({SquareKind::Yard, t, colour});
  const int start = StartIndex(colour);
  for (int k = 0; k < 51; ++k) p.push_back({SquareKind::Track, (start + k) % kTrackSquares, -1});
  for (int k = 0; k < kHomeColumn; ++k) p.push_back({SquareKind::HomeColumn, k, colour});
  p.push_back({SquareKind::Final, 0, colour});
  assert(static_cast<int>(p.size()) == kPathCount);
  return p;
}

std::string TokenTag(int colour) { return std::string(kColourNames[colour & 3]) + "Cookie"; }

}  // namespace ys::board
