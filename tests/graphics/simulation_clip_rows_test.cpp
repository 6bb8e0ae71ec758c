// The clip polygon's rows: the runs taken from each row's sorted crossings
// admit exactly the pixels of the point and edge tests, on polygons full of
// vertices and edges lying on rows, reaching past the canvas or to the int
// limits, and replaced by new clip polygons; and a box under a clip polygon
// paints those pixels, each once, whether its rows are worked out or kept
// from before.
#include <gtest/gtest.h>

#include <climits>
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

} // namespace
