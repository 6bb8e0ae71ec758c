// Filled shapes and brushes: Rectangle's exclusive edges and its null-pen
// shrink, Polygon's even-odd fill, Arc and Pie sweeps, the calls that ignore
// the mix mode, the focus rectangle, hatches on the DC origin's 8 x 8 grid
// and pattern brushes coloured at the time of drawing.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

// Draws filled shapes, arcs and brush patterns on tiny bitmaps and compares them with pictures
// written as strings, one character per pixel. A MemDc holds the surface and Tools selects a pen
// and brush into it, then puts the old ones back and deletes its own. Declare Tools after its
// MemDc, so that it is destroyed while the DC still exists. The later tests turn to brush lifetime
// and to coordinates far outside the bitmap, where finishing quickly matters more than the
// picture.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// Letters for the grid pictures; black and white keep the default '#' and '.'.
const std::map<COLORREF, char> kNames{
    {RGB(255, 0, 0), 'r'}, {RGB(0, 255, 0), 'g'}, {RGB(0, 0, 255), 'b'}};

// Selects a pen and a brush for the life of the object.
struct Tools {
  HDC dc;
  HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  // Takes over the pen and brush it is given. A null one leaves the DC's current tool alone, both
  // here and in the destructor.
  Tools(HDC d, HPEN p, HBRUSH b) : dc(d), pen(p), brush(b) {
    if (pen) oldPen = SelectObject(dc, pen);
    if (brush) oldBrush = SelectObject(dc, brush);
  }
  ~Tools() {
    // The old pen goes back before ours is deleted, so it is not in use at that point. A stock pen
    // may be passed too, since DeleteObject leaves stock objects alive.
    if (pen) SelectObject(dc, oldPen), DeleteObject(pen);
    if (brush) SelectObject(dc, oldBrush), DeleteObject(brush);
  }
};

TEST(GdiShapes, RectangleExcludesItsRightAndBottomEdges) {
  MemDc m(8, 6);
  Tools t(m.dc, CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(kRed));
  // Right 6 and bottom 5 are excluded, so the frame covers columns 1-5 and rows 1-4, with a 3 x 2
  // interior.
  EXPECT_TRUE(Rectangle(m.dc, 1, 1, 6, 5));
  EXPECT_EQ(m.grid(kNames),
            rows({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}));
}

TEST(GdiShapes, RectangleWithoutAPenFillsOnePixelLessOnTheRightAndBottom) {
  MemDc m(8, 6);
  Tools t(m.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
  Rectangle(m.dc, 1, 1, 6, 5);
  // Without a pen the fill also gives up the last column and row: 4 x 3 pixels where the outlined
  // shape covered 5 x 4.
  EXPECT_EQ(m.grid(kNames),
            rows({"........", ".rrrr...", ".rrrr...", ".rrrr...", "........", "........"}));
  // The graphics driver's box over 0..9 asks for 0..11 and must get 10 x 10.
  MemDc box(12, 12);
  Tools b(box.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
  Rectangle(box.dc, 0, 0, 11, 11);
  EXPECT_EQ(box.count(kRed), 100);
  EXPECT_EQ(box.at(9, 9), kRed);
  EXPECT_EQ(box.at(10, 9), RGB(255, 255, 255));
}

TEST(GdiShapes, RectangleWithTheNullBrushDrawsOnlyItsOutline) {
  MemDc m(6, 4, kGreen);
  Tools t(m.dc, CreatePen(PS_SOLID, 1, 0), nullptr);
  // Tools got no brush, so the null brush is selected by hand; the green interior then has to show
  // through untouched.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 5, 3, 0, 0); // corners in any order
  EXPECT_EQ(m.grid(kNames), rows({"#####g", "#ggg#g", "#####g", "gggggg"}));
}

TEST(GdiShapes, PolygonFillsPixelCentresInsideAndOutlinesThroughTheVertices) {
  MemDc m(7, 6);
  Tools t(m.dc, CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(kRed));
  // Unlike Rectangle, the outline runs through the vertices themselves, so column 5 and row 4 are
  // painted.
  const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  EXPECT_TRUE(Polygon(m.dc, square, 4));
  EXPECT_EQ(m.grid(kNames),
            rows({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
  MemDc bare(6, 6);
  Tools n(bare.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
  const POINT four[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  Polygon(bare.dc, four, 4);
  // With no outline only pixels whose centres lie inside count: 4 x 4 = 16.
  EXPECT_EQ(bare.count(kRed), 16);
  EXPECT_FALSE(Polygon(bare.dc, four, 1));
}

TEST(GdiShapes, PolygonUsesTheEvenOddRule) {
  MemDc m(41, 41);
  Tools t(m.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(0));
  const POINT star[] = {{20, 1}, {9, 35}, {38, 14}, {2, 14}, {31, 35}};
  Polygon(m.dc, star, 5);
  EXPECT_EQ(m.at(20, 20), RGB(255, 255, 255)); // the inner pentagon is crossed twice
  EXPECT_EQ(m.at(20, 6), RGB(0, 0, 0));
  EXPECT_EQ(m.at(8, 15), RGB(0, 0, 0));
  // Row 36 is below the lowest vertices, at 35, so a fill running one row too far would be caught.
  EXPECT_EQ(m.at(20, 36), RGB(255, 255, 255));
}

TEST(GdiShapes, ArcRunsCounterClockwiseFromTheStartRayToTheEndRay) {
  MemDc full(9, 9), quarter(9, 9);
  Arc(full.dc, 0, 0, 9, 9, 9, 4, 9, 4); // equal rays: the whole ellipse
  EXPECT_EQ(full.grid(), rows({"..#####..", ".#.....#.", "#.......#", "#.......#", "#.......#",
                               "#.......#", "#.......#", ".#.....#.", "..#####.."}));
  // The last four numbers are points that only give directions from the centre: the start lies to
  // the right and the end straight up. Counter-clockwise on screen, that is the top right quarter.
  Arc(quarter.dc, 0, 0, 9, 9, 9, 4, 4, 0);
  EXPECT_EQ(quarter.grid(), rows({"....###..", ".......#.", "........#", "........#", "........#",
                                  ".........", ".........", ".........", "........."}));
  MemDc other(9, 9);
  Arc(other.dc, 0, 0, 9, 9, 4, 0, 9, 4); // the other three quarters
  // Swapping the rays gives the rest of the ellipse. Together the two arcs must cover each pixel
  // of the full one; they may share pixels at the joins.
  std::string a = quarter.grid(), b = other.grid(), f = full.grid();
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i] == '#') {
      EXPECT_TRUE(a[i] == '#' || b[i] == '#') << i;
    }
}

TEST(GdiShapes, PieWithoutAPenFillsTheWedgeOnePixelSmaller) {
  MemDc m(10, 10);
  Tools t(m.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
  // The box is 10 wide, but without a pen the ellipse shrinks by one, so the wedge stops at column
  // 8 and starts at the centre, column 4.
  Pie(m.dc, 0, 0, 10, 10, 9, 4, 4, 0);
  EXPECT_EQ(m.grid(kNames),
            rows({"....rrr...", "....rrrr..", "....rrrrr.", "....rrrrr.", "....rrrrr.",
                  "..........", "..........", "..........", "..........", ".........."}));
}

TEST(GdiShapes, PieWithAPenOutlinesArcAndRadii) {
  MemDc m(9, 9);
  Tools t(m.dc, CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(kRed));
  Pie(m.dc, 0, 0, 9, 9, 9, 4, 4, 0);
  std::string g = m.grid(kNames);
  EXPECT_EQ(g.substr(0, 10), "....###..\n");
  EXPECT_EQ(m.at(4, 2), RGB(0, 0, 0)); // the upward radius
  EXPECT_EQ(m.at(6, 4), RGB(0, 0, 0)); // the rightward radius
  EXPECT_EQ(m.at(6, 2), kRed);         // inside the wedge
  EXPECT_EQ(m.at(2, 6), RGB(255, 255, 255));
}

TEST(GdiShapes, SetPixelAndFillRectIgnoreTheMixModeButShapesObeyIt) {
  MemDc m(4, 2);
  SetROP2(m.dc, R2_XORPEN);
  // SetPixel returns the colour it stored, so a call outside the bitmap needs CLR_INVALID to
  // report failure.
  EXPECT_EQ(SetPixel(m.dc, 1, 1, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(m.at(1, 1), RGB(0, 0, 0)); // XOR with black would have left white
  EXPECT_TRUE(SetPixelV(m.dc, 2, 1, kRed));
  EXPECT_EQ(SetPixel(m.dc, 9, 9, kRed), CLR_INVALID);
  EXPECT_FALSE(SetPixelV(m.dc, -1, 0, kRed));
  // R2_NOP leaves the destination as it is. The blue from FillRect must still appear, while the
  // green Rectangle must leave no trace.
  SetROP2(m.dc, R2_NOP);
  HBRUSH b = CreateSolidBrush(kBlue);
  RECT r{0, 0, 2, 1};
  EXPECT_EQ(FillRect(m.dc, &r, b), 1);
  Tools t(m.dc, CreatePen(PS_SOLID, 1, kGreen), CreateSolidBrush(kGreen));
  Rectangle(m.dc, 0, 0, 4, 2);
  EXPECT_EQ(m.grid(kNames), rows({"bb..", ".#r."}));
  DeleteObject(b);
}

TEST(GdiShapes, FocusRectangleInvertsEveryOtherFramePixelAndUndoesItself) {
  MemDc m(6, 4);
  RECT r{0, 0, 6, 4};
  auto before = m.pixels();
  EXPECT_TRUE(DrawFocusRect(m.dc, &r));
  // Frame pixels whose x + y is even are inverted: columns 0, 2 and 4 in row 0, then column 5 in
  // row 1, as 5 + 1 is even. Inverting the same pixels again restores the picture.
  EXPECT_EQ(m.grid(), rows({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
  DrawFocusRect(m.dc, &r);
  EXPECT_EQ(m.pixels(), before);
  EXPECT_FALSE(DrawFocusRect(m.dc, nullptr));
}

// One hatch style and background mode, with the expected pictures of rows 0, 3 and 5.
struct HatchCase {
  int hatch;
  int mode;
  const char* row0;
  const char* row3;
  const char* row5;
};

class GdiHatch : public ::testing::TestWithParam<HatchCase> {};

TEST_P(GdiHatch, HatchesSitOnTheGridOfTheDcOrigin) {
  const HatchCase& c = GetParam();
  MemDc m(10, 8);
  HBRUSH b = CreateHatchBrush(c.hatch, 0);
  SetBkColor(m.dc, kRed);
  SetBkMode(m.dc, c.mode);
  RECT r{2, 0, 10, 8}; // starts off the origin: the pattern does not move
  FillRect(m.dc, &r, b);
  std::string g = m.grid(kNames);
  // Rows are 10 pixels and a newline, so row 3 starts at 33 and row 5 at 55.
  EXPECT_EQ(g.substr(0, 11), std::string(c.row0) + "\n");
  EXPECT_EQ(g.substr(33, 11), std::string(c.row3) + "\n");
  EXPECT_EQ(g.substr(55, 11), std::string(c.row5) + "\n");
  DeleteObject(b);
}

// The patterns repeat every 8 pixels from the DC's origin. HS_FDIAGONAL marks x = y: column 3 in
// row 3, and column 8 in row 0 because column 0 lies outside the filled rectangle. HS_BDIAGONAL
// marks x = 7 - y, so column 4 in row 3. OPAQUE paints the gaps in the red background colour,
// TRANSPARENT leaves them white.
INSTANTIATE_TEST_SUITE_P(
    Table, GdiHatch,
    ::testing::Values(
        HatchCase{HS_HORIZONTAL, OPAQUE, "..rrrrrrrr", "..########", "..rrrrrrrr"},
        HatchCase{HS_VERTICAL, TRANSPARENT, "...#......", "...#......", "...#......"},
        HatchCase{HS_CROSS, OPAQUE, "..r#rrrrrr", "..########", "..r#rrrrrr"},
        HatchCase{HS_FDIAGONAL, TRANSPARENT, "........#.", "...#......", ".....#...."},
        HatchCase{HS_BDIAGONAL, OPAQUE, "..rrrrr#rr", "..rr#rrrrr", "..#rrrrrrr"},
        HatchCase{HS_DIAGCROSS, TRANSPARENT, ".......##.", "...##.....", "..#..#...."}));

TEST(GdiShapes, MonochromePatternBrushesTakeTheColoursOfTheMomentOfDrawing) {
  const BYTE bits[] = {0xAA, 0, 0x55, 0}; // 8 x 2, rows padded to 16 bits
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(mono);
  DeleteObject(mono); // the brush keeps its own copy
  ASSERT_NE(brush, nullptr);
  MemDc m(4, 2);
  SetTextColor(m.dc, kBlue);
  SetBkColor(m.dc, kGreen);
  SetBkMode(m.dc, TRANSPARENT); // pattern brushes paint their 1 bits anyway
  RECT r{0, 0, 4, 2};
  FillRect(m.dc, &r, brush);
  // 0xAA is 10101010 with the leftmost pixel in the high bit. 1 bits take the background colour
  // and 0 bits the text colour, so row 0 starts green, blue.
  EXPECT_EQ(m.grid(kNames), rows({"gbgb", "bgbg"}));
  SetTextColor(m.dc, kRed);
  FillRect(m.dc, &r, brush);
  EXPECT_EQ(m.grid(kNames), rows({"grgr", "rgrg"}));
  DeleteObject(brush);
}

TEST(GdiShapes, ColourPatternBrushesTileFromTheDcOrigin) {
  MemDc tile(2, 2);
  SetPixel(tile.dc, 0, 0, kRed);
  SetPixel(tile.dc, 1, 0, kGreen);
  SetPixel(tile.dc, 0, 1, kBlue);
  SetPixel(tile.dc, 1, 1, RGB(0, 0, 0));
  SelectObject(tile.dc, tile.old); // a pattern is made from a bitmap not in use
  HBRUSH brush = CreatePatternBrush(tile.bm);
  // The bitmap goes back into its DC and old is refreshed, so the fixture is left as it was built.
  tile.old = SelectObject(tile.dc, tile.bm);
  MemDc m(5, 3);
  // The fill starts at column 1, which therefore gets the tile's column 1, green; tiling from the
  // rectangle's corner would start with red.
  RECT r{1, 0, 5, 3};
  FillRect(m.dc, &r, brush);
  EXPECT_EQ(m.grid(kNames), rows({".grgr", ".#b#b", ".grgr"}));
  DeleteObject(brush);
}

TEST(GdiShapes, BrushesSelectedIntoADcSurviveDeleteObjectUntilDeselected) {
  MemDc m(3, 1);
  HBRUSH b = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(m.dc, b);
  EXPECT_TRUE(DeleteObject(b));
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  // With the null pen, 3 x 2 shrinks to 2 x 1, so two red pixels are expected.
  Rectangle(m.dc, 0, 0, 3, 2); // still draws with the deleted brush
  EXPECT_EQ(m.grid(kNames), rows({"rr."}));
  EXPECT_EQ(SelectObject(m.dc, b), nullptr); // its handle is gone
  SelectObject(m.dc, old);
}

TEST(GdiShapes, HugeCoordinatesCostOnlyWhatTheBitmapShows) {
  // Each call spans billions of pixels; only the 16 x 16 visible ones may
  // be walked, so the whole table runs in moments.
  const int B = 2000000000;
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; B is a constant and
    // can be used without capture.
    void (*draw)(HDC);
  };
  const Case cases[] = {
      {"rectangle", [](HDC dc) { Rectangle(dc, -B, -B, B, B); }},
      {"arc", [](HDC dc) { Arc(dc, -B, -B, B, B, 0, 0, 0, 0); }},
      {"pie", [](HDC dc) { Pie(dc, -B, -B, B, B, B, 0, 0, -B); }},
      {"wide arc",
       [](HDC dc) {
         HPEN p = CreatePen(PS_SOLID, 9, 0);
         HGDIOBJ o = SelectObject(dc, p);
         Arc(dc, -B, -B, B, B, 0, 0, 0, 0);
         SelectObject(dc, o);
         DeleteObject(p);
       }},
      {"polygon",
       [](HDC dc) {
         const POINT pts[] = {{-B, -B}, {B, 0}, {0, B}};
         Polygon(dc, pts, 3);
       }},
      {"wide polyline",
       [](HDC dc) {
         // The pen is far wider than the bitmap, so the stroke's own width has to be cut to the
         // visible area as well.
         HPEN p = CreatePen(PS_SOLID, 30000, 0);
         HGDIOBJ o = SelectObject(dc, p);
         const POINT pts[] = {{-B, -B}, {B, B}, {-B, B}};
         Polyline(dc, pts, 3);
         SelectObject(dc, o);
         DeleteObject(p);
       }},
      {"focus rectangle",
       [](HDC dc) {
         RECT r{-B, -B, B, B};
         DrawFocusRect(dc, &r);
       }},
      {"fill",
       [](HDC dc) {
         RECT r{-B, -B, B, B};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
       }},
  };
  for (const Case& c : cases) {
    // A new bitmap for each case keeps pens, brushes and pixels from carrying over.
    MemDc m(16, 16);
    c.draw(m.dc);
    EXPECT_EQ(m.pixels().size(), 256u) << c.what;
  }
  HRGN e = CreateEllipticRgn(-B, -B, B, B);
  EXPECT_TRUE(PtInRegion(e, 0, 0));
  DeleteObject(e);
}

} // namespace
