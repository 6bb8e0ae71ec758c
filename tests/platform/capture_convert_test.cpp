// Pixel converters of the capture layer, judged by known values, by ffmpeg
// (YUYV) and by ImageMagick (JPEG), with a table of unusable inputs.
#include "platform/cameras_convert.h"
#include "tests/platform/capture_convert_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace capture_convert_test;

// Checks the frame converter and its size helpers, first against pixels worked out by hand and
// then against outside programs. For those, raw input is written to a scratch folder, the program
// is run on it, and its result is compared with the converter's output once that is turned to
// top-down R, G, B. A judge that is not installed fails the test instead of skipping it. The JPEG
// tests share a fixture that makes one frame and its reference pixels anew for each test.
bool haveJudge(const char* path) {
  return access(path, X_OK) == 0;
}

// Bottom-up B, G, R back to top-down R, G, B, to compare with the judges.
TEST(CaptureConvert, StudioRangeYuvKnownValues) {
  // Luma 16 is black and 235 white, with 128 as neutral chroma. The last two rows go outside that
  // range to show clamping: for 0, 0, 0 red and blue fall below zero and become 0, while green
  // gains from both low chroma values and reaches 135.
  const struct {
    int y, u, v, r, g, b;
  } cases[] = {
      {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
      {81, 90, 240, 255, 0, 0}, {145, 54, 34, 0, 255, 0},       {41, 240, 110, 0, 0, 255},
      {0, 0, 0, 0, 135, 0},     {255, 255, 255, 255, 125, 255},
  };
  for (const auto& c : cases) {
    uint8_t r, g, b;
    bvYuvToRgb(c.y, c.u, c.v, &r, &g, &b);
    EXPECT_NEAR(c.r, r, 1) << c.y << "," << c.u << "," << c.v;
    EXPECT_NEAR(c.g, g, 1) << c.y << "," << c.u << "," << c.v;
    EXPECT_NEAR(c.b, b, 1) << c.y << "," << c.u << "," << c.v;
  }
}

// Bytes run Y, U, Y, V, so the top row's lumas 16 and 235 share the neutral chroma 128, 128, and
// the bottom row's two lumas of 81 share 90, 240. The comparison is exact, without the one-step
// tolerance of the table above.
TEST(CaptureConvert, YuyvPairsShareChromaAndRowsFlip) {
  // 2 x 2: top row black then white, bottom row pure red twice.
  const std::vector<uint8_t> yuyv = {16, 128, 235, 128, 81, 90, 81, 240};
  std::vector<uint8_t> out(12, 0xEE);
  ASSERT_EQ(1,
            bvConvertFrame(BV_PIX_YUYV, yuyv.data(), yuyv.size(), 2, 2, 0, out.data(), out.size()));
  // First row of the output is the bottom row: red, red (B, G, R order).
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255}), out);
}

// Three pixels still take two whole pairs, 8 bytes. The luma 99 belongs to a fourth pixel that
// does not exist; if it were used, the last pixel would be dark gray instead of white.
TEST(CaptureConvert, YuyvOddWidthUsesTheLastPairsFirstPixel) {
  const std::vector<uint8_t> yuyv = {16, 128, 235, 128, 235, 128, 99, 128}; // 3 pixels, stride 8
  std::vector<uint8_t> out(9);
  ASSERT_EQ(1,
            bvConvertFrame(BV_PIX_YUYV, yuyv.data(), yuyv.size(), 3, 1, 0, out.data(), out.size()));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 255}), out);
}

TEST(CaptureConvert, YuyvMatchesFfmpeg) {
  ASSERT_TRUE(haveJudge("/usr/bin/ffmpeg")) << "ffmpeg is the judge of this test";
  constexpr int w = 64, h = 16;
  std::vector<uint8_t> yuyv(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) {
      uint8_t* p = &yuyv[(static_cast<size_t>(y) * w + x) * 2];
      // Both lumas stay within 16 to 235, and they follow different patterns so that exchanging
      // the two pixels of a pair shows: at 0,0 they are 16 and 56.
      p[0] = static_cast<uint8_t>(16 + (x * 7 + y * 13) % 220);
      p[2] = static_cast<uint8_t>(16 + (x * 11 + y * 5 + 40) % 220);
      // Chroma changes only from row to row, so the judge's chroma
      // interpolation along a row cannot differ from pair sharing.
      p[1] = static_cast<uint8_t>(40 + y * 11);
      // Over the 16 rows U climbs from 40 to 205 and V falls from 200 to 65, so neither cast
      // wraps. A larger h would need smaller steps.
      p[3] = static_cast<uint8_t>(200 - y * 9);
    }
  TempDir dir;
  writeFile(dir.file("in.yuv"), yuyv);
  // The frame size is spelled out in the command and must change together with w and h.
  ASSERT_EQ(0, run("/usr/bin/ffmpeg -y -v error -f rawvideo -pix_fmt yuyv422 -s 64x16 -i " +
                   dir.file("in.yuv") +
                   " -sws_flags accurate_rnd+full_chroma_int+bitexact -f rawvideo -pix_fmt rgb24 " +
                   dir.file("out.rgb")));
  const std::vector<uint8_t> judge = readFile(dir.file("out.rgb"));
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  ASSERT_EQ(1,
            bvConvertFrame(BV_PIX_YUYV, yuyv.data(), yuyv.size(), w, h, 0, out.data(), out.size()));
  // Two steps leave room for the two programs' different rounding.
  EXPECT_LE(maxDiff(judge, toTopDownRgb(out, w, h)), 2);
}

TEST(CaptureConvert, RgbLayoutsFlipSwapAndSkipPadding) {
  // 2 x 2, rows padded to 8 bytes (24-bit) or 12 (32-bit); top row first.
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 0xAA, 0xAA, 7, 8, 9, 10, 11, 12, 0xAA, 0xAA};
  // The same picture with each pixel's bytes reversed, so the top-down layouts can all share one
  // expected result.
  const std::vector<uint8_t> rgb = {3, 2, 1, 6, 5, 4, 0xAA, 0xAA, 9, 8, 7, 12, 11, 10, 0xAA, 0xAA};
  const std::vector<uint8_t> bgrx = {1, 2, 3, 0, 4,  5,  6,  0, 0xAA, 0xAA, 0xAA, 0xAA,
                                     7, 8, 9, 0, 10, 11, 12, 0, 0xAA, 0xAA, 0xAA, 0xAA};
  const std::vector<uint8_t> flipped = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  // A bottom-up source already has the output's row order, so only its padding goes.
  const std::vector<uint8_t> kept = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const struct {
    int layout;
    const std::vector<uint8_t>* src;
    size_t stride;
    const std::vector<uint8_t>* want;
  } cases[] = {
      {BV_PIX_BGR24_TOPDOWN, &bgr, 8, &flipped},
      {BV_PIX_RGB24_TOPDOWN, &rgb, 8, &flipped},
      {BV_PIX_BGRX32_TOPDOWN, &bgrx, 12, &flipped},
      {BV_PIX_BGR24_BOTTOMUP, &bgr, 8, &kept},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out(12, 0xEE);
    ASSERT_EQ(1, bvConvertFrame(c.layout, c.src->data(), c.src->size(), 2, 2, c.stride, out.data(),
                                out.size()))
        << c.layout;
    EXPECT_EQ(*c.want, out) << c.layout;
  }
}

// The source must hold stride * (h - 1) plus one bare row: 4 + 3 = 7 bytes here, not 8. Asking for
// the full 8 would refuse frames that end right after their last pixel.
TEST(CaptureConvert, LastRowNeedsNoPadding) {
  const std::vector<uint8_t> src = {1, 2, 3, 0xAA,
                                    4, 5, 6}; // 1 x 2, stride 4, no padding after the last row
  std::vector<uint8_t> out(6);
  ASSERT_EQ(1, bvConvertFrame(BV_PIX_BGR24_TOPDOWN, src.data(), src.size(), 1, 2, 4, out.data(),
                              out.size()));
  EXPECT_EQ((std::vector<uint8_t>{4, 5, 6, 1, 2, 3}), out);
}

// Sizes sit right at the limits: a 4 x 4 YUYV frame needs 8 * 4 = 32 bytes and gets 31, a 24-bit
// one needs 48 and gets 47. With stride 16 the need is 16 * 3 + 12 = 60, so 51 bytes are refused
// although they would do for tight rows.
TEST(CaptureConvert, UnusableInputWritesNothing) {
  std::vector<uint8_t> src(4096, 0x55);
  const struct {
    const char* what;
    int layout, w, h;
    size_t n, stride, dst;
  } cases[] = {
      {"source one byte short", BV_PIX_YUYV, 4, 4, 31, 0, 48},
      {"24-bit source short", BV_PIX_BGR24_TOPDOWN, 4, 4, 47, 0, 48},
      {"stride below a row", BV_PIX_BGR24_TOPDOWN, 4, 4, 4096, 11, 48},
      {"YUYV stride below a row", BV_PIX_YUYV, 4, 4, 4096, 7, 48},
      {"padded rows need their padding", BV_PIX_RGB24_TOPDOWN, 4, 4, 12 * 3 + 15, 16, 48},
      {"destination too small", BV_PIX_BGR24_TOPDOWN, 4, 4, 4096, 0, 47},
      {"zero width", BV_PIX_BGR24_TOPDOWN, 0, 4, 4096, 0, 48},
      {"negative height", BV_PIX_BGR24_TOPDOWN, 4, -4, 4096, 0, 48},
      {"side over the limit", BV_PIX_BGR24_TOPDOWN, 16385, 1, 4096, 0, 4096},
      {"unknown layout", 99, 4, 4, 4096, 0, 48},
      {"no layout", BV_PIX_NONE, 4, 4, 4096, 0, 48},
      {"JPEG that is not one", BV_PIX_MJPEG, 4, 4, 4096, 0, 48},
      {"JPEG of three bytes", BV_PIX_MJPEG, 4, 4, 3, 0, 48},
  };
  for (const auto& c : cases) {
    // The fill differs from the source's 0x55, so even a partly converted frame is noticed.
    std::vector<uint8_t> out(c.dst, 0xEE);
    EXPECT_EQ(0,
              bvConvertFrame(c.layout, src.data(), c.n, c.w, c.h, c.stride, out.data(), out.size()))
        << c.what;
    for (uint8_t b : out)
      ASSERT_EQ(0xEE, b) << c.what;
  }
  std::vector<uint8_t> out(48);
  // All sizes are right for a 4 x 4 frame here, which leaves the null pointer as the only reason
  // to refuse.
  EXPECT_EQ(0, bvConvertFrame(BV_PIX_BGR24_TOPDOWN, nullptr, 48, 4, 4, 0, out.data(), out.size()));
  EXPECT_EQ(0, bvConvertFrame(BV_PIX_BGR24_TOPDOWN, src.data(), 48, 4, 4, 0, nullptr, 48));
}

TEST(CaptureConvert, SizesAndStrides) {
  EXPECT_EQ(230400u, bvConvertedSize(320, 240));
  // An unusable size gives 0, whether a side is zero or above 16384.
  EXPECT_EQ(0u, bvConvertedSize(0, 240));
  EXPECT_EQ(0u, bvConvertedSize(16385, 2));
  EXPECT_EQ(640u, bvMinimumStride(BV_PIX_YUYV, 320));
  // An odd width rounds up to whole pairs: 3 pixels take 2 * 4 = 8 bytes.
  EXPECT_EQ(8u, bvMinimumStride(BV_PIX_YUYV, 3));
  EXPECT_EQ(1280u, bvMinimumStride(BV_PIX_BGRX32_TOPDOWN, 320));
  // Compressed frames have no fixed row length, hence 0.
  EXPECT_EQ(0u, bvMinimumStride(BV_PIX_MJPEG, 320));
}

// Removes every DHT segment (marker FF C4) before the scan.
std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpg) {
  // The start-of-image marker has no length field, so its two bytes are copied before the walk
  // over the segments begins.
  std::vector<uint8_t> out(jpg.begin(), jpg.begin() + 2);
  size_t i = 2;
  while (i + 4 <= jpg.size() && jpg[i] == 0xFF) {
    const uint8_t marker = jpg[i + 1];
    // The length is big-endian and counts its own two bytes but not the marker's. A length of 16
    // therefore means 18 bytes to copy or skip, which is why 2 is added below.
    const size_t len = (static_cast<size_t>(jpg[i + 2]) << 8) | jpg[i + 3];
    if (marker == 0xDA) break; // start of scan: the rest is copied as is
    if (marker != 0xC4)
      out.insert(out.end(), jpg.begin() + static_cast<long>(i),
                 jpg.begin() + static_cast<long>(i + 2 + len));
    i += 2 + len;
  }
  // Copies from where the walk stopped, so the scan header and the coded data stay unchanged.
  out.insert(out.end(), jpg.begin() + static_cast<long>(i), jpg.end());
  return out;
}

// A failed assertion in SetUp keeps the test body from running, so the tests can rely on both
// vectors being filled. Each test has its own scratch folder, removed when the fixture is
// destroyed.
class CaptureJpeg : public ::testing::Test {
protected:
  static constexpr int w = 96, h = 64;
  void SetUp() override {
    ASSERT_TRUE(haveJudge("/usr/bin/ffmpeg")) << "ffmpeg makes the camera-like JPEG frames";
    ASSERT_TRUE(haveJudge("/usr/bin/convert")) << "ImageMagick is the judge of the decoded pixels";
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        // Red and green ramp over the full range, 0 at the first column or row and 255 at the
        // last, while blue adds hard edges every 8 pixels.
        p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
        p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
        p[2] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 200 : 40);
      }
    writeFile(dir.file("in.rgb"), rgb);
    // Motion JPEG as cameras make it: 4:2:2, the standard Huffman tables.
    ASSERT_EQ(0, run("/usr/bin/ffmpeg -y -v error -f rawvideo -pix_fmt rgb24 -s 96x64 -i " +
                     dir.file("in.rgb") +
                     " -c:v mjpeg -huffman default -pix_fmt yuvj422p -q:v 3 -frames:v 1 " +
                     dir.file("f.jpg")));
    jpg = readFile(dir.file("f.jpg"));
    // A missing file reads as an empty vector, so this also catches an encoder that wrote nothing.
    ASSERT_GT(jpg.size(), 100u);
    // The reference is decoded from the JPEG, not taken from the original pixels, so what
    // compression loses does not count against the converter.
    ASSERT_EQ(
        0, run("/usr/bin/convert " + dir.file("f.jpg") + " -depth 8 rgb:" + dir.file("judge.rgb")));
    judge = readFile(dir.file("judge.rgb"));
    ASSERT_EQ(rgb.size(), judge.size());
  }
  TempDir dir;
  std::vector<uint8_t> jpg, judge;
};

TEST_F(CaptureJpeg, DecodesLikeTheJudge) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  ASSERT_EQ(1,
            bvConvertFrame(BV_PIX_MJPEG, jpg.data(), jpg.size(), w, h, 0, out.data(), out.size()));
  EXPECT_LE(maxDiff(judge, toTopDownRgb(out, w, h)), 1);
}

TEST_F(CaptureJpeg, FramesWithoutHuffmanTablesUseTheStandardOnes) {
  const std::vector<uint8_t> bare = withoutHuffmanTables(jpg);
  // Proves that tables were really removed; otherwise the test would compare a frame with itself.
  ASSERT_LT(bare.size(), jpg.size());
  std::vector<uint8_t> full(static_cast<size_t>(w) * h * 3), out(full.size());
  ASSERT_EQ(
      1, bvConvertFrame(BV_PIX_MJPEG, jpg.data(), jpg.size(), w, h, 0, full.data(), full.size()));
  ASSERT_EQ(
      1, bvConvertFrame(BV_PIX_MJPEG, bare.data(), bare.size(), w, h, 0, out.data(), out.size()));
  // Exact equality, since only the source of the tables differs between the two decodes.
  EXPECT_EQ(full, out);
}

TEST_F(CaptureJpeg, OtherSizeOrBrokenFramesAreRefused) {
  // Four times the needed size, so the doubled width is refused for not matching the JPEG's own
  // size and not for lack of room.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 * 4);
  EXPECT_EQ(
      0, bvConvertFrame(BV_PIX_MJPEG, jpg.data(), jpg.size(), w * 2, h, 0, out.data(), out.size()));
  EXPECT_EQ(
      0, bvConvertFrame(BV_PIX_MJPEG, jpg.data(), jpg.size(), w, h - 1, 0, out.data(), out.size()));
  // The first 40 bytes keep the start marker but end before any picture data.
  std::vector<uint8_t> head(jpg.begin(), jpg.begin() + 40);
  EXPECT_EQ(
      0, bvConvertFrame(BV_PIX_MJPEG, head.data(), head.size(), w, h, 0, out.data(), out.size()));
  std::vector<uint8_t> bad = jpg;
  bad[0] = 0x00; // no start-of-image marker
  EXPECT_EQ(0,
            bvConvertFrame(BV_PIX_MJPEG, bad.data(), bad.size(), w, h, 0, out.data(), out.size()));
}

} // namespace
