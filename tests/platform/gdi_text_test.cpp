// Fonts and text: the face-name table, metrics and extents from the font's
// own units (judged by fontTools reading the same files), glyph images
// (judged by Pillow's FreeType rendering), alignment, opaque boxes,
// escapement, underline and strike-out.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/gdi_fixture.h"

using gdit::MemDc;

namespace {

// Checks font metrics, text extents and drawn glyphs against answers computed outside the code
// under test. Python one-liners run through a shell supply them: raw font units, which two scaling
// helpers turn into expected pixels, or a finished monochrome picture of one glyph. Drawing tests
// write black text into a small memory DC, crop the ink to its bounding box and compare shape and
// position with a reference. A test that selects its own font puts another back before deleting
// it, because a GDI object must not be deleted while a DC still holds it.
const std::string kDir = "/usr/share/fonts/truetype/dejavu/";

// Reads the pipe until fread returns 0. If the pipe can't be opened, the result is empty and no
// failure is recorded here; a nonzero exit status records one but still returns what was read, so
// callers have to check the content.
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

// What fontTools reads from a font file: units per em, the Windows ascent
// and descent, the average width, and the advance of each byte of `text`.
struct Units {
  long upem = 0, winAscent = 0, winDescent = 0, avg = 0;
  std::vector<long> advances;
};

// Passes the text as hex so that quotes, braces and control bytes survive the shell. Python looks
// each byte up as a code point, which works because Latin-1 equals the first 256 Unicode code
// points, and takes the advance of .notdef where the font has no mapping. If the command prints
// nothing, upem stays 0 and advances stays empty.
Units unitsOf(const std::string& file, const std::string& text) {
  std::string hex;
  // A signed char holding 0xe9 would widen to a negative int and print as ffffffe9. The 02 in the
  // format keeps 0x01 at two digits, which bytes.fromhex needs.
  for (unsigned char c : text) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  std::string out = run(
      "/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; f = "
      "TTFont(sys.argv[1]); "
      "cmap = f.getBestCmap(); hm = f['hmtx']; os2 = f['OS/2']; "
      "adv = [hm[cmap.get(b, '.notdef')][0] for b in bytes.fromhex(sys.argv[2])]; "
      "print(f['head'].unitsPerEm, os2.usWinAscent, os2.usWinDescent, os2.xAvgCharWidth, *adv)\" " +
      file + " '" + hex + "'");
  std::istringstream in(out);
  Units u;
  in >> u.upem >> u.winAscent >> u.winDescent >> u.avg;
  long a;
  while (in >> a)
    u.advances.push_back(a);
  return u;
}

// Rounds v * em / upem to the nearest pixel, halves upwards. With em 13 and upem 2048, v = 1000
// gives 28048 / 4096 = 6 (from 6.35) and v = 1024 gives 28672 / 4096 = 7 (from 6.5).
long roundScale(long v, long em, long upem) {
  return (2 * v * em + upem) / (2 * upem);
}
// Rounds up, so a partly used pixel row counts in full: v = 1000, em 13, upem 2048 gives 15047 /
// 2048 = 7, while the exact multiple v = 2048 stays at 13.
long ceilScale(long v, long em, long upem) {
  return (v * em + upem - 1) / upem;
}

struct FontCase {
  const char* face;
  int weight;
  bool italic;
  int height;
  const char* file;
};

class GdiFontTable : public ::testing::TestWithParam<FontCase> {};

TEST_P(GdiFontTable, FaceNamesMapOntoDejaVuWithMetricsFromFontUnits) {
  const FontCase& c = GetParam();
  const std::string text =
      "Hello, World! \xe9\xe7\xe3 0123 {|} \x01"; // Latin-1 bytes, one the fonts lack
  Units u = unitsOf(kDir + c.file, text);
  ASSERT_GT(u.upem, 0) << c.file;
  ASSERT_EQ(u.advances.size(), text.size());
  HFONT f = CreateFontA(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        0, 0, 0, c.face);
  ASSERT_NE(f, nullptr);
  MemDc m(2, 2);
  HGDIOBJ old = SelectObject(m.dc, f);
  long cell = u.winAscent + u.winDescent;
  // A negative height is the em itself. A positive one is the whole cell, so the em is scaled back
  // from it and rounded to nearest: height 19 with 2048 units per em and a cell of 2384 units
  // gives (38912 + 1192) / 2384 = 16.
  long em = c.height < 0 ? -c.height : (c.height * u.upem + cell / 2) / cell;
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(m.dc, &tm));
  EXPECT_EQ(tm.tmAscent, ceilScale(u.winAscent, em, u.upem)) << c.face;
  EXPECT_EQ(tm.tmDescent, ceilScale(u.winDescent, em, u.upem)) << c.face;
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - em);
  EXPECT_EQ(tm.tmAveCharWidth, roundScale(u.avg, em, u.upem)) << c.face;
  // The metrics report the weight of the face picked, not the number requested: FW_HEAVY comes
  // back as FW_BOLD.
  EXPECT_EQ(tm.tmWeight, c.weight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL);
  EXPECT_EQ(tm.tmItalic != 0, c.italic);
  // Each advance is rounded before it is added; rounding the total instead could give another
  // width.
  long cx = 0;
  for (long a : u.advances)
    cx += roundScale(a, em, u.upem);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(m.dc, text.data(), static_cast<int>(text.size()), &size));
  EXPECT_EQ(size.cx, cx) << c.face;
  EXPECT_EQ(size.cy, tm.tmHeight);
  SelectObject(m.dc, old);
  DeleteObject(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GdiFontTable,
    ::testing::Values(FontCase{"Arial", FW_NORMAL, false, -13, "DejaVuSans.ttf"},
                      FontCase{"System", FW_BOLD, false, -12, "DejaVuSans-Bold.ttf"},
                      FontCase{"MS Sans Serif", FW_NORMAL, true, -11, "DejaVuSans-Oblique.ttf"},
                      FontCase{"some unknown face", FW_HEAVY, true, -16,
                               "DejaVuSans-BoldOblique.ttf"},
                      FontCase{"Courier New", FW_NORMAL, false, -13, "DejaVuSansMono.ttf"},
                      FontCase{"courier", FW_BOLD, true, -20, "DejaVuSansMono-BoldOblique.ttf"},
                      FontCase{"Times New Roman", FW_NORMAL, false, 19, "DejaVuSerif.ttf"},
                      FontCase{"Times", FW_SEMIBOLD, true, -14, "DejaVuSerif-BoldItalic.ttf"},
                      FontCase{"Times", FW_NORMAL, true, -9, "DejaVuSerif-Italic.ttf"}));

TEST(GdiText, ExtentsAreSumsOfWholePixelAdvances) {
  HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  MemDc m(2, 2);
  HGDIOBJ old = SelectObject(m.dc, f);
  SIZE whole{}, a{}, b{}, none{};
  GetTextExtentPoint32A(m.dc, "Hello World", 11, &whole);
  GetTextExtentPoint32A(m.dc, "Hello", 5, &a);
  GetTextExtentPoint32A(m.dc, " World", 6, &b);
  // Holds only if characters are measured independently, with no kerning across the split.
  EXPECT_EQ(whole.cx, a.cx + b.cx);
  EXPECT_EQ(whole.cx, 64); // from font units; hinted advances would give 65
  EXPECT_TRUE(GetTextExtentPoint32A(m.dc, "", 0, &none));
  EXPECT_EQ(none.cx, 0);
  EXPECT_FALSE(GetTextExtentPoint32A(m.dc, "x", -1, &none));
  EXPECT_FALSE(GetTextExtentPoint32A(m.dc, nullptr, 3, &none));
  SelectObject(m.dc, old);
  DeleteObject(f);
}

TEST(GdiText, ANewDcHasTheSystemFont) {
  MemDc m(2, 2);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(m.dc, &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_GT(tm.tmHeight, 10);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  HFONT mono = CreateFontA(-13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  SelectObject(m.dc, mono);
  GetTextMetricsA(m.dc, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // the bit means variable pitch
  EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(mono);
}

// The black pixels of a DC cropped to their bounding box, as text rows.
struct Ink {
  // All four edges are inclusive, so right and bottom at -1 describe an empty box.
  int left = 0, top = 0, right = -1, bottom = -1;
  std::string rows;
};

// The first pass finds the box, the second prints it. With no matching pixel, top stays at the
// height and bottom at -1, so the second loop doesn't run and rows is empty.
Ink inkOf(const MemDc& m, COLORREF ink = RGB(0, 0, 0)) {
  Ink r;
  r.left = m.w;
  r.top = m.h;
  std::vector<std::uint32_t> px = m.pixels();
  auto is = [&](int x, int y) {
    // Pixels hold red in bits 16 to 23, a COLORREF in its low byte, so the channels are
    // reassembled before comparing.
    std::uint32_t p = px[static_cast<std::size_t>(y) * m.w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == ink;
  };
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (is(x, y)) {
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
      }
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x)
      r.rows += is(x, y) ? '#' : '.';
    r.rows += '\n';
  }
  return r;
}

// Both pictures are cropped to their ink, so only the shape counts and differing text origins
// don't matter. Image mode '1' and fontmode '1' keep antialiasing out of the reference.
TEST(GdiText, GlyphsAreFreeTypesMonochromeImages) {
  struct Case {
    const char* face;
    const char* file;
    int em;
    char ch;
  };
  const Case cases[] = {{"Arial", "DejaVuSans.ttf", 13, 'A'},
                        {"Arial", "DejaVuSans.ttf", 13, 'g'},
                        {"Courier New", "DejaVuSansMono.ttf", 16, '@'},
                        {"Times New Roman", "DejaVuSerif.ttf", 20, 'W'}};
  for (const Case& c : cases) {
    std::string want =
        run(std::string(
                "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageDraw, ImageFont; "
                "f = ImageFont.truetype(sys.argv[1], int(sys.argv[2])); "
                "im = Image.new('1', (80, 80), 0); d = ImageDraw.Draw(im); d.fontmode = '1'; "
                "d.text((20, 20), sys.argv[3], font=f, fill=1); im = im.crop(im.getbbox()); "
                "w, h = im.size; px = im.load(); "
                "print(''.join(''.join('#' if px[x, y] else '.' for x in range(w)) + chr(10) "
                "for y in range(h)), end='')\" ") +
            kDir + c.file + " " + std::to_string(c.em) + " '" + c.ch + "'");
    HFONT f = CreateFontA(-c.em, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.face);
    MemDc m(60, 60);
    HGDIOBJ old = SelectObject(m.dc, f);
    SetBkMode(m.dc, TRANSPARENT);
    TextOutA(m.dc, 20, 20, &c.ch, 1);
    EXPECT_EQ(inkOf(m).rows, want) << c.face << " " << c.ch;
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
}

// A left-top drawing of the same string is the reference. Each other alignment must give the
// identical picture, shifted by a distance worked out from the measured extent and metrics; the
// ink's own offset from the reference point cancels out.
TEST(GdiText, AlignmentMovesTheTextAroundTheReferencePoint) {
  HFONT f = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SIZE size{};
  TEXTMETRICA tm{};
  Ink base;
  {
    MemDc m(120, 80);
    SelectObject(m.dc, f);
    GetTextExtentPoint32A(m.dc, "Hxg", 3, &size);
    GetTextMetricsA(m.dc, &tm);
    SetBkMode(m.dc, TRANSPARENT);
    TextOutA(m.dc, 40, 30, "Hxg", 3);
    base = inkOf(m);
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  }
  struct Case {
    UINT align;
    int dx, dy;
  };
  const Case cases[] = {{TA_RIGHT | TA_TOP, -size.cx, 0},
                        {TA_CENTER | TA_TOP, -(size.cx / 2), 0},
                        {TA_LEFT | TA_BASELINE, 0, -tm.tmAscent},
                        {TA_LEFT | TA_BOTTOM, 0, -tm.tmHeight},
                        {TA_CENTER | TA_BASELINE, -(size.cx / 2), -tm.tmAscent}};
  for (const Case& c : cases) {
    MemDc m(120, 80);
    SelectObject(m.dc, f);
    SetBkMode(m.dc, TRANSPARENT);
    EXPECT_EQ(SetTextAlign(m.dc, c.align), static_cast<UINT>(TA_LEFT | TA_TOP));
    TextOutA(m.dc, 40, 30, "Hxg", 3);
    Ink got = inkOf(m);
    EXPECT_EQ(got.rows, base.rows) << c.align;
    EXPECT_EQ(got.left - base.left, c.dx) << c.align;
    EXPECT_EQ(got.top - base.top, c.dy) << c.align;
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(f);
}

TEST(GdiText, OpaqueTextFillsTheCellBoxAndIgnoresTheMixMode) {
  HFONT f = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  MemDc m(80, 30);
  SelectObject(m.dc, f);
  SetBkColor(m.dc, RGB(255, 0, 0));
  SetROP2(m.dc, R2_XORPEN); // would turn black text on white into white
  TextOutA(m.dc, 5, 4, "Mix", 3);
  SIZE size{};
  GetTextExtentPoint32A(m.dc, "Mix", 3, &size);
  Ink box = inkOf(m, RGB(255, 0, 0));
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 5 + size.cx - 1);
  EXPECT_EQ(box.bottom, 4 + size.cy - 1);
  int ink = m.count(RGB(0, 0, 0)), red = m.count(RGB(255, 0, 0));
  EXPECT_GT(ink, 20);
  // Each pixel of the cell has to be pure text or pure background colour; a blended edge pixel
  // would leave the sum short.
  EXPECT_EQ(ink + red, size.cx * size.cy);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, EscapementTurnsTheBaseline) {
  // Escapement and orientation count tenths of a degree anticlockwise, so 900 is a quarter turn.
  HFONT up = CreateFontA(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  MemDc m(60, 100);
  SelectObject(m.dc, up);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextAlign(m.dc, TA_BASELINE);
  TextOutA(m.dc, 30, 90, "Rotated", 7);
  SIZE size{};
  GetTextExtentPoint32A(m.dc, "Rotated", 7, &size);
  Ink got = inkOf(m);
  EXPECT_GT(got.bottom - got.top, 2 * (got.right - got.left)); // tall and narrow
  EXPECT_LE(got.bottom, 90);                                   // running upwards from the point
  // The extent is still measured along the baseline, so cx now spans rows. Ink need not reach the
  // extent's ends exactly, which the tolerance of 3 absorbs.
  EXPECT_NEAR(90 - got.top, size.cx, 3);
  EXPECT_LE(got.right, 30); // ascenders point to the left
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(up);
}

TEST(GdiText, UnderlineAndStrikeOutRunAcrossTheExtent) {
  HFONT plain = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT under = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 1, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT strike = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 1, 0, 0, 0, 0, 0, "Arial");
  auto draw = [](HFONT f, MemDc& m) {
    SelectObject(m.dc, f);
    SetBkMode(m.dc, TRANSPARENT);
    SetTextAlign(m.dc, TA_BASELINE);
    TextOutA(m.dc, 10, 30, "ii ii", 5);
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  };
  MemDc a(90, 40), b(90, 40), c(90, 40);
  draw(plain, a);
  draw(under, b);
  draw(strike, c);
  SIZE size{};
  SelectObject(a.dc, plain);
  GetTextExtentPoint32A(a.dc, "ii ii", 5, &size);
  SelectObject(a.dc, GetStockObject(SYSTEM_FONT));
  // Returns the first row in [y0, y1) that is black over the whole extent, or -1. The gaps in "ii
  // ii" keep the glyphs alone from filling a row, so a hit has to be the line. It reads size by
  // reference, so the extent must be measured before the first call.
  auto fullRow = [&](const MemDc& m, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      bool full = true;
      for (int x = 10; x < 10 + size.cx; ++x)
        full = full && m.at(x, y) == RGB(0, 0, 0);
      if (full) return y;
    }
    return -1;
  };
  EXPECT_EQ(fullRow(a, 0, 40), -1);
  int u = fullRow(b, 30, 40), s = fullRow(c, 15, 30);
  EXPECT_GT(u, 30); // below the baseline
  EXPECT_GT(s, 18); // above it, about half an x-height up
  EXPECT_LT(s, 30);
  EXPECT_EQ(b.at(10 + size.cx, u), RGB(255, 255, 255)); // no further than the extent
  DeleteObject(plain);
  DeleteObject(under);
  DeleteObject(strike);
}

TEST(GdiText, TextOutRefusesBadArgumentsAndUpdatesTheCurrentPositionWhenAsked) {
  MemDc m(60, 30);
  EXPECT_FALSE(TextOutA(m.dc, 0, 0, nullptr, 2));
  EXPECT_FALSE(TextOutA(m.dc, 0, 0, "x", -1));
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
  EXPECT_TRUE(TextOutA(m.dc, 0, 0, "", 0));
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveToEx(m.dc, 3, 2, nullptr);
  SIZE size{};
  GetTextExtentPoint32A(m.dc, "ab", 2, &size);
  // With TA_UPDATECP these coordinates are ignored. Row 50 lies outside the 30-row bitmap, so the
  // ink counted at the end can only come from drawing at (3, 2).
  TextOutA(m.dc, 50, 50, "ab", 2);
  POINT cur{};
  // MoveToEx hands back the previous position, which is how the advance is read.
  MoveToEx(m.dc, 0, 0, &cur);
  EXPECT_EQ(cur.x, 3 + size.cx);
  EXPECT_EQ(cur.y, 2);
  EXPECT_GT(m.count(RGB(0, 0, 0)), 5); // drawn at the current position, inside the DC
}

} // namespace
