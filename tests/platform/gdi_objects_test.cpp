// GDI objects and DC state: handles of the right kind only, stock objects,
// deletion of selected objects, the previous values setters return, device
// capabilities, bitmap formats, palettes and the reset of the component.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/handles.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

// Exercises the handle table and DC state through GDI calls, checking return values, live handle
// counts and the pixels left on small memory bitmaps. MemDc supplies a DC with a bitmap already
// selected; bare DCs come from CreateCompatibleDC and are deleted by hand. Objects go through
// create, select, deselect and delete, and the tests check what each stage returns for live, dead
// and mistyped handles. The handle table is shared state, so the last two tests empty it and then
// draw again to show that later work does not depend on what was there before.
TEST(GdiObjects, StockObjectsHaveTheirKindsAndSurviveDeleteObject) {
  struct Case {
    int index;
    BvHandleKind kind;
  };
  const Case cases[] = {
      {WHITE_BRUSH, BvHandleKind::Brush},      {NULL_BRUSH, BvHandleKind::Brush},
      {BLACK_PEN, BvHandleKind::Pen},          {NULL_PEN, BvHandleKind::Pen},
      {SYSTEM_FONT, BvHandleKind::Font},       {DEFAULT_GUI_FONT, BvHandleKind::Font},
      {DEFAULT_PALETTE, BvHandleKind::Palette}};
  for (const Case& c : cases) {
    HGDIOBJ h = GetStockObject(c.index);
    ASSERT_NE(h, nullptr) << c.index;
    EXPECT_EQ(bvHandleKindOf(h), c.kind) << c.index;
    EXPECT_EQ(GetStockObject(c.index), h);
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(bvHandleKindOf(h), c.kind) << "stock objects are never deleted";
  }
  // Index 9 is a gap in the stock numbering and -1 lies before its start, so both give null.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST(GdiObjects, HandlesOfTheWrongKindOrDeadOnesFail) {
  MemDc m(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(SelectObject(m.dc, reinterpret_cast<HGDIOBJ>(m.dc)), nullptr); // a DC is not an object
  EXPECT_FALSE(DeleteObject(m.dc));
  EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(pen)), nullptr);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(m.dc, pen), nullptr);
  // An identical pen made right after the deletion must get a new value; otherwise the stale
  // handle in pen would quietly name it.
  HPEN again = CreatePen(PS_SOLID, 1, 0);
  EXPECT_NE(again, pen); // values are never handed out twice
  DeleteObject(again);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(DeleteDC(gone));
  // A dead DC makes each call return its own failure value: 0 for the mode and the capability,
  // CLR_INVALID for the colour, FALSE or null for the rest.
  EXPECT_EQ(SetBkMode(gone, OPAQUE), 0);
  EXPECT_EQ(SetTextColor(gone, 0), CLR_INVALID);
  EXPECT_EQ(GetDeviceCaps(gone, LOGPIXELSX), 0);
  EXPECT_FALSE(Rectangle(gone, 0, 0, 2, 2));
  EXPECT_EQ(CreateCompatibleDC(gone), nullptr);
  EXPECT_EQ(CreatePen(9, 1, 0), nullptr);
  // Hatch styles run from 0 to 5, so 6 is the first value past the end.
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
  LOGBRUSH odd{7, 0, 0};
  EXPECT_EQ(CreateBrushIndirect(&odd), nullptr);
}

TEST(GdiObjects, SettersReturnThePreviousValueAndRefuseUnknownOnes) {
  MemDc m(1, 1);
  EXPECT_EQ(SetTextColor(m.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(m.dc), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(m.dc, RGB(4, 5, 6)), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(m.dc), RGB(4, 5, 6));
  EXPECT_EQ(SetBkMode(m.dc, TRANSPARENT), OPAQUE);
  // A refused value returns 0 instead of the previous mode and must leave the state alone, which
  // the getter on the next line confirms.
  EXPECT_EQ(SetBkMode(m.dc, 3), 0);
  EXPECT_EQ(GetBkMode(m.dc), TRANSPARENT);
  EXPECT_EQ(SetROP2(m.dc, R2_XORPEN), R2_COPYPEN);
  // Mix modes run from 1 to 16, so 17 is just out of range.
  EXPECT_EQ(SetROP2(m.dc, 17), 0);
  EXPECT_EQ(GetROP2(m.dc), R2_XORPEN);
  EXPECT_EQ(SetStretchBltMode(m.dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(m.dc), COLORONCOLOR);
  // TA_TOP | TA_LEFT is 0, so a zero result here is the previous alignment and not a failure.
  EXPECT_EQ(SetTextAlign(m.dc, TA_BASELINE | TA_CENTER), static_cast<UINT>(TA_TOP | TA_LEFT));
  EXPECT_EQ(GetTextAlign(m.dc), static_cast<UINT>(TA_BASELINE | TA_CENTER));
  HPEN pen = CreatePen(PS_DASH, 1, 0);
  HGDIOBJ first = SelectObject(m.dc, pen);
  EXPECT_EQ(first, GetStockObject(BLACK_PEN));
  // Putting the first pen back returns ours, which proves it was selected and frees it for
  // deletion.
  EXPECT_EQ(SelectObject(m.dc, first), pen);
  DeleteObject(pen);
}

TEST(GdiObjects, DeviceCapabilitiesDescribeTheOneScreen) {
  MemDc m(1, 1);
  EXPECT_EQ(GetDeviceCaps(m.dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(m.dc, LOGPIXELSY), 96);
  // Only the product counts: depth may be split between bits and planes in different ways.
  EXPECT_EQ(GetDeviceCaps(m.dc, BITSPIXEL) * GetDeviceCaps(m.dc, PLANES), 24);
}

TEST(GdiObjects, BitmapFormatsFollowTheDcTheyAreMadeFor) {
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(fresh, 4, 4); // a fresh memory DC holds a 1 x 1 mono bitmap
  BITMAP info{};
  ASSERT_EQ(GetObjectA(mono, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Four pixels at 1 bit need one byte, but bitmap rows are padded to 16 bits, hence 2.
  EXPECT_EQ(info.bmWidthBytes, 2);
  MemDc colour(2, 2);
  HBITMAP col = CreateCompatibleBitmap(colour.dc, 5, 3);
  GetObjectA(col, sizeof info, &info);
  // The depth follows the bitmap selected in the DC, not the 24 bits that the device capabilities
  // report.
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 3);
  // A zero dimension is not an error: it yields a monochrome bitmap 1 pixel wide, whatever the
  // other size says.
  HBITMAP dot = CreateBitmap(0, 5, 1, 1, nullptr);
  ASSERT_NE(dot, nullptr);
  GetObjectA(dot, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(5, 5, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(5, 5, 1, 8, nullptr), nullptr);
  // At 4 bytes a pixel this would take 6,400,000,000 bytes, more than a 32-bit size can hold.
  EXPECT_EQ(CreateBitmap(40000, 40000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(colour.dc, 1 << 20, 2), nullptr);
  // A buffer too short for a whole BITMAP gets 0, not a partial copy.
  EXPECT_EQ(GetObjectA(col, 3, &info), 0);
  DeleteObject(mono);
  DeleteObject(col);
  DeleteDC(fresh);
}

TEST(GdiObjects, ABitmapIsSelectedIntoOneDcAtATime) {
  MemDc a(2, 2);
  HDC b = CreateCompatibleDC(nullptr);
  // a.dc already holds the bitmap, so a second DC is refused it; selecting it again into a.dc just
  // returns it as the previous one.
  EXPECT_EQ(SelectObject(b, a.bm), nullptr);
  EXPECT_EQ(SelectObject(a.dc, a.bm), a.bm); // already there
  DeleteDC(b);
  MemDc window(2, 2);
  EXPECT_EQ(SelectObject(window.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
}

TEST(GdiObjects, DrawingOnMonochromeBitmapsPicksTheNearerOfBlackAndWhite) {
  MemDc m(4, 1, RGB(0, 0, 0), true);
  SetPixel(m.dc, 0, 0, RGB(200, 200, 200));
  SetPixel(m.dc, 1, 0, RGB(100, 90, 80));
  SetPixel(m.dc, 2, 0, RGB(255, 255, 0));
  // The greys and yellow go to the nearer end: 200 becomes white, (100, 90, 80) black and yellow
  // white. The fourth pixel is never set and keeps the black background.
  EXPECT_EQ(m.grid(), rows({".#.#"}));
}

TEST(GdiObjects, PalettesAreMadeSelectedAndGiveTheColoursOfPaletteIndices) {
  // LOGPALETTE declares room for one entry only; the array behind it holds entries 1 and 2, so
  // more[0] is palette index 1.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } lp{};
  lp.head.palVersion = 0x300;
  lp.head.palNumEntries = 3;
  lp.head.palPalEntry[0] = PALETTEENTRY{10, 20, 30, PC_NOCOLLAPSE};
  lp.more[0] = PALETTEENTRY{0, 255, 0, PC_NOCOLLAPSE};
  lp.more[1] = PALETTEENTRY{0, 0, 255, PC_NOCOLLAPSE};
  HPALETTE pal = CreatePalette(&lp.head);
  ASSERT_NE(pal, nullptr);
  PALETTEENTRY got[3]{};
  // Five entries are asked for from index 1, but only two of the three remain, so the count is cut
  // to 2.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, got), 2u);
  EXPECT_EQ(got[0].peGreen, 255);
  MemDc m(3, 1);
  HPALETTE old = SelectPalette(m.dc, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(m.dc), 0u); // a 24-bit screen maps nothing
  SetPixel(m.dc, 0, 0, PALETTEINDEX(1));
  SetPixel(m.dc, 1, 0, PALETTEINDEX(2));
  SetPixel(m.dc, 2, 0, PALETTERGB(1, 2, 3));
  EXPECT_EQ(m.at(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(m.at(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(m.at(2, 0), RGB(1, 2, 3));
  PALETTEENTRY sys[10];
  EXPECT_EQ(GetSystemPaletteEntries(m.dc, 0, 10, sys), 0u);
  // The old palette goes back first, so that pal is no longer in use when it is deleted.
  EXPECT_EQ(SelectPalette(m.dc, old, FALSE), pal);
  EXPECT_TRUE(DeleteObject(pal));
  lp.head.palVersion = 0x200;
  EXPECT_EQ(CreatePalette(&lp.head), nullptr);
  lp.head.palVersion = 0x300;
  lp.head.palNumEntries = 0;
  EXPECT_EQ(CreatePalette(&lp.head), nullptr);
}

TEST(GdiObjects, TheResetFreesEveryObjectAndHandle) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 3, 3);
  SelectObject(dc, bm);
  DeleteObject(bm); // selected: lives on until the DC lets it go
  // These handles are dropped on purpose: only the reset can free them.
  CreateSolidBrush(0);
  CreateFontA(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CreateRectRgn(0, 0, 1, 1);
  bvGdiReset();
  for (BvHandleKind k :
       {BvHandleKind::DeviceContext, BvHandleKind::Pen, BvHandleKind::Brush, BvHandleKind::Font,
        BvHandleKind::Bitmap, BvHandleKind::Region, BvHandleKind::Palette})
    EXPECT_EQ(bvHandleCountLive(k), 0u) << static_cast<int>(k);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
  MemDc after(2, 1); // everything works again afterwards
  SetPixel(after.dc, 0, 0, RGB(0, 0, 0));
  EXPECT_EQ(after.grid(), rows({"#."}));
}

TEST(GdiObjects, AnEmptiedHandleTableIsNoticedAndDrawingStillWorks) {
  MemDc before(1, 1);
  bvHandleResetAll();                           // a reset of the handle table alone
  HBRUSH made = CreateSolidBrush(RGB(0, 0, 0)); // made before the reset is noticed
  MemDc after(3, 1);
  RECT r{0, 0, 1, 1};
  // The brush was created after the table was emptied, so noticing that must not wipe it: it still
  // has to blacken pixel 0 here.
  EXPECT_EQ(FillRect(after.dc, &r, made), 1);
  DeleteObject(made);
  SetPixel(after.dc, 1, 0, RGB(0, 0, 0));
  EXPECT_EQ(after.grid(), rows({"##."}));
  EXPECT_NE(GetStockObject(BLACK_PEN), nullptr);
}

} // namespace
