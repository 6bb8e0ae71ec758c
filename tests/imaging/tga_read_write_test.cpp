// TGA: files by netpbm, ImageMagick and Pillow read to the pixels those
// tools decode, ours read back by them, run-length packets, the
// extension area and hostile headers.
#include "pnm_judges.h"
#include "tga_pcx_blocks.h"

#include "imaging/zq_attrib.h"

#include <cstdlib>
#include <cstring>

using namespace imaging_test;

namespace {
// The flag -norle is the sole difference within each netpbm pair, so the same picture type goes
// through the raw and the run-length paths. The -cmap rows carry 3 where the others carry 256,
// since ppmtotga can build a colour map just for pictures of few colours. The alpha row expects
// plain ZQ_RGB, without ZQ_ALPHA, though its maker is told to set an alpha channel.
const MadeCase kMade[] = {
    {"netpbm true colour", 3, 256, "ppmtotga -rgb -norle", "tgatoppm", ZQ_RGB},
    {"netpbm true colour RLE", 3, 256, "ppmtotga -rgb", "tgatoppm", ZQ_RGB},
    {"netpbm colour map", 3, 3, "ppmtotga -cmap -norle", "tgatoppm", ZQ_MAP},
    {"netpbm colour map RLE", 3, 3, "ppmtotga -cmap", "tgatoppm", ZQ_MAP},
    {"netpbm gray", 1, 256, "ppmtotga -mono -norle", "tgatoppm", ZQ_GRAY},
    {"netpbm gray RLE", 1, 256, "ppmtotga -mono", "tgatoppm", ZQ_GRAY},
    {"ImageMagick RLE", 3, 256, "/usr/bin/convert ppm:- -compress RLE tga:-", "tgatoppm", ZQ_RGB},
    {"ImageMagick top-down", 3, 256, "/usr/bin/convert ppm:- -orient TopLeft tga:-", "tgatoppm",
     ZQ_RGB},
    {"ImageMagick with alpha", 3, 256, "/usr/bin/convert ppm:- -alpha set tga:-", "tgatoppm",
     ZQ_RGB},
};

// The tools are asserted first, so a machine without them stops here with that as the reason,
// instead of failing once for each row of the table.
TEST(TgaRead, NetpbmAndImageMagickFilesReadToTheirPixels) {
  ASSERT_TRUE(judgePresent("/usr/bin/ppmtotga"));
  ASSERT_TRUE(judgePresent(kConvert));
  checkMadeFiles(kMade, std::size(kMade), "tga");
  checkMadeFiles(kMade, std::size(kMade), "tga", 300, 3);
}

TEST(TgaRead, PillowRunLengthFilesReadToPillowPixels) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  for (const char* mode : {"RGB", "RGBA", "L", "P"}) {
    SCOPED_TRACE(mode);
    std::string file = dir.file("p.tga");
    // The pixels come from 3 reds times 2 greens, six colours with a constant blue, so a pixel
    // equals its left neighbour about one time in six and the lines mix runs with raw stretches.
    // 150 x 9 gives the 1350 pixels of the range, and a line of 150 is longer than the 128 pixels
    // one packet can hold.
    std::string script =
        std::string(
            "import random; from PIL import Image; random.seed(4); im=Image.new('RGB',(150,9)); "
            "im.putdata([(random.randrange(3)*90,random.randrange(2)*200,7) for i in "
            "range(1350)]); "
            "im.convert('") +
        mode + "').save('" + file + "', compression='tga_rle')";
    // The script travels inside double quotes on the command line, so its Python text must keep to
    // single quotes, the file name's quotes included.
    ASSERT_EQ(run(std::string(kPython) + " -c \"" + script + "\"").status, 0);
    std::vector<unsigned char> judged;
    ASSERT_TRUE(pillowRgb(file, &judged));
    Picture p = readRgb(file);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.bytes, judged);
    int err;
    // Equal pixels would not show that a run-length file was read: had Pillow ignored its
    // compression argument, the comparison above would still pass. The file is opened once more to
    // look at the name the reader found, which is there straight after the open, before a call of
    // zqFileReadImageInfo.
    ZqFile* f = zqFileOpen(file.c_str(), &err);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->compression, "RLE");
    zqFileClose(f);
  }
}

// Pillow's files of several blocks of read-ahead (lines that do not divide
// a block, packets across block ends) read to Pillow's pixels, straight
// into the caller's buffer (packed RGB, gray) and through the line
// transfer (planes, RGB of gray or mapped pixels); a file cut in its third
// block gives 2.
TEST(TgaRead, LargeFilesReadAcrossBlocksInEachLayout) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  for (const char* mode : {"RGB", "L", "P"}) {
    for (const char* compression : {"None", "'tga_rle'"}) {
      SCOPED_TRACE(std::string(mode) + " " + compression);
      std::string file = dir.file("big.tga");
      std::vector<unsigned char> judged;
      // The third argument is a piece of Python source added to the save call. That is why None
      // stands bare in the list of compressions while 'tga_rle' brings its own quotes.
      ASSERT_TRUE(
          pillowBlocksFile(file, mode, std::string(", compression=") + compression, &judged));
      Picture p = readRgb(file);
      ASSERT_EQ(p.error, 0);
      EXPECT_EQ(p.bytes, judged);
      if (std::string(mode) == "RGB") {
        // Without ZQ_PACKED the picture arrives as separate planes, so it is interleaved again
        // before it can be compared with Pillow's packed bytes.
        EXPECT_EQ(packedOfPlanes(readPicture(file, ZQ_RGB | ZQ_TOPDOWN)), judged);
      } else if (std::string(mode) == "L") {
        Picture gray = readPicture(file, ZQ_GRAY | ZQ_TOPDOWN);
        ASSERT_EQ(gray.error, 0);
        EXPECT_EQ(grayToRgb(gray.bytes), judged);
      }
      cutFileReadsAsTwo(file);
    }
  }
}

// Two rows hand the writer lines top first with ZQ_TOPDOWN and the other rows bottom first, so
// both line orders must come out the right way up in the judge. Mapped, gray and bilevel pictures
// appear once raw and once run-length; alpha is written run-length.
const OurCase kOurs[] = {
    {"NONE", ZQ_RGB | ZQ_PACKED},
    {"RLE", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN},
    {"NONE", ZQ_MAP},
    {"RLE", ZQ_MAP},
    {"NONE", ZQ_GRAY},
    {"RLE", ZQ_GRAY | ZQ_TOPDOWN},
    {"NONE", ZQ_BINARY},
    {"RLE", ZQ_BINARY},
    {"RLE", ZQ_RGB | ZQ_PACKED | ZQ_ALPHA},
};

TEST(TgaWrite, NetpbmReadsOurFiles) {
  checkOurFiles("TGA", "tga", "tgatoppm", kOurs, std::size(kOurs));
  checkOurFiles("TGA", "tga", "tgatoppm", kOurs, std::size(kOurs), 300, 2);
  checkOurFiles("TGA", "tga", "tgatoppm", kOurs, std::size(kOurs), 1, 1);
}

TEST(TgaWrite, PillowReadsOurRunLengthFiles) {
  TempDir dir;
  auto data = randomBytes(300 * 5 * 3, 9, 4);
  // A width of 300 needs both bytes of the header's width field, and since a packet holds at most
  // 128 pixels, a line takes at least three of them. The lines are given top first, the order in
  // which Pillow returns them, so the two byte arrays compare without a flip.
  ASSERT_EQ(writePicture(dir.file("o.tga"),
                         {"TGA", "RLE", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE}, 300, 5,
                         data.data()),
            0);
  std::vector<unsigned char> judged;
  ASSERT_TRUE(pillowRgb(dir.file("o.tga"), &judged));
  EXPECT_EQ(judged, data);
}

// Builds the 18 bytes of a TGA header and leaves the title, colour map and pixels to the caller.
// Nothing is checked: byte fields keep the low 8 bits of their argument, so impossible types and
// depths go into the file as given. The order of the pushes fixes the offsets other tests rely on,
// such as the depth at 16 and the descriptor at 17.
std::vector<unsigned char> header(int id, int map_type, int type, int map_len, int entry, int w,
                                  int h, int depth, int descriptor) {
  std::vector<unsigned char> v = {(unsigned char)id, (unsigned char)map_type, (unsigned char)type,
                                  0, 0};
  put16le(v, unsigned(map_len));
  v.push_back((unsigned char)entry);
  // These two zero pairs are the X and Y origin. They must stay, or the width would move from
  // offset 12 to an earlier one and the header would be too short.
  put16le(v, 0);
  put16le(v, 0);
  put16le(v, unsigned(w));
  put16le(v, unsigned(h));
  v.push_back((unsigned char)depth);
  v.push_back((unsigned char)descriptor);
  return v;
}

TEST(TgaRead, SixteenBitPixelsAndTheTopDownFlag) {
  TempDir dir;
  // Depth 15 still takes two bytes a pixel, low byte first, with red in the highest five bits:
  // 0x7FFF is white, 0x7C00 red, 0x03E0 green and 0x001F blue. Descriptor 0x20 marks the first
  // stored line as the top one, so the picture reads white, red over green, blue. With the flag
  // cleared below, the same data gives green, blue over white, red.
  auto v = header(0, 0, 2, 0, 0, 2, 2, 15, 0x20);
  v.insert(v.end(), {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00});
  writeAll(dir.file("a.tga"), v);
  Picture p = readRgb(dir.file("a.tga"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
  v[17] = 0; // bottom-up: the first stored line is the bottom one
  writeAll(dir.file("b.tga"), v);
  p = readRgb(dir.file("b.tga"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0}));
}

// Every 5-bit level of each channel, as 16-bit pixels and as 15-bit colour
// map entries, widened by repeating the top bits, so that white reads as
// white. ImageMagick and Pillow scale by 255 / 31 instead, which differs
// from that by at most one level and agrees at both ends (Pillow judges the
// 16-bit pixels; it does not read 15-bit colour maps). What is read is
// written as 24-bit pixels and reads back, by us and by both judges, the
// same.
TEST(TgaRead, FiveBitChannelsSpanTheFullRangeAsImageMagickReadsThem) {
  ASSERT_TRUE(judgePresent(kConvert));
  std::vector<unsigned char> pixels16, map15;
  for (unsigned level = 0; level < 32; ++level) {
    // Red climbs while green falls, and blue steps by 7, which shares no factor with 32, so each
    // channel passes through all 32 levels once. Level 1 gives red 1, green 30, blue 7, which is
    // 0x07C7 and is stored as C7 07.
    unsigned p = level << 10 | (31 - level) << 5 | (level * 7 % 32);
    pixels16.insert(pixels16.end(), {(unsigned char)(p & 0xFF), (unsigned char)(p >> 8)});
  }
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  auto true_colour = header(0, 0, 2, 0, 0, 32, 1, 16, 0x20);
  true_colour.insert(true_colour.end(), pixels16.begin(), pixels16.end());
  // The same 64 bytes now serve as a map of 32 entries of 15 bits, followed by 32 one-byte
  // indexes. The indexes run from 31 down to 0, so the picture is the mirror of the true-colour
  // one, and a reader that took the entries in file order would not match the judge.
  auto mapped = header(0, 1, 1, 32, 15, 32, 1, 8, 0x20);
  mapped.insert(mapped.end(), pixels16.begin(), pixels16.end());
  for (unsigned char i = 0; i < 32; ++i)
    mapped.push_back((unsigned char)(31 - i));
  const Case cases[] = {{"16-bit pixels", true_colour}, {"15-bit colour map", mapped}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(dir.file("f.tga"), c.bytes);
    Picture p = readRgb(dir.file("f.tga"));
    ASSERT_EQ(p.error, 0);
    RunResult im = run(std::string(kConvert) + " " + dir.file("f.tga") + " -depth 8 rgb:-");
    ASSERT_EQ(im.status, 0);
    ASSERT_EQ(im.output.size(), p.bytes.size());
    for (std::size_t i = 0; i < p.bytes.size(); ++i) {
      SCOPED_TRACE(i);
      // The output is held in a std::string, whose char may be signed. Without the cast, values
      // above 127 could turn negative and spoil the difference.
      int judged = (unsigned char)im.output[i], ours = p.bytes[i];
      EXPECT_LE(std::abs(judged - ours), 1);
      int level = judged * 31 / 255 + (judged * 31 % 255 ? 1 : 0);
      // The widening puts the level's top three bits below it: 31 gives 248 | 7 = 255, 16 gives
      // 128 | 4 = 132 and 0 stays 0.
      EXPECT_EQ(ours, level << 3 | level >> 2);
      if (judged == 0 || judged == 255) {
        EXPECT_EQ(ours, judged);
      }
    }
    // The brightest level is full intensity, the darkest none.
    const bool pixels = std::string(c.name) == "16-bit pixels";
    // In the pixel file red reaches 31 in the last of the 32 pixels, at byte 31 * 3 = 93. In the
    // mapped file the reversed indexes bring entry 31 to the first pixel, so its red is byte 0.
    std::size_t brightest = pixels ? 31 * 3 : 0;
    EXPECT_EQ(p.bytes[brightest], 255);
    if (pixels) {
      std::vector<unsigned char> pil;
      ASSERT_TRUE(pillowRgb(dir.file("f.tga"), &pil));
      ASSERT_EQ(pil.size(), p.bytes.size());
      for (std::size_t i = 0; i < pil.size(); ++i) {
        EXPECT_LE(std::abs(int(pil[i]) - int(p.bytes[i])), 1) << i;
        if (pil[i] == 0 || pil[i] == 255) {
          EXPECT_EQ(p.bytes[i], pil[i]) << i;
        }
      }
    }
    // The writer's round trip of what was read.
    for (const char* compression : {"NONE", "RLE"}) {
      SCOPED_TRACE(compression);
      const std::string out = dir.file("w.tga");
      ASSERT_EQ(writePicture(out, {"TGA", compression, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
                             32, 1, p.bytes.data()),
                0);
      EXPECT_EQ(readRgb(out).bytes, p.bytes);
      std::vector<unsigned char> pil;
      ASSERT_TRUE(pillowRgb(out, &pil));
      EXPECT_EQ(pil, p.bytes);
      RunResult back = run(std::string(kConvert) + " " + out + " -depth 8 rgb:-");
      EXPECT_TRUE(back.output == std::string(p.bytes.begin(), p.bytes.end()));
    }
  }
}

TEST(TgaWrite, RunAndRawPackets) {
  TempDir dir;
  std::vector<unsigned char> same(200, 9);
  ASSERT_EQ(writePicture(dir.file("r.tga"), {"TGA", "RLE", ZQ_GRAY, ZQ_BYTE}, 200, 1, same.data()),
            0);
  auto bytes = readAll(dir.file("r.tga"));
  // A run packet is 0x80 plus the count less one, then the value. The 200 equal pixels split into
  // 0xFF for 128 and 0xC7 (0x80 + 71) for the remaining 72. The data starts at 18, right after the
  // header, because no title was set.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 18, bytes.begin() + 22),
            (std::vector<unsigned char>{0xFF, 9, 0xC7, 9}));
  unsigned char three[3] = {1, 2, 3};
  ASSERT_EQ(writePicture(dir.file("t.tga"), {"TGA", "RLE", ZQ_GRAY, ZQ_BYTE}, 3, 1, three), 0);
  bytes = readAll(dir.file("t.tga"));
  // A raw packet starts with the count less one. The expected bytes are a packet of two pixels (1,
  // then 1 and 2) and a packet of one (0, then 3): the last pixel of the line gets a packet of its
  // own.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 18, bytes.begin() + 23),
            (std::vector<unsigned char>{1, 1, 2, 0, 3}));
  // Written files are bottom-up and end with the extension area and footer.
  EXPECT_EQ(bytes[17], 0);
  // The signature has 17 characters and a closing zero byte, which the range leaves out.
  EXPECT_EQ(std::string(bytes.end() - 18, bytes.end() - 1), "TRUEVISION-XFILE.");
  // The sum is the header, the five packet bytes just checked, the extension area of 495 bytes and
  // the footer of 26, which makes 544.
  EXPECT_EQ(bytes.size(), 18u + 5 + 495 + 26);
}

// Keeps a file open for the length of a scope, so that a failing ASSERT, which returns from the
// test, still closes it. The open error is dropped and f may be null, so tests check f before
// using it. An AttrFile must not be copied, as both copies would close the same handle.
struct AttrFile {
  ZqFile* f;
  explicit AttrFile(const std::string& path) {
    int e;
    f = zqFileOpen(path.c_str(), &e);
  }
  ~AttrFile() { zqFileClose(f); }
};

TEST(TgaWrite, ExtensionAttributesAndTitleReadBack) {
  TempDir dir;
  int err;
  ZqFile* f = zqFileNew(dir.file("e.tga").c_str(), "TGA", &err);
  ASSERT_NE(f, nullptr);
  std::string title(300, 't');
  zqFileSetAttribute(f, "Title", ZQ_BYTE, 300, title.c_str());
  // The count of a text includes its closing zero, hence 4 for three letters and 3 for "sw". The
  // title above is passed as 300 characters without one.
  zqFileSetAttribute(f, "Author", ZQ_BYTE, 4, "Ann");
  zqFileSetAttribute(f, "Description", ZQ_BYTE, 4, "abc");
  zqFileSetAttribute(f, "JobName", ZQ_BYTE, 4, "job");
  zqFileSetAttribute(f, "Software", ZQ_BYTE, 3, "sw");
  float gamma = 2.2f;
  zqFileSetAttribute(f, "Gamma", ZQ_FLOAT, 1, &gamma);
  std::uint16_t xs = 5, ys = 6;
  zqFileSetAttribute(f, "XScreen", ZQ_USHORT, 1, &xs);
  zqFileSetAttribute(f, "YScreen", ZQ_USHORT, 1, &ys);
  unsigned char px = 3;
  ASSERT_EQ(zqFileWriteImageInfo(f, 1, 1, ZQ_GRAY, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, &px), 0);
  zqFileClose(f);
  auto bytes = readAll(dir.file("e.tga"));
  // The title goes into the field after the header, whose length is a single byte, so 300
  // characters are cut to 255 bytes. The last of them, at 18 + 254, is the closing zero, which
  // leaves the 254 characters found when the title is read back.
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[18 + 254], 0);
  AttrFile a(dir.file("e.tga"));
  ASSERT_NE(a.f, nullptr);
  // The attributes are looked up after this call for image 0. The size, mode and type are not
  // wanted here, and null pointers are accepted in their place.
  ASSERT_EQ(zqFileReadImageInfo(a.f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::strlen(zqAttribTableGetText(a.f->attributes, "Title")), 254u);
  EXPECT_STREQ(zqAttribTableGetText(a.f->attributes, "Author"), "Ann");
  EXPECT_STREQ(zqAttribTableGetText(a.f->attributes, "Description"), "abc");
  EXPECT_STREQ(zqAttribTableGetText(a.f->attributes, "JobName"), "job");
  EXPECT_STREQ(zqAttribTableGetText(a.f->attributes, "Software"), "sw");
  float g = 0;
  ASSERT_TRUE(zqAttribTableGetFloat(a.f->attributes, "Gamma", &g));
  EXPECT_FLOAT_EQ(g, 2.2f); // 11 / 5, a proper ratio
  int x = 0;
  const void* v = zqAttribTableGetTyped(a.f->attributes, "XScreen", ZQ_USHORT, 1, &x);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*static_cast<const std::uint16_t*>(v), 5);
  // ImageMagick reads our file as 1x1 gray of value 3.
  RunResult im = run(std::string(kConvert) + " " + dir.file("e.tga") + " -depth 8 gray:-");
  EXPECT_EQ(im.output, std::string(1, '\3'));
}

TEST(TgaWrite, GammaIsWrittenAsNumeratorAndDenominator) {
  // A float such as 2.2f is not exactly 11 / 5, so the writer has to find the small ratio near it
  // instead of scaling by a fixed denominator. 0.45 would otherwise come out as 45 / 100 and not
  // as 9 / 20.
  struct Case {
    float gamma;
    unsigned num, den;
  } cases[] = {{2.0f, 2, 1}, {0.5f, 1, 2}, {2.2f, 11, 5}, {0.45f, 9, 20}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gamma);
    int err;
    ZqFile* f = zqFileNew(dir.file("g.tga").c_str(), "TGA", &err);
    ASSERT_NE(f, nullptr);
    zqFileSetAttribute(f, "Gamma", ZQ_FLOAT, 1, &c.gamma);
    unsigned char px = 0;
    ASSERT_EQ(zqFileWriteImageInfo(f, 1, 1, ZQ_GRAY, ZQ_BYTE), 0);
    ASSERT_EQ(zqFileWriteImageData(f, &px), 0);
    zqFileClose(f);
    auto b = readAll(dir.file("g.tga"));
    // No title is set and the picture is one gray byte, so the extension area starts right behind
    // the header and that byte. The gamma's two 16-bit halves lie 478 and 480 bytes into it, low
    // byte first.
    std::size_t area = 18 + 1;
    EXPECT_EQ(b[area + 478] | (b[area + 479] << 8), int(c.num));
    EXPECT_EQ(b[area + 480] | (b[area + 481] << 8), int(c.den));
  }
}

TEST(TgaRead, FilesWithoutExtensionAreaHaveNoExtensionAttributes) {
  TempDir dir;
  auto v = header(0, 0, 3, 0, 0, 1, 1, 8, 0);
  v.push_back(7);
  std::vector<unsigned char> footer(26, 0);
  std::memcpy(&footer[8], "TRUEVISION-XFILE.", 18);
  // The first variant is the bare picture. The second adds a footer with a valid signature whose
  // offsets are zero, meaning that there is no extension area. Both must leave the attribute table
  // entirely empty.
  for (int variant = 0; variant < 2; ++variant) {
    auto file = v;
    if (variant) file.insert(file.end(), footer.begin(), footer.end());
    writeAll(dir.file("n.tga"), file);
    AttrFile a(dir.file("n.tga"));
    ASSERT_NE(a.f, nullptr);
    ASSERT_EQ(zqFileReadImageInfo(a.f, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(a.f->attributes->data.entry_count, 0);
  }
}

TEST(TgaHostile, EachBadFileGivesItsError) {
  auto with = [](std::vector<unsigned char> v, std::initializer_list<unsigned char> tail) {
    v.insert(v.end(), tail);
    return v;
  };
  // Files whose type and map bytes do not fit together, or that end before them, give 103. Those
  // with acceptable first bytes get further: unusable fields give 4 with a reason, missing bytes
  // give 2. In the cut packets, 0x83 announces a run of four pixels but has one of the three
  // colour bytes, and 0x03 announces four raw gray pixels but has two.
  const HostileCase cases[] = {
      {"cut before the type", {0, 0}, 103},
      {"image type 5", header(0, 0, 5, 0, 0, 1, 1, 8, 0), 103},
      {"colour map type 2", header(0, 2, 2, 0, 0, 1, 1, 24, 0), 103},
      {"colour-mapped without a map", header(0, 0, 1, 0, 0, 1, 1, 8, 0), 103},
      {"cut header", {0, 0, 2, 0, 0, 0, 0, 0, 0}, 2},
      {"map entries of 8 bits", header(0, 1, 1, 2, 8, 1, 1, 8, 0), 4, "colour map entry size"},
      {"gray of 24 bits", header(0, 0, 3, 0, 0, 1, 1, 24, 0), 4,
       "pixel depth beyond 8 bits for a mapped or gray image"},
      {"true colour of 8 bits", header(0, 0, 2, 0, 0, 1, 1, 8, 0), 4, "true colour of 8 bits"},
      {"depth 12", header(0, 0, 2, 0, 0, 1, 1, 12, 0), 4, "pixel depth"},
      {"zero width", header(0, 0, 2, 0, 0, 0, 1, 24, 0), 4, "width or height not positive"},
      {"title beyond the file", with(header(9, 0, 3, 0, 0, 1, 1, 8, 0), {1, 2}), 2},
      {"colour map beyond the file", with(header(0, 1, 1, 300, 24, 1, 1, 8, 0), {1, 2, 3}), 2},
      {"short data", with(header(0, 0, 2, 0, 0, 4, 4, 24, 0), {1, 2, 3}), 2},
      {"run packet cut", with(header(0, 0, 10, 0, 0, 4, 1, 24, 0), {0x83, 1}), 2},
      {"raw packet cut", with(header(0, 0, 11, 0, 0, 4, 1, 8, 0), {0x03, 1, 2}), 2},
  };
  checkHostile(cases, std::size(cases), "tga");
}

TEST(TgaHostile, ExtensionOffsetOutsideTheFileIsIgnored) {
  TempDir dir;
  auto v = header(0, 0, 3, 0, 0, 1, 1, 8, 0);
  v.push_back(7);
  std::vector<unsigned char> footer(26, 0);
  // Low byte first this is 0x7FFFFFF0, positive even as a signed 32-bit number, so a check for
  // negative offsets would let it pass. The file has 18 + 1 + 26 = 45 bytes. The signature is
  // valid, so the offset is looked at, and the picture must still read as if there were no
  // extension area.
  footer[0] = 0xF0, footer[1] = 0xFF, footer[2] = 0xFF, footer[3] = 0x7F;
  std::memcpy(&footer[8], "TRUEVISION-XFILE.", 18);
  v.insert(v.end(), footer.begin(), footer.end());
  writeAll(dir.file("x.tga"), v);
  Picture p = readPicture(dir.file("x.tga"));
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, std::vector<unsigned char>{7});
}
} // namespace
