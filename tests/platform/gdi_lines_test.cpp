// Lines: GDI's pixel choice and excluded last point, the mix modes, the dash
// styles with their gaps, and wide pens that cover each pixel once.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

// The tests draw short lines on small white or coloured bitmaps and compare the whole grid, so
// stray pixels fail as surely as missing ones. Most go through this helper, whose MoveToEx sets
// the start and also restarts the dash pattern; tests that need the pattern or the position to
// carry on call LineTo or Polyline themselves. A pen made by a test is selected, used, replaced by
// the old one and only then deleted.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

TEST(GdiLines, LineToLeavesOutTheLastPoint) {
  MemDc m(8, 3);
  line(m.dc, 1, 1, 5, 1);
  EXPECT_EQ(m.grid(), rows({"........", ".####...", "........"}));
  POINT cur{};
  MoveToEx(m.dc, 0, 0, &cur);
  EXPECT_EQ(cur.x, 5); // the current position moved to the end point
  EXPECT_EQ(cur.y, 1);
}

TEST(GdiLines, ALineAndItsReverseShareEveryPixelButTheirEnds) {
  MemDc fwd(7, 4), back(7, 4);
  // The slope is one half, so at x = 1, 3 and 5 the exact y lies midway between two rows. Both
  // directions must settle these ties on the upper row; rounding along the direction of travel
  // would make the reverse line differ in its middle.
  line(fwd.dc, 0, 0, 6, 3);
  line(back.dc, 6, 3, 0, 0);
  EXPECT_EQ(fwd.grid(), rows({"##.....", "..##...", "....##.", "......."}));
  EXPECT_EQ(back.grid(), rows({".#.....", "..##...", "....##.", "......#"}));
}

TEST(GdiLines, SteepLinesStepAlongY) {
  MemDc m(3, 6);
  // Here x is 2y / 5, giving 0, 0.4, 0.8, 1.2 and 1.6 for the five drawn rows, which round to 0,
  // 0, 1, 1 and 2. Row 5 is the excluded end point.
  line(m.dc, 0, 0, 2, 5);
  EXPECT_EQ(m.grid(), rows({"#..", "#..", ".#.", ".#.", "..#", "..."}));
}

TEST(GdiLines, MixModesFollowTheirTruthTables) {
  // With pen bits 1100 and destination bits 1010 in every nibble, each
  // mode's result nibble spells its truth table.
  struct Case {
    int mode;
    COLORREF expect;
  };
  const Case cases[] = {
      {R2_BLACK, 0x000000},      {R2_NOTMERGEPEN, 0x111111}, {R2_MASKNOTPEN, 0x222222},
      {R2_NOTCOPYPEN, 0x333333}, {R2_MASKPENNOT, 0x444444},  {R2_NOT, 0x555555},
      {R2_XORPEN, 0x666666},     {R2_NOTMASKPEN, 0x777777},  {R2_MASKPEN, 0x888888},
      {R2_NOTXORPEN, 0x999999},  {R2_NOP, 0xAAAAAA},         {R2_MERGENOTPEN, 0xBBBBBB},
      {R2_COPYPEN, 0xCCCCCC},    {R2_MERGEPENNOT, 0xDDDDDD}, {R2_MERGEPEN, 0xEEEEEE},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // 0xAA repeats the bits 1010 and the pen's 0xCC repeats 1100. R2_MASKPEN, for example, gives
    // 0xCC & 0xAA = 0x88. All channels are equal, so their order plays no part.
    MemDc m(4, 1, RGB(0xAA, 0xAA, 0xAA));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC));
    HGDIOBJ old = SelectObject(m.dc, pen);
    // SetROP2 returns the mode it replaces, and a fresh DC starts with R2_COPYPEN.
    EXPECT_EQ(SetROP2(m.dc, c.mode), R2_COPYPEN);
    line(m.dc, 0, 0, 2, 0);
    EXPECT_EQ(m.at(0, 0), c.expect) << "mode " << c.mode;
    // The line's excluded end point must keep the old colour, even in modes that ignore the
    // destination.
    EXPECT_EQ(m.at(2, 0), RGB(0xAA, 0xAA, 0xAA)) << "mode " << c.mode;
    SelectObject(m.dc, old);
    DeleteObject(pen);
  }
}

TEST(GdiLines, XorLineTwiceRestoresThePixels) {
  MemDc m(10, 10, RGB(10, 200, 30));
  SetROP2(m.dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
  HGDIOBJ old = SelectObject(m.dc, pen);
  auto before = m.pixels();
  line(m.dc, 1, 8, 8, 2);
  EXPECT_NE(m.pixels(), before);
  // The second pass has to run in the same direction: a reversed line leaves out the other end, so
  // both end pixels would stay changed.
  line(m.dc, 1, 8, 8, 2);
  EXPECT_EQ(m.pixels(), before);
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

// One row of the table: expect spells 30 pixels, where 'r' is a gap painted in the background
// colour and '.' a gap left alone.
struct StyleCase {
  int style;
  int mode;
  const char* expect;
};

class GdiLineStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(GdiLineStyles, DashPatternsAndTheirGaps) {
  const StyleCase& c = GetParam();
  MemDc m(30, 1);
  HPEN pen = CreatePen(c.style, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  SetBkMode(m.dc, c.mode);
  SetBkColor(m.dc, RGB(255, 0, 0));
  // The end at x = 30 lies just outside the bitmap, so the excluded last point costs no visible
  // pixel. Thirty pixels show one whole 24-pixel period of the dashed styles, such as 9 on, 6 off,
  // 3 on, 6 off for PS_DASHDOT, and the start of the next.
  line(m.dc, 0, 0, 30, 0);
  EXPECT_EQ(m.grid({{RGB(255, 0, 0), 'r'}}), std::string(c.expect) + "\n");
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

// The PS_NULL row shows that an opaque background does not make an invisible pen paint its gaps.
INSTANTIATE_TEST_SUITE_P(
    Table, GdiLineStyles,
    ::testing::Values(StyleCase{PS_SOLID, OPAQUE, "##############################"},
                      StyleCase{PS_DASH, TRANSPARENT, "##################......######"},
                      StyleCase{PS_DASH, OPAQUE, "##################rrrrrr######"},
                      StyleCase{PS_DOT, TRANSPARENT, "###...###...###...###...###..."},
                      StyleCase{PS_DOT, OPAQUE, "###rrr###rrr###rrr###rrr###rrr"},
                      StyleCase{PS_DASHDOT, TRANSPARENT, "#########......###......######"},
                      StyleCase{PS_DASHDOTDOT, OPAQUE, "#########rrr###rrr###rrr######"},
                      StyleCase{PS_NULL, OPAQUE, ".............................."}));

TEST(GdiLines, TheDashPatternRunsOnAcrossLineToAndRestartsAtMoveTo) {
  MemDc m(12, 2);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  SetBkMode(m.dc, TRANSPARENT);
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 4, 0);
  // The first LineTo uses up four steps of 3 on, 3 off, so this one begins with the two remaining
  // gap pixels. Restarting the pattern would draw at x = 4 instead.
  LineTo(m.dc, 12, 0);
  // After the move the pattern starts afresh at x = 5: three on, three off, then on again at 11.
  line(m.dc, 5, 1, 12, 1);
  EXPECT_EQ(m.grid(), rows({"###...###...", ".....###...#"}));
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

TEST(GdiLines, UserStylesCountPixels) {
  MemDc m(12, 1);
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  // One pixel on and two off: the lengths are taken as they stand, not in the three-pixel units
  // that PS_DOT shows.
  const DWORD dashes[] = {1, 2};
  HPEN pen = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 2, dashes);
  ASSERT_NE(pen, nullptr);
  HGDIOBJ old = SelectObject(m.dc, pen);
  SetBkMode(m.dc, TRANSPARENT);
  line(m.dc, 0, 0, 12, 0);
  EXPECT_EQ(m.grid(), rows({"#..#..#..#.."}));
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

TEST(GdiLines, ExtCreatePenRefusesWhatItCannotDraw) {
  LOGBRUSH solid{BS_SOLID, 0, 0};
  LOGBRUSH hatched{BS_HATCHED, 0, HS_CROSS};
  const DWORD dashes[] = {2, 2};
  const DWORD zeros[] = {0, 0};
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr),
            nullptr); // cosmetic pens are 1 wide
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 3, &solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_JOIN_MITER, 3, &solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &hatched, 0, nullptr), nullptr);
  // The next three calls break the style array in turn: a count of zero, a null array, and lengths
  // that add up to nothing.
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 0, dashes), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 2, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 2, zeros), nullptr);
  const std::vector<DWORD> many(31, 2); // styles hold up to 30 lengths
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 31, many.data()), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, nullptr, 0, nullptr), nullptr);
  HPEN ok = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 2, dashes);
  EXPECT_NE(ok, nullptr);
  DeleteObject(ok);
  // The same array with one length fewer is accepted, which pins the limit at exactly 30.
  ok = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 30, many.data());
  EXPECT_NE(ok, nullptr);
  DeleteObject(ok);
}

TEST(GdiLines, WidePensHaveRoundEnds) {
  MemDc m(15, 11);
  HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  // The round ends reach two pixels past both end points, covering x 3 to 11. A wide pen therefore
  // does cover the last point, which a one-pixel line leaves out.
  line(m.dc, 5, 5, 9, 5);
  EXPECT_EQ(m.grid(),
            rows({"...............", "...............", "...............", "....#######....",
                  "...#########...", "...#########...", "...#########...", "....#######....",
                  "...............", "...............", "..............."}));
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

TEST(GdiLines, AnEvenWidthCoversExactlyThatManyRows) {
  MemDc m(8, 4);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  // The stroke spans y from 1 to 3 around the line at y = 2, which holds the centres of rows 1 and
  // 2 only.
  line(m.dc, 2, 2, 6, 2);
  EXPECT_EQ(m.grid(), rows({"........", ".######.", ".######.", "........"}));
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

TEST(GdiLines, AWideXorPolylineHitsEachPixelOnce) {
  const POINT pts[] = {{3, 30}, {20, 4}, {36, 30}, {8, 20}};
  MemDc copy(40, 34), xored(40, 34);
  for (MemDc* m : {&copy, &xored}) {
    HPEN pen = CreatePen(PS_SOLID, 7, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(m->dc, pen);
    if (m == &xored) SetROP2(m->dc, R2_XORPEN);
    // The wide segments overlap at the joints, and the last one runs into the first. If they were
    // drawn one by one, XOR would turn the shared pixels back to white.
    Polyline(m->dc, pts, 4);
    SelectObject(m->dc, old);
    DeleteObject(pen);
  }
  // XOR with white on white gives black exactly where COPY of black would.
  MemDc black(40, 34);
  HPEN pen = CreatePen(PS_SOLID, 7, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(black.dc, pen);
  Polyline(black.dc, pts, 4);
  SelectObject(black.dc, old);
  DeleteObject(pen);
  // This guards the comparison below, which would also hold if neither polyline drew anything.
  EXPECT_GT(black.count(RGB(0, 0, 0)), 300);
  EXPECT_EQ(xored.pixels(), black.pixels());
  EXPECT_EQ(copy.count(RGB(0, 0, 0)), 0);
}

TEST(GdiLines, GeometricUserStylesLeaveGaps) {
  MemDc m(32, 5);
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  const DWORD dashes[] = {6, 9};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 2, dashes);
  HGDIOBJ old = SelectObject(m.dc, pen);
  line(m.dc, 0, 2, 30, 2);
  // The dashes cover x 0 to 6 and 15 to 21. The four samples lie well inside a dash or a gap, so
  // the exact shape of the dash ends does not matter.
  EXPECT_EQ(m.at(3, 2), RGB(0, 0, 0));
  EXPECT_EQ(m.at(10, 2), RGB(255, 255, 255));
  EXPECT_EQ(m.at(18, 2), RGB(0, 0, 0));
  EXPECT_EQ(m.at(26, 2), RGB(255, 255, 255));
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

TEST(GdiLines, HugeCoordinatesDrawOnlyWhatIsVisible) {
  MemDc m(8, 3);
  // The two ends are 4,000,000,000 apart, more than a signed 32-bit difference can hold, so this
  // catches overflow as well as slow walking over pixels outside the bitmap.
  line(m.dc, -2000000000, 1, 2000000000, 1);
  line(m.dc, 3, -2000000000, 3, 2000000000);
  EXPECT_EQ(m.grid(), rows({"...#....", "########", "...#...."}));
}

TEST(GdiLines, PolylineLeavesOutOnlyItsLastPoint) {
  MemDc m(6, 4);
  const POINT pts[] = {{0, 0}, {4, 0}, {4, 3}};
  EXPECT_TRUE(Polyline(m.dc, pts, 3));
  EXPECT_FALSE(Polyline(m.dc, pts, 1));
  EXPECT_FALSE(Polyline(m.dc, nullptr, 3));
  // The grid is read after the refused calls, so it also shows that they drew nothing. The corner
  // (4,0) is drawn; only (4,3) is left out.
  EXPECT_EQ(m.grid(), rows({"#####.", "....#.", "....#.", "......"}));
}

} // namespace
