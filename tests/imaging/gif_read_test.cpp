// Reading GIF files made by ImageMagick and Pillow, judged by the pixels
// those tools decode, and the extensions read as attributes.
#include "imaging/formats/gif_format.h"
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "gif_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace imaging_test;

namespace {

// Needs both Pillow and ImageMagick; without them the tests fail rather than skip. gtest builds a
// new fixture for each test, so each gets its own directory and pictures.
class GifRead : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test works on missing pictures.
  // src2.png is src.png mirrored, which gives the animations frames that differ. A pixel takes
  // colour number (x / 3 + 5y) mod 16, with x / 3 rounded down, so pixel (7, 2) has colour 12,
  // which is (124, 140, 116).
  void SetUp() override {
    ASSERT_TRUE(pillowPresent());
    ASSERT_TRUE(judgePresent(kConvert));
    // A 37 x 23 picture of 16 colours, so that GIF holds it exactly.
    RunResult r = python(dir, "from PIL import Image\n"
                              "im = Image.new('RGB', (37, 23))\n"
                              "cols = [((i*53)%256, (i*97)%256, (i*31)%256) for i in range(16)]\n"
                              "for y in range(23):\n"
                              "  for x in range(37):\n"
                              "    im.putpixel((x, y), cols[(x // 3 + y * 5) % 16])\n"
                              "im.save('" +
                                  dir.file("src.png") +
                                  "')\n"
                                  "im.transpose(Image.FLIP_LEFT_RIGHT).save('" +
                                  dir.file("src2.png") + "')\n");
    ASSERT_EQ(r.status, 0);
  }

  // Pillow judges the first image and ImageMagick a later one. Of the colour mode just the low
  // byte is compared, against the space the caller expects. A failed ASSERT leaves this helper but
  // not the calling test, which goes on to its next file.
  void expectLikeJudges(const std::string& path, int index = 0, int space = ZQ_MAP) {
    Decoded d = readRgb(path, index);
    ASSERT_EQ(d.error, 0) << path;
    EXPECT_EQ(d.color_mode & 0xFF, space) << path;
    std::string theirs = index == 0 ? pillowRgb(dir, path) : magickRgb(path, index);
    ASSERT_EQ(theirs.size(), d.rgb.size()) << path;
    EXPECT_TRUE(theirs == asString(d.rgb)) << path << " image " << index;
  }

  TempDir dir;
};

TEST_F(GifRead, FilesOfImageMagickAndPillowReadToTheirPixels) {
  // The space field is the colour space the reader must report: indexed by default, but ZQ_GRAY
  // for the file made with grey colours. The make field is a shell command that runs before the
  // file is read.
  struct Row {
    const char* name;
    std::string make;
    int space = ZQ_MAP;
  } rows[] = {
      {"im_plain.gif",
       std::string(kConvert) + " " + dir.file("src.png") + " " + dir.file("im_plain.gif")},
      {"im_interlaced.gif", std::string(kConvert) + " " + dir.file("src.png") + " -interlace GIF " +
                                dir.file("im_interlaced.gif")},
      {"pil_plain.gif", std::string(kPython) + " -c \"from PIL import Image; Image.open('" +
                            dir.file("src.png") + "').save('" + dir.file("pil_plain.gif") +
                            "', interlace=0)\""},
      {"pil_interlaced.gif", std::string(kPython) + " -c \"from PIL import Image; Image.open('" +
                                 dir.file("src.png") + "').save('" +
                                 dir.file("pil_interlaced.gif") + "', interlace=1)\""},
      {"im_gray.gif",
       std::string(kConvert) + " " + dir.file("src.png") + " -colorspace Gray " +
           dir.file("im_gray.gif"),
       ZQ_GRAY},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(run(r.make).status, 0) << r.make;
    expectLikeJudges(dir.file(r.name), 0, r.space);
  }
  ZqFile* f = zqFileOpen(dir.file("im_interlaced.gif").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  int interlaced = 0;
  EXPECT_EQ(zqAttribTableGetInt(f->attributes, "Interlaced", &interlaced), 1);
  EXPECT_EQ(interlaced, 1);
  EXPECT_STREQ(f->compression, "LZW");
  zqFileClose(f);
}

TEST_F(GifRead, TransparencyAndCommentAsPillowWritesThem) {
  std::string path = dir.file("t.gif");
  // The index is judged by what Pillow reads back from its own file, not by the 3 asked for, so a
  // palette renumbered on saving does not upset the test. The printed line ends in a newline,
  // hence the one added in the comparison below.
  RunResult r = python(dir, "from PIL import Image\n"
                            "im = Image.open('" +
                                dir.file("src.png") +
                                "').quantize(16)\n"
                                "im.save('" +
                                path +
                                "', transparency=3, comment=b'made for the test')\n"
                                "print(Image.open('" +
                                path + "').info['transparency'])\n");
  ASSERT_EQ(r.status, 0);
  expectLikeJudges(path);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  const void* t = zqAttribTableGetTyped(f->attributes, "TransparencyIndex", ZQ_BYTE, 1, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::to_string(*static_cast<const unsigned char*>(t)) + "\n", r.output);
  // The string below is built from this count, 17 here, so a closing zero counted in would make it
  // differ.
  int count = 0;
  const void* text = zqAttribTableGetTyped(f->attributes, "Description", ZQ_BYTE, 1, &count);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(text), std::size_t(count)), "made for the test");
  zqFileClose(f);
}

TEST_F(GifRead, AnimationsOfBothToolsGiveEveryFrameAndItsExtensions) {
  std::string im = dir.file("im_anim.gif"), pil = dir.file("pil_anim.gif");
  ASSERT_EQ(run(std::string(kConvert) + " -delay 7 -dispose Background -loop 3 " +
                dir.file("src.png") + " " + dir.file("src2.png") + " " + dir.file("src.png") + " " +
                im)
                .status,
            0);
  ASSERT_EQ(python(dir, "from PIL import Image\n"
                        "a = Image.open('" +
                            dir.file("src.png") +
                            "')\n"
                            "b = Image.open('" +
                            dir.file("src2.png") +
                            "')\n"
                            "a.save('" +
                            pil +
                            "', save_all=True, append_images=[b], loop=0, duration=120,"
                            " disposal=3, optimize=False)\n")
                .status,
            0);
  // The expected numbers follow from the commands above: ImageMagick gets three pictures and a
  // delay of 7 hundredths of a second; Pillow gets one picture plus one appended and 120
  // milliseconds, which GIF stores as 12 hundredths. Disposal 3 must read as RPREV and Background
  // as RBACK.
  struct Row {
    std::string path;
    int frames;
    unsigned short delay;
    const char* disposal;
  } rows[] = {{im, 3, 7, "RBACK"}, {pil, 2, 12, "RPREV"}};
  for (const Row& r : rows) {
    // Pillow's reading of the loop count is the judge of ours.
    std::string loop_count =
        python(dir, "from PIL import Image\nprint(Image.open('" + r.path + "').info['loop'])\n")
            .output;
    ZqFile* f = zqFileOpen(r.path.c_str(), nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->image_count, r.frames) << r.path;
    ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
    const void* loops = zqAttribTableGetTyped(f->attributes, "Iterations", ZQ_USHORT, 1, nullptr);
    ASSERT_NE(loops, nullptr) << r.path;
    EXPECT_EQ(std::to_string(*static_cast<const unsigned short*>(loops)) + "\n", loop_count)
        << r.path;
    // The second image brings only its own attributes.
    ASSERT_EQ(zqFileReadImageInfo(f, 1, nullptr, nullptr, nullptr, nullptr), 0);
    // Info for image 1 is asked for after image 0 on the same open file, so a loop count left over
    // from the first would show here.
    EXPECT_EQ(zqAttribTableGetTyped(f->attributes, "Iterations", ZQ_USHORT, 1, nullptr), nullptr);
    const void* delay = zqAttribTableGetTyped(f->attributes, "Delay", ZQ_USHORT, 1, nullptr);
    ASSERT_NE(delay, nullptr) << r.path;
    EXPECT_EQ(*static_cast<const unsigned short*>(delay), r.delay) << r.path;
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Disposal"), r.disposal) << r.path;
    zqFileClose(f);
    for (int i = 0; i < r.frames; ++i) {
      Decoded d = readRgb(r.path, i);
      ASSERT_EQ(d.error, 0);
      EXPECT_TRUE(asString(d.rgb) == magickRgb(r.path, i)) << r.path << " frame " << i;
    }
  }
}

// GIF data of any minimum code size up to 11 (whose codes stay within 12
// bits), made by the tests' own encoder: the library reads what Pillow and
// ImageMagick read, and what was encoded. 97 x 61 random pixels fill the
// string table, so that the wide sizes also clear and start again.
TEST(GifCodeSizes, EverySizeWithinTwelveBitsReadsLikeTheJudges) {
  ASSERT_TRUE(pillowPresent());
  ASSERT_TRUE(judgePresent(kConvert));
  TempDir dir;
  const int w = 97, h = 61;
  std::mt19937 rng(11);
  for (int size : {2, 3, 7, 8, 9, 10, 11}) {
    // Size 2 gives 4 pixel values and size 7 gives 128; from 8 on the limit is 256, the entries of
    // the colour table, though the codes could hold more.
    int alphabet = size < 8 ? 1 << size : 256;
    std::vector<int> pixels(std::size_t(w * h));
    for (int& p : pixels)
      p = int(rng() % unsigned(alphabet));
    Bytes g = gifHeader(w, h, 256);
    g.u8(',').u16(0).u16(0).u16(unsigned(w)).u16(unsigned(h)).u8(0);
    g.raw(gifLzw(pixels, size)).u8(';');
    std::string path = dir.file("size" + std::to_string(size) + ".gif");
    writeAll(path, g.b);
    Decoded d = readRgb(path);
    ASSERT_EQ(d.error, 0) << "size " << size << ": " << zqFailReason();
    // Colours follow from the palette gifHeader writes, each cut to a byte: pixel 30 becomes (300,
    // 600, 900), stored as (44, 88, 132).
    std::string expected;
    for (int p : pixels)
      expected += {char(p * 10), char(p * 20), char(p * 30)};
    EXPECT_TRUE(asString(d.rgb) == expected) << "size " << size;
    EXPECT_TRUE(pillowRgb(dir, path) == expected) << "Pillow, size " << size;
    EXPECT_TRUE(magickRgb(path) == expected) << "ImageMagick, size " << size;
  }
}

// Above size 8 a pixel code may pass 255, which no colour table holds:
// the library refuses it with its reason, as ImageMagick refuses it.
TEST(GifCodeSizes, PixelCodeAboveAByteIsRefusedAsImageMagickRefusesIt) {
  ASSERT_TRUE(judgePresent(kConvert));
  TempDir dir;
  Bytes g = gifHeader(4, 1, 256);
  // With minimum code size 11 the clear code is 2048, so 300 is written as an ordinary pixel code.
  // The stream itself is well formed; the value is what must be refused.
  g.u8(',').u16(0).u16(0).u16(4).u16(1).u8(0).raw(gifLzw({1, 2, 300, 3}, 11)).u8(';');
  std::string path = dir.file("wide.gif");
  writeAll(path, g.b);
  Decoded d = readRgb(path);
  EXPECT_EQ(d.error, ZQ_ERR_ACCESS);
  EXPECT_STREQ(zqFailReason(), "LZW pixel value above 255");
  EXPECT_NE(run(std::string(kConvert) + " '" + path + "' rgb:- 2>/dev/null").status, 0);
}

TEST(GifInterlace, LineOrderOfTheFourPasses) {
  struct Row {
    int height;
    std::vector<int> order;
  } rows[] = {{1, {0}},
              {2, {0, 1}},
              {3, {0, 2, 1}},
              {5, {0, 4, 2, 1, 3}},
              {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}};
  for (const Row& r : rows) {
    std::vector<int> got;
    // The current pass is carried here from call to call and must start at 0. A negative line
    // marks the end of the image; the limit of 20, twice the tallest row's height, ends the loop
    // if none comes.
    int pass = 0;
    for (int line = 0; line >= 0 && got.size() < 20; line = zqGifNextLine(line, r.height, 1, &pass))
      got.push_back(line);
    EXPECT_EQ(got, r.order) << r.height;
  }
}

TEST(GifExtensions, HandMadeBlocksMapToAttributes) {
  TempDir dir;
  // Disposal 5 reads as UNDEF; zero delay and positions set nothing; a
  // comment whose sub-blocks end in zero bytes loses those bytes.
  Bytes g = gifHeader(2, 1, 4);
  // The disposal sits in bits 2 to 4 of the packed byte, so 5 << 2 is 20. The flag bits for
  // transparency and user input stay 0, so the index byte after the delay does not count.
  g.u8(0x21).u8(0xF9).u8(4).u8(5 << 2).u16(0).u8(0).u8(0);
  // Sub-blocks of 4 and 3 bytes, each with its own closing zero, then the empty block that ends
  // the comment; joined without the zeros they give the five letters abcde.
  g.u8(0x21).u8(0xFE).u8(4).text("abc").u8(0).u8(3).text("de").u8(0).u8(0);
  gifImage(g, 2, 1, {1, 2}).u8(';');
  std::string path = dir.file("x.gif");
  writeAll(path, g.b);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Disposal"), "UNDEF");
  const char* none[] = {"Delay",     "XScreen",           "YScreen",
                        "UserInput", "TransparencyIndex", "Interlaced"};
  for (const char* name : none)
    EXPECT_EQ(zqAttribTableGet(f->attributes, name, nullptr, nullptr), nullptr) << name;
  int count = 0, type = -1;
  const void* text = zqAttribTableGet(f->attributes, "Description", &type, &count);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(type, ZQ_BYTE);
  EXPECT_EQ(std::string(static_cast<const char*>(text), std::size_t(count)), "abcde");
  unsigned short sw = 0;
  const void* w = zqAttribTableGetTyped(f->attributes, "ScreenWidth", ZQ_USHORT, 1, nullptr);
  ASSERT_NE(w, nullptr);
  std::memcpy(&sw, w, 2);
  EXPECT_EQ(sw, 2);
  unsigned char px[2];
  ASSERT_EQ(zqFileReadImageDataAs(f, px, ZQ_MAP, ZQ_BYTE), 0);
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[1], 2);
  zqFileClose(f);
}

} // namespace
