// The clip polygon's rows: the runs taken from each row's sorted crossings
// admit exactly the pixels of the point and edge tests, on polygons full of
// vertices and edges lying on rows, reaching past the canvas or to the int
// limits, and replaced by new clip polygons; and a box under a clip polygon
// paints those pixels, each once, whether its rows are worked out or kept
// from before; and so does a line, styled or not, with the pixels of the
// same line drawn unclipped.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "memrgb_canvas.h"

namespace {

class SimClipRows : public MemRgbCanvas {};

std::vector<int> randomPolygon(std::mt19937& rng, int n, int lo, int hi, int snap) {
  std::uniform_int_distribution<int> d(lo / snap, hi / snap);
  std::vector<int> v;
  for (int i = 0; i < n; i++) {
    v.push_back(d(rng) * snap);
    v.push_back(d(rng) * snap);
  }
  return v;
}

void setClip(const std::vector<int>& v) {
  rzBegin(RZ_POLY_CLIP);
  for (size_t i = 0; i + 1 < v.size(); i += 2)
    rzVertex(v[i], v[i + 1]);
  rzEnd();
}

TEST_F(SimClipRows, RunsAdmitThePixelsOfThePointAndEdgeTests) {
  open(48, 40);
  std::mt19937 rng(48);
  struct Kind {
    int points, lo, hi, snap;
  };
  // Coarse grids put many vertices and edges on the same rows.
  const Kind kinds[] = {{4, 0, 47, 1},    {7, -10, 60, 1}, {12, 0, 44, 4},
                        {30, -20, 70, 6}, {5, 0, 40, 8},   {60, 0, 47, 1}};
  for (const Kind& k : kinds)
    for (int round = 0; round < 40; round++) {
      const std::vector<int> v = randomPolygon(rng, k.points, k.lo, k.hi, k.snap);
      setClip(v);
      ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
      const long long* runs = nullptr;
      int count = 0;
      for (int y = 0; y < H; y++)
        ASSERT_EQ(rzsimClipRowRuns(y, &runs, &count), 1) << "row " << y << " not held";
      for (int y = -3; y < H + 3; y++)
        for (int x = -5; x < W + 5; x++) {
          const int want = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
          ASSERT_EQ(rzsimClipAllows(x, y), want)
              << k.points << " points, round " << round << ", at " << x << "," << y;
        }
      rzClip(RZ_CLIP_OFF);
    }
}

TEST_F(SimClipRows, RunsOfPolygonsReachingTheIntLimitsAdmitThePixelsOfTheExactTests) {
  open(40, 32);
  // Edges this long make products of coordinate differences beyond 64 bits.
  const int far[] = {INT_MIN + 1, -1000000000, -7, 0, 13, 39, 1000000000, INT_MAX};
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, 7);
  for (int round = 0; round < 60; round++) {
    std::vector<int> v;
    for (int i = 0; i < 3 + round % 5; i++) {
      v.push_back(far[pick(rng)]);
      v.push_back(far[pick(rng)]);
    }
    setClip(v);
    ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
    for (int y = -2; y < H + 2; y++)
      for (int x = -2; x < W + 2; x++) {
        const int want = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
        ASSERT_EQ(rzsimClipAllows(x, y), want) << "round " << round << " at " << x << "," << y;
      }
    rzClip(RZ_CLIP_OFF);
  }
}

TEST_F(SimClipRows, ABoxUnderAClipPolygonPaintsTheAdmittedPixels) {
  open(64, 48);
  std::mt19937 rng(7);
  for (int round = 0; round < 30; round++) {
    const std::vector<int> v = randomPolygon(rng, 5 + round, -8, 70, round % 3 + 1);
    reset();
    setClip(v);
    ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
    rzForeground(0);
    rzBox(-4, 70, -4, 52);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const bool want = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
        ASSERT_EQ(painted(x, y), want) << "round " << round << " at " << x << "," << y;
      }
    rzClip(RZ_CLIP_OFF);
  }
}

TEST_F(SimClipRows, BoxesOfRunsLongAndShortPaintEachPlaneFromWorkedOutAndKeptRows) {
  open(300, 40);
  std::mt19937 rng(13);
  for (int round = 0; round < 16; round++) {
    const std::vector<int> v = randomPolygon(rng, 4 + 2 * round, -8, 310, round % 3 + 1);
    reset();
    setClip(v);
    ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
    // The first box works the rows out, the second takes them as kept; each
    // channel differs so that every plane is checked.
    for (long colour : {0x123456L, 0xFEDCBAL}) {
      rzForeground(colour);
      rzBox(-4, 320, -4, 44);
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
          const bool want = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
          ASSERT_EQ(at(x, y), want ? colour : 0xFFFFFF)
              << "round " << round << ", colour " << colour << " at " << x << "," << y;
        }
    }
    rzClip(RZ_CLIP_OFF);
  }
}

TEST_F(SimClipRows, XorBoxesUnderAClipPolygonInvertEachAdmittedPixelOnce) {
  open(64, 48);
  std::mt19937 rng(11);
  for (int round = 0; round < 20; round++) {
    const std::vector<int> v = randomPolygon(rng, 4 + 3 * round, -8, 70, round % 4 + 1);
    reset();
    setClip(v);
    ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
    rzWriteMode(RZ_WRITE_XOR);
    rzForeground(0xFFFFFF);
    // The first box works the rows out, the second takes them as kept; a
    // pixel written twice by either would come back white.
    rzBox(70, -4, -4, 52);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const bool want = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
        ASSERT_EQ(at(x, y), want ? 0 : 0xFFFFFF) << "round " << round << " at " << x << "," << y;
      }
    rzBox(-4, 70, -4, 52);
    ASSERT_EQ(count(), 0) << "round " << round << ": a second box did not give every pixel back";
    rzWriteMode(RZ_WRITE_REPLACE);
    rzClip(RZ_CLIP_OFF);
  }
}

TEST_F(SimClipRows, LinesUnderAClipPolygonAreTheUnclippedLinesMaskedByTheClip) {
  open(64, 48);
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> near(-30, 94), style(0, 4);
  const int far[] = {-2000000000, -70000, 70000, 2000000000};
  for (int round = 0; round < 24; round++) {
    // Concave polygons with edges on rows give rows of several runs.
    const std::vector<int> v = randomPolygon(rng, 4 + 2 * round, -8, 70, round % 3 + 1);
    setClip(v);
    for (int line = 0; line < 12; line++) {
      int p[4];
      for (int& c : p)
        c = near(rng);
      if (line % 4 == 3) p[line % 3] = far[(round + line) % 4]; // walked from far off
      rzLineStyle(style(rng));
      rzBackOpacity(line % 2 ? RZ_OPAQUE : RZ_TRANSPARENT);
      rzForeground(0xFF0000);
      rzBackground(0x00FF00);
      reset();
      rzLine(p[0], p[1], p[2], p[3]);
      const std::vector<unsigned char> r = red, g = green, b = blue;
      // Twice under the clip: the second time takes the rows as kept.
      for (int pass = 0; pass < 2; pass++) {
        reset();
        ASSERT_EQ(rzClip(RZ_CLIP_POLYGON), 0)
            << "round " << round << ", line " << line << ", pass " << pass;
        rzLine(p[0], p[1], p[2], p[3]);
        for (int y = 0; y < H; y++)
          for (int x = 0; x < W; x++) {
            const size_t i = (size_t)y * W + x;
            const bool admitted = rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y);
            const long free = ((long)r[i] << 16) | ((long)g[i] << 8) | b[i];
            ASSERT_EQ(at(x, y), admitted ? free : 0xFFFFFF)
                << "round " << round << ", line " << p[0] << "," << p[1] << " " << p[2] << ","
                << p[3] << ", pass " << pass << ", at " << x << "," << y;
          }
        rzClip(RZ_CLIP_OFF);
      }
    }
  }
  rzLineStyle(RZ_LINE_CONTINUOUS);
  rzBackOpacity(RZ_TRANSPARENT);
}

// The points of a thin line from (x1, y1): after i steps along the major
// axis, ceil((e0 + i * minor - major) / major) steps along the other, none
// while that is not positive.
bool onLine(long long x1, long long y1, long long x2, long long y2, long long x, long long y) {
  const long long dx = llabs(x2 - x1), dy = llabs(y2 - y1);
  const bool xMajor = dx > dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const long long e0 = xMajor ? dx / 2 : (dy + 1) / 2;
  const long long along = xMajor ? x - x1 : y - y1, s = xMajor ? x2 - x1 : y2 - y1;
  const long long i = s >= 0 ? along : -along;
  if (i < 0 || i > major) return false;
  const __int128 over = (__int128)e0 + (__int128)i * minor - major;
  const long long k = major == 0 || over <= 0 ? 0 : (long long)((over + major - 1) / major);
  const long long across = xMajor ? y - y1 : x - x1, t = xMajor ? y2 - y1 : x2 - x1;
  return across == (t >= 0 ? k : -k);
}

TEST_F(SimClipRows, LinesFromFarOffTheCanvasPaintTheirPointsOnIt) {
  open(40, 30);
  const long long ends[][4] = {{-2000000000, 3, 2000000000, 27},
                               {2000000000, -1999999990, -2000000000, 2000000000},
                               {7, INT_MIN, 31, INT_MAX},
                               {INT_MAX, 15, INT_MIN, 14},
                               {-123457, -98765, 54321, 76543},
                               {39, 0, 0, 29},
                               {0, 0, 29, 29},
                               {5, 28, 5, -1000000}};
  rzForeground(0);
  for (const auto& e : ends) {
    reset();
    rzLine((int)e[0], (int)e[1], (int)e[2], (int)e[3]);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        ASSERT_EQ(painted(x, y), onLine(e[0], e[1], e[2], e[3], x, y))
            << e[0] << "," << e[1] << " " << e[2] << "," << e[3] << " at " << x << "," << y;
  }
}

} // namespace
