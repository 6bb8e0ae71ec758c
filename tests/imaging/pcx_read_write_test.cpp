// PCX: netpbm's and ImageMagick's files read to the pixels pcxtoppm
// decodes, ours read back by netpbm, run-length coding, resolutions and
// hostile headers.
#include "pnm_judges.h"
#include "tga_pcx_blocks.h"

#include "imaging/zq_attrib.h"

using namespace imaging_test;

namespace {
const MadeCase kMade[] = {
    {"24 bits in three planes", 3, 256, "ppmtopcx -24bit", "pcxtoppm", ZQ_RGB},
    {"8 bits with the end palette", 3, 3, "ppmtopcx -8bit", "pcxtoppm", ZQ_MAP},
    {"four 1-bit planes", 3, 2, "ppmtopcx -planes=4", "pcxtoppm", ZQ_MAP},
    {"black and white", 1, 2, "ppmtopcx", "pcxtoppm", ZQ_BINARY},
    {"ImageMagick", 3, 256, "/usr/bin/convert ppm:- pcx:-", "pcxtoppm", ZQ_RGB},
    {"ImageMagick palette", 3, 3, "/usr/bin/convert ppm:- -type Palette pcx:-", "pcxtoppm", ZQ_MAP},
};

TEST(PcxRead, NetpbmAndImageMagickFilesReadToTheirPixels) {
  ASSERT_TRUE(judgePresent("/usr/bin/ppmtopcx"));
  checkMadeFiles(kMade, std::size(kMade), "pcx");
  checkMadeFiles(kMade, std::size(kMade), "pcx", 16, 3);
  checkMadeFiles(kMade, std::size(kMade), "pcx", 301, 2);
}

const OurCase kOurs[] = {
    {"NONE", ZQ_RGB | ZQ_PACKED},
    {"RLE", ZQ_RGB | ZQ_PACKED},
    {"NONE", ZQ_MAP | ZQ_TOPDOWN},
    {"RLE", ZQ_MAP},
    {"NONE", ZQ_GRAY},
    {"RLE", ZQ_GRAY},
    {nullptr, ZQ_RGB | ZQ_PACKED},
};
// Pillow decodes every PCX as run-length coded.
const OurCase kOursBinary[] = {{"RLE", ZQ_BINARY}, {nullptr, ZQ_BINARY | ZQ_TOPDOWN}};
// pcxtoppm reads run-length coded files only.
const OurCase kOursCoded[] = {
    {"RLE", ZQ_RGB | ZQ_PACKED}, {"RLE", ZQ_MAP},   {"RLE", ZQ_GRAY},
    {"RLE", ZQ_BINARY},          {nullptr, ZQ_MAP},
};

// ImageMagick 6 shows 1-bit PCX files inverted (netpbm's own included) and
// Pillow misreads padded 24-bit planes, so each judges what it reads
// right, and netpbm the coded files. No outside reader here shows an
// uncompressed 1-bit file right; those are checked byte by byte below.
TEST(PcxWrite, ImageMagickPillowAndNetpbmReadOurFiles) {
  ASSERT_TRUE(pillowPresent());
  const std::string magick = std::string(kConvert) + " pcx:- ppm:-";
  for (auto [w, h] : {std::pair{13, 7}, {1, 1}, {200, 2}}) {
    checkOurFiles("PCX", "pcx", magick, kOurs, std::size(kOurs), w, h);
    checkOurFiles("PCX", "pcx", kPillowToPpm, kOursBinary, std::size(kOursBinary), w, h);
    checkOurFiles("PCX", "pcx", "pcxtoppm", kOursCoded, std::size(kOursCoded), w, h);
  }
}

// Files of several blocks of read-ahead (lines that do not divide a block,
// runs across block ends, lines of an odd width padded in the file) read
// straight into the caller's buffer (packed RGB, palette indices) and
// through the line transfer (planes, RGB of indices): Pillow's run-length
// files to Pillow's pixels, our uncompressed ones to what was written. A
// file cut in its third block gives 2.
TEST(PcxRead, LargeFilesReadAcrossBlocksInEachLayout) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  const int w = kBlocksWidth, h = kBlocksHeight;
  const std::size_t n = std::size_t(w) * h;
  for (const char* mode : {"RGB", "P"}) {
    SCOPED_TRACE(mode);
    std::string file = dir.file("pillow.pcx");
    std::vector<unsigned char> judged;
    ASSERT_TRUE(pillowBlocksFile(file, mode, "", &judged));
    Picture p = readRgb(file);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.bytes, judged);
    if (std::string(mode) == "RGB") {
      EXPECT_EQ(packedOfPlanes(readPicture(file, ZQ_RGB | ZQ_TOPDOWN)), judged);
    }
    cutFileReadsAsTwo(file);
  }
  const auto rgb = randomBytes(3 * n, 21, 4);
  std::string file = dir.file("ours.pcx");
  ASSERT_EQ(writePicture(file, {"PCX", "NONE", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE}, w, h,
                         rgb.data()),
            0);
  EXPECT_EQ(readRgb(file).bytes, rgb);
  EXPECT_EQ(packedOfPlanes(readPicture(file, ZQ_RGB | ZQ_TOPDOWN)), rgb);
  cutFileReadsAsTwo(file);
  const auto indices = randomBytes(n, 22, 16);
  std::vector<unsigned int> palette;
  for (unsigned k = 0; k < 16; ++k)
    palette.push_back(zqColorEncode(int(k * 16), int(255 - k), int(k * 7)));
  ASSERT_EQ(writePicture(file, {"PCX", "NONE", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE}, w, h, indices.data(),
                         palette),
            0);
  EXPECT_EQ(readPicture(file, ZQ_MAP | ZQ_TOPDOWN).bytes, indices);
  EXPECT_EQ(readRgb(file).bytes, paletteToRgb(indices, palette));
}

std::vector<unsigned char> header(int version, int encoding, int bits, int w, int h, int planes,
                                  int plane_bytes) {
  std::vector<unsigned char> v = {0x0A, (unsigned char)version, (unsigned char)encoding,
                                  (unsigned char)bits};
  put16le(v, 0);
  put16le(v, 0);
  put16le(v, unsigned(w - 1));
  put16le(v, unsigned(h - 1));
  v.resize(65, 0);
  v.push_back((unsigned char)planes);
  put16le(v, unsigned(plane_bytes));
  v.resize(128, 0);
  return v;
}

TEST(PcxRead, SixteenPixelsOfFourPlanes) {
  TempDir dir;
  auto v = header(5, 0, 1, 16, 1, 4, 2);
  for (int i = 0; i < 16; ++i) {
    v[std::size_t(16 + 3 * i)] = (unsigned char)(i * 16);
    v[std::size_t(17 + 3 * i)] = (unsigned char)(255 - i);
    v[std::size_t(18 + 3 * i)] = 9;
  }
  // Plane p holds bit p of every pixel: pixel x has the value x.
  for (int p = 0; p < 4; ++p) {
    unsigned bits = 0;
    for (int x = 0; x < 16; ++x)
      if ((x >> p) & 1) bits |= 0x8000u >> x;
    v.insert(v.end(), {(unsigned char)(bits >> 8), (unsigned char)(bits & 0xFF)});
  }
  writeAll(dir.file("p.pcx"), v);
  Picture p = readPicture(dir.file("p.pcx"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.color_mode & 0xFF, ZQ_MAP);
  std::vector<unsigned char> expect(16);
  for (int x = 0; x < 16; ++x)
    expect[std::size_t(x)] = (unsigned char)x;
  EXPECT_EQ(p.bytes, expect);
}

TEST(PcxWrite, RunLengthCodes) {
  struct Case {
    std::vector<unsigned char> line;
    std::vector<unsigned char> coded;
  } cases[] = {
      {{0x40, 0x3F}, {0xC1, 0x40, 0x3F}},
      {std::vector<unsigned char>(70, 5), {0xFF, 5, 0xC7, 5}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    int w = int(c.line.size());
    ASSERT_EQ(writePicture(dir.file("r.pcx"), {"PCX", "RLE", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE}, w, 1,
                           c.line.data()),
              0);
    auto b = readAll(dir.file("r.pcx"));
    ASSERT_EQ(b.size(), 128 + c.coded.size() + 769);
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 128,
                                         b.begin() + 128 + std::ptrdiff_t(c.coded.size())),
              c.coded);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[128 + c.coded.size()], 12);
    Picture p = readPicture(dir.file("r.pcx"));
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.bytes, c.line);
  }
}

TEST(PcxWrite, ResolutionsInDotsPerCentimetreAreStoredPerInch) {
  TempDir dir;
  int err;
  ZqFile* f = zqFileNew(dir.file("d.pcx").c_str(), "PCX", &err);
  ASSERT_NE(f, nullptr);
  float ten = 10;
  zqFileSetAttribute(f, "XResolution", ZQ_FLOAT, 1, &ten);
  zqFileSetAttribute(f, "YResolution", ZQ_FLOAT, 1, &ten);
  zqFileSetAttribute(f, "ResolutionUnit", ZQ_BYTE, 4, "DPC");
  unsigned char px = 1;
  ASSERT_EQ(zqFileWriteImageInfo(f, 1, 1, ZQ_GRAY, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, &px), 0);
  zqFileClose(f);
  ZqFile* g = zqFileOpen(dir.file("d.pcx").c_str(), &err);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(g, 0, nullptr, nullptr, nullptr, nullptr), 0);
  float x = 0;
  EXPECT_TRUE(zqAttribTableGetFloat(g->attributes, "XResolution", &x));
  EXPECT_EQ(x, 25.0f);
  EXPECT_STREQ(zqAttribTableGetText(g->attributes, "ResolutionUnit"), "DPI");
  zqFileClose(g);
  // ImageMagick sees the same density.
  RunResult im = run(std::string(kConvert) + " " + dir.file("d.pcx") + " -format '%x' info:");
  EXPECT_NE(im.output.find("25"), std::string::npos) << im.output;
}

TEST(PcxWrite, UncompressedBlackAndWhiteLines) {
  TempDir dir;
  unsigned char bw[10] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  ASSERT_EQ(
      writePicture(dir.file("u.pcx"), {"PCX", "NONE", ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE}, 10, 1, bw),
      0);
  auto b = readAll(dir.file("u.pcx"));
  ASSERT_EQ(b.size(), 128u + 2);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[65], 1);
  EXPECT_EQ(b[66], 2);
  // White is a set bit; the header palette is black, white.
  EXPECT_EQ(b[128], 0x80);
  EXPECT_EQ(b[129], 0xC0);
  EXPECT_EQ(std::vector<unsigned char>(b.begin() + 16, b.begin() + 22),
            (std::vector<unsigned char>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(readPicture(dir.file("u.pcx")).bytes, std::vector<unsigned char>(bw, bw + 10));
}

TEST(PcxRead, OneBitVersion5IsBlackAndWhiteWhateverTheHeaderPalette) {
  TempDir dir;
  auto v = header(5, 0, 1, 8, 1, 1, 2);
  for (int i = 16; i < 64; ++i)
    v[std::size_t(i)] = 0x77;
  v.insert(v.end(), {0xF0, 0});
  writeAll(dir.file("b.pcx"), v);
  Picture p = readRgb(dir.file("b.pcx"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(std::vector<unsigned char>(p.bytes.begin(), p.bytes.begin() + 3),
            (std::vector<unsigned char>{255, 255, 255}));
  EXPECT_EQ(std::vector<unsigned char>(p.bytes.end() - 3, p.bytes.end()),
            (std::vector<unsigned char>{0, 0, 0}));
}

// 1-bit files whose header palette cannot tell the two values apart
// (Pillow writes version 2 with an all-black one) read as black and white,
// as Pillow reads them; a header palette of two colours is kept, as netpbm
// reads it.
TEST(PcxRead, OneBitHeaderPaletteIsUsedOnlyWhenItTellsTheValuesApart) {
  ASSERT_TRUE(pillowPresent());
  ASSERT_TRUE(judgePresent("/usr/bin/pcxtoppm"));
  TempDir dir;
  std::string pillow = dir.file("pillow.pcx");
  ASSERT_EQ(run(std::string(kPython) +
                " -c \"from PIL import Image; im=Image.new('1',(13,3)); "
                "im.putdata([(i*7)%3==0 for i in range(39)]); im.save('" +
                pillow + "')\"")
                .status,
            0);
  auto made = readAll(pillow);
  ASSERT_GE(made.size(), 22u);
  ASSERT_EQ(made[1], 2);
  ASSERT_EQ(std::vector<unsigned char>(made.begin() + 16, made.begin() + 22),
            std::vector<unsigned char>(6, 0));
  std::vector<unsigned char> judged;
  ASSERT_TRUE(pillowRgb(pillow, &judged));
  Picture p = readRgb(pillow);
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, judged);
  EXPECT_EQ(std::vector<unsigned char>(p.bytes.begin(), p.bytes.begin() + 6),
            (std::vector<unsigned char>{255, 255, 255, 0, 0, 0}));

  auto two_colours = header(2, 1, 1, 8, 1, 1, 2);
  two_colours[16] = 200, two_colours[17] = 10, two_colours[18] = 20;
  two_colours[19] = 30, two_colours[20] = 40, two_colours[21] = 250;
  two_colours.insert(two_colours.end(), {0x70, 0});
  writeAll(dir.file("two.pcx"), two_colours);
  Netpbm netpbm;
  ASSERT_TRUE(netpbmRgb(dir.file("two.pcx"), "pcxtoppm", &netpbm));
  p = readRgb(dir.file("two.pcx"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, netpbm.bytes);
  EXPECT_EQ(std::vector<unsigned char>(p.bytes.begin(), p.bytes.begin() + 6),
            (std::vector<unsigned char>{200, 10, 20, 30, 40, 250}));
}

TEST(PcxHostile, EachBadFileGivesItsError) {
  auto with = [](std::vector<unsigned char> v, std::initializer_list<unsigned char> tail) {
    v.insert(v.end(), tail);
    return v;
  };
  auto inverted = header(5, 0, 8, 1, 1, 1, 2);
  inverted[8] = 0; // xmax below xmin
  inverted[4] = 5;
  const HostileCase cases[] = {
      {"wrong manufacturer", {0x0B, 5, 1, 8, 0, 0, 0, 0, 0, 0}, 103},
      {"cut after the manufacturer", {0x0A}, 102},
      {"cut header", {0x0A, 5, 1, 8, 0, 0}, 2},
      {"2 bits in one plane", with(header(5, 0, 2, 4, 1, 1, 2), {0, 0}), 4,
       "bits and planes of no known layout"},
      {"8 bits in four planes", with(header(5, 0, 8, 4, 1, 4, 4), {0}), 4,
       "bits and planes of no known layout"},
      {"plane line too short", with(header(5, 0, 8, 40, 1, 3, 2), {0}), 4,
       "plane line shorter than the width"},
      {"no end palette", with(header(5, 0, 8, 2, 1, 1, 2), {1, 2}), 2},
      {"xmax below xmin", inverted, 4, "xmax below xmin or ymax below ymin"},
      {"short data", with(header(3, 0, 8, 4, 4, 1, 4), {1, 2, 3}), 2},
      {"run cut", with(header(3, 1, 8, 4, 1, 1, 4), {0xC4}), 2},
  };
  checkHostile(cases, std::size(cases), "pcx");
}
} // namespace
