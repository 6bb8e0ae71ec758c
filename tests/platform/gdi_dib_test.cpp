// Device-independent bitmaps: round trips through GetDIBits and
// StretchDIBits, every depth the layer reads, row order, stretching and
// mirroring, and hostile headers. Pillow judges the byte layout both ways:
// it reads BMP files made from GetDIBits and writes BMP files that
// StretchDIBits must show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;
using gdit::rows;

namespace {

// Most tests here build a header with header(), add a colour table or masks where the depth needs
// them, push hand-written bytes through StretchDIBits or SetDIBits into a small memory DC, and
// compare the result as rows of letters. The reading tests go the other way and check bytes or
// header fields that GetDIBits filled in. The last two tests pass real BMP files to and from a
// Python process started by run(), so they need python3 with Pillow at the path in the command.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// These letters are for grid(). Matching is by exact colour, so a channel that comes out as 248
// instead of 255 does not pass as 'r', 'g' or 'b'.
const std::map<COLORREF, char> kNames{{kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};

// A BITMAPINFO with room for a full colour table.
struct Info {
  // The header must stay first with the table directly behind it, because get() passes this struct
  // off as a BITMAPINFO. Depending on the test, the table space holds RGBQUADs, three DWORD bit
  // masks or WORD palette indices.
  BITMAPINFOHEADER h{};
  RGBQUAD table[256]{};
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A positive h means the rows are stored bottom-up, a negative h top-down. biClrUsed stays 0,
// which stands for the full table of the depth, so a test with a shorter table sets it afterwards.
Info header(int w, int h, int bpp, DWORD compression = BI_RGB) {
  Info i;
  i.h.biSize = sizeof(BITMAPINFOHEADER);
  i.h.biWidth = w;
  i.h.biHeight = h;
  i.h.biPlanes = 1;
  i.h.biBitCount = static_cast<WORD>(bpp);
  i.h.biCompression = compression;
  return i;
}

// The picture has no symmetry, so a flipped or shifted copy cannot equal it. FillRect leaves out
// the right and bottom edges: red covers x 0 to 2 and y 0 to 1, then blue covers x 2 to 4 and y 1
// to 3 and wins the shared pixel (2,1). The lone pixel has three different channel values, which
// exposes swapped channels.
void drawSample(HDC dc) {
  HBRUSH r = CreateSolidBrush(kRed), b = CreateSolidBrush(kBlue);
  RECT a{0, 0, 3, 2}, c{2, 1, 5, 4};
  FillRect(dc, &a, r);
  FillRect(dc, &c, b);
  SetPixel(dc, 4, 0, RGB(12, 34, 56));
  DeleteObject(r);
  DeleteObject(b);
}

TEST(GdiDib, TwentyFourBitRoundTrip) {
  MemDc src(5, 4);
  drawSample(src.dc);
  Info info = header(5, 4, 24);
  std::vector<BYTE> bits(16 * 4); // rows of 15 bytes padded to 16
  EXPECT_EQ(GetDIBits(src.dc, src.bm, 0, 4, bits.data(), info.get(), DIB_RGB_COLORS), 4);
  // Bottom-up: the first stored row is the picture's last; blue, green, red.
  EXPECT_EQ(bits[0], 0xFF);         // (0,3) white
  // Stored row 0 is y = 3, and pixel 2 starts 2 * 3 = 6 bytes into it.
  EXPECT_EQ(bits[3 * 2 + 0], 0xFF); // (2,3) blue: B
  EXPECT_EQ(bits[3 * 2 + 2], 0x00); // R
  // Row y = 0 is the fourth stored row, at 3 * 16 = 48, and pixel 4 starts 12 bytes into it.
  EXPECT_EQ(bits[48 + 12], 56);     // (4,0): B of RGB(12,34,56)
  EXPECT_EQ(bits[48 + 14], 12);
  MemDc dst(5, 4);
  // The same header and bytes go back in, so a mistake in row order that both directions share
  // would cancel out here. The byte checks above are what pin the layout itself.
  EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 5, 4, 0, 0, 5, 4, bits.data(), info.get(), DIB_RGB_COLORS,
                          SRCCOPY),
            4);
  EXPECT_EQ(dst.pixels(), src.pixels());
}

TEST(GdiDib, EightFourAndOneBitPicturesWithColourTables) {
  struct Case {
    int bpp;
    // Each row is padded to 4 bytes. At 4 bits the high nibble is the left pixel: 0x21, 0x00 reads
    // 2, 1, 0, which is "bgr", and 0x01, 0x20 reads 0, 1, 2, which is "rgb".
    std::vector<BYTE> bits; // two rows, bottom-up
  };
  // Every case shows the picture "rgb" over "bgr" (top row first).
  const Case cases[] = {
      {8, {2, 1, 0, 0, 0, 1, 2, 0}},
      {4, {0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0}},
  };
  for (const Case& c : cases) {
    Info info = header(3, 2, c.bpp);
    // RGBQUAD lists blue, green, red, so {0, 0, 255, 0} is red.
    info.table[0] = RGBQUAD{0, 0, 255, 0};
    info.table[1] = RGBQUAD{0, 255, 0, 0};
    info.table[2] = RGBQUAD{255, 0, 0, 0};
    info.h.biClrUsed = 3;
    MemDc m(3, 2);
    StretchDIBits(m.dc, 0, 0, 3, 2, 0, 0, 3, 2, c.bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(m.grid(kNames), rows({"rgb", "bgr"})) << c.bpp;
  }
  Info one = header(10, 1, 1);
  one.table[0] = RGBQUAD{0, 0, 0, 0};
  one.table[1] = RGBQUAD{0, 0, 255, 0};
  // The highest bit is the leftmost pixel. 0xC3 is 11000011 and 0x40 starts with 01, so the ten
  // pixels are 1100001101, with 1 as red and 0 as black. The width of 10 forces the reader on into
  // a second byte.
  const BYTE bits1[] = {0xC3, 0x40, 0, 0};
  MemDc m(10, 1);
  StretchDIBits(m.dc, 0, 0, 10, 1, 0, 0, 10, 1, bits1, one.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rr####rr#r"}));
}

TEST(GdiDib, PaletteIndexTablesTakeTheColoursOfTheSelectedPalette) {
  struct {
    LOGPALETTE head;
    // LOGPALETTE declares room for one entry only; this member supplies the storage for the
    // second, directly behind it.
    PALETTEENTRY more[1];
  } lp{};
  lp.head.palVersion = 0x300;
  lp.head.palNumEntries = 2;
  // PALETTEENTRY runs red, green, blue, the opposite of RGBQUAD, so entry 0 is blue and entry 1 is
  // red.
  lp.head.palPalEntry[0] = PALETTEENTRY{0, 0, 255, 0};
  lp.more[0] = PALETTEENTRY{255, 0, 0, 0};
  HPALETTE pal = CreatePalette(&lp.head);
  MemDc m(2, 1);
  HPALETTE old = SelectPalette(m.dc, pal, FALSE);
  Info info = header(2, -1, 8);
  info.h.biClrUsed = 2;
  const WORD indices[2] = {1, 0}; // the table holds palette indices, reversed
  std::memcpy(info.table, indices, sizeof indices);
  const BYTE px[4] = {0, 1, 0, 0};
  // Pixel 0 looks up table slot 0, which holds index 1, which is red in the palette; pixel 1 ends
  // at blue by the same path. Skipping the table step would give "br". The palette must be
  // selected into the DC before this call, since the colours come from there.
  StretchDIBits(m.dc, 0, 0, 2, 1, 0, 0, 2, 1, px, info.get(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rb"}));
  SelectPalette(m.dc, old, FALSE);
  DeleteObject(pal);
}

TEST(GdiDib, SixteenAndThirtyTwoBitsWithAndWithoutBitFields) {
  MemDc m(2, 3);
  Info d555 = header(2, -1, 16); // top-down row
  // Without masks, 16 bits means five bits a channel: 0x7C00 is full red and 0x001F full blue. A
  // full field of 31 has to widen to exactly 255 for the letters to match.
  const WORD px555[2] = {0x7C00, 0x001F};
  StretchDIBits(m.dc, 0, 0, 2, 1, 0, 0, 2, 1, px555, d555.get(), DIB_RGB_COLORS, SRCCOPY);
  Info d565 = header(2, -1, 16, BI_BITFIELDS);
  const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};
  // With BI_BITFIELDS the red, green and blue masks sit right after the 40-byte header, where a
  // colour table would otherwise begin.
  std::memcpy(d565.table, masks565, sizeof masks565);
  const WORD px565[2] = {0x07E0, 0xF800};
  StretchDIBits(m.dc, 0, 1, 2, 1, 0, 0, 2, 1, px565, d565.get(), DIB_RGB_COLORS, SRCCOPY);
  Info d32 = header(2, -1, 32);
  // As a DWORD a 32-bit pixel is 0x00RRGGBB, so 0xFF is blue here, whereas in a COLORREF it would
  // be red.
  const DWORD px32[2] = {0x000000FF, 0x0000FF00};
  StretchDIBits(m.dc, 0, 2, 2, 1, 0, 0, 2, 1, px32, d32.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rb", "gr", "bg"}));
}

TEST(GdiDib, StretchingPicksTheNearestPixelAndNegativeSizesMirror) {
  Info info = header(2, -1, 24);
  const BYTE bits[8] = {0, 0, 255, 255, 0, 0, 0, 0}; // red, blue
  MemDc m(4, 3);
  StretchDIBits(m.dc, 0, 0, 4, 2, 0, 0, 2, 1, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
  // The rectangle starts at x = 4 and runs left over x 3 to 0, so the source's first pixel, red,
  // lands on the right.
  StretchDIBits(m.dc, 4, 2, -4, 1, 0, 0, 2, 1, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"rrbb", "rrbb", "bbrr"}));
}

TEST(GdiDib, ABottomUpSourceRectangleIsMeasuredFromTheLastRow) {
  Info info = header(1, 3, 24); // stored rows: blue (bottom), green, red (top)
  const BYTE bits[12] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
  MemDc m(1, 2);
  // Source y = 0 with height 2 selects the two lowest rows, green above blue. Counting from the
  // top would show red above green instead.
  StretchDIBits(m.dc, 0, 0, 1, 2, 0, 0, 1, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.grid(kNames), rows({"g", "b"}));
}

TEST(GdiDib, StretchDibitsTakesAnyRasterOperation) {
  Info info = header(1, -1, 24);
  const BYTE bits[4] = {0xCC, 0xCC, 0xCC, 0};
  MemDc m(1, 1, RGB(0xAA, 0xAA, 0xAA));
  // SRCINVERT is XOR: 0xCC ^ 0xAA = 0x66, which neither a plain copy nor an untouched pixel would
  // give.
  StretchDIBits(m.dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, info.get(), DIB_RGB_COLORS, SRCINVERT);
  EXPECT_EQ(m.at(0, 0), RGB(0x66, 0x66, 0x66));
}

TEST(GdiDib, SetDibitsFillsABitmapAndGetDibitsDescribesIt) {
  HDC dc = CreateCompatibleDC(nullptr);
  MemDc screenLike(1, 1);
  // The bitmap is made compatible with screenLike's DC, because a fresh memory DC holds a
  // monochrome bitmap and would yield a monochrome one.
  HBITMAP bm = CreateCompatibleBitmap(screenLike.dc, 3, 2);
  Info info = header(3, 2, 8);
  info.table[0] = RGBQUAD{0, 0, 255, 0};
  info.table[1] = RGBQUAD{255, 0, 0, 0};
  info.h.biClrUsed = 2;
  const BYTE rows8[8] = {1, 1, 0, 0, 0, 1, 0, 0};
  // SetDIBits runs while bm is not selected into a DC, as GDI requires; it is selected only
  // afterwards, for the BitBlt.
  EXPECT_EQ(SetDIBits(dc, bm, 0, 2, rows8, info.get(), DIB_RGB_COLORS), 2);
  HGDIOBJ old = SelectObject(dc, bm);
  MemDc out(3, 2);
  BitBlt(out.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.grid(kNames), rows({"rbr", "bbr"}));
  // A zero bit count together with null bits asks GetDIBits to describe the bitmap in the header
  // and copy no pixels.
  Info ask = header(0, 0, 0);
  EXPECT_NE(GetDIBits(dc, bm, 0, 2, nullptr, ask.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(ask.h.biWidth, 3);
  EXPECT_EQ(ask.h.biHeight, 2);
  EXPECT_EQ(ask.h.biBitCount, 32);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(GdiDib, PartialReadsCountScanLinesFromTheBottom) {
  MemDc src(2, 3);
  SetPixel(src.dc, 0, 0, kRed);   // top row
  SetPixel(src.dc, 0, 2, kGreen); // bottom row
  Info info = header(2, 3, 32);
  std::uint32_t rows2[4] = {};
  EXPECT_EQ(GetDIBits(src.dc, src.bm, 1, 5, rows2, info.get(), DIB_RGB_COLORS),
            2);                   // lines 1 and 2 exist
  EXPECT_EQ(rows2[0], 0xFFFFFFu); // line 1: the middle row
  EXPECT_EQ(rows2[2], 0xFF0000u); // line 2: the top row
  EXPECT_EQ(GetDIBits(src.dc, src.bm, 3, 1, rows2, info.get(), DIB_RGB_COLORS), 0);
}

TEST(GdiDib, MonochromeBitmapsReadBackAsOneBitRows) {
  const BYTE bits[] = {0xB0, 0}; // 1011
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC dc = CreateCompatibleDC(nullptr);
  Info info = header(4, 1, 1);
  // The filler differs from the expected bytes, so the zero in out[1] proves that the call wrote
  // it.
  BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(GetDIBits(dc, mono, 0, 1, out, info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(out[0], 0xB0);
  EXPECT_EQ(out[1], 0);
  // GetDIBits also fills in the colour table; a set bit means white.
  EXPECT_EQ(info.table[1].rgbRed, 255);
  DeleteDC(dc);
  DeleteObject(mono);
}

TEST(GdiDib, HostileHeadersAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(Info&);
  };
  const Case cases[] = {
      {"short header", [](Info& i) { i.h.biSize = 12; }},
      {"huge header", [](Info& i) { i.h.biSize = 1u << 30; }},
      {"zero width", [](Info& i) { i.h.biWidth = 0; }},
      {"negative width", [](Info& i) { i.h.biWidth = -4; }},
      {"huge width", [](Info& i) { i.h.biWidth = 1 << 20; }},
      {"zero height", [](Info& i) { i.h.biHeight = 0; }},
      {"huge height", [](Info& i) { i.h.biHeight = -(1 << 20); }},
      {"two planes", [](Info& i) { i.h.biPlanes = 2; }},
      {"odd depth", [](Info& i) { i.h.biBitCount = 7; }},
      {"run-length", [](Info& i) { i.h.biCompression = 1; }},
      {"too many colours", [](Info& i) { i.h.biClrUsed = 257; }},
      {"bit fields on 8 bits", [](Info& i) { i.h.biCompression = BI_BITFIELDS; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a valid header and spoils one field, so a refusal can only come from
    // that field.
    Info info = header(2, 2, 8);
    c.spoil(info);
    std::vector<BYTE> bits(64, 1);
    MemDc m(2, 2);
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), info.get(), DIB_RGB_COLORS,
                            SRCCOPY),
              0)
        << c.what;
    // The table is all black, so even one drawn pixel would lower the count of white ones.
    EXPECT_EQ(m.count(RGB(255, 255, 255)), 4) << c.what;
    HBITMAP bm = CreateCompatibleBitmap(m.dc, 2, 2);
    EXPECT_EQ(SetDIBits(m.dc, bm, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 0) << c.what;
    DeleteObject(bm);
  }
  Info gaps = header(2, 2, 32, BI_BITFIELDS);
  // 0xF0F000 has bits 12 to 15 and 20 to 23 set, with clear bits between them.
  const DWORD masks[3] = {0xF0F000, 0x0000FF00, 0xFF}; // a field with a hole
  std::memcpy(gaps.table, masks, sizeof masks);
  std::vector<BYTE> bits(64, 1);
  MemDc m(2, 2);
  EXPECT_EQ(
      StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), gaps.get(), DIB_RGB_COLORS, SRCCOPY),
      0);
  // This header is valid, which leaves the zero width, the null bits and the null DC as the only
  // reasons for the refusals below.
  Info ok = header(2, 2, 8);
  EXPECT_EQ(
      StretchDIBits(m.dc, 0, 0, 0, 2, 0, 0, 2, 2, bits.data(), ok.get(), DIB_RGB_COLORS, SRCCOPY),
      0);
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, ok.get(), DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), ok.get(), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
}

// ---- Pillow as the judge of the byte layout --------------------------------

std::string tempPath(const char* name) {
  // The process id keeps test processes that run at the same time from sharing a file.
  return ::testing::TempDir() + "bivista_gdi_" + std::to_string(::getpid()) + "_" + name;
}

// Returns what the command printed, or an empty string if it could not start. A non-zero exit
// status fails the test but still returns the output, so the caller's comparison shows it too.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

void put32(std::vector<BYTE>& v, std::size_t at, DWORD x) {
  // Copying bytes works at unaligned offsets such as 2. The value lands in host byte order, which
  // matches BMP only on a little-endian machine, and at + 4 must lie within v.
  std::memcpy(&v[at], &x, 4);
}

TEST(GdiDib, PillowReadsAFileMadeFromGetDibits) {
  MemDc src(5, 4);
  drawSample(src.dc);
  Info info = header(5, 4, 24);
  std::vector<BYTE> bits(16 * 4);
  GetDIBits(src.dc, src.bm, 0, 4, bits.data(), info.get(), DIB_RGB_COLORS);
  std::vector<BYTE> file(14 + 40);
  file[0] = 'B';
  file[1] = 'M';
  put32(file, 2, static_cast<DWORD>(file.size() + bits.size()));
  // Pixels start right after the 14-byte file header and 40-byte info header, as 24-bit rows need
  // no table.
  put32(file, 10, 54);
  std::memcpy(&file[14], &info.h, 40);
  file.insert(file.end(), bits.begin(), bits.end());
  std::string path = tempPath("out.bmp");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Python opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), file.size());
  std::string got = run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                        "Image.open(sys.argv[1]).convert('RGB'); "
                        "print(' '.join('%02x%02x%02x' % p for p in im.getdata()))\" " +
                        path);
  std::remove(path.c_str());
  std::string want;
  for (std::uint32_t p : src.pixels()) {
    char s[8];
    std::snprintf(s, sizeof s, "%06x", p);
    want += (want.empty() ? "" : " ") + std::string(s);
  }
  EXPECT_EQ(got, want + "\n");
}

TEST(GdiDib, StretchDibitsShowsFilesWrittenByPillow) {
  // Pillow writes each depth its own way: RGB as 24 bits, P as 8 bits with a
  // table, 1 as one bit a pixel.
  for (const char* mode : {"RGB", "P", "1"}) {
    std::string path = tempPath((std::string("in_") + mode + ".bmp").c_str());
    // Python saves the converted image and prints that same image's pixels, so any colours lost to
    // mode P or 1 are lost on both sides. The width of 7 leaves padding in the rows at all three
    // depths.
    std::string pixels = run(
        std::string("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                    "im = Image.new('RGB', (7, 3)); "
                    "im.putdata([((x * 40) % 256, (y * 90) % 256, ((x + y) * 70) % 256) "
                    "for y in range(3) for x in range(7)]); "
                    "im = im.convert(sys.argv[2]) if sys.argv[2] != 'RGB' else im; "
                    "im.save(sys.argv[1]); "
                    "print(' '.join('%02x%02x%02x' % p for p in im.convert('RGB').getdata()))\" ") +
        path + " " + mode);
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_GT(file.size(), 54u) << mode;
    DWORD off;
    // The pixel offset is read from the file because it moves with the table: 54 with none, 62
    // with two entries.
    std::memcpy(&off, &file[10], 4);
    ASSERT_LT(off, file.size()) << mode;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&file[14]);
    MemDc m(7, 3);
    EXPECT_EQ(
        StretchDIBits(m.dc, 0, 0, 7, 3, 0, 0, 7, 3, &file[off], info, DIB_RGB_COLORS, SRCCOPY), 3)
        << mode;
    std::string got;
    for (std::uint32_t p : m.pixels()) {
      char s[8];
      std::snprintf(s, sizeof s, "%06x", p);
      got += (got.empty() ? "" : " ") + std::string(s);
    }
    EXPECT_EQ(got + "\n", pixels) << mode;
  }
}

} // namespace
