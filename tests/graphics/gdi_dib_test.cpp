// DIB routines of the GDI driver: layout and row sizes, the encoders from
// planes, the blend with its zoom tables, the decoders, and headers whose
// counts and masks would index outside what they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/drivers/gdi.h"

namespace {

// A row is width x bits rounded up to a multiple of 32 bits: 5 pixels of 24 bits are 15 bytes and
// take 16, 33 pixels of 1 bit take 8 bytes.
TEST(GdiDib, RowSizesRoundToWholeWords) {
  const struct {
    int width, bpp, bytes;
  } rows[] = {{5, 24, 16}, {5, 8, 8}, {1, 24, 4}, {4, 24, 12}, {1, 1, 4}, {33, 1, 8}, {3, 16, 8}};
  for (const auto& r : rows)
    EXPECT_EQ(rzwinDibLineSize(r.width, r.bpp), r.bytes) << r.width << "x" << r.bpp;
}

TEST(GdiDib, CreateLaysOutHeaderTableAndRows) {
  for (int indexed : {0, 1}) {
    RzDib dib{};
    dib.width = 5;
    dib.height = 3;
    dib.indexed = indexed;
    ASSERT_EQ(rzwinDibCreate(&dib), 1);
    const BITMAPINFOHEADER& h = *dib.header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3); // rows bottom-up
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, indexed ? 8 : 24);
    EXPECT_EQ(h.biCompression, (DWORD)BI_RGB);
    EXPECT_EQ(h.biClrUsed, indexed ? 256u : 0u);
    // The rows follow the 40-byte header directly, or come after 256 colour entries of 4 bytes
    // each, 1024 in all, when the DIB is indexed.
    EXPECT_EQ(dib.bits - (unsigned char*)dib.block, indexed ? 40 + 1024 : 40);
    EXPECT_EQ(dib.colourTable != nullptr, indexed == 1);
    rzwinDibFree(&dib);
  }
  RzDib empty{};
  empty.width = 0;
  empty.height = 4;
  EXPECT_EQ(rzwinDibCreate(&empty), 0);
  RzDib huge{};
  // 2^20 pixels of 3 bytes in 2^20 rows come to about 3.3 x 10^12 bytes, so the size must be
  // checked before it is narrowed to an int.
  huge.width = 1 << 20;
  huge.height = 1 << 20; // more bytes than an int counts
  EXPECT_EQ(rzwinDibCreate(&huge), 0);
}

TEST(GdiDib, ReuseGrowsTheBufferOnlyWhenSmaller) {
  void* buffer = nullptr;
  int size = 0;
  RzDib dib{};
  dib.width = 4;
  dib.height = 4;
  ASSERT_EQ(rzwinDibReuse(&dib, &buffer, &size), 1);
  // 4 pixels take 12 bytes a row; with 4 rows and the header that makes 88 bytes.
  EXPECT_EQ(size, 40 + 12 * 4);
  void* first = buffer;
  // Rows of 2 pixels take 8 bytes, 72 in all, which fits the 88 at hand. Buffer and size stay, and
  // only the header is rewritten.
  dib.width = 2;
  ASSERT_EQ(rzwinDibReuse(&dib, &buffer, &size), 1);
  EXPECT_EQ(buffer, first);
  EXPECT_EQ(size, 40 + 12 * 4);
  EXPECT_EQ(dib.header->biWidth, 2);
  dib.width = 40;
  ASSERT_EQ(rzwinDibReuse(&dib, &buffer, &size), 1);
  EXPECT_EQ(size, 40 + 120 * 4);
  // With block null the DIB does not own the memory, so the caller releases the buffer with free
  // and does not call rzwinDibFree.
  EXPECT_EQ(dib.block, nullptr); // the buffer stays the caller's
  free(buffer);
}

TEST(GdiDib, EncodesARectangleOfThePlanesBlueGreenRed) {
  // Planes of 4 x 3: value = 10 * row + column.
  std::vector<unsigned char> r(12), g(12), b(12);
  for (int i = 0; i < 12; i++) {
    r[i] = (unsigned char)(10 * (i / 4) + i % 4);
    g[i] = (unsigned char)(100 + r[i]);
    b[i] = (unsigned char)(200 + r[i] / 2);
  }
  RzDib dib{};
  dib.width = 2;
  dib.height = 2;
  ASSERT_EQ(rzwinDibCreate(&dib), 1);
  // Takes a 2 x 2 rectangle starting at column 1, row 1 of planes 4 wide. Its first pixel is index
  // 1 x 4 + 1 = 5, with red 11, green 111 and blue 200 + 11 / 2 = 205.
  rzwinDibEncodeRGBRect(&dib, r.data(), g.data(), b.data(), 1, 1, 4);
  const int line = rzwinDibLineSize(2, 24);
  const unsigned char* row0 = dib.bits;
  const unsigned char* row1 = dib.bits + line;
  EXPECT_EQ(row0[2], 11); // red of plane (1, 1)
  EXPECT_EQ(row0[1], 111);
  EXPECT_EQ(row0[0], 205);
  // The second pixel starts at byte 3, so its red is byte 5.
  EXPECT_EQ(row0[5], 12);
  EXPECT_EQ(row1[2], 21);
  EXPECT_EQ(row1[5], 22);
  rzwinDibFree(&dib);
}

TEST(GdiDib, MapTableTakesEntriesUpToTheLargestIndex) {
  const unsigned char index[4] = {0, 3, 1, 2};
  const long colours[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0x111111, 0x222222};
  RzDib dib{};
  dib.width = 2;
  dib.height = 2;
  dib.indexed = 1;
  ASSERT_EQ(rzwinDibCreate(&dib), 1);
  // Fills the table with 7 so that entries the encoder leaves alone can be told from those it
  // writes.
  for (int k = 0; k < 256; k++)
    dib.colourTable[k] = {7, 7, 7, 7};
  rzwinDibEncodeMap(&dib, index, colours);
  EXPECT_EQ(dib.bits[1], 3);
  EXPECT_EQ(dib.bits[rzwinDibLineSize(2, 8)], 1);
  EXPECT_EQ(dib.colourTable[3].rgbRed, 0xA0);
  EXPECT_EQ(dib.colourTable[3].rgbGreen, 0xB0);
  EXPECT_EQ(dib.colourTable[3].rgbBlue, 0xC0);
  EXPECT_EQ(dib.colourTable[3].rgbReserved, 0);
  EXPECT_EQ(dib.colourTable[4].rgbRed, 7); // above the largest index: untouched
  // Red stays in the high byte of the three, the order an RGBQUAD has when read as a little-endian
  // DWORD.
  EXPECT_EQ(rzwinDibPaletteEntry(0x123456), 0x00123456u);
  rzwinDibFree(&dib);
}

// A 2 x 2 source blended into 4 x 4 takes columns and rows 0, 0, 1, 1.
TEST(GdiDib, BlendZoomsWithRoundedTables) {
  // Only red varies; green and blue share the zero plane z, so a mix-up of channels shows as 0.
  const unsigned char r[4] = {10, 20, 30, 40}, z[4] = {0, 0, 0, 0}, a[4] = {255, 255, 255, 255};
  RzDib dib{};
  dib.width = 4;
  dib.height = 4;
  ASSERT_EQ(rzwinDibCreate(&dib), 1);
  rzwinDibEncodeRGBARect(&dib, r, z, z, a, 2, 2, 0, 0, 2, 2);
  const int line = rzwinDibLineSize(4, 24);
  const int expect[4][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(dib.bits[j * line + i * 3 + 2], expect[j][i]) << i << "," << j;
  // Half alpha over white: (src * A + old * (255 - A)) / 255, integer.
  memset(dib.bits, 255, (size_t)line * 4);
  const unsigned char half[4] = {128, 128, 128, 128};
  rzwinDibEncodeRGBARect(&dib, r, z, z, half, 2, 2, 0, 0, 2, 2);
  // (1280 + 32385) / 255 is 132 after truncation. Green has source 0 and keeps 32385 / 255 = 127.
  EXPECT_EQ(dib.bits[2], (10 * 128 + 255 * 127) / 255);
  EXPECT_EQ(dib.bits[1], (255 * 127) / 255);
  rzwinDibFree(&dib);
}

// The whole-image blend's round(i * iw / dw) reaches iw when the target is
// more than twice the source; it stays on the last column and row.
TEST(GdiDib, WholeImageBlendStaysInsideTheSource) {
  const unsigned char r[4] = {10, 20, 30, 40}, z[4] = {}, a[4] = {255, 255, 255, 255};
  RzDib dib{};
  dib.width = 5;
  dib.height = 5;
  ASSERT_EQ(rzwinDibCreate(&dib), 1);
  rzwinDibEncodeRGBA(&dib, r, z, z, a, 2, 2);
  const int line = rzwinDibLineSize(5, 24);
  // Without the limit, column 2 of row 0 would read r[2] = 30 from the next row, and the last row
  // and column would read index 6 of a plane of 4.
  EXPECT_EQ(dib.bits[4 * 3 + 2], 20);            // column 4: round(1.6) = 2, kept at 1
  EXPECT_EQ(dib.bits[4 * line + 4 * 3 + 2], 40); // last row and column
  rzwinDibFree(&dib);
}

// A packed DIB in a buffer, wrapped and decoded.
struct Packed {
  std::vector<unsigned char> bytes;
  // Points into the vector, so the pointer is good only until bytes grows or is destroyed. A DIB
  // wrapped around it depends on the same storage.
  BITMAPINFOHEADER* header() { return (BITMAPINFOHEADER*)bytes.data(); }
};

// The header's colour count and the number of table entries really present are separate arguments,
// so a header can claim more than the buffer holds. The table starts as zeros, and the caller pads
// the rows to 4 bytes.
Packed packed(int w, int h, int bpp, DWORD compression, DWORD used, int tableEntries,
              const std::vector<unsigned char>& rows) {
  Packed p;
  p.bytes.resize(40 + (size_t)tableEntries * 4);
  BITMAPINFOHEADER hd{40, w, h, 1, (WORD)bpp, compression, 0, 0, 0, used, 0};
  memcpy(p.bytes.data(), &hd, 40);
  p.bytes.insert(p.bytes.end(), rows.begin(), rows.end());
  return p;
}

TEST(GdiDib, DecodesSixteenBitPixels) {
  // 0x7FFF white, 0x0000 black, 0x7C00 red, one pixel of padding.
  Packed p = packed(3, 1, 16, BI_RGB, 0, 0, {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0});
  RzDib dib{};
  // With null for the bits, the rows are found behind the header and its table.
  rzwinDibWrap(&dib, p.header(), nullptr);
  unsigned char r[3], g[3], b[3];
  rzwinDibDecodeRGB(&dib, r, g, b);
  EXPECT_EQ(r[0], 255);
  EXPECT_EQ(g[0], 255);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(r[1] | g[1] | b[1], 0);
  // Five bits of 31 scale up to the full 255, not to 31 x 8 = 248.
  EXPECT_EQ(r[2], 255);
  EXPECT_EQ(g[2], 0);
}

TEST(GdiDib, BitfieldMasksComeFromTheTableAndAZeroMaskGivesZero) {
  // 5-6-5 with the blue mask left 0.
  Packed p = packed(1, 1, 16, BI_BITFIELDS, 0, 3, {0xFF, 0xFF, 0, 0});
  // With BI_BITFIELDS the three DWORDs after the header are channel masks and not colours, which
  // is why the packed table has 3 entries.
  const DWORD masks[3] = {0xF800, 0x07E0, 0};
  memcpy(p.bytes.data() + 40, masks, sizeof masks);
  RzDib dib{};
  rzwinDibWrap(&dib, p.header(), nullptr);
  ASSERT_NE(dib.colourTable, nullptr);
  // Blue starts at 9, so the 0 found afterwards must have been written. A zero mask has no lowest
  // bit and no range to scale by, and needs its own case.
  unsigned char r = 0, g = 0, b = 9;
  rzwinDibDecodeRGB(&dib, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
}

TEST(GdiDib, DecodesIndexedRowsAndBoundsTheColourCount) {
  // 4 bits, 3 pixels: 0x12 0x30 -> 1, 2, 3; the header claims 5000 colours.
  Packed p = packed(3, 1, 4, BI_RGB, 5000, 16, {0x12, 0x30, 0, 0});
  p.bytes[40 + 4 * 2 + 2] = 0xAB; // entry 2 red
  RzDib dib{};
  rzwinDibWrap(&dib, p.header(), nullptr);
  unsigned char index[3];
  long colours[256];
  // 4 bits can name 16 colours, so the claimed 5000 is cut to 16. Copying 5000 would run past both
  // the table and the 256 entries of colours.
  EXPECT_EQ(rzwinDibDecodeMap(&dib, index, colours), 16);
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[2], 3);
  EXPECT_EQ(colours[2], 0xAB0000);
  // The highest bit is the leftmost pixel: 0xA0 gives 1, 0, 1 and five zeros, and 0x40 supplies
  // the last two pixels, 0 and 1. A colour count of 0 stands for the full 2.
  Packed mono = packed(10, 1, 1, BI_RGB, 0, 2, {0xA0, 0x40, 0, 0});
  rzwinDibWrap(&dib, mono.header(), nullptr);
  unsigned char bits[10];
  EXPECT_EQ(rzwinDibDecodeMap(&dib, bits, colours), 2);
  const unsigned char expect[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(memcmp(bits, expect, 10), 0);
}

TEST(GdiDib, PackedCopyHoldsHeaderTableAndRows) {
  Packed p = packed(2, 2, 8, BI_RGB, 4, 4, {1, 2, 0, 0, 3, 0, 0, 0});
  // Marks the blue of the last entry, so a copy that drops the end of the table is noticed.
  p.bytes[40 + 4 * 3] = 0x55;
  HGLOBAL memory = rzwinDibCreatePacked(p.header(), p.bytes.data() + 40 + 16);
  ASSERT_NE(memory, nullptr);
  const unsigned char* q = (const unsigned char*)GlobalLock(memory);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(memcmp(q, p.bytes.data(), p.bytes.size()), 0);
  GlobalUnlock(memory);
  GlobalFree(memory);
  // A negative width is refused, and the null bits passed with it are not needed for that answer.
  BITMAPINFOHEADER bad{40, -3, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(rzwinDibCreatePacked(&bad, nullptr), nullptr);
}

TEST(GdiDib, PaletteOfTheTableAndRounding) {
  RzDib dib{};
  dib.width = 1;
  dib.height = 1;
  dib.indexed = 1;
  ASSERT_EQ(rzwinDibCreate(&dib), 1);
  // An RGBQUAD lists blue first and a PALETTEENTRY red first, so 3, 2, 1 has to come out with red
  // 1 and blue 3.
  dib.colourTable[5] = {3, 2, 1, 0};
  HPALETTE palette = rzwinDibCreatePalette(&dib);
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY e[256];
  EXPECT_EQ(GetPaletteEntries(palette, 0, 256, e), 256u);
  EXPECT_EQ(e[5].peRed, 1);
  EXPECT_EQ(e[5].peBlue, 3);
  EXPECT_EQ(e[5].peFlags, PC_NOCOLLAPSE);
  DeleteObject(palette);
  rzwinDibFree(&dib);
  // Rounds to the nearest whole number, with 1.5 going up; a bare cast to int would give 1 for it.
  EXPECT_EQ(rzwinRound(1.5), 2);
  EXPECT_EQ(rzwinRound(1.49), 1);
  EXPECT_EQ(rzwinRound(-0.4), 0);
}
} // namespace
