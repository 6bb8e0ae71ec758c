// Vector text on a memory RGB canvas: pixel grids of the built-in glyphs,
// the place of the text for every alignment, turned baselines, and the world
// forms drawing the same pixels as the integer forms.
#include <climits>

#include "graphics/text/vectortext.h"
#include "graphics/wd.h"
#include "memrgb_canvas.h"

namespace {
struct Box {
  int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
  bool operator==(const Box& o) const {
    return xmin == o.xmin && xmax == o.xmax && ymin == o.ymin && ymax == o.ymax;
  }
};

class VectorTextCanvas : public MemRgbCanvas {
protected:
  // The painted pixels' extent (plane rows are API rows, y upwards).
  Box ink() const {
    Box b;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        if (painted(x, y)) {
          b.xmin = std::min(b.xmin, x);
          b.xmax = std::max(b.xmax, x);
          b.ymin = std::min(b.ymin, y);
          b.ymax = std::max(b.ymax, y);
        }
    return b;
  }
};
} // namespace

TEST_F(VectorTextCanvas, LetterAAtItsOwnSize) {
  open(22, 25);
  rzVectorText(1, 1, "A");
  EXPECT_EQ(grid(),
            rows({
                "......................", "......................", ".........#............",
                ".........#............", "........#.#...........", "........#.#...........",
                ".......#...#..........", ".......#...#..........", ".......#...#..........",
                "......#.....#.........", "......#.....#.........", "......#.....#.........",
                ".....#.......#........", ".....#.......#........", "....#.........#.......",
                "....#.........#.......", "....###########.......", "...#...........#......",
                "...#...........#......", "...#...........#......", "..#.............#.....",
                "..#.............#.....", ".#...............#....", ".#...............#....",
                "......................",
            }));
}

TEST_F(VectorTextCanvas, PenMovesByAdvanceAndSpacing) {
  open(50, 25);
  rzVectorText(1, 1, "AA");
  // The first A spans 1..17, the second starts 20 pixels on (advance 19 + 1).
  EXPECT_EQ(ink(), (Box{1, 37, 1, 22}));
  EXPECT_TRUE(painted(21, 1));
  EXPECT_FALSE(painted(19, 1));
}

TEST_F(VectorTextCanvas, HalfSizeTextRunningUpwards) {
  open(24, 26);
  rzVectorCharSize(14);
  rzVectorTextDirection(0, 0, 0, 10);
  rzVectorText(20, 1, "AM");
  EXPECT_EQ(grid(),
            rows({
                "........................", "........................", "........................",
                "........................", "........................", "........................",
                "..........###########...", "............##..........", "..............###.......",
                ".................##.....", "...................##...", ".................##.....",
                "..............###.......", "............##..........", "..........###########...",
                "........................", "...................##...", ".................##.....",
                "..............####......", "............##...#......", "..........##.....#......",
                "............##...#......", "..............####......", ".................##.....",
                "...................##...", "........................",
            }));
}

TEST_F(VectorTextCanvas, EveryAlignmentPlacesTheText) {
  // "A" is 20 units wide (19 + spacing), its ink 0..16 along and 0..21 up;
  // top 28, cap 28, bottom -7, so the middle is (28 - 7) / 2 = 10.5 below.
  struct Row {
    int alignment, along, across;
  };
  const Row table[] = {{0, -10, -28}, {1, -10, 7}, {2, -20, -10}, {3, 0, -10},
                       {4, -20, -28}, {5, 0, -28}, {6, -20, 7},   {7, 0, 7},
                       {8, -10, -10}, {9, 0, 0},   {10, -10, 0},  {11, -20, 0}};
  open(70, 80);
  for (const Row& row : table) {
    reset();
    rzTextAlignment(row.alignment);
    rzVectorText(30, 35, "A");
    const int x0 = 30 + row.along, y0 = 35 + row.across;
    EXPECT_EQ(ink(), (Box{x0, x0 + 16, y0, y0 + 21})) << "alignment " << row.alignment;
  }
}

TEST_F(VectorTextCanvas, TurnedBaselines) {
  struct Row {
    int dx, dy;
    Box expected;
  };
  // Along the baseline the ink spans 0..16, across it 0..21.
  const Row table[] = {{10, 0, {30, 46, 30, 51}},
                       {0, 10, {9, 30, 30, 46}},    // upwards: the glyph's top to the left
                       {-10, 0, {14, 30, 9, 30}},   // upside down
                       {0, -10, {30, 51, 14, 30}}}; // downwards
  open(70, 70);
  for (const Row& row : table) {
    reset();
    rzVectorTextDirection(0, 0, row.dx, row.dy);
    rzVectorText(30, 30, "A");
    EXPECT_EQ(ink(), row.expected) << row.dx << "," << row.dy;
  }
  // A zero-length direction keeps the last one.
  reset();
  rzVectorTextDirection(5, 5, 5, 5);
  rzVectorText(30, 30, "A");
  EXPECT_EQ(ink(), table[3].expected);
}

TEST_F(VectorTextCanvas, WorldFormsDrawWhatTheIntegerFormsDraw) {
  open(80, 60);
  // Two pixels per world unit: half the sizes and positions in world units.
  // The integer form truncates the half-unit offsets of centred alignments,
  // so these compare the alignments whose offsets are whole.
  wdWindow(0, 40, 0, 30);
  wdViewport(0, 80, 0, 60);
  const char* texts[] = {"A", "Mil!", "\xe9t\xe9"};
  for (int alignment : {9, 5, 6, 11, 4, 7}) {
    for (const char* text : texts) {
      rzTextAlignment(alignment);
      reset();
      rzVectorCharSize(28);
      rzVectorText(20, 30, text);
      const std::string integer = grid();
      reset();
      wdVectorCharSize(14);
      wdVectorText(10, 15, text);
      EXPECT_EQ(grid(), integer) << text << " alignment " << alignment;
      EXPECT_GT(count(), 20) << text;
    }
  }
  reset();
  rzTextAlignment(RZ_ALIGN_BASELINE_LEFT);
  wdVectorCharSize(14);
  wdMultiLineVectorText(2, 25, "A\nl");
  const std::string world = grid();
  reset();
  rzVectorCharSize(28);
  rzMultiLineVectorText(4, 50, "A\nl");
  EXPECT_EQ(grid(), world);
}

TEST_F(VectorTextCanvas, HugeSizesAndPositionsStayWithinTheCanvas) {
  open(30, 25);
  rzVectorCharSize(INT_MAX);
  rzVectorText(INT_MAX - 5, INT_MIN + 5, "AM\xff");
  rzVectorCharSize(3);
  rzVectorTextDirection(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  rzVectorText(INT_MIN, 3, "AB");
  wdVectorCharSize(1e300);
  wdVectorText(1e300, -1e300, "A");
  RzVectorFont* s = vtCurrent();
  const double cosine = s->directionCos, sine = s->directionSin;
  wdVectorTextDirection(0, 0, 1e308, 1e308); // a length beyond doubles: direction kept
  EXPECT_EQ(s->directionCos, cosine);
  EXPECT_EQ(s->directionSin, sine);
  // The canvas and the state still draw ordinary text as on a fresh canvas.
  reset();
  rzVectorTextDirection(0, 0, 1, 0);
  rzVectorCharSize(28);
  rzVectorText(1, 1, "A");
  EXPECT_EQ(ink(), (Box{1, 17, 1, 22}));
}

TEST_F(VectorTextCanvas, EighthTurnCentredOnItsMiddle) {
  open(24, 24);
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzVectorTextDirection(0, 0, 1, 1);
  rzVectorText(12, 12, "l!");
  // Width 12 units: 6 back along the diagonal, 10.5 down across it.
  EXPECT_EQ(grid(),
            rows({
                "........................", "........................", "........................",
                "........................", "....#...................", ".....#..................",
                "......#.................", ".......#................", ".#......#...............",
                "..#......#..............", "...#......#.............", "....#......#............",
                ".....#......#...........", "......#......#..........", ".......#......#.........",
                "........#...............", ".........#..............", "..........#.......#.....",
                "...........#......#.....", "............#.....#.....", ".............#..........",
                "..............#.........", "...............#........", "........................",
            }));
}
