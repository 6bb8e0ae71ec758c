// Regions: rectangles with exclusive edges, polygons by the even-odd and
// winding rules, ellipses, combinations, and clipping: a DC keeps its own
// copy of the region it is given, and every kind of drawing obeys it.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

// Checks region geometry with point tests and bounding boxes, then checks clipping by drawing on
// small bitmaps and comparing the pixels. Regions are built from rectangles, polygons and
// ellipses, combined, and selected into a DC as its clip. The DC works from a copy taken at
// selection, so a region can be changed or deleted afterwards without moving the clip. The tests
// own the region handles they create and delete them, while MemDc holds the drawing surface.
TEST(GdiRegions, RectangleRegionsExcludeTheirRightAndBottomEdges) {
  HRGN r = CreateRectRgn(2, 3, 5, 6);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 4, 5));
  EXPECT_FALSE(PtInRegion(r, 5, 5));
  EXPECT_FALSE(PtInRegion(r, 4, 6));
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 6);
  // Left equals right, so the region is empty although it is five rows high.
  HRGN empty = CreateRectRgn(4, 4, 4, 9);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  DeleteObject(r);
  DeleteObject(empty);
}

// A region set to a rectangle is that rectangle whatever it was, and a DC
// it was selected into keeps the clip it had then.
TEST(GdiRegions, SetRectRgnMakesTheRegionTheRectangle) {
  HRGN r = CreateEllipticRgn(0, 0, 8, 8);
  MemDc m(6, 1);
  HRGN first = CreateRectRgn(0, 0, 2, 1);
  SelectClipRgn(m.dc, first);
  // first has already been selected as the clip; moving it to columns 4 and 5 must not move the
  // clip, so the later fill reaches only columns 0 and 1.
  EXPECT_TRUE(SetRectRgn(first, 4, 0, 6, 1));
  EXPECT_TRUE(SetRectRgn(r, 2, 3, 5, 6));
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 6);
  EXPECT_FALSE(PtInRegion(r, 5, 5));
  EXPECT_TRUE(SetRectRgn(r, 4, 4, 4, 9));
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  RECT all{0, 0, 6, 1};
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.grid(), rows({"##...."}));
  DeleteObject(r);
  DeleteObject(first);
  EXPECT_FALSE(SetRectRgn(r, 0, 0, 1, 1)); // a dead handle
}

TEST(GdiRegions, CombinationsAndTheirKinds) {
  // For each mode, the kind CombineRgn returns, the bounding box, one point inside the result and
  // one outside it.
  struct Case {
    int mode;
    int kind;
    RECT box;
    POINT in, out;
  };
  // a = [0,6) x [0,4), b = [3,9) x [2,6)
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {3, 2, 6, 4}, {4, 3}, {1, 1}},
      {RGN_OR, COMPLEXREGION, {0, 0, 9, 6}, {8, 5}, {8, 0}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 9, 6}, {1, 1}, {4, 3}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 6, 4}, {1, 3}, {4, 3}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 6, 4}, {5, 0}, {6, 0}},
  };
  for (const Case& c : cases) {
    // CombineRgn writes into an existing region, so d must be created first, here as an empty one.
    HRGN a = CreateRectRgn(0, 0, 6, 4), b = CreateRectRgn(3, 2, 9, 6),
         d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    RECT box{};
    GetRgnBox(d, &box);
    EXPECT_EQ(box.left, c.box.left) << c.mode;
    EXPECT_EQ(box.top, c.box.top) << c.mode;
    EXPECT_EQ(box.right, c.box.right) << c.mode;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
    EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
    // The outside point often lies within the bounding box, which the box check alone would miss.
    // For RGN_XOR, (4, 3) is in both a and b and so drops out; for RGN_OR, (8, 0) is in the box
    // but in neither rectangle.
    EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

TEST(GdiRegions, CombineRefusesBadArguments) {
  HRGN a = CreateRectRgn(0, 0, 2, 2), d = CreateRectRgn(0, 0, 0, 0);
  HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(CombineRgn(d, a, reinterpret_cast<HRGN>(brush), RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  // Combine modes run from 1 to 5, so 9 is refused even with valid regions.
  EXPECT_EQ(CombineRgn(d, a, a, 9), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION); // copy needs one source
  DeleteObject(a);
  EXPECT_EQ(CombineRgn(d, a, d, RGN_OR), ERROR); // a is gone
  DeleteObject(d);
  DeleteObject(brush);
}

TEST(GdiRegions, PolygonRegionsByEvenOddAndWinding) {
  // The points join every other tip of a five-pointed star, so the edges cross and go round the
  // middle twice. At (20, 20) even-odd counts that as outside and winding as inside; at (20, 6),
  // in the top arm, both agree.
  const POINT star[] = {{20, 1}, {9, 35}, {38, 14}, {2, 14}, {31, 35}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 20, 20));
  EXPECT_TRUE(PtInRegion(wind, 20, 20));
  EXPECT_TRUE(PtInRegion(alt, 20, 6));
  EXPECT_TRUE(PtInRegion(wind, 20, 6));
  EXPECT_EQ(CreatePolygonRgn(star, 1, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(star, 5, 7), nullptr);
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST(GdiRegions, EllipticRegionsAreSymmetric) {
  HRGN e = CreateEllipticRgn(0, 0, 9, 7);
  int n = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      bool in = PtInRegion(e, x, y);
      n += in;
      // Columns 0 to 8 mirror as 8 - x and rows 0 to 6 as 6 - y, so an off-by-one on one side of
      // the ellipse shows up as a mismatch.
      EXPECT_EQ(in, static_cast<bool>(PtInRegion(e, 8 - x, y))) << x << "," << y;
      EXPECT_EQ(in, static_cast<bool>(PtInRegion(e, x, 6 - y))) << x << "," << y;
    }
  EXPECT_TRUE(PtInRegion(e, 0, 3));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  // The box has 9 x 7 = 63 pixels and a true ellipse covers about 49 of them; the bounds catch a
  // shape that is nearly empty or a full rectangle.
  EXPECT_GT(n, 40);
  EXPECT_LT(n, 63);
  DeleteObject(e);
}

TEST(GdiRegions, HostilePolygonCoordinatesStayBounded) {
  // The corners are 4,000,000,000 apart, more than a 32-bit int can hold, so edge arithmetic needs
  // wider types.
  const POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
  HRGN r = CreatePolygonRgn(huge, 3, ALTERNATE);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  RECT box{};
  GetRgnBox(r, &box);
  // The rows are cut to 32768 either side of zero; otherwise the region would have to describe
  // billions of them.
  EXPECT_GE(box.top, -(1 << 15));
  EXPECT_LE(box.bottom, 1 << 15);
  DeleteObject(r);
}

TEST(GdiRegions, TheDcKeepsACopyOfItsClipRegion) {
  MemDc m(6, 3);
  HRGN r = CreateRectRgn(1, 0, 3, 3);
  EXPECT_EQ(SelectClipRgn(m.dc, r), SIMPLEREGION);
  HRGN other = CreateRectRgn(0, 0, 6, 3);
  CombineRgn(r, other, nullptr, RGN_COPY); // changing the region afterwards
  DeleteObject(r);                         // or deleting it changes nothing
  m.clear(RGB(0, 0, 0));
  EXPECT_EQ(m.grid(), rows({".##...", ".##...", ".##..."}));
  RECT box{};
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 3);
  SelectClipRgn(m.dc, nullptr);
  m.clear(RGB(0, 0, 0));
  // With the clip removed, all 6 x 3 = 18 pixels can be painted again.
  EXPECT_EQ(m.count(RGB(0, 0, 0)), 18);
  DeleteObject(other);
}

TEST(GdiRegions, TheClipFollowsANewBitmapAndANewRegion) {
  MemDc m(4, 1);
  m.clear(RGB(0, 0, 0));
  HBITMAP wide = CreateBitmap(6, 2, 1, 32, nullptr);
  HGDIOBJ small = SelectObject(m.dc, wide);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 10, 10};
  // The fill must reach the whole 6 x 2 bitmap now selected; a limit left over from the 4 x 1 one
  // would leave columns 4 and 5 and the second row unpainted.
  FillRect(m.dc, &all, red);
  HRGN left = CreateRectRgn(0, 0, 1, 2);
  SelectClipRgn(m.dc, left);
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  MemDc out(6, 2);
  BitBlt(out.dc, 0, 0, 6, 2, m.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.grid({{RGB(255, 0, 0), 'r'}}), rows({"#rrrrr", "#rrrrr"}));
  // The original bitmap goes back in so that wide is free to be deleted.
  SelectObject(m.dc, small);
  SelectClipRgn(m.dc, nullptr);
  DeleteObject(left);
  DeleteObject(red);
  DeleteObject(wide);
}

TEST(GdiRegions, EveryKindOfDrawingObeysTheClip) {
  MemDc src(8, 8, RGB(0, 0, 0));
  MemDc m(8, 8);
  // The clip is columns 0-1 and 6-7, leaving columns 2 to 5 as a gap that nothing may paint.
  HRGN a = CreateRectRgn(0, 0, 2, 8), b = CreateRectRgn(6, 0, 8, 8),
       both = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(both, a, b, RGN_OR);
  // Selecting a region sets the clip and returns the region's kind cast to a handle, not a
  // previous object to be restored.
  EXPECT_EQ(SelectObject(m.dc, both),
            reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(COMPLEXREGION)));
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 8, 0);
  SetPixel(m.dc, 4, 1, RGB(0, 0, 0));
  SetPixel(m.dc, 7, 1, RGB(0, 0, 0));
  BitBlt(m.dc, 0, 2, 8, 1, src.dc, 0, 0, SRCCOPY);
  PatBlt(m.dc, 0, 3, 8, 1, BLACKNESS);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(m.dc, 0, 4, 8, 5);
  const POINT tri[] = {{0, 5}, {8, 5}, {8, 6}, {0, 6}};
  Polygon(m.dc, tri, 4);
  HFONT f = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(m.dc, f);
  // With a black background the text's whole box is painted, not just the glyph strokes, so a leak
  // into the gap would show.
  SetBkColor(m.dc, RGB(0, 0, 0));
  TextOutA(m.dc, 0, 6, "MMMM", 4);
  std::string g = m.grid();
  // A grid row is 8 characters and a newline, hence the stride of 9.
  for (int y = 0; y < 8; ++y)
    for (int x = 2; x < 6; ++x)
      EXPECT_EQ(g[y * 9 + x], '.') << x << "," << y;
  EXPECT_EQ(g.substr(0, 9), "##....##\n");
  EXPECT_EQ(g.substr(9, 9), ".......#\n");
  EXPECT_EQ(g.substr(18, 9), "##....##\n");
  EXPECT_EQ(g.substr(27, 9), "##....##\n");
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(both);
}

} // namespace
