// Reading BMP files made by ImageMagick, Pillow and netpbm in the variants
// they write, judged by Pillow's pixels, and hand-made files for the rest.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "bmp_testing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imaging_test;

namespace {

class BmpRead : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pillowPresent());
    ASSERT_TRUE(judgePresent(kConvert));
    ASSERT_TRUE(judgePresent("/usr/bin/ppmtobmp"));
    RunResult r = python(dir, "from PIL import Image\n"
                              "im = Image.new('RGB', (37, 23))\n"
                              "for y in range(23):\n"
                              "  for x in range(37):\n"
                              "    im.putpixel((x, y), (((x // 3 + y * 5) % 16) * 16, ((x * 7) % "
                              "4) * 60, (y * 11) % 256))\n"
                              "im.save('" +
                                  dir.file("src.png") +
                                  "')\n"
                                  "im.save('" +
                                  dir.file("src.ppm") + "')\n");
    ASSERT_EQ(r.status, 0);
  }

  void expectLikePillow(const std::string& path, int space) {
    Decoded d = readRgb(path);
    ASSERT_EQ(d.error, 0) << path;
    EXPECT_EQ(d.color_mode & 0xFF, space) << path;
    std::string theirs = pillowRgb(dir, path);
    ASSERT_EQ(theirs.size(), d.rgb.size()) << path;
    EXPECT_TRUE(theirs == asString(d.rgb)) << path;
  }

  TempDir dir;
};

TEST_F(BmpRead, FilesOfTheThreeToolsReadToPillowsPixels) {
  std::string src = dir.file("src.png"), ppm = dir.file("src.ppm");
  std::string c = std::string(kConvert) + " " + src + " ";
  std::string pil =
      std::string(kPython) + " -c \"from PIL import Image; im = Image.open('" + src + "'); ";
  struct Row {
    const char* name;
    std::string make;
    int space;
    const char* compression;
  } rows[] = {
      {"im1.bmp", c + "-type bilevel BMP3:" + dir.file("im1.bmp"), ZQ_BINARY, "NONE"},
      {"im4.bmp", c + "-colors 16 BMP3:" + dir.file("im4.bmp"), ZQ_MAP, "NONE"},
      {"im8.bmp", c + "-colors 200 -compress none BMP3:" + dir.file("im8.bmp"), ZQ_MAP, "NONE"},
      {"imrle8.bmp", c + "-colors 200 -compress RLE BMP3:" + dir.file("imrle8.bmp"), ZQ_MAP, "RLE"},
      {"imgray.bmp", c + "-colorspace Gray -type grayscale BMP3:" + dir.file("imgray.bmp"), ZQ_RGB,
       "NONE"},
      {"im24.bmp", c + "BMP3:" + dir.file("im24.bmp"), ZQ_RGB, "NONE"},
      {"pil1.bmp", pil + "im.convert('1').save('" + dir.file("pil1.bmp") + "')\"", ZQ_BINARY,
       "NONE"},
      {"pilL.bmp", pil + "im.convert('L').save('" + dir.file("pilL.bmp") + "')\"", ZQ_GRAY, "NONE"},
      {"pilP.bmp", pil + "im.quantize(77).save('" + dir.file("pilP.bmp") + "')\"", ZQ_MAP, "NONE"},
      {"pil24.bmp", pil + "im.save('" + dir.file("pil24.bmp") + "')\"", ZQ_RGB, "NONE"},
      {"pil32.bmp", pil + "im.convert('RGBA').save('" + dir.file("pil32.bmp") + "')\"", ZQ_RGB,
       "NONE"},
      {"nb4.bmp",
       "/usr/bin/ppmquant 16 " + ppm + " 2>/dev/null | /usr/bin/ppmtobmp -bpp 4 > " +
           dir.file("nb4.bmp") + " 2>/dev/null",
       ZQ_MAP, "NONE"},
      {"nb24.bmp",
       "/usr/bin/ppmtobmp -bpp 24 " + ppm + " > " + dir.file("nb24.bmp") + " 2>/dev/null", ZQ_RGB,
       "NONE"},
      {"nbos2.bmp",
       "/usr/bin/ppmquant 100 " + ppm + " 2>/dev/null | /usr/bin/ppmtobmp -os2 -bpp 8 > " +
           dir.file("nbos2.bmp") + " 2>/dev/null",
       ZQ_MAP, "NONE"},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(run(r.make).status, 0) << r.make;
    expectLikePillow(dir.file(r.name), r.space);
    ZqFile* f = zqFileOpen(dir.file(r.name).c_str(), nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->compression, r.compression) << r.name;
    zqFileClose(f);
  }
}

TEST_F(BmpRead, ThirtyTwoBitsKeepTheirAlphaAndSixteenBitsScaleTheirMasks) {
  std::string path = dir.file("a.bmp");
  // Pixels (10, 20, 30, 40) and (250, 0, 5, 255), stored blue, green, red, alpha.
  writeAll(path, bmpFile({2, 1, 32, 0, 0, 0}, {30, 20, 10, 40, 5, 0, 250, 255}));
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  int mode = 0;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
  EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA);
  unsigned char px[8];
  ASSERT_EQ(zqFileReadImageDataAs(f, px, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, ZQ_BYTE), 0);
  EXPECT_EQ(std::vector<unsigned char>(px, px + 8),
            (std::vector<unsigned char>{10, 20, 30, 40, 250, 0, 5, 255}));
  zqFileClose(f);

  // 0x7FFF is white, 0x0400 red 8 (1 x 255 / 31); 565 bit fields too.
  writeAll(path, bmpFile({2, 1, 16, 0, 0, 0}, {0xFF, 0x7F, 0x00, 0x04}));
  Decoded d = readRgb(path);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.rgb, (std::vector<unsigned char>{255, 255, 255, 8, 0, 0}));
  EXPECT_TRUE(asString(d.rgb) == pillowRgb(dir, path));
  BmpLayout s565{2, 1, 16, 3, 0, 0};
  s565.masks = {0xF800, 0x7E0, 0x1F};
  writeAll(path, bmpFile(s565, {0x20, 0x00, 0xE0, 0x07}));
  d = readRgb(path);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.rgb, (std::vector<unsigned char>{0, 4, 0, 0, 255, 0}));
  EXPECT_TRUE(asString(d.rgb) == pillowRgb(dir, path));
}

// Pillow 9.4 misreads RLE4 literals and deltas, so ImageMagick judges those.
TEST_F(BmpRead, TopDownRle4AndDeltasAsTheJudgesDecodeThem) {
  struct Row {
    const char* what;
    BmpLayout settings;
    std::vector<unsigned char> pixels;
    bool magick = false;
  } rows[] = {
      // Top-down: the first stored line is the top one.
      {"top-down 8 bits", {3, -2, 8, 0, 0, 256}, {1, 2, 3, 0, 4, 5, 6, 0}},
      {"top-down 24 bits", {1, -2, 24, 0, 0, 0}, {1, 2, 3, 0, 4, 5, 6, 0}},
      // RLE4: a run of 5 alternating 1 and 2, a literal of 3 (3, 4, 5), end of line, end of bitmap.
      {"RLE4 runs and literals",
       {8, 2, 4, 2, 16, 16},
       {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 8, 0x77, 0, 1},
       true},
      // RLE8 delta: two pixels, move right 3 and up 1, then one pixel.
      {"RLE8 delta", {8, 3, 8, 1, 0, 256}, {2, 9, 0, 2, 3, 1, 1, 7, 0, 0, 3, 5, 0, 1}, true},
      {"RLE8 end of bitmap early", {4, 3, 8, 1, 0, 256}, {4, 9, 0, 1}, true},
      // Coders may fill a line's padding: a run of 8 in a line of 5 (stored 8).
      {"RLE8 run over the padding", {5, 1, 8, 1, 0, 256}, {8, 4, 0, 0, 0, 1}, true},
  };
  for (const Row& r : rows) {
    std::string path = dir.file("h.bmp");
    writeAll(path, bmpFile(r.settings, r.pixels));
    Decoded d = readRgb(path);
    ASSERT_EQ(d.error, 0) << r.what;
    EXPECT_TRUE(asString(d.rgb) == (r.magick ? magickRgb(path) : pillowRgb(dir, path))) << r.what;
  }
}

TEST(BmpReadFields, ResolutionPaletteCountAndCoreHeader) {
  TempDir dir;
  std::string path = dir.file("r.bmp");
  BmpLayout s{2, 1, 8, 0, 16, 16, 2835, 2835};
  writeAll(path, bmpFile(s, {15, 1, 0, 0}));
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(f->palette_count, 16);
  float x = 0;
  ASSERT_EQ(zqAttribTableGetFloat(f->attributes, "XResolution", &x), 1);
  EXPECT_NEAR(x, 28.35f, 1e-4);
  EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ResolutionUnit"), "DPC");
  zqFileClose(f);

  writeAll(path, bmpFile({2, 1, 8, 0, 0, 256}, {15, 1, 0, 0}));
  f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(f->palette_count, 256);
  EXPECT_EQ(zqAttribTableGet(f->attributes, "XResolution", nullptr, nullptr), nullptr);
  zqFileClose(f);

  BmpLayout core{2, 1, 4, 0, 0, 16};
  core.core = true;
  writeAll(path, bmpFile(core, {0x1F, 0, 0, 0}));
  Decoded d = readRgb(path);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.rgb, (std::vector<unsigned char>{3, 254, 1, 45, 240, 15}));
}

} // namespace
