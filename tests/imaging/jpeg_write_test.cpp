// Writing JPEG files, judged by ImageMagick, exiftool and Pillow.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_counter.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::TempDir;

namespace {
// Tests here write raw pixels through the library, then let other programs read the file back and
// compare their answers with what went in. The write helper fixes the order of calls: create, set
// attributes, set compression, describe the image, hand over the pixels, close. Some tests also
// read the file back with the library, to show that both directions agree.
class JpegWrite : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kExiftool));
    ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/identify"));
  }

  // Writes one image; attributes are set by the callback before the info.
  template <typename Setup>
  int write(const std::string& name, int width, int height, int mode,
            const std::vector<unsigned char>& pixels, Setup setup,
            const char* compression = nullptr) {
    // The result is the first error met, or 0. When creation fails there is no file to close, so
    // the function returns at once.
    int error = -1;
    ZqFile* f = zqFileNew(name.c_str(), "JPEG", &error);
    if (!f) return error;
    setup(f);
    zqFileSetCompression(f, compression);
    error = zqFileWriteImageInfo(f, width, height, mode, ZQ_BYTE);
    // Pixels are handed over only after the description was accepted, and the file is closed on
    // either outcome.
    if (error == 0) error = zqFileWriteImageData(f, pixels.data());
    zqFileClose(f);
    return error;
  }
  int write(const std::string& name, int width, int height, int mode,
            const std::vector<unsigned char>& pixels) {
    return write(name, width, height, mode, pixels, [](ZqFile*) {});
  }

  // The -f option prints "-" for a missing tag, so line i belongs to the i-th tag asked for and
  // the tests can index the result.
  std::vector<std::string> exiftool(const std::string& tags, const std::string& file) {
    auto r = run(std::string(imaging_test::kExiftool) + " -s3 -n -f " + tags + " " + file);
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Takes the pixels from standard output, through its binary buffer so that no text encoding
  // touches them. The exit status is not looked at; a failed run shows up as a wrong size in the
  // callers. File and mode sit inside quoted Python strings, so they must not contain quotes
  // themselves.
  std::vector<unsigned char> pillowPixels(const std::string& file, const char* mode) {
    auto r = run(std::string(imaging_test::kPython) +
                 " -c \"from PIL import Image; import sys; "
                 "sys.stdout.buffer.write(Image.open('" +
                 file + "').convert('" + mode + "').tobytes())\"");
    return std::vector<unsigned char>(r.output.begin(), r.output.end());
  }

  TempDir dir_;
};

// An average suits comparison with the source pixels, where JPEG loss can make single samples
// stray. Unequal or empty buffers give 1e9, so two failed decodes do not count as a match.
double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double total = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    total += std::abs(int(a[i]) - int(b[i]));
  return total / double(a.size());
}

// Component 0 rises from left to right, component 1 from top to bottom, and components 2 and 3 are
// constant at 128 and 168. At width 48, x = 1 gives 255 / 47 = 5 and x = 47 gives 255. Such gentle
// slopes survive compression well, which allows tight limits. Width, and height when there are two
// or more components, must be at least 2, or the division is by zero.
std::vector<unsigned char> smooth(int width, int height, int depth) {
  std::vector<unsigned char> p(std::size_t(width) * height * depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < depth; ++c)
        p[(std::size_t(y) * width + x) * depth + c] =
            (unsigned char)(c == 0   ? x * 255 / (width - 1)
                            : c == 1 ? y * 255 / (height - 1)
                                     : 128 + 40 * (c - 2));
  return p;
}

// The count includes the terminating zero, so "DPI" is passed as 4 bytes.
void setText(ZqFile* f, const char* name, const std::string& text) {
  zqFileSetAttribute(f, name, ZQ_BYTE, int(text.size() + 1), text.c_str());
}
} // namespace

TEST_F(JpegWrite, DensityCommentAndExifAsTheJudgesReadThem) {
  std::string name = dir_.file("out.jpg");
  auto pixels = smooth(48, 32, 3);
  int err = write(name, 48, 32, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, pixels, [](ZqFile* f) {
    int quality = 92;
    // A fraction that separates the two places where density is stored: JFIF must show 72, cut off
    // rather than rounded to 73, while EXIF must still give 72.9.
    float res = 72.9f;
    zqFileSetAttribute(f, "JPEGQuality", ZQ_INT, 1, &quality);
    zqFileSetAttribute(f, "XResolution", ZQ_FLOAT, 1, &res);
    zqFileSetAttribute(f, "YResolution", ZQ_FLOAT, 1, &res);
    setText(f, "ResolutionUnit", "DPI");
    setText(f, "Description", "made by bivista");
    setText(f, "Make", "NIKON CORPORATION");
    setText(f, "Artist", "Canon");
    unsigned short iso = 400;
    zqFileSetAttribute(f, "ISOSpeedRatings", ZQ_USHORT, 1, &iso);
    float exposure = 0.004f;
    zqFileSetAttribute(f, "ExposureTime", ZQ_FLOAT, 1, &exposure);
    // An unknown name must not make the write fail, and must not reach the file: the last line
    // from exiftool has to be "-".
    setText(f, "NotAnExifName", "ignored");
  });
  ASSERT_EQ(err, 0);
  auto j = exiftool(
      "-JFIF:XResolution -JFIF:ResolutionUnit -Comment -EXIF:XResolution -EXIF:ResolutionUnit "
      "-Make -Artist -ISO -ExposureTime -NotAnExifName",
      name);
  // Fatal, because the lines below index up to j[9]. The order of the checks follows the order of
  // the tags in the call.
  ASSERT_EQ(j.size(), 10u);
  EXPECT_EQ(j[0], "72"); // JFIF stores whole dots
  EXPECT_EQ(j[1], "1");
  EXPECT_EQ(j[2], "made by bivista");
  EXPECT_NEAR(std::stod(j[3]), 72.9, 1e-4); // the rational keeps the fraction
  EXPECT_EQ(j[4], "2");
  EXPECT_EQ(j[5], "NIKON CORPORATION"); // texts are written whole
  EXPECT_EQ(j[6], "Canon");
  EXPECT_EQ(j[7], "400");
  EXPECT_NEAR(std::stod(j[8]), 0.004, 1e-6);
  EXPECT_EQ(j[9], "-");

  auto id = run(std::string("/usr/bin/identify -format '%w %h %Q %[colorspace]' ") + name);
  EXPECT_EQ(id.output, "48 32 92 sRGB");
  // Asks ImageMagick for bare RGB bytes on standard output, which should be 48 * 32 * 3 = 4608 of
  // them; any other size gives 1e9 and fails the limit.
  auto decoded = run(std::string(imaging_test::kConvert) + " " + name + " rgb:-").output;
  EXPECT_LT(meanDifference(std::vector<unsigned char>(decoded.begin(), decoded.end()), pixels),
            3.0);

  // Our own reading of our file: the same pixels as Pillow's.
  auto back = jpeg_test::readImage(name);
  ASSERT_EQ(back.error, 0);
  auto pil = pillowPixels(name, "RGB");
  ASSERT_EQ(back.pixels.size(), pil.size());
  int worst = 0;
  for (std::size_t i = 0; i < pil.size(); ++i)
    worst = std::max(worst, std::abs(int(back.pixels[i]) - int(pil[i])));
  // Two decoders of one file should differ by rounding at most, hence a limit of 1 on the worst
  // sample, where the comparison with the source above allows an average of 3.
  EXPECT_LE(worst, 1);
}

TEST_F(JpegWrite, CentimetresAreUnitTwoAndExifThree) {
  std::string name = dir_.file("dpc.jpg");
  ASSERT_EQ(write(name, 8, 8, ZQ_GRAY, smooth(8, 8, 1),
                  [](ZqFile* f) {
                    // A whole number, so the JFIF field can hold it without loss.
                    float res = 40.0f;
                    zqFileSetAttribute(f, "XResolution", ZQ_FLOAT, 1, &res);
                    zqFileSetAttribute(f, "YResolution", ZQ_FLOAT, 1, &res);
                    setText(f, "ResolutionUnit", "DPC");
                  }),
            0);
  // JFIF numbers inches 1 and centimetres 2, while EXIF uses 2 and 3, so one "DPC" must come out
  // as two different codes.
  auto j = exiftool("-JFIF:ResolutionUnit -JFIF:XResolution -EXIF:ResolutionUnit", name);
  EXPECT_EQ(j, (std::vector<std::string>{"2", "40", "3"}));
}

TEST_F(JpegWrite, GrayBinaryAndBottomUpImages) {
  std::string gray = dir_.file("gray.jpg"), binary = dir_.file("bin.jpg");
  auto g = smooth(40, 20, 1);
  ASSERT_EQ(write(gray, 40, 20, ZQ_GRAY, g), 0); // bottom-up caller
  auto pil = pillowPixels(gray, "L");
  ASSERT_EQ(pil.size(), g.size());
  std::vector<unsigned char> flipped(g.size());
  for (int y = 0; y < 20; ++y)
    std::memcpy(&flipped[std::size_t(19 - y) * 40], &g[std::size_t(y) * 40], 40);
  EXPECT_LT(meanDifference(pil, flipped), 2.0);
  EXPECT_EQ(run(std::string("/usr/bin/identify -format '%[colorspace]' ") + gray).output, "Gray");

  // One byte per pixel, in vertical stripes 8 pixels wide. As 32 is a multiple of 16, every line
  // starts with the same stripe, and the stripe edges fall on JPEG block borders, so each block is
  // flat and loses little.
  std::vector<unsigned char> bits(32 * 16);
  for (std::size_t i = 0; i < bits.size(); ++i)
    bits[i] = (i / 8) % 2;
  ASSERT_EQ(write(binary, 32, 16, ZQ_BINARY | ZQ_TOPDOWN, bits), 0);
  auto levels = pillowPixels(binary, "L");
  ASSERT_EQ(levels.size(), bits.size());
  std::vector<unsigned char> expected(bits.size());
  for (std::size_t i = 0; i < bits.size(); ++i)
    expected[i] = bits[i] ? 255 : 0;
  // A binary 1 has to be stored as full white. Stored as level 1 it would be off by 254 in half of
  // the pixels, an average of 127.
  EXPECT_LT(meanDifference(levels, expected), 6.0);
}

TEST_F(JpegWrite, CmykIsStoredTheWayOtherReadersExpect) {
  std::string name = dir_.file("cmyk.jpg");
  auto cmyk = smooth(32, 32, 4);
  ASSERT_EQ(write(name, 32, 32, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN, cmyk,
                  [](ZqFile* f) {
                    int q = 95;
                    zqFileSetAttribute(f, "JPEGQuality", ZQ_INT, 1, &q);
                  }),
            0);
  // Pillow's view is needed besides the library's own: if writing and reading both inverted the
  // samples, or both failed to, the round trip below would still match.
  EXPECT_LT(meanDifference(pillowPixels(name, "CMYK"), cmyk), 3.0);
  auto back = jpeg_test::readImage(name);
  ASSERT_EQ(back.error, 0);
  EXPECT_EQ(back.mode, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_LT(meanDifference(back.pixels, cmyk), 3.0);
}

TEST_F(JpegWrite, ProgressiveAndRgbCodedFiles) {
  std::string prog = dir_.file("prog.jpg"), rgb = dir_.file("rgb.jpg");
  auto pixels = smooth(24, 24, 3);
  ASSERT_EQ(write(prog, 24, 24, ZQ_RGB | ZQ_PACKED, pixels,
                  [](ZqFile* f) {
                    int yes = 1;
                    zqFileSetAttribute(f, "Interlaced", ZQ_INT, 1, &yes);
                  }),
            0);
  EXPECT_EQ(exiftool("-EncodingProcess", prog),
            (std::vector<std::string>{"2"})); // progressive Huffman
  int interlaced = 0;
  auto p = jpeg_test::readImage(
      prog, -1, [&](ZqFile* f) { zqAttribTableGetInt(f->attributes, "Interlaced", &interlaced); });
  // Reading must report the same attribute that was set for writing, here with the starting value
  // 0 ruling out a false pass.
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(interlaced, 1);

  ASSERT_EQ(write(rgb, 24, 24, ZQ_RGB | ZQ_PACKED, pixels,
                  [](ZqFile* f) {
                    int off = 0;
                    zqFileSetAttribute(f, "AutoYCbCr", ZQ_INT, 1, &off);
                  }),
            0);
  EXPECT_EQ(exiftool("-ColorTransform", rgb),
            (std::vector<std::string>{"0"})); // Adobe: no transform
  ZqFile* f = zqFileOpen(rgb.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  int off = 0, mode = 0;
  // The same switch turns a YCbCr file's mode into ZQ_YCBCR, so this shows that it acts on how the
  // file is coded and does not force a mode. As in writing, it is set before the image info.
  zqFileSetAttribute(f, "AutoYCbCr", ZQ_INT, 1, &off);
  EXPECT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
  EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN); // an RGB-coded file is unchanged
  zqFileClose(f);
}

// One attempt at describing an image. The label becomes part of the test name, so it must be
// unique and made of letters, digits and underscores. An expected value of 0 marks a case that
// must be accepted.
struct RefusalCase {
  const char* label;
  int mode;
  int type;
  const char* compression;
  int expected;
};

// JpegWrite already derives from ::testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JpegRefusals : public JpegWrite, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(JpegRefusals, BeforeAnyImageDataIsWritten) {
  const RefusalCase& c = GetParam();
  std::string name = dir_.file("refused.jpg");
  ZqFile* f = zqFileNew(name.c_str(), "JPEG", nullptr);
  ASSERT_NE(f, nullptr);
  zqFileSetCompression(f, c.compression);
  // The refusal has to come from the description itself, as no pixels are ever passed. Closing the
  // file must work after a refusal too.
  EXPECT_EQ(zqFileWriteImageInfo(f, 8, 8, c.mode, c.type), c.expected);
  zqFileClose(f);
}

// An unsupported mode or sample type gives 4 and an unsupported compression name gives 5. The last
// two cases are the counterpart: naming "JPEG" and passing an empty name are both accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegRefusals,
    ::testing::Values(RefusalCase{"map", ZQ_MAP, ZQ_BYTE, nullptr, 4},
                      RefusalCase{"ushort", ZQ_GRAY, ZQ_USHORT, nullptr, 4},
                      RefusalCase{"lab", ZQ_LAB | ZQ_PACKED, ZQ_BYTE, nullptr, 4},
                      RefusalCase{"lzw", ZQ_RGB | ZQ_PACKED, ZQ_BYTE, "LZW", 5},
                      RefusalCase{"jpeg_named", ZQ_RGB | ZQ_PACKED, ZQ_BYTE, "JPEG", 0},
                      RefusalCase{"empty_name", ZQ_YCBCR | ZQ_PACKED, ZQ_BYTE, "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The directory in the path does not exist, so the file cannot be created. The error starts at -1,
// which means the 1 was set by the call.
TEST_F(JpegWrite, UncreatableFileGivesOne) {
  int error = -1;
  EXPECT_EQ(zqFileNew(dir_.file("missing/dir/x.jpg").c_str(), "JPEG", &error), nullptr);
  EXPECT_EQ(error, 1);
}

namespace {
// Returns 0, the request to stop, for progress from 500 to 1000 inclusive, and 1 otherwise, so
// work gets under way before it is interrupted.
int stopAtHalf(int, void*, const char*, int progress) {
  return progress >= 500 && progress <= 1000 ? 0 : 1;
}
} // namespace

TEST_F(JpegWrite, ProgressCallbackStopsReadingAndWriting) {
  std::string name = dir_.file("stop.jpg");
  auto pixels = smooth(16, 16, 3);
  // Written before the callback is installed, so that the read below has a complete file to be
  // stopped on.
  ASSERT_EQ(write(name, 16, 16, ZQ_RGB | ZQ_PACKED, pixels), 0);
  // The callback is not tied to a file, so it acts on every later operation until it is removed at
  // the end. The checks in between are EXPECT rather than ASSERT, so a failing one does not skip
  // that removal and disturb other tests.
  zqCounterSetCallback(stopAtHalf, nullptr);
  auto im = jpeg_test::readImage(name);
  EXPECT_EQ(im.error, 7);
  EXPECT_EQ(write(dir_.file("stop2.jpg"), 16, 16, ZQ_RGB | ZQ_PACKED, pixels), 7);
  zqCounterSetCallback(nullptr, nullptr);
}
