// Simulated rasterisers on a memory RGB canvas: thin, styled and wide
// lines, boxes, even-odd polygons, marks, fills by interior style, write
// modes, clipping against brute-force references and bounded work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "memrgb_canvas.h"

namespace {

class SimRaster : public MemRgbCanvas {};

// Both lines pass exactly between two pixels and pin down how the tie is settled. At x 1 the first
// line is at y 0.5 and paints y 0; at x 3 it is at 1.5 and paints y 1. The steep line does the
// same with x and y exchanged. The grid lists the top row first, so the line starts in the last
// string.
TEST_F(SimRaster, BresenhamVisitsTheDocumentedPoints) {
  open(5, 5);
  rzForeground(0);
  rzLine(0, 0, 4, 2);
  EXPECT_EQ(grid(), rows({".....", ".....", "....#", "..##.", "##..."}));
  reset();
  rzLine(0, 0, 2, 4);
  EXPECT_EQ(grid(), rows({"..#..", ".#...", ".#...", "#....", "#...."}));
}

TEST_F(SimRaster, LinesInEveryOctant) {
  open(11, 11);
  rzForeground(0);
  // The offsets from the centre 5,5 are 5 and 2 in every mix of sign and order, which gives one
  // line per octant.
  const int ends[8][2] = {{10, 7}, {7, 10}, {3, 10}, {0, 7}, {0, 3}, {3, 0}, {7, 0}, {10, 3}};
  for (auto& e : ends)
    rzLine(5, 5, e[0], e[1]);
  EXPECT_EQ(grid(), rows({"...#...#...", "...#...#...", "....#.#....", "#...#.#...#", ".###.#.###.",
                          "....###....", ".###.#.###.", "#...#.#...#", "....#.#....", "...#...#...",
                          "...#...#..."}));
  // Reversed end points draw lines of the same size (Bresenham is not
  // symmetric, but the count of pixels is).
  for (auto& e : ends) {
    reset();
    rzLine(5, 5, e[0], e[1]);
    // The major distance is 5, so either direction has 6 pixels, though they need not be the same
    // ones.
    const int n = count();
    reset();
    rzLine(e[0], e[1], 5, 5);
    EXPECT_EQ(count(), n);
  }
}

// The pattern repeats after 8 pixels, three on and five off, and a line starts on the last of the
// three: x 0 is on, 1 to 5 are off, 6 to 8 are on. Under the opaque mode the gaps are painted in
// the background colour, shown as o; under the transparent one they are left alone.
TEST_F(SimRaster, DashedLineTakesPatternBitsInTurn) {
  open(21, 1);
  rzForeground(0);
  rzLineStyle(RZ_LINE_DASHED);
  rzLine(0, 0, 20, 0);
  EXPECT_EQ(grid(), rows({"#.....###.....###...."}));
  reset();
  rzBackground(0xFF0000);
  rzBackOpacity(RZ_OPAQUE);
  rzLine(0, 0, 20, 0);
  EXPECT_EQ(grid(), rows({"#ooooo###ooooo###oooo"}));
  // Styles outside the table draw continuous lines.
  reset();
  rzBackOpacity(RZ_TRANSPARENT);
  rzLineStyle(9);
  rzLine(0, 0, 20, 0);
  EXPECT_EQ(count(), 21);
}

TEST_F(SimRaster, StyledLineStylesTable) {
  open(16, 5);
  rzForeground(0);
  // The style is also the y of its line, so the last string of the grid is style 0 and the first
  // is style 4.
  for (int style = 0; style <= 4; style++) {
    rzLineStyle(style);
    rzLine(0, style, 15, style);
  }
  EXPECT_EQ(grid(), rows({"#...#...#...####", "#....##....#####", "#...#...#...#...",
                          "#.....###.....##", "################"}));
}

TEST_F(SimRaster, WideLines) {
  open(22, 14);
  rzForeground(0);
  rzLineWidth(2);
  rzLine(0, 10, 20, 10);
  // Width 2 reaches one pixel to each side of the centre row and both ends count, which makes
  // three rows, 9 to 11. The ends at x 0 and 20 are not extended.
  for (int y = 0; y < 14; y++)
    for (int x = 0; x < 22; x++)
      ASSERT_EQ(painted(x, y), y >= 9 && y <= 11 && x <= 20) << x << "," << y;
  reset();
  rzLineWidth(5);
  rzLineStyle(RZ_LINE_DASHED); // wide lines are solid whatever the style
  rzLine(2, 2, 12, 8);
  EXPECT_EQ(grid(),
            rows({"......................", "......................", "......................",
                  "........####..........", ".......#####..........", ".....########.........",
                  "...##########.........", "..############........", "############..........",
                  ".##########...........", ".########.............", "..#####...............",
                  "..####................", "......................"}));
  // An argument of -1 only reads the value. Drawing a wide line solid must leave the dashed style
  // and the width as they were set.
  EXPECT_EQ(rzLineStyle(-1), 1);
  EXPECT_EQ(rzLineWidth(-1), 5);
}

TEST_F(SimRaster, TriangleFillsBottomRowNotApex) {
  open(12, 12);
  rzForeground(0);
  rzBegin(RZ_POLY_FILL);
  rzVertex(0, 0);
  rzVertex(10, 0);
  rzVertex(5, 10);
  rzEnd();
  // The base row is painted from corner to corner, but the row of the apex gets nothing. On row 9
  // the edges are at x 4.5 and 5.5, so pixel 5 between them is painted.
  for (int x = 0; x < 12; x++)
    EXPECT_EQ(painted(x, 0), x <= 10) << x;
  for (int x = 0; x < 12; x++)
    EXPECT_FALSE(painted(x, 10)) << x;
  EXPECT_TRUE(painted(5, 9));
}

TEST_F(SimRaster, EvenOddStar) {
  open(11, 11);
  rzForeground(0);
  // The vertices are joined in an order that makes the edges cross, so the middle is enclosed
  // twice and stays empty. On row 5 the edges cross at about x 1.3, 3.5, 6.5 and 8.7; taken in
  // pairs they paint 1 to 3 and 7 to 9.
  int pts[5][2] = {{5, 10}, {8, 0}, {0, 6}, {10, 6}, {2, 0}};
  rzBegin(RZ_POLY_FILL);
  for (auto& p : pts)
    rzVertex(p[0], p[1]);
  rzEnd();
  // Single precision accumulation and the equal-crossing rule shape the
  // rows: the apex and the row where the arms meet stay empty.
  EXPECT_EQ(grid(), rows({"...........", "...........", "....###....", "....###....", "....###....",
                          ".###...###.", "...........", "...##.##...", "...#####...", "..##...##..",
                          "..........."}));
}

TEST_F(SimRaster, PolygonsOffTheCanvasDrawNothing) {
  open(10, 10);
  rzForeground(0);
  // One triangle lies wholly below the canvas and one wholly above, both within its x range. A
  // fill that moved such rows to the nearest edge instead of dropping them would paint row 0 or
  // row 9.
  const int sets[2][3][2] = {{{0, -20}, {9, -20}, {5, -2}}, {{0, 12}, {9, 12}, {5, 40}}};
  for (auto& s : sets) {
    rzBegin(RZ_POLY_FILL);
    for (auto& p : s)
      rzVertex(p[0], p[1]);
    rzEnd();
  }
  EXPECT_EQ(count(), 0);
}

TEST_F(SimRaster, ClipPolygonIsStoredClosed) {
  open(10, 10);
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(9, 0);
  rzVertex(9, 9);
  rzVertex(0, 9);
  rzEnd();
  RzSimulation* sim = canvas->record->sim;
  // Four vertices give five stored points, because the first is repeated at the end. The count is
  // asserted first, as index 4 means something only then.
  ASSERT_EQ(sim->clipCount, 5);
  EXPECT_EQ(sim->clipX[4], 0);
  EXPECT_EQ(sim->clipY[4], 0);
}

TEST_F(SimRaster, FilledSquareMarkIgnoresHatchAndRestoresIt) {
  open(100, 100);
  rzForeground(0);
  rzHatch(RZ_HATCH_DIAGONAL_UP);
  rzMarkType(4);
  rzMarkSize(10);
  rzMark(50, 50);
  // Size 10 reaches 5 pixels to each side of the centre, so the square is 11 pixels wide, from 45
  // to 55. A hatched fill would leave gaps in it.
  for (int y = 40; y < 60; y++)
    for (int x = 40; x < 60; x++)
      ASSERT_EQ(painted(x, y), x >= 45 && x <= 55 && y >= 45 && y <= 55) << x << "," << y;
  EXPECT_EQ(rzInteriorStyle(-1), 1);
}

TEST_F(SimRaster, MarkShapes) {
  open(9, 9);
  rzForeground(0);
  rzMarkSize(6);
  // The index is the mark type. Size 6 around 4,4 reaches from 1 to 7. The filled diamond has no
  // pixels at its top and bottom points, while the outlined one does. Each row ends in a newline,
  // as in the text from grid().
  const char* goldens[9] = {// 0 plus, 1 star, 2 filled circle, 3 X, 4 filled square, 5 filled
                            // diamond, 6 circle, 7 square, 8 diamond
                            ".........\n....#....\n....#....\n....#....\n.#######.\n....#....\n...."
                            "#....\n....#....\n.........\n",
                            ".........\n.#..#..#.\n..#.#.#..\n...###...\n.#######.\n...###...\n..#."
                            "#.#..\n.#..#..#.\n.........\n",
                            ".........\n...###...\n..#####..\n.#######.\n.#######.\n.#######.\n..##"
                            "###..\n...###...\n.........\n",
                            ".........\n.#.....#.\n..#...#..\n...#.#...\n....#....\n...#.#...\n..#."
                            "..#..\n.#.....#.\n.........\n",
                            ".........\n.#######.\n.#######.\n.#######.\n.#######.\n.#######.\n.###"
                            "####.\n.#######.\n.........\n",
                            ".........\n.........\n...###...\n..#####..\n.#######.\n..#####..\n...#"
                            "##...\n.........\n.........\n",
                            ".........\n...###...\n..#...#..\n.#.....#.\n.#.....#.\n.#.....#.\n..#."
                            "..#..\n...###...\n.........\n",
                            ".........\n.#######.\n.#.....#.\n.#.....#.\n.#.....#.\n.#.....#.\n.#.."
                            "...#.\n.#######.\n.........\n",
                            ".........\n....#....\n...#.#...\n..#...#..\n.#.....#.\n..#...#..\n...#"
                            ".#...\n....#....\n.........\n"};
  for (int type = 0; type <= 8; type++) {
    reset();
    rzMarkType(type);
    rzMark(4, 4);
    EXPECT_EQ(grid(), goldens[type]) << "type " << type << "\n" << grid();
  }
  // A type past the last shape draws nothing and does not fall back to another mark.
  reset();
  rzMarkType(9);
  rzMark(4, 4);
  EXPECT_EQ(count(), 0);
}

TEST_F(SimRaster, HatchStylesOnABox) {
  open(8, 8);
  rzForeground(0);
  // The first string is the top row, so the horizontal line of style 0 is at y 3. Style 4 is
  // styles 0 and 1 together, and style 5 is styles 2 and 3 together.
  const char* goldens[6] = {
      "........\n........\n........\n........\n########\n........\n........\n........\n",
      "...#....\n...#....\n...#....\n...#....\n...#....\n...#....\n...#....\n...#....\n",
      "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n",
      ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n",
      "...#....\n...#....\n...#....\n...#....\n########\n...#....\n...#....\n...#....\n",
      "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n"};
  for (int style = 0; style < 6; style++) {
    reset();
    rzHatch(style);
    rzBox(0, 7, 0, 7);
    EXPECT_EQ(grid(), goldens[style]) << "style " << style << "\n" << grid();
  }
  reset();
  rzHatch(6); // outside the table: nothing
  rzBox(0, 7, 0, 7);
  EXPECT_EQ(count(), 0);
  rzHatch(-2);
  rzBox(0, 7, 0, 7);
  EXPECT_EQ(count(), 0);
}

// On a black canvas one xor drawing equals one replace drawing for every
// primitive that paints each pixel once.
TEST_F(SimRaster, XorOnceEqualsReplaceOnBlack) {
  open(40, 40);
  // A figure added here must not paint a pixel twice: the second xor would turn it black again and
  // the comparison with replace would fail. The wide line sets its width back to 1 so that the
  // thin figures stay thin.
  const std::vector<std::function<void()>> figures = {[] { rzLine(1, 2, 37, 29); },
                                                      [] { rzBox(3, 30, 5, 20); },
                                                      [] {
                                                        rzBegin(RZ_POLY_FILL);
                                                        rzVertex(2, 2);
                                                        rzVertex(38, 10);
                                                        rzVertex(20, 37);
                                                        rzVertex(12, 8);
                                                        rzEnd();
                                                      },
                                                      [] { rzArc(20, 20, 31, 21, 30, 300); },
                                                      [] { rzSector(20, 20, 31, 21, 30, 300); },
                                                      [] {
                                                        rzLineWidth(4);
                                                        rzLine(3, 30, 35, 6);
                                                        rzLineWidth(1);
                                                      }};
  rzForeground(0x3C5A96);
  for (size_t k = 0; k < figures.size(); k++) {
    reset(0);
    rzWriteMode(RZ_WRITE_REPLACE);
    figures[k]();
    const std::string replaced = grid();
    // This is a copy, since the reset below overwrites the plane it is taken from.
    const auto r0 = red;
    reset(0);
    rzWriteMode(RZ_WRITE_XOR);
    figures[k]();
    // Black is 0, and 0 xor the colour is the colour itself, so the first xor pass must match
    // replace. The second pass xors the colour with itself and gives 0 everywhere.
    EXPECT_EQ(red, r0) << k;
    figures[k](); // twice restores
    EXPECT_EQ(red, std::vector<unsigned char>(red.size(), 0)) << k;
    rzWriteMode(RZ_WRITE_REPLACE);
    (void)replaced;
  }
}

// Clipped drawing equals the unclipped drawing inside the clip area and
// leaves everything outside it untouched.
TEST_F(SimRaster, ClippedEqualsUnclippedInsideTheClip) {
  open(50, 50);
  rzForeground(0);
  srand(5);
  // Values run from -20 to 69 on a canvas of 0 to 49, so figures start, end or lie beyond each
  // side.
  auto random = [] { return rand() % 90 - 20; };
  for (int k = 0; k < 200; k++) {
    // 5 and 7 have no common factor, so the dashed style meets every kind of figure within 35
    // rounds.
    const int kind = k % 5, style = k % 7 == 0 ? 1 : 0;
    int p[12];
    for (int& v : p)
      v = random();
    // The lambda draws from the same p both times, so the two pictures differ only by the clip. It
    // sets the style itself and puts the width back to 1, which keeps one round from changing the
    // next.
    auto draw = [&] {
      rzLineStyle(style);
      switch (kind) {
      case 0: rzLine(p[0], p[1], p[2], p[3]); break;
      case 1:
        rzBox(std::min(p[0], p[2]), std::max(p[0], p[2]), std::min(p[1], p[3]),
              std::max(p[1], p[3]));
        break;
      case 2:
        rzBegin(RZ_POLY_FILL);
        for (int i = 0; i < 6; i++)
          rzVertex(p[2 * i], p[2 * i + 1]);
        rzEnd();
        break;
      case 3:
        rzLineWidth(2 + k % 4);
        rzLine(p[0], p[1], p[2], p[3]);
        rzLineWidth(1);
        break;
      case 4:
        rzBegin(RZ_POLY_CLOSED);
        for (int i = 0; i < 4; i++)
          rzVertex(p[2 * i], p[2 * i + 1]);
        rzEnd();
        break;
      }
    };
    reset();
    rzClip(RZ_CLIP_OFF);
    draw();
    const std::string full = grid();
    reset();
    rzClipArea(8, 33, 12, 40);
    rzClip(RZ_CLIP_AREA);
    draw();
    rzClip(RZ_CLIP_OFF);
    const std::string cut = grid();
    for (int y = 0; y < 50; y++)
      for (int x = 0; x < 50; x++) {
        // A row takes 51 characters, 50 pixels and a newline, and y 49 comes first. Pixel 8,12 is
        // at 37 * 51 + 8 = 1895.
        const size_t i = (size_t)(49 - y) * 51 + x;
        const bool inside = x >= 8 && x <= 33 && y >= 12 && y <= 40;
        // Both ends of the clip area belong to it. A dashed line must keep its phase too: if the
        // pattern began anew at the clip edge, the dashes inside would shift against the full
        // picture.
        ASSERT_EQ(cut[i], inside ? full[i] : '.') << "case " << k << " at " << x << "," << y;
      }
  }
}

// Under a clip polygon: only pixels inside it (by the even-odd test) are
// painted, and every such pixel of the unclipped drawing is painted.
TEST_F(SimRaster, PolygonClipAgainstPointTest) {
  open(40, 40);
  rzForeground(0);
  rzBegin(RZ_POLY_CLIP);
  // The corners at 30,20 and 15,18 point inwards, so a line or a row of a fill can leave the clip
  // polygon and enter it again.
  const int poly[6][2] = {{2, 3}, {36, 6}, {30, 20}, {37, 36}, {5, 30}, {15, 18}};
  for (auto& v : poly)
    rzVertex(v[0], v[1]);
  rzEnd();
  srand(9);
  for (int k = 0; k < 60; k++) {
    int p[8];
    for (int& v : p)
      v = rand() % 60 - 10;
    auto draw = [&] {
      if (k % 2 == 0) {
        rzLine(p[0], p[1], p[2], p[3]);
      } else {
        rzBegin(RZ_POLY_FILL);
        for (int i = 0; i < 4; i++)
          rzVertex(p[2 * i], p[2 * i + 1]);
        rzEnd();
      }
    };
    reset();
    rzClip(RZ_CLIP_OFF);
    draw();
    const std::string full = grid();
    reset();
    ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
    draw();
    rzClip(RZ_CLIP_OFF);
    const std::string cut = grid();
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 40; x++) {
        const size_t i = (size_t)(39 - y) * 41 + x;
        // Pixels on an edge are asked for separately, because the even-odd test alone can put them
        // on either side.
        const bool in = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
        // The two checks work in opposite directions: the first finds paint that leaked out, the
        // second finds paint lost or changed inside.
        if (cut[i] != '.') {
          ASSERT_TRUE(in) << k << " at " << x << "," << y;
        }
        if (in) {
          ASSERT_EQ(cut[i], full[i]) << k << " at " << x << "," << y;
        }
      }
  }
}

TEST_F(SimRaster, CoordinatesNearTheIntLimitsCostOnlyTheCanvas) {
  open(32, 32);
  rzForeground(0);
  const int big = 2147483000;
  // The distance between the ends is 4294966000, more than an int can hold. The line is still the
  // exact diagonal, one pixel for each of the 32 columns.
  rzLine(-big, -big, big, big);
  EXPECT_TRUE(painted(0, 0));
  EXPECT_TRUE(painted(31, 31));
  EXPECT_EQ(count(), 32);
  reset();
  // Error terms past 2^63 for lines across the whole int range.
  rzLine(-2147483647, -2147483647, 2147483647, 2147483640);
  rzLine(-2147483647, 2147483647, 2147483640, -2147483647);
  EXPECT_GT(count(), 0);
  reset();
  rzLineStyle(RZ_LINE_DASHED);
  rzLine(-big, 5, big, 5);
  rzLineStyle(RZ_LINE_CONTINUOUS);
  // The box covers the dashed line drawn before it, so the full count speaks for the box alone;
  // the dashed line only has to return.
  rzBox(-1000000000, 1000000000, -1000000000, 1000000000);
  EXPECT_EQ(count(), 32 * 32);
  reset();
  rzLineWidth(7);
  rzLine(-big, 16, big, 16);
  rzLineWidth(1);
  for (int x = 0; x < 32; x++)
    EXPECT_TRUE(painted(x, 16));
  // No pixels are checked from here on: the huge triangle and the clipped diagonal only have to
  // finish.
  rzBegin(RZ_POLY_FILL);
  rzVertex(-big, -big);
  rzVertex(big, -big);
  rzVertex(0, big);
  rzEnd();
  rzClipArea(4, 8, 4, 8);
  rzClip(RZ_CLIP_AREA);
  rzLine(big, -big, -big, big);
  rzClip(RZ_CLIP_OFF);
}

} // namespace
