// board_alignment_test.cpp - the drawn board lies under the square objects for every local
// colour and player count, also where set-up nudges the picture area by its offset table:
// each home-column square is painted in its colour right up to its edges round the square
// object's centre (where the tokens standing on it are drawn).
#include "screens/screen_fixture.h"

namespace ys::screens {
namespace {

// The canvas points just inside the four edges of the cell round a canvas point.
std::vector<glm::vec2> InsideEdges(glm::vec2 c) {
  const float in = board::kCell / 2 - 6;  // 26 units from the centre, 6 inside the edge
  return {c + glm::vec2(in, 0), c - glm::vec2(in, 0), c + glm::vec2(0, in), c - glm::vec2(0, in)};
}

TEST(BoardAlignment, PaintedSquaresLieUnderTheSquareObjectsForEveryLocalColour) {
  struct Case { int local; int players; };
  // Red with two players, Yellow and Green are nudged by set-up; Blue is not.
  for (const Case c : {Case{board::kRed, 2}, Case{board::kYellow, 4}, Case{board::kGreen, 2}, Case{board::kBlue, 4}}) {
    SCOPED_TRACE(std::string(board::kColourNames[c.local]) + " " + std::to_string(c.players));
    ScreenWorld s;
    s.StartMatch("Computer", c.players, board::kColourNames[c.local]);
    const Picture pic = s.Draw();
    Transform* squares = s.gm().GameBoardObj->transform().Find("Squares");
    ASSERT_NE(squares, nullptr);
    for (int colour = 0; colour < 4; ++colour) {
      // The middle square of the home column: home squares before and after it, white track
      // squares beside it.
      Transform* sq = squares->Find(std::string(board::kColourNames[colour]) + "Home3");
      ASSERT_NE(sq, nullptr) << board::kColourNames[colour];
      for (glm::vec2 p : InsideEdges(CanvasOf(sq->gameObject()))) {
        const Rgb got = pic.At(s.CanvasToScreen(p));
        EXPECT_TRUE(Near(got, kColour[colour], 60)) << board::kColourNames[colour] << "Home3 at " << p.x << "," << p.y
                                                    << ": " << got;
      }
    }
  }
}

}  // namespace
}  // namespace ys::screens
