// The two box cuts of the simulation, which share one rule: the clip
// rectangle's (the core's boxes under a simulated clip) and the solid fill's,
// which also orders the corners and keeps to the canvas.
#include <gtest/gtest.h>

#include <array>

#include "graphics/rz.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

namespace {

using Box = std::array<int, 4>; // xmin, xmax, ymin, ymax

// Holds a canvas of 10 columns and 8 rows, so uncut pixels run over 0..9 and 0..7. The cuts are
// called directly, without drawing.
class BoxCut : public ::testing::Test {
protected:
  RzCanvas* canvas = nullptr;
  RzCanvasRecord* r = nullptr;
  void SetUp() override {
    canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"10x8");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
    // Fetched only after activation, because it is the active canvas's record.
    r = rzActiveRecord();
  }
  void TearDown() override {
    rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  // Writes the clip straight into the record, which lets a case set up any rectangle, such as an
  // inverted one or one larger than the canvas.
  void clipTo(int mode, Box clip) {
    r->clipMode = mode;
    r->clipXmin = clip[0], r->clipXmax = clip[1], r->clipYmin = clip[2], r->clipYmax = clip[3];
  }
};

struct Case {
  const char* name;
  int clipMode;
  Box clip;
  Box box;
  int kept;
  Box result; // when kept
};

// Only the x corners are put in order: 5, 2 becomes 2, 5, but rows given as 3, 1 count as empty.
// The clip rectangle matters only while the mode is 1.
TEST_F(BoxCut, TheFillCutOrdersKeepsToTheClipAndTheCanvas) {
  const Case cases[] = {
      {"inside, no clip", 0, {0, 0, 0, 0}, {2, 5, 1, 3}, 1, {2, 5, 1, 3}},
      {"x corners swapped", 0, {0, 0, 0, 0}, {5, 2, 1, 3}, 1, {2, 5, 1, 3}},
      {"upside down", 0, {0, 0, 0, 0}, {2, 5, 3, 1}, 0, {}},
      {"beyond the canvas", 0, {0, 0, 0, 0}, {-5, 50, -5, 50}, 1, {0, 9, 0, 7}},
      {"wholly left of the canvas", 0, {0, 0, 0, 0}, {-9, -1, 0, 3}, 0, {}},
      {"clip off: its rectangle is not used", 0, {4, 6, 4, 6}, {0, 9, 0, 7}, 1, {0, 9, 0, 7}},
      {"cut to the clip", 1, {4, 6, 2, 5}, {0, 9, 0, 7}, 1, {4, 6, 2, 5}},
      {"touching the clip's edge", 1, {4, 6, 2, 5}, {6, 9, 0, 7}, 1, {6, 6, 2, 5}},
      {"outside the clip", 1, {4, 6, 2, 5}, {7, 9, 0, 7}, 0, {}},
      {"clip beyond the canvas", 1, {-3, 30, -3, 30}, {1, 20, 1, 20}, 1, {1, 9, 1, 7}},
      {"inverted clip leaves nothing", 1, {6, 4, 2, 5}, {0, 9, 0, 7}, 0, {}},
  };
  for (const Case& c : cases) {
    clipTo(c.clipMode, c.clip);
    // The cut changes its four arguments in place, so each case works on a copy.
    Box b = c.box;
    EXPECT_EQ(rzsimCutBox(r, &b[0], &b[1], &b[2], &b[3]), c.kept) << c.name;
    // When nothing is left, the corner values are unspecified here and not compared.
    if (c.kept) {
      EXPECT_EQ(b, c.result) << c.name;
    }
  }
}

TEST_F(BoxCut, TheClipCutIntersectsWithTheClipRectangleOnly) {
  const Case cases[] = {
      {"inside", 1, {2, 7, 1, 6}, {3, 4, 2, 3}, 1, {3, 4, 2, 3}},
      {"cut on every side", 1, {2, 7, 1, 6}, {-9, 90, -9, 90}, 1, {2, 7, 1, 6}},
      {"touching the edge keeps the column", 1, {2, 7, 1, 6}, {7, 20, 0, 3}, 1, {7, 7, 1, 3}},
      {"right of the clip", 1, {2, 7, 1, 6}, {8, 20, 0, 3}, 0, {}},
      {"below the clip", 1, {2, 7, 1, 6}, {0, 9, -5, 0}, 0, {}},
      // The canvas's own bounds are not this cut's business.
      {"clip wider than the canvas", 1, {-5, 40, -5, 40}, {-2, 30, 0, 3}, 1, {-2, 30, 0, 3}},
  };
  for (const Case& c : cases) {
    clipTo(c.clipMode, c.clip);
    Box b = c.box;
    EXPECT_EQ(rzsimClipBoxRect(&b[0], &b[1], &b[2], &b[3]), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(b, c.result) << c.name;
    }
  }
}

} // namespace
