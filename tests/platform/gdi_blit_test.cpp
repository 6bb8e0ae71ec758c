// Block transfers: the raster operations bit by bit, colour conversion
// between monochrome and colour bitmaps, overlapping copies, MaskBlt's two
// operations, PlgBlt's parallelograms and ScrollDC.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kCyan = RGB(0, 255, 255);
// Letters used by grid() for these colours. In the expected rows black appears as '#' and white as
// '.', which is also what a MemDc made without a colour holds.
const std::map<COLORREF, char> kNames{{kRed, 'r'},    {kGreen, 'g'}, {kBlue, 'b'},
                                      {kYellow, 'y'}, {kCyan, 'c'},  {RGB(0xAA, 0xAA, 0xAA), 'a'}};

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestinationBitwise) {
  // Pattern 11110000, source 11001100, destination 10101010 in every byte:
  // the result byte is the operation's own code.
  struct Case {
    DWORD rop;
    BYTE expect;
  };
  // SRCAND, for example, gives 0xCC & 0xAA = 0x88. The last code takes the pattern where the
  // source bit is 1 and the destination where it is 0, which works out as 11100010, or 0xE2.
  const Case cases[] = {
      {SRCCOPY, 0xCC},    {SRCPAINT, 0xEE},   {SRCAND, 0x88},      {SRCINVERT, 0x66},
      {SRCERASE, 0x44},   {NOTSRCCOPY, 0x33}, {NOTSRCERASE, 0x11}, {MERGECOPY, 0xC0},
      {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},    {PATPAINT, 0xFB},    {PATINVERT, 0x5A},
      {DSTINVERT, 0x55},  {BLACKNESS, 0x00},  {WHITENESS, 0xFF},   {0x00E20746, 0xE2}};
  for (const Case& c : cases) {
    MemDc src(3, 1, RGB(0xCC, 0xCC, 0xCC));
    MemDc dst(3, 1, RGB(0xAA, 0xAA, 0xAA));
    HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(dst.at(0, 0), RGB(c.expect, c.expect, c.expect)) << std::hex << c.rop;
    // The transfer is two pixels wide on a bitmap of three, so the last pixel must keep its value.
    EXPECT_EQ(dst.at(2, 0), RGB(0xAA, 0xAA, 0xAA)) << std::hex << c.rop;
    // A brush must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dst.dc, old);
    DeleteObject(brush);
  }
}

TEST(GdiBlit, PatBltUsesTheBrushAndRefusesSourceOperations) {
  MemDc m(8, 2, RGB(0xAA, 0xAA, 0xAA));
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kRed);
  HGDIOBJ old = SelectObject(m.dc, hatch);
  // The gaps between hatch lines are filled with the background colour, so the first row is blue
  // with one red pixel at column 3.
  SetBkColor(m.dc, kBlue);
  EXPECT_TRUE(PatBlt(m.dc, 0, 0, 8, 1, PATCOPY));
  // Starting at (8, 2), the size -4 by -1 covers columns 4 to 7 of row 1.
  EXPECT_TRUE(PatBlt(m.dc, 8, 2, -4, -1, BLACKNESS)); // negative sizes reach back
  EXPECT_FALSE(PatBlt(m.dc, 0, 0, 8, 2, SRCCOPY));
  EXPECT_EQ(m.grid(kNames), rows({"bbbrbbbb", "aaaa####"}));
  SelectObject(m.dc, old);
  DeleteObject(hatch);
}

TEST(GdiBlit, SourceRectanglesAreClippedToTheSource) {
  MemDc src(2, 2, RGB(0, 0, 0));
  MemDc dst(4, 3);
  // Destination column x reads source column x - 1, so only columns 1 and 2 and rows 0 and 1 have
  // a source. The rest is left as it was.
  BitBlt(dst.dc, 0, 0, 4, 3, src.dc, -1, 0, SRCCOPY);
  EXPECT_EQ(dst.grid(), rows({".##.", ".##.", "...."}));
}

TEST(GdiBlit, WholeRowCopiesStartAtTheSourceRowAndStopWhereItEnds) {
  // Both bitmaps three pixels wide: the copy is of whole rows, from source
  // row 1 onto destination row 1, and the source has no row for the last.
  MemDc src(3, 3);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kGreen);
  SetPixel(src.dc, 2, 2, kBlue);
  MemDc dst(3, 4, kYellow);
  // Three rows are asked for but the source has only rows 1 and 2 left, so destination row 3 stays
  // yellow, as does row 0 above the target.
  EXPECT_TRUE(BitBlt(dst.dc, 0, 1, 3, 3, src.dc, 0, 1, SRCCOPY));
  EXPECT_EQ(dst.grid(kNames), rows({"yyy", ".g.", "..b", "yyy"}));
}

TEST(GdiBlit, MonochromeSourcesTakeTheDestinationTextAndBackgroundColours) {
  // Each row is padded to 16 bits, hence the zero after each pattern byte. A 1 takes the
  // background colour and a 0 the text colour, so 1010 becomes green, blue, green, blue.
  const BYTE bits[] = {0xA0, 0, 0x50, 0}; // 4 x 2: 1010 / 0101
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  MemDc dst(4, 2);
  SetTextColor(dst.dc, kBlue);
  SetBkColor(dst.dc, kGreen);
  BitBlt(dst.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.grid(kNames), rows({"gbgb", "bgbg"}));
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(GdiBlit, ColourToMonochromeTurnsTheSourceBackgroundWhite) {
  MemDc src(4, 1, kRed);
  SetPixel(src.dc, 1, 0, kBlue);
  SetPixel(src.dc, 3, 0, RGB(255, 255, 255));
  // The comparison uses the background colour of the source DC. Pixels that equal it turn white
  // and all others black, even the white one at column 3.
  SetBkColor(src.dc, kRed);
  MemDc dst(4, 1, RGB(0, 0, 0), true);
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.grid(), rows({".#.#"}));
}

TEST(GdiBlit, OverlappingCopiesWithinOneBitmapReadTheOldPixels) {
  MemDc m(6, 1);
  SetPixel(m.dc, 0, 0, kRed);
  SetPixel(m.dc, 1, 0, kGreen);
  SetPixel(m.dc, 2, 0, kBlue);
  // Copying pixel by pixel from the left would read red that was just written and smear it along
  // the row. The copy back below has the same problem from the other side, so no single fixed
  // direction serves both.
  BitBlt(m.dc, 1, 0, 5, 1, m.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rrgb.."}));
  BitBlt(m.dc, 0, 0, 5, 1, m.dc, 1, 0, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rgb..."}));
}

TEST(GdiBlit, MaskBltAppliesTheForegroundOperationWhereTheMaskIsSet) {
  MemDc src(4, 2, kRed);
  MemDc dst(4, 2, kBlue);
  const BYTE bits[] = {0x90, 0, 0x60, 0}; // 1001 / 0110
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, bits);
  // The first operation applies where the mask bit is 1; the second, which keeps the destination,
  // where it is 0. So 1001 gives red, blue, blue, red.
  EXPECT_TRUE(MaskBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(dst.grid(kNames), rows({"rbbr", "brrb"}));
  // Three refusals follow: a mask with fewer rows than the transfer, a mask that is not
  // monochrome, and a missing source for an operation that needs one.
  EXPECT_FALSE(
      MaskBlt(dst.dc, 0, 0, 4, 3, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_FALSE(
      MaskBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, src.bm, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_FALSE(
      MaskBlt(dst.dc, 0, 0, 4, 2, nullptr, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  DeleteObject(mask);
}

TEST(GdiBlit, PlgBltMapsTheSourceOntoAParallelogram) {
  MemDc src(3, 2);
  const COLORREF px[2][3] = {{kRed, kGreen, kBlue}, {RGB(0, 0, 0), kYellow, kCyan}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      SetPixel(src.dc, x, y, px[y][x]);
  MemDc same(3, 2);
  // The three points are where the upper left, upper right and lower left corners of the source
  // go; the fourth corner follows from them.
  const POINT identity[] = {{0, 0}, {3, 0}, {0, 2}};
  EXPECT_TRUE(PlgBlt(same.dc, identity, src.dc, 0, 0, 3, 2, nullptr, 0, 0));
  EXPECT_EQ(same.pixels(), src.pixels());
  MemDc turned(2, 3);
  // The top source row now runs down the right column as red, green, blue, and the bottom row down
  // the left one as black, yellow, cyan.
  const POINT quarter[] = {{2, 0}, {2, 3}, {0, 0}}; // a quarter turn clockwise
  EXPECT_TRUE(PlgBlt(turned.dc, quarter, src.dc, 0, 0, 3, 2, nullptr, 0, 0));
  EXPECT_EQ(turned.grid(kNames), rows({"#r", "yg", "cb"}));
  MemDc masked(3, 2);
  const BYTE bits[] = {0xA0, 0, 0x40, 0}; // 101 / 010
  HBITMAP mask = CreateBitmap(3, 2, 1, 1, bits);
  // Where the mask bit is 0 the destination keeps its white.
  EXPECT_TRUE(PlgBlt(masked.dc, identity, src.dc, 0, 0, 3, 2, mask, 0, 0));
  EXPECT_EQ(masked.grid(kNames), rows({"r.b", ".y."}));
  // All three points lie on one line, so the parallelogram has no area and the call must fail.
  const POINT flat[] = {{0, 0}, {3, 0}, {6, 0}};
  EXPECT_FALSE(PlgBlt(masked.dc, flat, src.dc, 0, 0, 3, 2, nullptr, 0, 0));
  DeleteObject(mask);
}

TEST(GdiBlit, ScrollDcMovesPixelsInsideTheRectangleAndReportsWhatIsUncovered) {
  MemDc m(6, 2);
  SetPixel(m.dc, 1, 0, kRed);
  SetPixel(m.dc, 3, 0, kBlue);
  SetPixel(m.dc, 5, 0, kGreen); // outside the scrolled rectangle
  RECT scroll{0, 0, 5, 1};
  RECT uncovered{};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // Red moves from 1 to 3. Blue would land on 5, outside the rectangle, and is dropped, so green
  // stays. Columns 0 and 1 are reported as uncovered but not erased, which is why red is still
  // seen at 1.
  EXPECT_TRUE(ScrollDC(m.dc, 2, 0, &scroll, nullptr, update, &uncovered));
  EXPECT_EQ(m.grid(kNames), rows({".r.r.g", "......"}));
  EXPECT_EQ(uncovered.left, 0);
  EXPECT_EQ(uncovered.right, 2);
  EXPECT_EQ(uncovered.bottom, 1);
  EXPECT_TRUE(PtInRegion(update, 1, 0));
  EXPECT_FALSE(PtInRegion(update, 2, 0));
  DeleteObject(update);
}

TEST(GdiBlit, ScrollDcWritesOnlyInsideTheClipRectangle) {
  MemDc m(6, 1);
  for (int x = 0; x < 6; ++x)
    SetPixel(m.dc, x, 0, x % 2 ? kRed : kBlue);
  RECT scroll{0, 0, 6, 1}, clip{2, 0, 4, 1};
  EXPECT_TRUE(ScrollDC(m.dc, -1, 0, &scroll, &clip, nullptr, nullptr));
  // Only pixels 2 and 3 are written; each takes its right neighbour, also
  // pixel 3, whose neighbour lies outside the clip but inside the scroll.
  EXPECT_EQ(m.grid(kNames), rows({"brrbbr"}));
}

} // namespace
