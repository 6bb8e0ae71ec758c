// Reading BMP files made by ImageMagick, Pillow and netpbm in the variants
// they write, judged by Pillow's pixels, and hand-made files for the rest.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "bmp_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

// 32-bit pixels of a w x h bitmap: the given values first, then a fixed
// pseudo-random series; `fourth` keeps or clears each pixel's top byte.
std::vector<unsigned char> pixels32(int w, int h, const std::vector<std::uint32_t>& first,
                                    bool fourth) {
  std::vector<unsigned char> b;
  std::uint32_t seed = 2024;
  for (int i = 0; i < w * h; ++i) {
    seed = seed * 1664525u + 1013904223u;
    std::uint32_t v = std::size_t(i) < first.size() ? first[std::size_t(i)] : seed;
    if (!fourth) v &= 0xFFFFFF;
    for (int k = 0; k < 4; ++k)
      b.push_back(static_cast<unsigned char>(v >> (8 * k)));
  }
  return b;
}

std::vector<unsigned char> readAs(const std::string& path, int mode, int* file_mode) {
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  if (!f) return {};
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  if (zqFileReadImageInfo(f, 0, &w, &h, file_mode, nullptr) == 0) {
    px.assign(std::size_t(zqImageDataSize(w, h, mode, ZQ_BYTE)), 0);
    if (zqFileReadImageDataAs(f, px.data(), mode, ZQ_BYTE)) px.clear();
  }
  zqFileClose(f);
  return px;
}

std::string magickRgba(const std::string& path) {
  return run(std::string(kConvert) + " '" + path + "' -depth 8 rgba:-").output;
}

constexpr int kRgbTop = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;

// Bit-field bitmaps: the three masks of the 40-byte header place the colours,
// and with no alpha mask the picture is opaque whatever the other bits hold.
TEST_F(BmpRead, ThirtyTwoBitFieldsAreOpaqueAndColouredByTheirMasks) {
  struct Row {
    const char* what;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> first; // pixels whose colours are given below
    std::vector<unsigned char> expected;
    bool pillow; // Pillow reads only byte-wide layouts
  } rows[] = {
      {"8-8-8-0",
       {0xFF0000, 0xFF00, 0xFF},
       {0xAB102030, 0x00FFFFFF},
       {16, 32, 48, 255, 255, 255},
       true},
      {"red mask on top",
       {0xFF000000, 0xFF0000, 0xFF00},
       {0x102030AB, 0xFFFFFF00},
       {16, 32, 48, 255, 255, 255},
       true},
      // Red 1024 of 2047, green 0, blue 512 of 1023; then all bits set.
      {"11-11-10",
       {0xFFE00000, 0x1FFC00, 0x3FF},
       {1024u << 21 | 512, 0xFFFFFFFF},
       {127, 0, 127, 255, 255, 255},
       false},
      // Red 64 of 127, green 2^17 of 2^18 - 1, blue 1 of 127.
      {"7-18-7",
       {0xFE000000, 0x01FFFF80, 0x7F},
       {64u << 25 | (1u << 17) << 7 | 1, 0},
       {128, 127, 2, 0, 0, 0},
       false},
  };
  std::string path = dir.file("fields.bmp");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    BmpLayout layout{5, -3, 32, 3, 0, 0};
    layout.masks = r.masks;
    writeAll(path, bmpFile(layout, pixels32(5, 3, r.first, true)));
    int mode = 0;
    std::vector<unsigned char> rgb = readAs(path, kRgbTop, &mode);
    EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
    ASSERT_EQ(rgb.size(), 45u);
    EXPECT_EQ(std::vector<unsigned char>(rgb.begin(), rgb.begin() + 6), r.expected);
    // ImageMagick scales wide and narrow fields its own way, at most 1 apart,
    // and finds the picture opaque too.
    std::string theirs = magickRgba(path);
    ASSERT_EQ(theirs.size(), 60u);
    for (std::size_t i = 0; i < 15; ++i) {
      for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb[3 * i + c], (unsigned char)theirs[4 * i + c], r.pillow ? 0 : 1)
            << "pixel " << i << " sample " << c;
      EXPECT_EQ((unsigned char)theirs[4 * i + 3], 255) << i;
    }
    if (r.pillow) {
      EXPECT_TRUE(asString(rgb) == pillowRgb(dir, path));
    }
  }
}

// Bitmaps without masks: the fourth bytes are alpha when any is set, and a
// picture whose fourth bytes are all 0 (as most programs write) is opaque.
TEST_F(BmpRead, ThirtyTwoBitsWithoutMasksHaveAlphaOnlyWhenSomeFourthByteIsSet) {
  std::string path = dir.file("plain.bmp");
  // 100 x 60 spans several blocks of the scan; only the last stored pixel
  // (the top right one of a bottom-up file) has a fourth byte.
  std::vector<unsigned char> late = pixels32(100, 60, {}, false);
  late.back() = 7;
  struct Row {
    const char* what;
    int width, height;
    std::vector<unsigned char> pixels;
    bool alpha;
  } rows[] = {
      {"fourth bytes all 0", 7, 4, pixels32(7, 4, {}, false), false},
      {"fourth bytes set", 7, 4, pixels32(7, 4, {}, true), true},
      {"one fourth byte set, at the end", 100, 60, late, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    writeAll(path, bmpFile({r.width, r.height, 32, 0, 0, 0}, r.pixels));
    int mode = 0;
    std::vector<unsigned char> rgb = readAs(path, kRgbTop, &mode);
    EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | (r.alpha ? ZQ_ALPHA : 0));
    EXPECT_TRUE(asString(rgb) == pillowRgb(dir, path));
    std::size_t n = std::size_t(r.width) * std::size_t(r.height);
    std::string theirs = magickRgba(path);
    ASSERT_EQ(theirs.size(), 4 * n);
    std::size_t clear = 0;
    for (std::size_t i = 0; i < n; ++i)
      clear += (unsigned char)theirs[4 * i + 3] != 255;
    EXPECT_EQ(clear > 0, r.alpha);
    if (r.alpha) {
      EXPECT_TRUE(asString(readAs(path, kRgbTop | ZQ_ALPHA, &mode)) == theirs);
    }
  }
  EXPECT_EQ(readAs(path, kRgbTop | ZQ_ALPHA, nullptr)[99 * 4 + 3], 7);

  // What this library writes with alpha keeps it, fully clear pixels too;
  // Pillow's RGBA picture saved as BMP too.
  std::vector<unsigned char> picture(6 * 2 * 4);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<unsigned char>(i % 4 == 3 ? (i / 4) * 40 : i * 9);
  ZqFile* f = zqFileNew(path.c_str(), "BMP", nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileWriteImageInfo(f, 6, 2, kRgbTop | ZQ_ALPHA, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, picture.data()), 0);
  zqFileClose(f);
  int mode = 0;
  EXPECT_EQ(readAs(path, kRgbTop | ZQ_ALPHA, &mode), picture);
  EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA);
  std::string pil = dir.file("pil.bmp");
  ASSERT_EQ(run(std::string(kPython) + " -c \"from PIL import Image; im = Image.open('" +
                dir.file("src.png") + "').convert('RGBA'); im.putalpha(Image.linear_gradient('L')" +
                ".resize(im.size)); im.save('" + pil + "')\"")
                .status,
            0);
  std::vector<unsigned char> theirs = readAs(pil, kRgbTop | ZQ_ALPHA, &mode);
  EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA);
  EXPECT_TRUE(asString(theirs) == magickRgba(pil));
}

// A colours-used field above 256 shortens nothing: ignored above 8 bits,
// and at 8 bits the full palette of 256 entries is kept.
TEST_F(BmpRead, ColoursUsedBeyond256) {
  std::vector<unsigned char> rgb(5 * 3 + 1, 0), idx(8, 0);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<unsigned char>(i * 37 + 5);
  idx = {0, 255, 128, 7, 200, 0, 0, 0};
  std::string path = dir.file("used.bmp");
  BmpLayout wide{5, 1, 24, 0, 300, 0};
  wide.colour_table = 300;
  writeAll(path, bmpFile(wide, rgb));
  Decoded d = readRgb(path);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.color_mode, ZQ_RGB | ZQ_PACKED);
  EXPECT_TRUE(asString(d.rgb) == pillowRgb(dir, path));
  EXPECT_TRUE(asString(d.rgb) == magickRgb(path));

  // Neither judge reads 300 entries at 8 bits; the same file saying 0 (the
  // whole palette) must read the same.
  std::vector<unsigned char> eight = bmpFile({5, 1, 8, 0, 300, 300}, idx);
  writeAll(path, eight);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(f->palette_count, 256);
  zqFileClose(f);
  d = readRgb(path);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(std::vector<unsigned char>(d.rgb.begin(), d.rgb.begin() + 6),
            (std::vector<unsigned char>{0, 255, 0, 253, 0, 255}));
  std::fill(eight.begin() + 46, eight.begin() + 50, 0);
  std::string all = dir.file("all.bmp");
  writeAll(all, eight);
  EXPECT_TRUE(asString(d.rgb) == pillowRgb(dir, all));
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
