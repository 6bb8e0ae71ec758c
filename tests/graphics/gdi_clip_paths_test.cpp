// The GDI's quick paths for a clip of one rectangle (lines and outlines
// written pixel by pixel as they are walked) against its general path for
// any region (pixels gathered as runs, then clipped band by band): the same
// random scenes of lines, polylines, polygons with their outlines,
// rectangles, pies and arcs, many running off the bitmap, drawn under a clip
// of the whole bitmap and under the whole bitmap less its last pixel, give
// the same pixels everywhere but there.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

namespace {

constexpr int W = 257, H = 193;

struct Scene {
  unsigned seed;
  int rop2;
  bool samePenAndBrush; // the driver's edge pen: the brush's own colour
};

int coord(std::mt19937& r, int size) {
  // Mostly on the bitmap, a quarter well off it (clipped walks).
  std::uniform_int_distribution<int> on(0, size - 2), off(-3 * size, 4 * size);
  return std::uniform_int_distribution<int>(0, 3)(r) == 0 ? off(r) : on(r);
}

POINT point(std::mt19937& r) {
  return POINT{coord(r, W), coord(r, H)};
}

void draw(HDC dc, const Scene& s) {
  std::mt19937 r(s.seed);
  std::uniform_int_distribution<int> colour(0, 0xFFFFFF), count(3, 9), kind(0, 4);
  SetROP2(dc, s.rop2);
  for (int item = 0; item < 120; ++item) {
    const COLORREF c = static_cast<COLORREF>(colour(r));
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HBRUSH brush = CreateSolidBrush(s.samePenAndBrush ? c : static_cast<COLORREF>(colour(r)));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    std::vector<POINT> pts(static_cast<std::size_t>(count(r)));
    for (POINT& p : pts)
      p = point(r);
    switch (kind(r)) {
    case 0:
      MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
      LineTo(dc, pts[1].x, pts[1].y);
      break;
    case 1: Polyline(dc, pts.data(), static_cast<int>(pts.size())); break;
    case 2:
    case 3: Polygon(dc, pts.data(), static_cast<int>(pts.size())); break;
    default:
      if (item % 3 == 0)
        Rectangle(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
      else if (item % 3 == 1)
        Pie(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[0].x, pts[1].y);
      else
        Arc(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[1].x, pts[0].y);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
}

TEST(GdiClipPaths, OneRectangleAndARegionDrawTheSamePixels) {
  const Scene scenes[] = {
      {1, R2_COPYPEN, true}, {2, R2_COPYPEN, false},     {3, R2_NOTCOPYPEN, true},
      {4, R2_BLACK, false},  {5, R2_XORPEN, true},       {6, R2_NOTXORPEN, false},
      {7, R2_MASKPEN, true}, {8, R2_MERGEPENNOT, false}, {9, R2_COPYPEN, true},
      {10, R2_NOT, false},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE("seed " + std::to_string(s.seed) + " rop2 " + std::to_string(s.rop2));
    gdit::MemDc quick(W, H, RGB(250, 240, 230)), general(W, H, RGB(250, 240, 230));
    HRGN whole = CreateRectRgn(0, 0, W, H);
    ASSERT_EQ(SelectClipRgn(quick.dc, whole), SIMPLEREGION);
    HRGN corner = CreateRectRgn(W - 1, H - 1, W, H);
    ASSERT_EQ(CombineRgn(whole, whole, corner, RGN_DIFF), COMPLEXREGION);
    ASSERT_EQ(SelectClipRgn(general.dc, whole), COMPLEXREGION);
    DeleteObject(whole);
    DeleteObject(corner);
    draw(quick.dc, s);
    draw(general.dc, s);
    const std::vector<std::uint32_t> a = quick.pixels(), b = general.pixels();
    ASSERT_EQ(a.size(), b.size());
    std::size_t differing = 0, changed = 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      differing += a[i] != b[i];
      changed += a[i] != 0xFAF0E6u;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(changed, static_cast<std::size_t>(W * H / 4)) << "the scene draws";
  }
}

} // namespace
