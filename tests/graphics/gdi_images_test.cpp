// Images, xor text, pattern tiles and palettes of the GDI driver: client
// puts clipped and zoomed, the RGBA blend, server-image puts under the
// write mode, "IMAGEMASK" and "IMAGEPOINTS", text in xor modes, fills tiled
// by hand on the older platform family, reversed boxes, and the palette of
// a canvas of 8 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/drivers/gdi.h"
#include "graphics/rz.h"
#include "support/gdi_canvas.h"

namespace {
constexpr int W = 24, H = 16;

struct GdiImages : ::testing::Test {
  RzCanvas* canvas = nullptr;
  void SetUp() override {
    rzwinSetPlatformId(2);
    canvas = rzCreateCanvasf(gditest::context(), "%dx%d", W, H);
    ASSERT_NE(canvas, nullptr);
    rzActivate(canvas);
    rzBackground(0xFFFFFF);
    rzClear();
  }
  void TearDown() override {
    rzActivate(nullptr);
    rzKillCanvas(canvas);
    rzwinSetPlatformId(2);
  }
  std::vector<long> px() { return gditest::pixels(W, H); }
  long at(int x, int y) { return px()[(size_t)y * W + x]; }
  std::string picture(int x0, int y0, int x1, int y1) {
    return gditest::ascii(px(), W, H, x0, y0, x1, y1);
  }
  void clear() {
    rzWriteMode(RZ_WRITE_REPLACE);
    rzClear();
  }
};

// Planes of w x h whose red is 10 * column + row, green 100, blue the row.
struct Planes {
  int w, h;
  std::vector<unsigned char> r, g, b;
  Planes(int w_, int h_)
      : w(w_), h(h_), r((size_t)w_ * h_), g((size_t)w_ * h_), b((size_t)w_ * h_) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        r[(size_t)y * w + x] = (unsigned char)(10 * x + y);
        g[(size_t)y * w + x] = 100;
        b[(size_t)y * w + x] = (unsigned char)y;
      }
  }
  long colour(int x, int y) const {
    const size_t i = (size_t)y * w + x;
    return ((long)r[i] << 16) | ((long)g[i] << 8) | b[i];
  }
};

TEST_F(GdiImages, RgbPutCopiesPixelsAtZoomOne) {
  Planes p(6, 4);
  rzPutImageRectRGB(6, 4, p.r.data(), p.g.data(), p.b.data(), 3, 2, 0, 0, 0, 0, 0, 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(at(3 + x, 2 + y), p.colour(x, y)) << x << "," << y;
  EXPECT_EQ(at(2, 2), 0xFFFFFF);
  EXPECT_EQ(at(9, 2), 0xFFFFFF);
}

// Starting 5 pixels left of the canvas, column 0 shows source column 5;
// a put reaching past the top shows the rows below the edge.
TEST_F(GdiImages, RgbPutClipsAtTheEdgesWithTheRightSource) {
  Planes p(10, 4);
  rzPutImageRectRGB(10, 4, p.r.data(), p.g.data(), p.b.data(), -5, 0, 0, 0, 0, 0, 0, 0);
  for (int x = 0; x < 5; x++)
    EXPECT_EQ(at(x, 0), p.colour(5 + x, 0)) << x;
  EXPECT_EQ(at(5, 0), 0xFFFFFF);
  clear();
  rzPutImageRectRGB(10, 4, p.r.data(), p.g.data(), p.b.data(), 20, H - 2, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(at(20, H - 2), p.colour(0, 0));
  EXPECT_EQ(at(23, H - 1), p.colour(3, 1));
}

TEST_F(GdiImages, RgbPutZoomsASubRectangle) {
  Planes p(4, 4);
  // Columns 1..2, rows 1..2 doubled into 4 x 4 at (2, 2).
  rzPutImageRectRGB(4, 4, p.r.data(), p.g.data(), p.b.data(), 2, 2, 4, 4, 1, 2, 1, 2);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(at(2 + x, 2 + y), p.colour(1 + x / 2, 1 + y / 2)) << x << "," << y;
  EXPECT_EQ(at(6, 2), 0xFFFFFF);
  EXPECT_EQ(at(2, 6), 0xFFFFFF);
}

TEST_F(GdiImages, MapPutUsesThePalette) {
  const unsigned char index[6] = {0, 1, 2, 2, 1, 0};
  const long colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  rzPutImageRectMap(3, 2, index, colours, 1, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(at(1, 1), 0xFF0000);
  EXPECT_EQ(at(3, 1), 0x0000FF);
  EXPECT_EQ(at(1, 2), 0x0000FF);
  EXPECT_EQ(at(3, 2), 0xFF0000);
}

TEST_F(GdiImages, RgbaPutBlendsOverTheCanvas) {
  rzForeground(0x000000);
  rzBox(0, W - 1, 0, H - 1);
  const unsigned char r[3] = {255, 255, 255}, z[3] = {0, 0, 0}, a[3] = {0, 128, 255};
  rzPutImageRectRGBA(3, 1, r, z, z, a, 2, 2, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(at(2, 2), 0x000000);
  EXPECT_EQ(at(3, 2), (long)((255 * 128) / 255) << 16);
  EXPECT_EQ(at(4, 2), 0xFF0000);
}

// An opaque RGBA put gives the pixels of the RGB put, zoomed, clipped at
// the canvas's edges and of a sub-rectangle.
TEST(GdiImagesZoom, OpaqueRgbaPutEqualsTheRgbPut) {
  constexpr int iw = 10, ih = 6, cw = 120, ch = 90;
  unsigned char r[iw * ih], g[iw * ih], b[iw * ih], a[iw * ih];
  for (int i = 0; i < iw * ih; i++) {
    r[i] = (unsigned char)(i * 37);
    g[i] = (unsigned char)(i * 11 + 60);
    b[i] = (unsigned char)(255 - i * 3);
    a[i] = 255;
  }
  struct Row {
    int x, y, w, h, xmin, xmax, ymin, ymax;
  };
  const Row rows[] = {
      {4, 5, 35, 23, 0, 0, 0, 0}, {4, 5, 90, 40, 0, 0, 0, 0},    {-15, 5, 80, 60, 0, 0, 0, 0},
      {4, 5, 10, 6, 0, 0, 0, 0},  {30, 70, 7, 4, 0, 0, 0, 0},    {100, -20, 45, 50, 0, 0, 0, 0},
      {3, 2, 33, 17, 2, 7, 1, 4}, {-7, -3, 64, 100, 1, 9, 0, 5},
  };
  auto put = [&](const Row& t, bool alpha) {
    RzCanvas* c = rzCreateCanvasf(gditest::context(), "%dx%d", cw, ch);
    rzActivate(c);
    rzBackground(0xFFFFFF);
    rzClear();
    if (alpha)
      rzPutImageRectRGBA(iw, ih, r, g, b, a, t.x, t.y, t.w, t.h, t.xmin, t.xmax, t.ymin, t.ymax);
    else
      rzPutImageRectRGB(iw, ih, r, g, b, t.x, t.y, t.w, t.h, t.xmin, t.xmax, t.ymin, t.ymax);
    std::vector<long> out = gditest::pixels(cw, ch);
    rzActivate(nullptr);
    rzKillCanvas(c);
    return out;
  };
  for (const Row& t : rows) {
    SCOPED_TRACE(::testing::Message() << t.w << " x " << t.h << " at " << t.x << ", " << t.y);
    const std::vector<long> plain = put(t, false), blended = put(t, true);
    int differ = 0, painted = 0;
    for (size_t i = 0; i < plain.size(); i++) {
      differ += plain[i] != blended[i];
      painted += plain[i] != 0xFFFFFF;
    }
    EXPECT_GT(painted, 0);
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(GdiImages, ServerImagePutXorsInWriteModeOne) {
  rzForeground(0xFF0000);
  rzBox(0, 3, 0, 3);
  RzImage* image = rzCreateImage(4, 4);
  ASSERT_NE(image, nullptr);
  rzGetImage(image, 0, 0);
  rzWriteMode(RZ_WRITE_XOR);
  rzPutImage(image, 8, 0);
  EXPECT_EQ(at(8, 0), 0xFFFFFF ^ 0xFF0000);
  rzPutImage(image, 8, 0); // twice gives the canvas back
  EXPECT_EQ(at(8, 0), 0xFFFFFF);
  rzWriteMode(RZ_WRITE_NOT_XOR); // blocks are xored in mode 2 as well
  rzPutImage(image, 8, 0);
  EXPECT_EQ(at(9, 1), 0x00FFFF);
  rzKillImage(image);
}

// A mask of the image's left half: only those columns reach the canvas.
TEST_F(GdiImages, ImageMaskLimitsTheServerImagePut) {
  rzForeground(0x0000FF);
  rzBox(0, 3, 0, 1);
  RzImage* image = rzCreateImage(4, 2);
  ASSERT_NE(image, nullptr);
  rzGetImage(image, 0, 0);
  std::vector<char> mask(8 + 8);
  const int wh[2] = {4, 2};
  memcpy(mask.data(), wh, sizeof wh);
  const unsigned char bits[8] = {1, 1, 0, 0, 1, 1, 0, 0};
  memcpy(mask.data() + 8, bits, 8);
  rzSetAttribute("IMAGEMASK", mask.data());
  rzPutImage(image, 10, 0);
  EXPECT_EQ(picture(10, 0, 13, 1), "##..\n##..\n");
  rzSetAttribute("IMAGEMASK", nullptr);
  rzPutImage(image, 10, 0);
  EXPECT_EQ(picture(10, 0, 13, 1), "####\n####\n");
  rzKillImage(image);
}

// "IMAGEPOINTS" places the image by three device corners: here a copy
// turned upside down (device y grows downwards).
TEST_F(GdiImages, ImagePointsPlaceTheServerImage) {
  rzForeground(0x00AA00);
  rzBox(0, 2, 0, 0); // the image's bottom row
  RzImage* image = rzCreateImage(3, 2);
  ASSERT_NE(image, nullptr);
  rzGetImage(image, 0, 0);
  rzClear();
  const int points[6] = {12, 4, 15, 4, 12, 6}; // upper-left, upper-right, lower-left
  rzSetAttribute("IMAGEPOINTS", (const char*)points);
  rzPutImage(image, 0, 0);
  EXPECT_EQ(at(0, 0), 0xFFFFFF); // not at the given point
  // The image's top (white) row at device row 4, its bottom row at 5.
  EXPECT_EQ(at(12, H - 1 - 5), 0x00AA00);
  EXPECT_EQ(at(14, H - 1 - 5), 0x00AA00);
  EXPECT_EQ(at(12, H - 1 - 4), 0xFFFFFF);
  rzSetAttribute("IMAGEPOINTS", nullptr);
  rzPutImage(image, 0, 8);
  EXPECT_EQ(at(0, 8), 0x00AA00);
  rzKillImage(image);
}

// Text drawn twice in xor mode leaves the canvas as it was; once, it
// changes only pixels inside the text's box.
TEST_F(GdiImages, XorTextRestoresTheCanvasWhenDrawnTwice) {
  rzForeground(0x0000FF);
  rzBox(0, 11, 0, H - 1); // half blue, half white
  const std::vector<long> before = px();
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -12);
  rzForeground(0xFF0000);
  for (double orientation : {0.0, 90.0, 200.0}) {
    for (int opacity : {1, 0}) {
      rzBackOpacity(opacity);
      rzTextOrientation(orientation);
      rzTextAlignment(RZ_ALIGN_CENTRE);
      rzWriteMode(RZ_WRITE_XOR);
      rzText(12, 8, "Xy");
      const std::vector<long> once = px();
      int changed = 0;
      for (size_t i = 0; i < once.size(); i++)
        changed += once[i] != before[i];
      EXPECT_GT(changed, 0) << orientation << " " << opacity;
      // The text cell is at most the font's 12 pixels each side of the
      // centre: the corners of the canvas stay untouched.
      EXPECT_EQ(once[0], before[0]);
      EXPECT_EQ(once[W - 1], before[W - 1]);
      rzText(12, 8, "Xy");
      EXPECT_EQ(px(), before) << orientation << " " << opacity;
      rzWriteMode(RZ_WRITE_REPLACE);
    }
  }
}

// With an opaque background the rotated cell is xored, and the parts of the
// off-screen box outside it leave the canvas unchanged (no black corners).
TEST_F(GdiImages, RotatedOpaqueXorTextLeavesNoBlackCorners) {
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -12);
  rzForeground(0x000000);
  rzBackground(0x00FF00);
  rzBackOpacity(RZ_OPAQUE);
  rzTextOrientation(45);
  rzWriteMode(RZ_WRITE_XOR);
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzText(12, 8, "MMMM");
  int black = 0;
  for (long v : px())
    black += v == 0x000000;
  // Opaque background green xored on white gives magenta; black would be
  // canvas xor canvas.
  EXPECT_EQ(black, 0);
}

TEST_F(GdiImages, XorTextSwitchedOffDrawsPlainText) {
  rzSetAttribute("SIMXORTEXT", "0");
  EXPECT_STREQ(rzGetAttribute("SIMXORTEXT"), "0");
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -12);
  rzForeground(0xFF0000);
  rzWriteMode(RZ_WRITE_XOR);
  rzText(2, 4, "X");
  rzText(2, 4, "X"); // TextOut ignores the mix: the text stays
  int red = 0;
  for (long v : px())
    red += v == 0xFF0000;
  EXPECT_GT(red, 0);
}

// On the older platform family a pattern that is not 8 x 8 is tiled by
// hand through a clip region; the result is the brush's.
TEST_F(GdiImages, TiledPatternFillsMatchTheBrush) {
  const long tile[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x808080, 0xFFFF00};
  const unsigned char dots[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::function<void()> fills[] = {
      [&] {
        rzPattern(3, 2, tile);
        rzBox(1, 14, 2, 11);
      },
      [&] {
        rzPattern(3, 2, tile);
        rzClipArea(4, 9, 0, H - 1);
        rzClip(RZ_CLIP_AREA);
        rzBox(0, W - 1, 0, H - 1);
        rzClip(RZ_CLIP_OFF);
      },
      [&] {
        rzPattern(3, 2, tile);
        rzBegin(RZ_POLY_FILL);
        rzVertex(2, 2);
        rzVertex(20, 4);
        rzVertex(8, 14);
        rzEnd();
      },
      [&] {
        // The stipple changes size: the tile kept must be the new one.
        const unsigned char eight[64] = {1};
        rzStipple(8, 8, eight);
        rzStipple(3, 3, dots);
        rzBox(2, 17, 1, 12);
      },
  };
  int k = 0;
  for (const auto& fill : fills) {
    std::vector<long> brush, tiled;
    for (int family : {2, 1}) {
      rzActivate(nullptr);
      rzKillCanvas(canvas);
      rzwinSetPlatformId(family);
      canvas = rzCreateCanvasf(gditest::context(), "%dx%d", W, H);
      ASSERT_NE(canvas, nullptr);
      rzActivate(canvas);
      rzBackground(0xFFFFFF);
      rzClear();
      fill();
      (family == 2 ? brush : tiled) = px();
    }
    int painted = 0;
    for (long v : brush)
      painted += v != 0xFFFFFF;
    EXPECT_GT(painted, 20) << k;
    int differ = 0;
    for (size_t i = 0; i < brush.size(); i++)
      differ += brush[i] != tiled[i];
    // A polygon region and a polygon fill may disagree on edge pixels.
    EXPECT_LE(differ, k == 2 ? 12 : 0)
        << k << "\nbrush:\n"
        << gditest::ascii(brush, W, H, 0, 0, W - 1, H - 1) << "tiled:\n"
        << gditest::ascii(tiled, W, H, 0, 0, W - 1, H - 1);
    k++;
  }
}

// The older family draws polylines in pieces of 15000 points that do not
// share their ends: the segment from point 14999 to 15000 is missing.
TEST_F(GdiImages, LongPolylinesGoInPiecesOnTheOlderFamily) {
  for (int family : {2, 1}) {
    rzwinSetPlatformId(family);
    rzClear();
    rzBegin(RZ_POLY_OPEN);
    for (int i = 0; i < 15000; i++)
      rzVertex(1, 1);
    rzVertex(12, 1);
    rzVertex(12, 6);
    rzEnd();
    EXPECT_EQ(at(6, 1) != 0xFFFFFF, family == 2) << family;
    EXPECT_NE(at(12, 4), 0xFFFFFF) << family;
  }
}

// Pairs of a box given in either order draw the same; the driver orders
// them before the platform sees them.
TEST_F(GdiImages, ReversedBoxesDrawAsOrderedOnes) {
  Planes p(4, 4);
  RzImage* image = rzCreateImage(4, 4);
  ASSERT_NE(image, nullptr);
  rzPutImageRectRGB(4, 4, p.r.data(), p.g.data(), p.b.data(), 0, 0, 0, 0, 0, 0, 0, 0);
  rzGetImage(image, 0, 0);
  RzCanvasRecord* rec = canvas->record;
  struct Row {
    const char* name;
    std::function<void(bool reversed)> draw;
  };
  const Row rows[] = {
      {"box", [](bool rv) { rv ? rzBox(14, 3, 11, 2) : rzBox(3, 14, 2, 11); }},
      {"rect", [](bool rv) { rv ? rzRect(14, 3, 11, 2) : rzRect(3, 14, 2, 11); }},
      {"scroll area",
       [](bool rv) {
         rzBox(0, 5, 0, 5);
         rv ? rzScrollArea(8, 0, 8, 0, 3, 2) : rzScrollArea(0, 8, 0, 8, 3, 2);
       }},
      {"server image slot",
       [&](bool rv) {
         rv ? rec->table.putImageRect(image->driverImage, 5, 10, 3, 1, 2, 0)
            : rec->table.putImageRect(image->driverImage, 5, 10, 1, 3, 0, 2);
       }},
      {"RGB slot",
       [&](bool rv) {
         rv ? rec->table.putImageRectRGB(4, 4, p.r.data(), p.g.data(), p.b.data(), 5, 10, 3, 3, 3,
                                         1, 2, 0)
            : rec->table.putImageRectRGB(4, 4, p.r.data(), p.g.data(), p.b.data(), 5, 10, 3, 3, 1,
                                         3, 0, 2);
       }},
  };
  for (const Row& row : rows) {
    std::vector<long> ordered, reversed;
    for (bool rv : {false, true}) {
      rzClear();
      rzForeground(0x446688);
      row.draw(rv);
      (rv ? reversed : ordered) = px();
    }
    int painted = 0;
    for (long v : ordered)
      painted += v != 0xFFFFFF;
    EXPECT_GT(painted, 0) << row.name;
    EXPECT_EQ(ordered, reversed) << row.name;
  }
  rzKillImage(image);
}

// A canvas of 8 bits gets a logical palette: the system's first 10
// entries and then the caller's, or the caller's alone past 245 colours.
TEST_F(GdiImages, PaletteOnACanvasOfEightBits) {
  RzGdiCanvas* g = (RzGdiCanvas*)canvas->record->driverData;
  std::vector<long> colours(250);
  for (int i = 0; i < 250; i++)
    colours[i] = (long)i << 8;
  rzPalette(16, colours.data(), 1);
  EXPECT_EQ(g->palette, nullptr); // 24 bits: no palette
  canvas->record->bpp = 8;
  rzPalette(16, colours.data(), 1);
  ASSERT_NE(g->palette, nullptr);
  PALETTEENTRY e[300];
  EXPECT_EQ(GetPaletteEntries(g->palette, 0, 300, e), 26u);
  EXPECT_EQ(e[10 + 5].peGreen, 5);
  EXPECT_EQ(e[10 + 5].peFlags, PC_NOCOLLAPSE);
  rzPalette(250, colours.data(), 1);
  EXPECT_EQ(GetPaletteEntries(g->palette, 0, 300, e), 250u);
  EXPECT_EQ(e[7].peGreen, 7);
  // Colours become palette-relative on such a canvas.
  EXPECT_EQ(rzwinColorRef(g, 0x123456), 0x02563412u);
  canvas->record->bpp = 24;
  EXPECT_EQ(rzwinColorRef(g, 0x123456), 0x00563412u);
}

TEST_F(GdiImages, SwitchAttributesStartOnAndKeepTheirFirstCharacter) {
  for (const char* name : {"SIMPENFILLPOLY", "SIMPATTERN8X8", "SIMXORTEXT"}) {
    EXPECT_STREQ(rzGetAttribute(name), "1") << name;
    rzSetAttribute(name, "0ff");
    EXPECT_STREQ(rzGetAttribute(name), "0") << name;
  }
  EXPECT_EQ(rzGetAttribute("IMAGEPOINTS"), nullptr);
  EXPECT_EQ(rzGetAttribute("IMAGEMASK"), nullptr);
}
} // namespace
