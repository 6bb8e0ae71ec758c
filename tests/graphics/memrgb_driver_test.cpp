// The memory RGB driver: creation strings, planes and attributes, write
// modes, clipping, span hooks, image puts with zoom, read-back, server
// images and scrolling.
#include "platform/testing.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "memrgb_canvas.h"

namespace {

// Owns a canvas for tests without the fixture. The destructor also runs when an ASSERT leaves the
// test early, and the null check covers a refused creation.
struct Created {
  RzCanvas* canvas;
  ~Created() {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
};

TEST(MemRgbCreate, NullPlanesGiveWhitePlanesAndDefaultResolution) {
  Created c{rzCreateCanvas(rzContextImageRGB(), (void*)"100x50 (nil) (nil) (nil)")};
  ASSERT_NE(c.canvas, nullptr);
  ASSERT_EQ(rzActivate(c.canvas), 0);
  int w = 0, h = 0;
  double wmm = 0, hmm = 0;
  rzGetCanvasSize(&w, &h, &wmm, &hmm);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  // 26.455 mm for 100 pixels is about 3.78 pixels per mm, the resolution used when the text has no
  // -r option. The 50 rows give half of that.
  EXPECT_NEAR(wmm, 26.455, 0.01);
  EXPECT_NEAR(hmm, 13.228, 0.01);
  EXPECT_EQ(c.canvas->record->bpp, 24);
  EXPECT_EQ(c.canvas->record->invertY, 0);
  unsigned char* planes[3] = {rzirgbRedPlane(c.canvas), rzirgbGreenPlane(c.canvas),
                              rzirgbBluePlane(c.canvas)};
  for (unsigned char* p : planes) {
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100 * 50; i++)
      ASSERT_EQ(p[i], 255);
  }
}

TEST(MemRgbCreate, ResolutionOption) {
  Created c{rzCreateCanvas(rzContextImageRGB(), (void*)"100x50 (nil) (nil) (nil) -r 10")};
  ASSERT_NE(c.canvas, nullptr);
  // The option counts pixels per mm: 100 / 10 = 10 mm wide and 50 / 10 = 5 mm high.
  EXPECT_NEAR(c.canvas->record->xRes, 10.0, 1e-6);
  EXPECT_NEAR(c.canvas->record->widthMM, 10.0, 1e-6);
  EXPECT_NEAR(c.canvas->record->heightMM, 5.0, 1e-6);
}

TEST(MemRgbCreate, NullPointerTextRoundTrips) {
  char text[100];
  // How %p prints a null pointer depends on the C library, so the text is made with snprintf as
  // callers do, and the driver has to understand the result.
  snprintf(text, sizeof text, "%dx%d %p %p %p", 8, 4, (void*)nullptr, (void*)nullptr,
           (void*)nullptr);
  Created c{rzCreateCanvas(rzContextImageRGB(), text)};
  ASSERT_NE(c.canvas, nullptr);
  EXPECT_NE(rzirgbRedPlane(c.canvas), nullptr);
}

TEST(MemRgbCreate, TwoOfThreePlanesAreIgnored) {
  std::vector<unsigned char> r(16, 7), g(16, 7);
  char text[100];
  snprintf(text, sizeof text, "4x4 %p %p", (void*)r.data(), (void*)g.data());
  Created c{rzCreateCanvas(rzContextImageRGB(), text)};
  ASSERT_NE(c.canvas, nullptr);
  // Caller planes count only as a full set of three. With two, the driver makes its own white
  // planes, so 255 is found where the caller's bytes hold 7.
  EXPECT_NE(rzirgbRedPlane(c.canvas), r.data());
  EXPECT_NE(rzirgbGreenPlane(c.canvas), g.data());
  EXPECT_EQ(rzirgbRedPlane(c.canvas)[0], 255);
}

TEST(MemRgbCreate, RefusedSizes) {
  // Zero, missing, negative and unreadable sizes are refused, and so are products too large to
  // allocate: 100000 x 100000 is 10^10 pixels, and 2147483647 x 2 overflows a 32-bit int.
  const char* cases[] = {
      "0x50 (nil) (nil) (nil)",          "50x0",        "-3x10", "10x-3", "", "x", "abc",
      "100000x100000 (nil) (nil) (nil)", "2147483647x2"};
  for (const char* text : cases) {
    RzCanvas* c = rzCreateCanvas(rzContextImageRGB(), (void*)text);
    EXPECT_EQ(c, nullptr) << text;
    if (c) rzKillCanvas(c);
  }
  EXPECT_EQ(rzCreateCanvas(rzContextImageRGB(), nullptr), nullptr);
}

// An empty subclass, which gives these tests their own suite name.
class MemRgb : public MemRgbCanvas {};

TEST_F(MemRgb, CallerPlanesAreUsedAndAttributesNameThem) {
  open(6, 4);
  EXPECT_EQ(rzirgbRedPlane(canvas), red.data());
  EXPECT_EQ((unsigned char*)rzGetAttribute("REDIMAGE"), red.data());
  EXPECT_EQ((unsigned char*)rzGetAttribute("GREENIMAGE"), rzirgbGreenPlane(canvas));
  EXPECT_EQ((unsigned char*)rzGetAttribute("BLUEIMAGE"), blue.data());
  rzForeground(0x123456);
  // rzPixel paints with the colour passed to it, not with the foreground set just before.
  rzPixel(2, 1, 0x102030);
  EXPECT_EQ(at(2, 1), 0x102030);
  EXPECT_EQ(rzirgbRedPlane(nullptr), nullptr);
}

TEST_F(MemRgb, ClearFillsWithBackgroundIgnoringClipAndMode) {
  open(5, 5);
  rzBackground(0x0A0B0C);
  rzClipArea(1, 2, 1, 2);
  rzClip(RZ_CLIP_AREA);
  rzWriteMode(RZ_WRITE_XOR);
  // If the mode applied, white xor 0x0A0B0C would leave 0xF5F4F3, and if the clip applied only
  // four pixels would change. Clearing must bypass both.
  rzClear();
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++)
      ASSERT_EQ(at(x, y), 0x0A0B0C);
}

TEST_F(MemRgb, WriteModes) {
  open(1, 1);
  // d is the byte already there and s the one drawn. Mode 0 replaces, mode 1 gives 0x5A ^ 0x0F =
  // 0x55, and mode 2 inverts that to 0xAA. Modes 3 and -1 must leave the destination as it was.
  struct Case {
    int mode;
    unsigned char d, s, expected;
  } cases[] = {{0, 0x5A, 0x0F, 0x0F}, {1, 0x5A, 0x0F, 0x55}, {2, 0x5A, 0x0F, 0xAA},
               {1, 0x5A, 0x00, 0x5A}, {2, 0xFF, 0xFF, 0xFF}, {3, 0x5A, 0x0F, 0x5A},
               {-1, 0x5A, 0x0F, 0x5A}};
  for (const Case& c : cases) {
    red[0] = green[0] = blue[0] = c.d;
    rzWriteMode(c.mode);
    rzPixel(0, 0, ((long)c.s << 16) | ((long)c.s << 8) | c.s);
    EXPECT_EQ(red[0], c.expected) << c.mode;
    EXPECT_EQ(blue[0], c.expected) << c.mode;
  }
}

TEST_F(MemRgb, NotXorTwiceRestores) {
  open(8, 8);
  for (int i = 0; i < 64; i++)
    red[i] = green[i] = blue[i] = (unsigned char)(i * 37);
  const std::vector<unsigned char> before = red;
  rzWriteMode(RZ_WRITE_NOT_XOR);
  rzForeground(0x00C0FF);
  // Not-xor with the same colour undoes itself. The foreground's red byte is 0, so each stroke
  // inverts red: 37 becomes 218, then 37 again. Where line and box overlap, a pixel is hit twice
  // per pass, still an even number in total.
  for (int k = 0; k < 2; k++) {
    rzBox(1, 6, 1, 6);
    rzLine(0, 0, 7, 5);
  }
  EXPECT_EQ(red, before);
}

TEST_F(MemRgb, ClipRectangleCutsPixelsAndBoxes) {
  open(10, 10);
  rzForeground(0);
  rzClipArea(2, 5, 3, 6);
  rzClip(RZ_CLIP_AREA);
  rzBox(0, 9, 0, 9);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
      ASSERT_EQ(painted(x, y), x >= 2 && x <= 5 && y >= 3 && y <= 6) << x << "," << y;
  // The same element count fits the vectors' present storage, so the canvas, which works on raw
  // pointers to it, goes on seeing these planes.
  reset();
  rzClip(RZ_CLIP_OFF);
  rzPixel(9, 9, 0);
  EXPECT_TRUE(painted(9, 9));
  int x0, x1, y0, y1;
  rzClipArea(-5, 50, -5, 50); // clamped to the canvas
  rzGetClipArea(&x0, &x1, &y0, &y1);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x1, 9);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, 9);
}

TEST_F(MemRgb, StippleAndHatchOpacity) {
  open(16, 2);
  const unsigned char stipple[4] = {1, 0, 0, 1};
  rzStipple(4, 1, stipple);
  rzInteriorStyle(RZ_INTERIOR_STIPPLE);
  rzForeground(0);
  rzBackground(0xFF0000);
  rzBackOpacity(RZ_TRANSPARENT);
  rzBox(0, 7, 0, 0);
  // Each grid row takes 17 characters with its newline and the top row comes first, so offset 17
  // is row 0. The four-column stipple repeats: columns 0, 3, 4 and 7 are set.
  EXPECT_EQ(grid().substr(17, 16), "#..##..#........");
  rzBackOpacity(RZ_OPAQUE);
  rzBox(0, 7, 0, 0);
  // In opaque mode the stipple's zero cells take the background colour, but only inside the box,
  // so column 8 stays white.
  EXPECT_EQ(at(1, 0), 0xFF0000);
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_FALSE(painted(8, 0));
  // Hatch style 1 (0x10 rows): columns with x mod 8 == 3 only.
  reset();
  rzBackOpacity(RZ_TRANSPARENT);
  rzHatch(RZ_HATCH_VERTICAL);
  rzBox(0, 15, 0, 1);
  for (int x = 0; x < 16; x++)
    EXPECT_EQ(painted(x, 1), x % 8 == 3) << x;
}

TEST_F(MemRgb, PatternPhaseFollowsAbsoluteColumn) {
  open(12, 1);
  const long pattern[3] = {0x000001, 0x000002, 0x000003};
  rzPattern(3, 1, pattern);
  rzInteriorStyle(RZ_INTERIOR_PATTERN);
  rzBox(4, 6, 0, 0);
  rzBox(7, 8, 0, 0);
  // The pattern is anchored to the canvas and not to each box, so two adjoining boxes join without
  // a seam. Column 7 starts the second box yet takes pattern[7 % 3], which is entry 1.
  for (int x = 4; x <= 8; x++)
    EXPECT_EQ(at(x, 0), pattern[x % 3]) << x;
  EXPECT_FALSE(painted(3, 0));
}

// A test plane whose values climb by k per pixel and wrap at 256, so neighbouring pixels differ
// and a shifted copy is noticed.
std::vector<unsigned char> ramp(int w, int h, int k) {
  std::vector<unsigned char> v((size_t)w * h);
  for (int i = 0; i < w * h; i++)
    v[i] = (unsigned char)(i * k + 1);
  return v;
}

TEST_F(MemRgb, ZoomTakesCappedNearestColumns) {
  open(8, 4);
  std::vector<unsigned char> r = {10, 20}, g = {10, 20}, b = {10, 20};
  rzPutImageRectRGB(2, 1, r.data(), g.data(), b.data(), 0, 0, 4, 1, 0, 1, 0, 0);
  // Four targets over two columns give 10, 20, 20, 20. This is not the even two-and-two split that
  // rzZoomIndexTable makes, and the last target is held at the last column.
  EXPECT_EQ(red[0], 10);
  EXPECT_EQ(red[1], 20);
  EXPECT_EQ(red[2], 20);
  EXPECT_EQ(red[3], 20);
  EXPECT_EQ(red[4], 255);
  reset();
  std::vector<unsigned char> q = ramp(4, 4, 3);
  // A single source pixel, column 1 of row 1, is stretched over a 3 x 3 target. Its value is 5 * 3
  // + 1 = 16.
  rzPutImageRectRGB(4, 4, q.data(), q.data(), q.data(), 2, 1, 3, 3, 1, 1, 1, 1);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) {
      const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 3;
      ASSERT_EQ(red[y * 8 + x], inside ? q[1 * 4 + 1] : 255) << x << "," << y;
    }
}

TEST_F(MemRgb, UnzoomedPutMatchesPixelMappingUnderClip) {
  open(20, 15);
  std::vector<unsigned char> r = ramp(9, 7, 5), g = ramp(9, 7, 3), b = ramp(9, 7, 11);
  rzClipArea(3, 12, 2, 9);
  rzClip(RZ_CLIP_AREA);
  const int x = 1, y = 4, xmin = 2, xmax = 7, ymin = 1, ymax = 5;
  rzPutImageRectRGB(9, 7, r.data(), g.data(), b.data(), x, y, xmax - xmin + 1, ymax - ymin + 1,
                    xmin, xmax, ymin, ymax);
  for (int Y = 0; Y < 15; Y++)
    for (int X = 0; X < 20; X++) {
      const bool target = X >= x && X <= x + xmax - xmin && Y >= y && Y <= y + ymax - ymin;
      const bool clip = X >= 3 && X <= 12 && Y >= 2 && Y <= 9;
      // The source pixel behind canvas pixel (X, Y): for (3, 4) it is (1 + 0) * 9 + (2 + 2) = 13.
      // Outside the target s can be meaningless, so it is used as an index only after the target
      // and clip tests.
      const size_t s = (size_t)(ymin + Y - y) * 9 + (xmin + X - x);
      ASSERT_EQ(red[Y * 20 + X], target && clip ? r[s] : 255) << X << "," << Y;
      if (target && clip) {
        ASSERT_EQ(blue[Y * 20 + X], b[s]);
      }
    }
}

TEST_F(MemRgb, RgbaExtremesAndBlend) {
  open(4, 1);
  std::vector<unsigned char> r = {200, 200, 200, 200}, a0(4, 0), a255(4, 255), a128(4, 128);
  // The three puts build on each other: zero alpha must leave the white that the half-alpha step
  // mixes with, giving (200 * 128 + 255 * 127) / 255 = 227. Full alpha then yields 200 whatever
  // lies beneath.
  rzPutImageRectRGBA(4, 1, r.data(), r.data(), r.data(), a0.data(), 0, 0, 4, 1, 0, 3, 0, 0);
  EXPECT_EQ(red[0], 255);
  rzPutImageRectRGBA(4, 1, r.data(), r.data(), r.data(), a128.data(), 0, 0, 4, 1, 0, 3, 0, 0);
  EXPECT_EQ(red[0], (200 * 128 + 255 * 127) / 255);
  rzPutImageRectRGBA(4, 1, r.data(), r.data(), r.data(), a255.data(), 0, 0, 4, 1, 0, 3, 0, 0);
  EXPECT_EQ(red[3], 200);
}

TEST_F(MemRgb, MapPutUsesColourTable) {
  open(3, 1);
  const unsigned char index[3] = {2, 0, 1};
  const long colours[3] = {0x010203, 0x040506, 0x070809};
  rzPutImageRectMap(3, 1, index, colours, 0, 0, 3, 1, 0, 2, 0, 0);
  EXPECT_EQ(at(0, 0), 0x070809);
  EXPECT_EQ(at(1, 0), 0x010203);
  EXPECT_EQ(at(2, 0), 0x040506);
}

TEST_F(MemRgb, ReadBackCopiesOnlyTheCanvasPart) {
  open(6, 5);
  for (int i = 0; i < 30; i++)
    red[i] = green[i] = blue[i] = (unsigned char)i;
  std::vector<unsigned char> r(16, 99), g(16, 99), b(16, 99);
  rzGetImageRGB(r.data(), g.data(), b.data(), 4, 3, 4, 4);
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      const int X = 4 + i, Y = 3 + j;
      // Only columns 4..5 and rows 3..4 exist on the 6 x 5 canvas. Entries beyond them keep the
      // caller's 99, and the rows in the buffer stay 4 apart even though fewer pixels are copied.
      ASSERT_EQ(r[j * 4 + i], X < 6 && Y < 5 ? Y * 6 + X : 99) << i << "," << j;
    }
}

TEST_F(MemRgb, ServerImageRoundTripAndXorPut) {
  open(8, 8);
  for (int i = 0; i < 64; i++)
    red[i] = green[i] = blue[i] = (unsigned char)(i * 3);
  const std::vector<unsigned char> before = red;
  RzImage* im = rzCreateImage(3, 2);
  ASSERT_NE(im, nullptr);
  rzGetImage(im, 1, 1);
  rzPutImage(im, 4, 5);
  // The image was taken at (1, 1) and put at (4, 5), so its far corner moves from (3, 2) to (6,
  // 6).
  EXPECT_EQ(red[5 * 8 + 4], before[1 * 8 + 1]);
  EXPECT_EQ(red[6 * 8 + 6], before[2 * 8 + 3]);
  rzWriteMode(RZ_WRITE_XOR);
  rzPutImage(im, 4, 5); // the same bytes xored over themselves
  EXPECT_EQ(red[5 * 8 + 4], 0);
  rzKillImage(im);
}

// Scrolling against a plain per-pixel reference, in every direction.
TEST_F(MemRgb, ScrollMatchesReferenceInEveryDirection) {
  open(12, 9);
  // Both signs on each axis, alone and combined. Source and target overlap in these moves, so a
  // copy made in the wrong order would read pixels it has already overwritten.
  const int moves[][2] = {{5, 0}, {-3, 0}, {0, 2}, {0, -4}, {2, 3}, {-2, -1}, {3, -2}, {-4, 5}};
  for (int mode = 0; mode < 2; mode++)
    for (auto& m : moves) {
      for (int i = 0; i < 12 * 9; i++)
        red[i] = green[i] = blue[i] = (unsigned char)(i * 7 + 1);
      const std::vector<unsigned char> src = red;
      std::vector<unsigned char> want = src;
      for (int Y = 0; Y < 9; Y++)
        for (int X = 0; X < 12; X++) {
          // Looks back from each target pixel to where it came from and skips it if that lies
          // outside the scrolled area. With a move of (5, 0), column 6 takes column 1 and column
          // 11 takes column 6; what would land past column 11 is lost.
          const int sx = X - m[0], sy = Y - m[1];
          if (sx < 1 || sx > 9 || sy < 2 || sy > 7) continue;
          // Both operands come from the untouched copy, so the expected picture does not depend on
          // any copying order.
          want[Y * 12 + X] =
              mode == 0 ? src[sy * 12 + sx] : (unsigned char)(src[Y * 12 + X] ^ src[sy * 12 + sx]);
        }
      rzWriteMode(mode);
      rzScrollArea(1, 9, 2, 7, m[0], m[1]);
      rzWriteMode(RZ_WRITE_REPLACE);
      ASSERT_EQ(red, want) << m[0] << "," << m[1] << " mode " << mode;
    }
}

TEST_F(MemRgb, WholeCanvasScrollKeepsUncoveredColumns) {
  open(10, 2);
  for (int i = 0; i < 20; i++)
    red[i] = (unsigned char)(i % 10);
  rzScrollArea(0, 9, 0, 1, 5, 0);
  // Columns 5..9 receive 0..4. The uncovered columns 0..4 keep their old pixels and are not
  // cleared to the background.
  for (int x = 0; x < 10; x++)
    EXPECT_EQ(red[x], x < 5 ? x : x - 5) << x;
}

TEST_F(MemRgb, TextWithoutFontDrawsNothing) {
  // The default font's Windows file name would otherwise stand for a Liberation font.
  struct NoCoreFonts {
    // Bound to the scope, so the core fonts are switched back on for later tests even if this one
    // stops early.
    NoCoreFonts() { bvTestCoreFontFiles(false); }
    ~NoCoreFonts() { bvTestCoreFontFiles(true); }
  } no_core_fonts;
  open(20, 20);
  rzBackOpacity(RZ_OPAQUE);
  rzText(2, 5, "abc");
  // Opaque mode must not leave a background box behind when there is no font to draw with.
  EXPECT_EQ(count(), 0);
}

TEST(MemRgbGlyph, BlitIsCutAtThePlaneEdges) {
  Created c{rzCreateCanvas(rzContextImageRGB(), (void*)"6x4 (nil) (nil) (nil)")};
  ASSERT_NE(c.canvas, nullptr);
  ASSERT_EQ(rzActivate(c.canvas), 0);
  rzForeground(0);
  unsigned char* r = rzirgbRedPlane(c.canvas);
  unsigned char* g = rzirgbGreenPlane(c.canvas);
  unsigned char* b = rzirgbBluePlane(c.canvas);
  // The first glyph row is the lower one. Placed at (4, 2), row 2 shows two of its three set
  // pixels and row 3 shows 1, 0.
  const unsigned char glyph[3 * 2] = {1, 1, 1, 1, 0, 1};
  rzirgbBlitGlyph(3, 2, glyph, 4, 2, 6, 4, r, g, b);   // runs past the right edge
  // Only the glyph's last column and upper row fall on the plane, which sets the single pixel (0,
  // 0).
  rzirgbBlitGlyph(3, 2, glyph, -2, -1, 6, 4, r, g, b); // past the left and bottom
  rzirgbBlitGlyph(3, 2, glyph, 100, 100, 6, 4, r, g, b);
  std::string s;
  for (int y = 3; y >= 0; y--) {
    for (int x = 0; x < 6; x++)
      s += r[y * 6 + x] == 0 ? '#' : '.';
    s += '\n';
  }
  EXPECT_EQ(s, rows({"....#.", "....##", "......", "#....."}));
}

} // namespace

namespace {
// Solid boxes of every run length the plane filler treats apart (single
// bytes, words, 16-byte stores, memset), plain, given right to left, and
// under a clip rectangle: exactly the box's pixels take the colour.
TEST_F(MemRgb, SolidBoxesOfEveryRunLengthFillExactlyTheirPixels) {
  open(320, 8);
  const int widths[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 127, 128, 129, 300};
  for (int clip : {0, 1}) {
    for (int w : widths) {
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "width " << w << " clip " << clip << " reversed " << reversed);
        reset();
        // Boxes start at column 5, so widths up to 4 end left of the clip area and must paint
        // nothing. Width 300 is cut to columns 10..140.
        rzClipArea(10, 140, 3, 7);
        rzClip(clip);
        rzForeground(0x123456);
        const int x0 = 5, x1 = 5 + w - 1;
        // Swapped x limits must fill the same pixels as ordered ones.
        if (reversed)
          rzBox(x1, x0, 2, 4);
        else
          rzBox(x0, x1, 2, 4);
        rzClip(RZ_CLIP_OFF);
        for (int y = 0; y < H; y++)
          for (int x = 0; x < W; x++) {
            bool inside = x >= x0 && x <= x1 && y >= 2 && y <= 4;
            // The clip's upper limit, row 7, needs no test here because the box ends at row 4.
            if (clip) inside = inside && x >= 10 && x <= 140 && y >= 3;
            ASSERT_EQ(at(x, y), inside ? 0x123456 : 0xFFFFFF) << x << "," << y;
          }
      }
    }
  }
}
} // namespace
