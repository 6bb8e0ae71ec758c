// Client images with zoom and clamping, the few-colour path, the RGBA blend,
// server images and bitmaps.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "recording_canvas.h"

using Log = std::vector<std::string>;

TEST(ZoomIndexTable, SpreadsSourcesEvenlyOverTargets) {
  int t[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  rzZoomIndexTable(5, 2, t);
  // Five targets over two sources split 3 to 2, with the earlier source taking the odd one. The
  // sixth slot keeps its -1, so nothing is written past the asked length.
  EXPECT_EQ(std::vector<int>(t, t + 6), std::vector<int>({0, 0, 0, 1, 1, -1}));
  int u[3] = {-1, -1, -1};
  rzZoomIndexTable(2, 5, u);
  EXPECT_EQ(u[2], -1); // exactly two entries written
  // When shrinking, the two chosen sources must differ, keep their order and stay below 5.
  EXPECT_TRUE(u[0] >= 0 && u[0] < u[1] && u[1] < 5);
  rzZoomIndexTable(3, 0, u); // no sources: nothing, no division
  rzZoomIndexTable(0, 3, u);
  EXPECT_EQ(u[2], -1);
}

TEST(ZoomIndexTable, EverySizeUpTo64) {
  for (int targets = 1; targets <= 64; targets++)
    for (int sources = 1; sources <= 64; sources++) {
      // The extra last slot holds -7 as a guard against writes past the end of the table.
      std::vector<int> t(targets + 1, -7);
      rzZoomIndexTable(targets, sources, t.data());
      ASSERT_EQ(t[targets], -7) << targets << "/" << sources;
      // Each source must serve q or q + 1 targets: 5 targets over 2 sources give q = 2 and counts
      // 3 and 2. With fewer targets than sources q is 0, so a source is used once or skipped.
      const int q = targets / sources;
      std::vector<int> count(sources, 0);
      for (int i = 0; i < targets; i++) {
        ASSERT_GE(t[i], 0);
        ASSERT_LT(t[i], sources);
        // Sources may repeat but never step back, or a zoomed picture would be shuffled.
        if (i) {
          ASSERT_LE(t[i - 1], t[i]) << targets << "/" << sources;
        }
        count[t[i]]++;
      }
      for (int c : count)
        ASSERT_TRUE(c == q || c == q + 1) << targets << "/" << sources;
    }
}

TEST(ClampImageRect, ValuesOutsideTheImageComeBack) {
  int x0 = -3, x1 = 12, y0 = 4, y1 = 99;
  rzClampImageRect(10, 8, &x0, &x1, &y0, &y1);
  // For a 10 x 8 image the last column is 9 and the last row 7. So -3 becomes 0, 12 becomes 9 and
  // 99 becomes 7, while y0 = 4 is already inside and stays.
  EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({0, 9, 4, 7}));
}

TEST(GrayPalette, IsARamp) {
  const long* p = rzDefaultGrayPalette();
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0x010101);
  EXPECT_EQ(p[255], 0xFFFFFF);
}

class ImageCanvas : public RecordingCanvas {
protected:
  unsigned char r[12], g[12], b[12], a[12], index[12];
  void SetUp() override {
    // The planes use different formulas and each pixel has its own colour, so a swapped plane or a
    // wrong offset shows up in the comparisons.
    for (int i = 0; i < 12; i++) {
      r[i] = (unsigned char)(10 * i);
      g[i] = (unsigned char)(100 + i);
      b[i] = (unsigned char)(200 - i);
      a[i] = 255;
      index[i] = (unsigned char)i;
    }
  }
};

TEST_F(ImageCanvas, PutsApplyZeroDefaultsClampingAndThePosition) {
  rec.config.invertY = 1;
  open();
  rzOrigin(2, 3);
  struct Case {
    // A zero w or h stands for the image's own size, and a zero xmax or ymax for the last column
    // or row. That is why ymin 1 with ymax 0 comes out as rows 1 to 2 instead of being refused as
    // reversed.
    int w, h, xmin, xmax, ymin, ymax;
    const char* expected;
  };
  // A 4 x 3 image put at API (1, 1): device (3, 80 - 1 - 4 = 75).
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, "putImageRectRGB(4,3,3,75,4,3,0,3,0,2)"},
      {8, 6, 1, 2, 1, 0, "putImageRectRGB(4,3,3,75,8,6,1,2,1,2)"},
      {0, 0, -5, 40, 1, 99, "putImageRectRGB(4,3,3,75,4,3,0,3,1,2)"},
      {0, 0, 3, 1, 0, 0, nullptr}, // reversed: refused
      {0, 0, 0, 0, 2, 1, nullptr},
      {0, 0, 0x7FFFFFFF, -1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    rec.clear();
    rzPutImageRectRGB(4, 3, r, g, b, 1, 1, c.w, c.h, c.xmin, c.xmax, c.ymin, c.ymax);
    // A refused case must leave the log empty: no driver call at all, not one with a repaired
    // range.
    EXPECT_EQ(rec.log, c.expected ? Log({c.expected}) : Log())
        << (c.expected ? c.expected : "refused");
  }
  rec.clear();
  rzPutImageRGB(4, 3, r, g, b, 0, 0, 0, 0);
  rzPutImageRGB(0, 3, r, g, b, 0, 0, 0, 0); // empty image
  rzPutImageRGB(4, 3, nullptr, g, b, 0, 0, 0, 0);
  // Only the first of the three puts reaches the driver. API (0, 0) with origin (2, 3) is device
  // (2, 80 - 1 - 3 = 76).
  EXPECT_EQ(rec.log, Log({"putImageRectRGB(4,3,2,76,4,3,0,3,0,2)"}));
  EXPECT_EQ(rec.lastImage.r, std::vector<unsigned char>(r, r + 12));
}

TEST_F(ImageCanvas, MapPutsUseTheGreyRampWithoutColours) {
  open();
  rzPutImageMap(4, 3, index, nullptr, 5, 6, 0, 0);
  EXPECT_EQ(rec.log, Log({"putImageRectMap(4,3,5,6,4,3,0,3,0,2)"}));
  // With no colour table given, index 7 must find grey level 7 in the table handed to the driver.
  EXPECT_EQ(rec.lastImage.colours[7], 0x070707);
  rec.clear();
  rzPutImageRectMap(4, 3, index, nullptr, 0, 0, 0, 0, 3, 0, 0, 0); // xmax 0 = last column
  EXPECT_EQ(rec.log, Log({"putImageRectMap(4,3,0,0,4,3,3,3,0,2)"}));
}

TEST_F(ImageCanvas, FewColourPlanesGetAnIndexedPut) {
  // Two bits per pixel leave room for 4 colours, so an RGB put has to be reduced and sent as an
  // indexed one.
  rec.config.bpp = 2;
  open();
  // Rows 1..2 of a 4 x 3 image of 8 colours reduce to at most 4 colours.
  rzPutImageRectRGB(4, 3, r, g, b, 0, 0, 0, 0, 0, 0, 1, 2);
  // The driver gets only the reduced rows, so the source is 4 x 2 with rows counted from 0. The
  // target stays 4 x 3, because the zero size was resolved from the whole image before the cut.
  ASSERT_EQ(rec.log, Log({"putImageRectMap(4,2,0,0,4,3,0,3,0,1)"}));
  std::set<int> used(rec.lastImage.index.begin(), rec.lastImage.index.end());
  EXPECT_LE(used.size(), 4u);
  for (int i : used)
    EXPECT_LT(i, 4);
}

TEST_F(ImageCanvas, EightBitCanvasGetsAtMost256Colours) {
  rec.config.bpp = 8;
  open();
  std::vector<unsigned char> R(64 * 64), G(64 * 64), B(64 * 64);
  // G fixes i / 16 and R, through the odd factor 7, fixes i mod 256. All 4096 pixels therefore
  // differ in colour, far more than 8 bits can index.
  for (int i = 0; i < 64 * 64; i++) {
    R[i] = (unsigned char)(i * 7);
    G[i] = (unsigned char)(i / 16);
    B[i] = (unsigned char)(i * 13);
  }
  rzPutImageRGB(64, 64, R.data(), G.data(), B.data(), 0, 0, 0, 0);
  ASSERT_EQ(rec.calls("putImageRectMap").size(), 1u);
  EXPECT_EQ(rec.lastImage.index.size(), 64u * 64u);
}

TEST_F(ImageCanvas, RgbaPutsGoToTheDriverWhenItBlends) {
  open();
  rzPutImageRGBA(4, 3, r, g, b, a, 1, 2, 0, 0);
  EXPECT_EQ(rec.log, Log({"putImageRectRGBA(4,3,1,2,4,3,0,3,0,2)"}));
  rec.clear();
  rzPutImageRGBA(4, 3, r, g, b, nullptr, 1, 2, 0, 0); // no alpha: an RGB put
  EXPECT_EQ(rec.log, Log({"putImageRectRGB(4,3,1,2,4,3,0,3,0,2)"}));
}

TEST_F(ImageCanvas, RgbaPutsBlendByHandOtherwise) {
  rec.config.keepDefault.set(47); // no RGBA slot
  open();
  struct Case {
    unsigned char alpha;
    bool source;
  };
  // Full alpha must give exactly the source and zero alpha exactly what was read back, which the
  // recorder reports as red 10 and blue 30.
  for (const Case& c : {Case{255, true}, Case{0, false}}) {
    memset(a, c.alpha, sizeof a);
    rec.clear();
    rzPutImageRGBA(4, 3, r, g, b, a, 1, 2, 0, 0);
    // Blending by hand needs the target's present pixels, so the read-back has to come before the
    // put.
    EXPECT_EQ(rec.log, Log({"getImageRGB(1,2,4,3)", "putImageRectRGB(4,3,1,2,4,3,0,3,0,2)"}));
    for (int i = 0; i < 12; i++) {
      EXPECT_EQ(rec.lastImage.r[i], c.source ? r[i] : 10);
      EXPECT_EQ(rec.lastImage.b[i], c.source ? b[i] : 30);
    }
  }
  // Half alpha: (s * a + t * (255 - a)) / 255, and a 2x zoom of one column.
  memset(a, 128, sizeof a);
  rec.clear();
  rzPutImageRectRGBA(4, 3, r, g, b, a, 0, 0, 2, 1, 3, 3, 2, 2);
  ASSERT_EQ(rec.log.size(), 2u);
  // The selected source pixel is column 3 of row 2, r[11] = 110. Over the recorder's 10 that
  // blends to (110 * 128 + 10 * 127) / 255 = 60, written twice because one column is stretched to
  // two.
  const int s = r[2 * 4 + 3];
  EXPECT_EQ(rec.lastImage.r,
            std::vector<unsigned char>(2, (unsigned char)((s * 128 + 10 * 127) / 255)));
}

TEST_F(ImageCanvas, RgbaWithoutAnySlotIsAnRgbPut) {
  rec.config.keepDefault.set(47);
  rec.config.keepDefault.set(48);
  open();
  rzPutImageRGBA(4, 3, r, g, b, a, 0, 0, 0, 0);
  // With neither blending nor read-back available there is nothing to blend with, so the alpha
  // plane is dropped.
  EXPECT_EQ(rec.log, Log({"putImageRectRGB(4,3,0,0,4,3,0,3,0,2)"}));
  rec.clear();
  rzGetImageRGB(r, g, b, 0, 0, 4, 3); // the driver cannot read back
  EXPECT_TRUE(rec.log.empty());
}

TEST_F(ImageCanvas, ReadBackConvertsThePosition) {
  rec.config.invertY = 1;
  open();
  rzGetImageRGB(r, g, b, 3, 4, 2, 2);
  rzGetImageRGB(r, g, b, 3, 4, 0, 2);
  // One call only: the request of zero width is dropped before the driver. The position becomes 80
  // - 1 - 4 = 75 in y.
  EXPECT_EQ(rec.log, Log({"getImageRGB(3,75,2,2)"}));
  EXPECT_EQ(r[0], 10);
}

TEST_F(ImageCanvas, ServerImagesCarryTheirDriversSlots) {
  open();
  EXPECT_EQ(rzCreateImage(0, 5), nullptr);
  RzImage* image = rzCreateImage(6, 4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 6);
  rzGetImage(image, 1, 2);
  rzPutImage(image, 3, 4);
  // Clamped to the 6 x 4 image, columns 1..9 become 1..5 and rows -1..2 become 0..2.
  rzPutImageRect(image, 3, 4, 1, 9, -1, 2);
  rzPutImageRect(image, 3, 4, 4, 2, 0, 0); // reversed: refused
  EXPECT_EQ(rec.log, Log({"createImage(6,4)", "getImage(6x4,1,2)", "putImageRect(6x4,3,4,0,5,0,3)",
                          "putImageRect(6x4,3,4,1,5,0,2)"}));
  // Another canvas of the same driver may draw it, also while that one is active.
  RzRecorder other;
  RzCanvas* second = rzCreateCanvas(rzRecordingContext(), &other);
  ASSERT_EQ(rzActivate(second), 0);
  rec.clear();
  rzPutImage(image, 0, 0);
  // The call lands in rec, the recorder of the canvas that made the image, although second is the
  // active one.
  EXPECT_EQ(rec.log, Log({"putImageRect(6x4,0,0,0,5,0,3)"}));
  rzKillImage(image);
  EXPECT_EQ(rec.liveImages, 0);
  rzKillCanvas(second);
}

namespace {
// Does nothing: it only supplies an address that differs from the recorder's own function.
void foreignPut(void*, int, int, int, int, int, int) {}
} // namespace

TEST_F(ImageCanvas, ImagesOfAnotherDriverAreRefused) {
  open();
  RzImage* image = rzCreateImage(2, 2);
  ASSERT_NE(image, nullptr);
  // The slots are changed after the image was made, so the active canvas no longer matches the
  // functions the image came with. Both put and get must then be dropped, while killing the image
  // still works.
  record()->table.putImageRect = foreignPut; // as a canvas of another driver kind
  record()->table.getImage = nullptr;
  rec.clear();
  rzPutImage(image, 0, 0);
  rzGetImage(image, 0, 0);
  EXPECT_TRUE(rec.log.empty());
  rzKillImage(image);
  EXPECT_EQ(rec.liveImages, 0);
}

TEST_F(ImageCanvas, DriversWithoutImagesGiveNone) {
  rec.config.keepDefault.set(49);
  open();
  EXPECT_EQ(rzCreateImage(4, 4), nullptr);
  // An image bitmap is built on a server image, so it fails along with rzCreateImage.
  EXPECT_EQ(rzCreateBitmap(4, 4, RZ_BITMAP_IMAGE), nullptr);
}

TEST_F(ImageCanvas, BitmapsByType) {
  open();
  struct Case {
    int asked, type;
    // Plane numbers: 0 to 2 are red, green and blue, 3 alpha, 4 the indexes, 5 the colour table
    // and 6 the server image. An asked type of 7 ends up as 256, the indexed kind.
    std::vector<int> planes;
  };
  const Case cases[] = {
      {RZ_BITMAP_RGB, 0, {0, 1, 2}},
      {RZ_BITMAP_RGBA, -1, {0, 1, 2, 3}},
      {RZ_BITMAP_IMAGE, -2, {6}},
      {7, 256, {4, 5}},
      {256, 256, {4, 5}},
  };
  for (const Case& c : cases) {
    RzBitmap* bm = rzCreateBitmap(4, 4, c.asked);
    ASSERT_NE(bm, nullptr) << c.asked;
    EXPECT_EQ(bm->type, c.type);
    for (int plane = 0; plane <= 7; plane++) {
      const bool has = std::find(c.planes.begin(), c.planes.end(), plane) != c.planes.end();
      EXPECT_EQ(rzBitmapGetData(bm, plane) != nullptr, has) << c.asked << " plane " << plane;
    }
    rzKillBitmap(bm);
  }
  // rzCreateBitmap made the server image itself, so killing the bitmap must have released it too.
  EXPECT_EQ(rec.liveImages, 0);
  EXPECT_EQ(rzCreateBitmap(0, 4, 0), nullptr);
  // 70000 * 70000 is 4.9 billion pixels, more than a 32-bit int can hold.
  EXPECT_EQ(rzCreateBitmap(70000, 70000, 0), nullptr);
}

TEST_F(ImageCanvas, BitmapsDrawTheirSubRectangle) {
  open();
  RzBitmap* rgb = rzInitBitmap(4, 3, RZ_BITMAP_RGB, r, g, b);
  rzBitmapSetRect(rgb, 1, 2, 0, 1);
  rzPutBitmap(rgb, 5, 6, 8, 4);
  RzBitmap* map = rzInitBitmap(4, 3, 256, index, (long*)nullptr);
  rzPutBitmap(map, 0, 0, 0, 0);
  RzBitmap* rgba = rzInitBitmap(4, 3, RZ_BITMAP_RGBA, r, g, b, a);
  rzPutBitmap(rgba, 1, 1, 0, 0);
  RzImage* image = rzCreateImage(3, 3);
  RzBitmap* server = rzInitBitmap(3, 3, RZ_BITMAP_IMAGE, image);
  rzBitmapSetRect(server, 0, 1, 0, 1);
  rzPutBitmap(server, 2, 2, 99, 99); // size unused for server images
  rzGetBitmap(server, 7, 8);
  rzGetBitmap(map, 7, 8); // indexed: nothing
  // Reading back fills the whole 4 x 3 bitmap and ignores the sub-rectangle set above.
  rzGetBitmap(rgb, 1, 1);
  EXPECT_EQ(rec.log,
            Log({"putImageRectRGB(4,3,5,6,8,4,1,2,0,1)", "putImageRectMap(4,3,0,0,4,3,0,3,0,2)",
                 "putImageRectRGBA(4,3,1,1,4,3,0,3,0,2)", "createImage(3,3)",
                 "putImageRect(3x3,2,2,0,1,0,1)", "getImage(3x3,7,8)", "getImageRGB(1,1,4,3)"}));
  EXPECT_EQ(r[0], 10); // read back into the caller's planes
  rzKillBitmap(rgb);
  rzKillBitmap(map);
  rzKillBitmap(rgba);
  rzKillBitmap(server); // not owned: the image stays
  EXPECT_EQ(rec.liveImages, 1);
  rzKillImage(image);
}

TEST_F(ImageCanvas, BitmapReductionToAnIndexedBitmap) {
  open();
  RzBitmap* rgb = rzInitBitmap(4, 3, RZ_BITMAP_RGB, r, g, b);
  RzBitmap* map = rzCreateBitmap(4, 3, 256);
  rzBitmapRGB2Map(rgb, map);
  const unsigned char* idx = (const unsigned char*)rzBitmapGetData(map, 4);
  const long* pal = (const long*)rzBitmapGetData(map, 5);
  // Twelve colours fit into 256 entries, so the reduction must lose nothing.
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(pal[idx[i]], rzEncodeColor(r[i], g[i], b[i]));
  RzBitmap* small = rzCreateBitmap(2, 2, 256);
  idx = (const unsigned char*)rzBitmapGetData(small, 4);
  rzBitmapRGB2Map(rgb, small); // too small for the image: refused
  EXPECT_EQ(idx[0], 0);
  rzBitmapRGB2Map(map, rgb); // wrong way round: nothing
  rzKillBitmap(rgb);
  rzKillBitmap(map);
  rzKillBitmap(small);
}
