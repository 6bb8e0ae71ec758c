// Polygon fills and polygon regions against the pixel-centre rule worked
// out exactly in integers: a pixel is inside when its centre is, an edge
// through a centre counts for the pixel on its right and a vertex row for
// the edge below it. Slanted edges cross many centres exactly, which is
// where rounding would show.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;

namespace {

// Crossings of the row through y + 1/2 left of or at x + 1/2, by direction.
int windingAt(const std::vector<POINT>& pts, int x, int y, bool evenOdd) {
  int count = 0;
  const long long yc2 = 2LL * y + 1, xc2 = 2LL * x + 1;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    POINT a = pts[i], b = pts[(i + 1) % pts.size()];
    int dir = 1;
    if (a.y == b.y) continue;
    if (a.y > b.y) {
      std::swap(a, b);
      dir = -1;
    }
    if (!(2LL * a.y <= yc2 && yc2 < 2LL * b.y)) continue;
    const long long dy = b.y - a.y, dx = b.x - a.x;
    // X <= xc, both sides times 2 * dy.
    if (2 * dy * a.x + (yc2 - 2LL * a.y) * dx <= xc2 * dy) count += evenOdd ? 1 : dir;
  }
  return evenOdd ? count % 2 : count;
}

std::vector<POINT> randomPolygon(std::mt19937& rng, int w, int h) {
  std::uniform_int_distribution<int> n(3, 8), x(-6, w + 6), y(-6, h + 6);
  std::vector<POINT> pts(static_cast<std::size_t>(n(rng)));
  for (POINT& p : pts)
    p = POINT{x(rng), y(rng)};
  return pts;
}

TEST(GdiFillRule, PolygonFillsExactlyThePixelsWhoseCentresAreInside) {
  const int w = 41, h = 29;
  std::mt19937 rng(11);
  for (int round = 0; round < 150; ++round) {
    MemDc m(w, h);
    std::vector<POINT> pts = randomPolygon(rng, w, h);
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Polygon(m.dc, pts.data(), static_cast<int>(pts.size())));
    const std::vector<std::uint32_t> px = m.pixels();
    std::string got, want;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        got += px[static_cast<std::size_t>(y) * w + x] == 0 ? '#' : '.';
        want += windingAt(pts, x, y, true) ? '#' : '.';
      }
    ASSERT_EQ(got, want) << "round " << round;
  }
}

TEST(GdiFillRule, PolygonRegionsFollowTheSameRuleInBothFillModes) {
  const int w = 37, h = 31;
  std::mt19937 rng(23);
  for (int round = 0; round < 120; ++round) {
    std::vector<POINT> pts = randomPolygon(rng, w, h);
    for (int mode : {ALTERNATE, WINDING}) {
      HRGN r = CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), mode);
      ASSERT_NE(r, nullptr);
      std::string got, want;
      for (int y = -2; y < h + 2; ++y)
        for (int x = -2; x < w + 2; ++x) {
          got += PtInRegion(r, x, y) ? '#' : '.';
          want += windingAt(pts, x, y, mode == ALTERNATE) != 0 ? '#' : '.';
        }
      DeleteObject(r);
      ASSERT_EQ(got, want) << "round " << round << " mode " << mode;
    }
  }
}

} // namespace
