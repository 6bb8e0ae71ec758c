// Writing PNG files: pngcheck accepts them, and ImageMagick, Pillow and the
// library itself read back the pixels and chunks written.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::TempDir;

namespace {
constexpr const char* kPngcheck = "/usr/bin/pngcheck";
// Neither side is a multiple of 8. A 1-bit row of 21 pixels fills two bytes and five bits of a
// third, and the Adam7 passes have uneven sizes, so mistakes at row ends show up.
constexpr int kW = 21, kH = 11;

// The directory is an ordinary member and GoogleTest builds a new fixture object for each test, so
// tests cannot see each other's files. Within a test, loops reuse names and overwrite the file.
class PngWrite : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    ASSERT_TRUE(imaging_test::judgePresent(kPngcheck));
  }

  // Returns pngcheck's chunk listing, with -t adding the contents of text chunks and error output
  // merged in. Callers that pass no status rely on finding the expected words in the text.
  std::string pngcheck(const std::string& name, int* status = nullptr) {
    auto r = run(std::string(kPngcheck) + " -v -t " + name + " 2>&1");
    if (status) *status = r.status;
    return r.output;
  }

  // Evaluates a Python expression in which im is the opened image and returns its str() without a
  // newline, so results can be compared exactly. The exit status is not looked at; a failing
  // expression shows as a wrong result.
  std::string python(const std::string& name, const std::string& expression) {
    // A script file instead of -c spares the expression from shell quoting, so it may contain both
    // kinds of quotes.
    std::string py = dir_.file("q.py");
    std::ofstream(py)
        << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nsys.stdout.write(str("
        << expression << "))\n";
    return run(std::string(imaging_test::kPython) + " " + py + " " + name).output;
  }

  std::vector<unsigned char> pillowBytes(const std::string& name, const char* mode) {
    std::string out = name + ".raw";
    std::string py = dir_.file("b.py");
    std::ofstream(py) << "import sys\nfrom PIL import Image\nopen(sys.argv[2], "
                         "'wb').write(Image.open(sys.argv[1]).convert('"
                      << mode << "').tobytes())\n";
    // An EXPECT, since this function returns a value and the ASSERT macros need void.
    EXPECT_EQ(run(std::string(imaging_test::kPython) + " " + py + " " + name + " " + out).status,
              0);
    return imaging_test::readAll(out);
  }

  TempDir dir_;
};

// Sample values that use the whole range of the type.
std::vector<unsigned char> pattern(int mode, int type) {
  // The depth counts samples per pixel, so n covers all channels; the buffer is in bytes and
  // doubles for ZQ_USHORT.
  int depth = zqColorModeDepth(mode);
  std::size_t n = std::size_t(kW) * kH * depth;
  std::vector<unsigned char> b(n * zqDataTypeSize(type));
  // The low byte of a mode is the colour space; flags such as ZQ_ALPHA and ZQ_TOPDOWN lie above
  // it.
  int space = mode & 0xFF;
  for (std::size_t i = 0; i < n; ++i) {
    // The extra step at every seventh sample keeps the values from being a plain ramp. Sample 10
    // gives 370 + 11 = 381, stored as 125 in a byte, or as 381 * 613 modulo 65536 = 36945 in 16
    // bits.
    unsigned v = unsigned(i * 37 + (i / 7) * 11);
    // Binary samples may only be 0 or 1, and map samples must stay below 16, the number of palette
    // entries writeFile sets.
    if (space == ZQ_BINARY)
      v = (i % 3 == 0) ? 1 : 0;
    else if (space == ZQ_MAP)
      v %= 16;
    if (type == ZQ_USHORT) {
      unsigned short s = (unsigned short)(v * 613);
      // Copies the sample in the processor's byte order, the order the library is given 16-bit
      // data in.
      std::memcpy(&b[2 * i], &s, 2);
    } else {
      b[i] = (unsigned char)v;
    }
  }
  return b;
}

// Writes one kW by kH image and returns the first error, or 0. Interlacing, palette and attributes
// are all set before zqFileWriteImageInfo, and the callback runs last, so it can replace what was
// set earlier. The callback is a plain function pointer, so a lambda passed here cannot capture
// anything.
int writeFile(const std::string& name, int mode, int type, const std::vector<unsigned char>& pixels,
              bool interlaced, void (*attributes)(ZqFile*) = nullptr) {
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "PNG", &err);
  if (!f) return err;
  if (interlaced) {
    int one = 1;
    zqFileSetAttribute(f, "Interlaced", ZQ_INT, 1, &one);
  }
  // Index 5 gets (80, 210, 129). Red and green stay within a byte up to index 15, and only blue
  // wraps. EveryColourTypeAndDepthPlainAndInterlaced repeats these formulas, so both places must
  // change together.
  if ((mode & 0xFF) == ZQ_MAP) {
    unsigned int palette[16];
    for (int i = 0; i < 16; ++i)
      palette[i] = zqColorEncode(i * 16, 255 - i * 9, (i * 77) & 255);
    zqFileSetPalette(f, palette, 16);
  }
  if (attributes) attributes(f);
  err = zqFileWriteImageInfo(f, kW, kH, mode, type);
  // Pixels are written only after the header was accepted; the file is closed either way.
  if (err == 0) err = zqFileWriteImageData(f, pixels.data());
  zqFileClose(f);
  return err;
}

struct WriteCase {
  int mode;
  int type;
  const char* described; // pngcheck's words for the header
  // Null for the 16-bit cases, which are compared with ImageMagick's samples instead.
  const char* pillow_mode;
};

TEST_F(PngWrite, EveryColourTypeAndDepthPlainAndInterlaced) {
  const int T = ZQ_TOPDOWN, P = ZQ_PACKED;
  // For files with several channels pngcheck names the bits of a whole pixel: 8-bit gray with
  // alpha is "16-bit grayscale+alpha", and 16-bit RGB is "48-bit RGB".
  const WriteCase cases[] = {
      {ZQ_GRAY | T, ZQ_BYTE, "8-bit grayscale", "L"},
      {ZQ_GRAY | T, ZQ_USHORT, "16-bit grayscale", nullptr},
      {ZQ_BINARY | T, ZQ_BYTE, "1-bit grayscale", "L"},
      {ZQ_MAP | T, ZQ_BYTE, "8-bit palette", "RGB"},
      {ZQ_RGB | P | T, ZQ_BYTE, "24-bit RGB", "RGB"},
      {ZQ_RGB | P | T, ZQ_USHORT, "48-bit RGB", nullptr},
      {ZQ_GRAY | ZQ_ALPHA | P | T, ZQ_BYTE, "16-bit grayscale+alpha", "LA"},
      {ZQ_RGB | ZQ_ALPHA | P | T, ZQ_BYTE, "32-bit RGB+alpha", "RGBA"},
      {ZQ_RGB | ZQ_ALPHA | P | T, ZQ_USHORT, "64-bit RGB+alpha", nullptr},
  };
  for (const WriteCase& c : cases) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.described) + (interlaced ? " interlaced" : ""));
      std::string name = dir_.file("w.png");
      std::vector<unsigned char> px = pattern(c.mode, c.type);
      ASSERT_EQ(writeFile(name, c.mode, c.type, px, interlaced), 0);
      int status = -1;
      std::string check = pngcheck(name, &status);
      EXPECT_EQ(status, 0) << check;
      // Depth, colour type and interlacing are searched as one phrase, so a file that ignored the
      // Interlaced attribute fails here even if its pixels are right.
      EXPECT_NE(
          check.find(std::string(c.described) + (interlaced ? ", interlaced" : ", non-interlaced")),
          std::string::npos)
          << check;
      // Back through the library, in the layout written.
      int err = 0;
      ZqFile* f = zqFileOpen(name.c_str(), &err);
      ASSERT_NE(f, nullptr);
      int w, h, mode, type;
      // Reading the info selects the image and has to precede the pixels. Its values are not
      // compared, since the next read asks for the written layout explicitly.
      ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
      std::vector<unsigned char> back(px.size());
      EXPECT_EQ(zqFileReadImageDataAs(f, back.data(), c.mode, c.type), 0);
      zqFileClose(f);
      EXPECT_EQ(back, px);
      // And through an outside decoder.
      if (c.pillow_mode) {
        // Turns the written samples into what Pillow returns: binary 1 becomes 255, and each
        // palette index becomes the three colour bytes writeFile assigned to it.
        std::vector<unsigned char> expect = px;
        if ((c.mode & 0xFF) == ZQ_BINARY)
          for (auto& v : expect)
            v = v ? 255 : 0;
        if ((c.mode & 0xFF) == ZQ_MAP) {
          expect.clear();
          for (unsigned char i : px) {
            expect.push_back((unsigned char)(i * 16));
            expect.push_back((unsigned char)(255 - i * 9));
            expect.push_back((unsigned char)((i * 77) & 255));
          }
        }
        EXPECT_EQ(pillowBytes(name, c.pillow_mode), expect);
      } else {
        std::string raw = name + ".raw16";
        // Gray is tested first, which is enough because the 16-bit cases include no gray with
        // alpha.
        const char* fmt = (c.mode & 0xFF) == ZQ_GRAY ? "gray"
                          : (c.mode & ZQ_ALPHA)      ? "rgba"
                                                     : "rgb";
        ASSERT_EQ(run(std::string(imaging_test::kConvert) + " " + name + " -depth 16 -endian LSB " +
                      fmt + ":" + raw)
                      .status,
                  0);
        // A byte for byte comparison: the file from convert has the low byte first, and px has the
        // processor's order, so the two agree on a little-endian machine.
        EXPECT_EQ(imaging_test::readAll(raw), px);
      }
    }
  }
}

void setFloat(ZqFile* f, const char* name, float v) {
  zqFileSetAttribute(f, name, ZQ_FLOAT, 1, &v);
}
// The count includes the terminating zero, so "abc" is stored as four values and "xy" as three.
void setText(ZqFile* f, const char* name, const char* text) {
  zqFileSetAttribute(f, name, ZQ_BYTE, int(std::strlen(text) + 1), text);
}

// Sets one attribute or group for each chunk the next test looks for. The numbers are chosen so
// that their converted values can be recognised in pngcheck's output.
void chunkAttributes(ZqFile* f) {
  setFloat(f, "Gamma", 0.45455f);
  setText(f, "ResolutionUnit", "DPI");
  setFloat(f, "XResolution", 72);
  setFloat(f, "YResolution", 72);
  setFloat(f, "XPosition", 1.5f);
  setFloat(f, "YPosition", 2.0f);
  float white[2] = {0.3127f, 0.329f};
  float primaries[6] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
  zqFileSetAttribute(f, "WhitePoint", ZQ_FLOAT, 2, white);
  zqFileSetAttribute(f, "PrimaryChromaticities", ZQ_FLOAT, 6, primaries);
  setText(f, "CalibrationName", "height");
  int limits[2] = {0, 255};
  zqFileSetAttribute(f, "CalibrationLimits", ZQ_INT, 2, limits);
  setText(f, "CalibrationUnits", "m");
  unsigned char equation = 0;
  zqFileSetAttribute(f, "CalibrationEquation", ZQ_BYTE, 1, &equation);
  // One parameter per line. The six characters and the terminating zero make the seven bytes
  // expected on reading.
  setText(f, "CalibrationParam", "1.5\n2\n");
  setText(f, "Description", "abc");
  setText(f, "Ab", "xy"); // three values: too short to be a text
  // Long enough that the test expects it in a compressed zTXt chunk, while the short Description
  // is expected as tEXt.
  std::string long_text(1500, 'q');
  setText(f, "Comment", long_text.c_str());
  // Not a date, yet a tIME chunk is expected and a time with "+0000" is read back, so the text
  // itself is not what ends up in the file.
  setText(f, "DateTimeModified", "anything");
  setFloat(f, "XScale", 0.001f);
  setFloat(f, "YScale", 0.002f);
  // Seven values: the six letters of "meters" and the terminating zero.
  zqFileSetAttribute(f, "ScaleUnit", ZQ_BYTE, 7, "meters");
}

TEST_F(PngWrite, ChunksFromAttributesAsPngcheckAndPillowSeeThem) {
  std::string name = dir_.file("chunks.png");
  std::vector<unsigned char> px = pattern(ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(writeFile(name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, px, false, chunkAttributes),
            0);
  int status = -1;
  std::string check = pngcheck(name, &status);
  EXPECT_EQ(status, 0) << check;
  // PNG stores lengths in metric units. 72 per inch is 2834.6 per metre, written as 2834, and
  // positions of 1.5 and 2 inches are 38100 and 50800 micrometres.
  for (const char* expected :
       {"2834x2834 pixels/meter", "38100x50800 micrometers", "gAMA", "0.45455", "cHRM", "pCAL",
        "tEXt", "Description", "zTXt", "Comment", "tIME", "sCAL"})
    EXPECT_NE(check.find(expected), std::string::npos) << expected << "\n" << check;
  EXPECT_EQ(check.find("keyword: Ab"), std::string::npos) << check;
  EXPECT_EQ(python(name, "im.text['Description']"), "abc");
  EXPECT_EQ(python(name, "len(im.text['Comment'])"), "1500");
  // 2834 per metre is 71.98 per inch, hence the rounding.
  EXPECT_EQ(python(name, "[round(v, 1) for v in im.info['dpi']]"), "[72.0, 72.0]");

  jpeg_test::Image im = jpeg_test::readImage(name, -1, [](ZqFile* f) {
    float v = 0;
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "Gamma", &v));
    EXPECT_NEAR(v, 0.45455, 1e-5);
    // The file records only pixels per metre, so the inches given on writing are not remembered:
    // the unit comes back as DPC and the resolution as 2834 / 100 = 28.34.
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ResolutionUnit"), "DPC");
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XResolution", &v));
    EXPECT_NEAR(v, 28.34, 1e-4);
    // Micrometres read as centimetres, the unit of the resolution.
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XPosition", &v));
    EXPECT_NEAR(v, 3.81, 1e-5);
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "YPosition", &v));
    EXPECT_NEAR(v, 5.08, 1e-5);
    int count = 0;
    const void* param =
        zqAttribTableGetTyped(f->attributes, "CalibrationParam", ZQ_BYTE, 1, &count);
    // A fatal failure inside the callback leaves only the callback; the test goes on to the checks
    // after the read.
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(std::memcmp(param, "1.5\n2\n", 7), 0);
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "CalibrationName"), "height");
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Description"), "abc");
    EXPECT_EQ(zqAttribTableGetText(f->attributes, "Ab"), nullptr);
    const char* when = zqAttribTableGetText(f->attributes, "DateTimeModified");
    ASSERT_NE(when, nullptr);
    EXPECT_NE(std::string(when).find("+0000"), std::string::npos) << when;
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ScaleUnit"), "meters");
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "YScale", &v));
    EXPECT_NEAR(v, 0.002, 1e-9);
    const auto* white = static_cast<const float*>(
        zqAttribTableGetTyped(f->attributes, "WhitePoint", ZQ_FLOAT, 2, &count));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white[0], 0.3127, 1e-5);
  });
  EXPECT_EQ(im.error, 0);
  EXPECT_EQ(im.pixels, px);
}

void centimetres(ZqFile* f) {
  setText(f, "ResolutionUnit", "DPC");
  setFloat(f, "XResolution", 28.35f);
  setFloat(f, "YResolution", 28.35f);
  setFloat(f, "XPosition", 2.5f);
  setFloat(f, "YPosition", 0.5f);
  // Rendering intent 2 is saturation, the word the test looks for in pngcheck's output.
  int intent = 2;
  zqFileSetAttribute(f, "sRGBIntent", ZQ_INT, 1, &intent);
}

TEST_F(PngWrite, PositionsInCentimetresAndRenderingIntent) {
  std::string name = dir_.file("cm.png");
  std::vector<unsigned char> px = pattern(ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(writeFile(name, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, px, false, centimetres), 0);
  std::string check = pngcheck(name);
  EXPECT_NE(check.find("2835x2835 pixels/meter"), std::string::npos) << check;
  EXPECT_NE(check.find("25000x5000 micrometers"), std::string::npos) << check;
  EXPECT_NE(check.find("saturation"), std::string::npos) << check;
  jpeg_test::Image im = jpeg_test::readImage(name, -1, [](ZqFile* f) {
    float v = 0;
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XResolution", &v));
    EXPECT_NEAR(v, 28.35, 1e-4);
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XPosition", &v));
    EXPECT_NEAR(v, 2.5, 1e-5);
    // Starts at a value other than the expected one, so the 2 must come from the file.
    int intent = 0;
    EXPECT_TRUE(zqAttribTableGetInt(f->attributes, "sRGBIntent", &intent));
    EXPECT_EQ(intent, 2);
  });
  EXPECT_EQ(im.error, 0);
}

// The profile is compared byte for byte twice, by Pillow against the source file and by the
// library against the bytes in memory.
TEST_F(PngWrite, IccProfileTravelsWhole) {
  std::string icc = dir_.file("srgb.icc");
  ASSERT_EQ(
      run(std::string(imaging_test::kPython) +
          " -c \"import sys; from PIL import ImageCms; open(sys.argv[1], "
          "'wb').write(ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes())\" " +
          icc)
          .status,
      0);
  // Static so that the lambda given to writeFile can use it without a capture. It is filled by a
  // separate assignment, as a static initialiser would run only the first time.
  static std::vector<unsigned char> profile;
  profile = imaging_test::readAll(icc);
  // An ICC header alone takes 128 bytes, so this rules out an empty or cut-off profile.
  ASSERT_GT(profile.size(), 128u);
  std::string name = dir_.file("icc.png");
  std::vector<unsigned char> px = pattern(ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(writeFile(name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, px, false,
                      [](ZqFile* f) {
                        zqFileSetAttribute(f, "ICCProfile", ZQ_BYTE, int(profile.size()),
                                           profile.data());
                      }),
            0);
  EXPECT_NE(pngcheck(name).find("iCCP"), std::string::npos);
  // Finds the source profile by swapping the file name, so both files must stay in the same
  // directory under these names.
  EXPECT_EQ(python(name, "im.info['icc_profile'] == open(sys.argv[1].replace('icc.png', "
                         "'srgb.icc'), 'rb').read()"),
            "True");
  jpeg_test::Image im = jpeg_test::readImage(name, -1, [](ZqFile* f) {
    int count = 0;
    const void* p = zqAttribTableGetTyped(f->attributes, "ICCProfile", ZQ_BYTE, 1, &count);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(std::size_t(count), profile.size());
    EXPECT_EQ(std::memcmp(p, profile.data(), profile.size()), 0);
  });
  EXPECT_EQ(im.error, 0);
}

// The value is given in bytes even for 16-bit images, and the same bytes are expected back on
// reading.
struct TransparencyCase {
  int mode;
  int type;
  const char* attribute;
  std::vector<unsigned char> value;
  const char* pngcheck_says;
};

TEST_F(PngWrite, TransparencyAtItsRealValue) {
  const int T = ZQ_TOPDOWN;
  // A key must be scaled like the samples. 200 stays 0x00c8 in an 8-bit file and becomes 200 * 256
  // = 0xc800 in a 16-bit one. For a palette image the bytes are instead the alpha values of the
  // first entries.
  const TransparencyCase cases[] = {
      {ZQ_GRAY | T, ZQ_BYTE, "TransparencyIndex", {200}, "gray = 0x00c8"},
      {ZQ_GRAY | T, ZQ_USHORT, "TransparencyIndex", {200}, "gray = 0xc800"},
      {ZQ_RGB | ZQ_PACKED | T,
       ZQ_BYTE,
       "TransparentColor",
       {255, 0, 7},
       "red = 0x00ff, green = 0x0000, blue = 0x0007"},
      {ZQ_RGB | ZQ_PACKED | T,
       ZQ_USHORT,
       "TransparentColor",
       {255, 0, 0},
       "red = 0xff00, green = 0x0000, blue = 0x0000"},
      {ZQ_MAP | T, ZQ_BYTE, "TransparencyIndex", {0, 128, 255}, "3 transparency entries"},
  };
  for (const TransparencyCase& c : cases) {
    SCOPED_TRACE(c.pngcheck_says);
    // The lambda for writeFile cannot capture the loop variable, so the case reaches it through
    // this static pointer, which must be set before each call.
    static const TransparencyCase* current;
    current = &c;
    std::string name = dir_.file("t.png");
    ASSERT_EQ(writeFile(name, c.mode, c.type, pattern(c.mode, c.type), false,
                        [](ZqFile* f) {
                          zqFileSetAttribute(f, current->attribute, ZQ_BYTE,
                                             int(current->value.size()), current->value.data());
                        }),
              0);
    std::string check = pngcheck(name);
    EXPECT_NE(check.find(c.pngcheck_says), std::string::npos) << check;
    // Read as bytes (the helper's buffer holds bytes).
    jpeg_test::Image im = jpeg_test::readImage(name, c.mode, [&](ZqFile* f) {
      int count = 0;
      const void* v = zqAttribTableGetTyped(f->attributes, c.attribute, ZQ_BYTE, 1, &count);
      ASSERT_NE(v, nullptr);
      // Checked before memcmp, so no more bytes are compared than the attribute holds.
      ASSERT_EQ(std::size_t(count), c.value.size());
      EXPECT_EQ(std::memcmp(v, c.value.data(), c.value.size()), 0);
    });
    EXPECT_EQ(im.error, 0);
  }
}

// Writes three files in one process, each with two texts. A text count carried over from one file
// to the next would only show from the second round on.
TEST_F(PngWrite, EachFileCountsItsOwnTexts) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string name = dir_.file("text" + std::to_string(round) + ".png");
    ASSERT_EQ(writeFile(name, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, pattern(ZQ_GRAY, ZQ_BYTE), false,
                        [](ZqFile* f) {
                          setText(f, "Title", "first");
                          setText(f, "Author", "second");
                        }),
              0);
    // Sorting makes the result independent of the order of the chunks, and comparing the whole
    // list catches extra texts as well as missing ones.
    EXPECT_EQ(python(name, "sorted(im.text.items())"),
              "[('Author', 'second'), ('Title', 'first')]");
  }
}

struct RefusedCase {
  int mode;
  int type;
  // Null leaves the compression of the new file untouched.
  const char* compression;
  int error;
};

// Creating the file succeeds in every case; the refusal is expected from zqFileWriteImageInfo,
// with a code that tells unsuitable data, an unknown compression and a failure within libpng
// apart.
TEST_F(PngWrite, RefusedModesTypesAndCompressions) {
  const RefusedCase cases[] = {
      {ZQ_CMYK | ZQ_PACKED, ZQ_BYTE, nullptr, ZQ_ERR_DATA},
      {ZQ_LAB | ZQ_PACKED, ZQ_BYTE, nullptr, ZQ_ERR_DATA},
      {ZQ_RGB | ZQ_PACKED, ZQ_FLOAT, nullptr, ZQ_ERR_DATA},
      {ZQ_GRAY, ZQ_INT, nullptr, ZQ_ERR_DATA},
      {ZQ_RGB | ZQ_PACKED, ZQ_BYTE, "LZW", ZQ_ERR_COMPRESSION},
      // Combinations PNG has no colour type for, refused by libpng.
      {ZQ_MAP | ZQ_ALPHA | ZQ_PACKED, ZQ_BYTE, nullptr, ZQ_ERR_ACCESS},
      {ZQ_BINARY | ZQ_ALPHA | ZQ_PACKED, ZQ_BYTE, nullptr, ZQ_ERR_ACCESS},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.mode);
    int err = 0;
    ZqFile* f = zqFileNew(dir_.file("r.png").c_str(), "PNG", &err);
    ASSERT_NE(f, nullptr);
    if (c.compression) zqFileSetCompression(f, c.compression);
    EXPECT_EQ(zqFileWriteImageInfo(f, kW, kH, c.mode, c.type), c.error);
    // The file is closed after a refusal too, which releases it before the next case reuses the
    // name.
    zqFileClose(f);
  }
  int err = 0;
  ZqFile* f = zqFileNew(dir_.file("ok.png").c_str(), "PNG", &err);
  ASSERT_NE(f, nullptr);
  // The counterpart of the LZW case: naming PNG's own method is accepted, so the refusal there
  // depends on the name and not on setting a compression at all.
  zqFileSetCompression(f, "DEFLATE");
  EXPECT_EQ(zqFileWriteImageInfo(f, kW, kH, ZQ_GRAY, ZQ_BYTE), 0);
  zqFileClose(f);
}
} // namespace
