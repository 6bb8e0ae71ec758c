// Simulated arcs and sectors on a memory RGB canvas: the outline against an
// independent incremental midpoint walk, the angular ranges, clipping
// against brute-force references, sector fills and bounded work.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "memrgb_canvas.h"

namespace {

using Point = std::pair<int, int>;

// The midpoint ellipse walk, one step at a time, decisions times four.
std::set<Point> referenceOutline(int a, int b) {
  // Takes the half axes and returns the outline as offsets from the centre. A half axis of 0 is
  // allowed and gives a straight segment.
  std::set<Point> pts;
  // The walk needs the longer half axis on v, so a wide ellipse is walked with the axes exchanged
  // and turned back when points are stored. For a = 10, b = 4 it starts at u = 0, v = 10, stored
  // as (10, 0) and (-10, 0).
  const bool mirrored = a >= b;
  const long long A = mirrored ? b : a, B = mirrored ? a : b;
  // Mirrors one point into all four quadrants. On an axis some of these coincide, and the set
  // keeps one.
  auto add = [&](long long u, long long v) {
    for (int su : {1, -1})
      for (int sv : {1, -1}) {
        const long long x = mirrored ? sv * v : su * u, y = mirrored ? su * u : sv * v;
        pts.insert({(int)x, (int)y});
      }
  };
  // F(u, v) = B2*u*u + A2*v*v - A2*B2 is negative inside the ellipse. Taking it four times keeps
  // the half-step midpoints in whole numbers.
  const long long A2 = A * A, B2 = B * B;
  long long u = 0, v = B;
  add(u, v);
  long long d = 4 * B2 - 4 * A2 * B + A2; // 4 F(1, B - 1/2)
  // Flat part: u advances on every step, and v drops when the midpoint is not inside. The updates
  // use u and v from before the step, so they must come before the increments.
  while (2 * B2 * (u + 1) < A2 * (2 * v - 1)) {
    if (d < 0) {
      d += 4 * B2 * (2 * u + 3);
    } else {
      d += 4 * B2 * (2 * u + 3) + 4 * A2 * (2 - 2 * v);
      v--;
    }
    u++;
    add(u, v);
  }
  // Steep part: v now drops on every step, so the decision is computed afresh for the midpoint (u
  // + 1/2, v - 1). From here u advances when that midpoint is inside or on the ellipse.
  d = B2 * (2 * u + 1) * (2 * u + 1) + 4 * A2 * (v - 1) * (v - 1) - 4 * A2 * B2;
  while (v > 0) {
    if (d > 0) {
      d += 4 * A2 * (3 - 2 * v);
    } else {
      d += 4 * B2 * (2 * u + 2) + 4 * A2 * (3 - 2 * v);
      u++;
    }
    v--;
    add(u, v);
  }
  return pts;
}

class SimArc : public MemRgbCanvas {
protected:
  // Collects the painted pixels as offsets from the given centre, ready to compare with the
  // reference set.
  std::set<Point> drawn(int xc, int yc) const {
    std::set<Point> s;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        if (painted(x, y)) s.insert({x - xc, y - yc});
    return s;
  }
};

TEST_F(SimArc, FullEllipsesMatchTheIncrementalWalk) {
  open(130, 130);
  rzForeground(0);
  srand(7);
  for (int k = 0; k < 120; k++) {
    // Sizes are full extents and the half axis is the integer half, so 20 and 21 both give 10. A
    // size of 1 gives half axis 0, while 0 is skipped.
    const int w = rand() % 120, h = rand() % 120;
    if (w == 0 || h == 0) continue;
    reset();
    rzArc(64, 64, w, h, 0, 360);
    ASSERT_EQ(drawn(64, 64), referenceOutline(w / 2, h / 2)) << w << "x" << h;
  }
}

TEST_F(SimArc, FullCircleDrawsEachPointOnce) {
  open(30, 30);
  rzForeground(0xFFFFFF);
  reset(0);
  rzWriteMode(RZ_WRITE_XOR); // a point drawn twice would vanish again
  rzArc(15, 15, 21, 21, 0, 360);
  std::set<Point> pts;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++)
      if (at(x, y) != 0) pts.insert({x - 15, y - 15});
  EXPECT_EQ(pts, referenceOutline(10, 10));
  for (Point p : {Point{10, 0}, Point{-10, 0}, Point{0, 10}, Point{0, -10}})
    EXPECT_TRUE(pts.count(p));
  for (const Point& p : pts)
    EXPECT_NEAR(std::hypot(p.first, p.second), 10.0, 0.75);
}

// The quarter 0 to 90 leaves out both of its axis points. The range 0 to 270 keeps the points at
// 0, 90 and 180 degrees and leaves out the one at 270.
TEST_F(SimArc, QuarterRangesLeaveOrKeepTheirEndPoints) {
  open(30, 30);
  rzForeground(0);
  rzArc(15, 15, 21, 21, 0, 90);
  auto quarter = drawn(15, 15);
  EXPECT_FALSE(quarter.count({10, 0}));
  EXPECT_FALSE(quarter.count({0, 10}));
  for (const Point& p : quarter)
    EXPECT_TRUE(p.first > 0 && p.second > 0) << p.first << "," << p.second;
  EXPECT_FALSE(quarter.empty());
  reset();
  rzArc(15, 15, 21, 21, 0, 270);
  auto three = drawn(15, 15);
  EXPECT_TRUE(three.count({10, 0}));
  EXPECT_FALSE(three.count({0, -10}));
  EXPECT_TRUE(three.count({-10, 0}));
  EXPECT_TRUE(three.count({0, 10}));
}

TEST_F(SimArc, ClippedArcsAndSectorsEqualTheUnclippedInsideTheClip) {
  open(60, 60);
  rzForeground(0);
  srand(11);
  for (int k = 0; k < 40; k++) {
    const int xc = rand() % 60, yc = rand() % 60, w = 2 + rand() % 90, h = 2 + rand() % 90;
    // The span is 1 to 359 degrees, so it is never empty and never a full turn.
    const double a1 = rand() % 360, a2 = a1 + 1 + rand() % 359;
    const bool sector = k % 2 == 1;
    // Sectors are the odd rounds; every other one of them uses interior style 1, the rest style 0.
    rzInteriorStyle(k % 4 == 1 ? 1 : 0);
    reset();
    rzClip(RZ_CLIP_OFF);
    if (sector)
      rzSector(xc, yc, w, h, a1, a2);
    else
      rzArc(xc, yc, w, h, a1, a2);
    const std::string full = grid();
    reset();
    rzClipArea(10, 40, 15, 35);
    rzClip(RZ_CLIP_AREA);
    if (sector)
      rzSector(xc, yc, w, h, a1, a2);
    else
      rzArc(xc, yc, w, h, a1, a2);
    rzClip(RZ_CLIP_OFF);
    const std::string cut = grid();
    for (int y = 0; y < 60; y++)
      for (int x = 0; x < 60; x++) {
        // The grid text starts with the top row and has 61 characters per row, 60 pixels and a
        // separator. Pixel (10, 15) is thus at 44 * 61 + 10 = 2694.
        const size_t i = (size_t)(59 - y) * 61 + x;
        // The clip rectangle includes its limits on all four sides.
        const bool inside = x >= 10 && x <= 40 && y >= 15 && y <= 35;
        ASSERT_EQ(cut[i], inside ? full[i] : '.') << k << " at " << x << "," << y;
      }
  }
}

TEST_F(SimArc, PolygonClipKeepsOnlyInsidePoints) {
  open(40, 40);
  rzForeground(0);
  rzArc(20, 20, 31, 31, 0, 360);
  const std::string full = grid();
  reset();
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(39, 0);
  rzVertex(0, 39);
  rzEnd();
  ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
  rzArc(20, 20, 31, 31, 0, 360);
  rzClip(RZ_CLIP_OFF);
  int kept = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) {
      const char f = full[(size_t)(39 - y) * 41 + x], c = grid()[(size_t)(39 - y) * 41 + x];
      // The sloping edge is x + y = 39. Pixels exactly on it are left unchecked.
      if (x + y < 39) {
        ASSERT_EQ(c, f) << x << "," << y;
        kept += c == '#';
      } else if (x + y > 39) {
        ASSERT_EQ(c, '.') << x << "," << y;
      }
    }
  // Without this, an arc that vanished entirely could pass the comparison above.
  EXPECT_GT(kept, 20);
}

TEST_F(SimArc, FilledCircleCoversTheOutlineAndXorPaintsOnce) {
  open(40, 40);
  rzForeground(0xFFFFFF);
  reset(0);
  rzWriteMode(RZ_WRITE_XOR);
  rzSector(20, 20, 25, 25, 0, 360);
  const auto outline = referenceOutline(12, 12);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) {
      // Size 25 means radius 12. Pixels nearer than 11 must be filled and those beyond 13
      // untouched; in between, the reference outline decides.
      const double d = std::hypot(x - 20, y - 20);
      if (d < 11) {
        ASSERT_NE(at(x, y), 0) << x << "," << y;
      }
      if (d > 13) {
        ASSERT_EQ(at(x, y), 0) << x << "," << y;
      }
    }
  for (const Point& p : outline)
    EXPECT_NE(at(20 + p.first, 20 + p.second), 0);
  // Rows are convex: no pixel inside a row painted twice (it would be black).
  for (int y = 8; y <= 32; y++) {
    int first = -1, last = -1;
    for (int x = 0; x < 40; x++)
      if (at(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first; x <= last; x++)
      ASSERT_NE(at(x, y), 0) << x << "," << y;
  }
}

TEST_F(SimArc, QuarterSectorWithHatch) {
  open(30, 30);
  rzForeground(0);
  rzHatch(RZ_HATCH_VERTICAL); // columns with x mod 8 == 3
  rzSector(8, 8, 41, 41, 0, 90);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++) {
      if (!painted(x, y)) continue;
      ASSERT_EQ(x % 8, 3) << x << "," << y;
      ASSERT_GE(x, 8);
      ASSERT_GE(y, 8);
    }
  // Column 11 is the first hatch column right of the centre at x = 8. Column 3 is a hatch column
  // too, but lies outside the quarter.
  EXPECT_TRUE(painted(11, 8)); // the centre row belongs to the range
  EXPECT_TRUE(painted(11, 20));
  EXPECT_FALSE(painted(3, 20));
}

TEST_F(SimArc, SectorApexFollowsForegroundUnderPattern) {
  open(21, 21);
  const long pattern[1] = {0x0000FF};
  rzPattern(1, 1, pattern);
  rzInteriorStyle(RZ_INTERIOR_PATTERN);
  rzForeground(0);
  // The half axes are 1 and 5, so the tips are at y = 15 and y = 5. They take the foreground,
  // while the centre takes the pattern's colour.
  rzSector(10, 10, 3, 11, 0, 360);
  EXPECT_EQ(at(10, 15), 0);
  EXPECT_EQ(at(10, 5), 0);
  EXPECT_EQ(at(10, 10), 0x0000FF);
}

TEST_F(SimArc, HugeEllipsesCostOnlyTheVisiblePart) {
  open(64, 64);
  rzForeground(0);
  // Radius about 2^29 with the outline crossing the canvas: a walk over the
  // whole ellipse would take billions of steps.
  const int r = 1 << 29;
  // The rightmost point is at x = 32, and over 64 rows so large a circle bends by far less than a
  // pixel, so the whole column must be painted.
  rzArc(32 - r, 32, 2 * r, 2 * r, 0, 360);
  int n = 0;
  for (int y = 0; y < 64; y++)
    n += painted(32, y);
  EXPECT_EQ(n, 64);
  reset();
  rzSector(32 - r, 32, 2 * r, 2 * r, 0, 360);
  EXPECT_TRUE(painted(0, 0));
  EXPECT_TRUE(painted(32, 63));
  EXPECT_FALSE(painted(33, 32));
  // These two lie wholly off the canvas and are only required to finish. The centre plus half the
  // width, 2000000000 + 1073741823, no longer fits in an int.
  rzSector(2000000000, 2000000000, 2147483646, 2147483646, 10, 350);
  rzArc(-2000000000, 5, 2147483646, 1000, 10, 350);
}

} // namespace
