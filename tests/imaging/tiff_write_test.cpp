// Writing TIFF files: tiffinfo and tiffcmp accept them, and Pillow,
// ImageMagick and the library read back the pixels and tags written.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::TempDir;

namespace {
// Neither size is a multiple of 8 or 16, so rows and blocks end unevenly: a row of 37 one-bit
// pixels takes 5 bytes with 3 bits of padding, and JPEG blocks are cut off at the right and bottom
// edges.
constexpr int kW = 37, kH = 29;

class TiffWrite : public ::testing::Test {
protected:
  // A tool that is not there fails the test instead of skipping it: a fatal failure in SetUp keeps
  // GoogleTest from running the test body.
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    for (const char* tool : {"/usr/bin/tiffinfo", "/usr/bin/tiffcmp", "/usr/bin/tiffdump"})
      ASSERT_TRUE(imaging_test::judgePresent(tool));
  }

  // tiffinfo's report; a message from libtiff on its standard error fails,
  // except its note on the GeoTIFF tags it does not know itself.
  std::string tiffinfo(const std::string& name) {
    // With -D tiffinfo also decodes the image data, so broken strips are reported and not only bad
    // tags. Its standard error goes to a file of its own so that the returned report stays free of
    // messages.
    auto r = run("/usr/bin/tiffinfo -D " + name + " 2>" + name + ".err");
    EXPECT_EQ(r.status, 0);
    // The status of grep is left unchecked because grep -v exits with 1 when no line remains,
    // which is the wanted result here; only its output counts.
    auto err = run("/usr/bin/grep -v 'Unknown field with tag [0-9]* (0x[0-9a-f]*) encountered' " +
                   name + ".err");
    EXPECT_TRUE(err.output.empty()) << err.output;
    return r.output;
  }

  // The code runs with the image already open as im; sys.argv[2] names the file name + ".out" for
  // results too large or too binary to print. Returns what the script printed.
  std::string python(const std::string& name, const std::string& code) {
    std::string py = dir_.file("q.py");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python starts.
    std::ofstream(py) << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                      << code << "\n";
    auto r = run(std::string(imaging_test::kPython) + " " + py + " " + name + " " + name + ".out");
    EXPECT_EQ(r.status, 0) << code;
    return r.output;
  }

  // A null mode takes the samples as Pillow holds them; otherwise Pillow converts first, for
  // example "L" turns one-bit pixels into 0 and 255.
  std::vector<unsigned char> pillowBytes(const std::string& name, const char* mode) {
    python(name, std::string("open(sys.argv[2], 'wb').write(im") +
                     (mode ? std::string(".convert('") + mode + "')" : "") + ".tobytes())");
    return imaging_test::readAll(name + ".out");
  }

  // GoogleTest builds a new fixture for each test, so a test has its own directory object, and
  // loops inside a test can write the same file name again.
  TempDir dir_;
};

// Builds a repeatable picture as a run of samples in memory order. Only the colour space in the
// low byte and the depth of the mode shape it, so adding ZQ_TOPDOWN does not alter the values
// chosen. Tests compare files with this buffer byte for byte.
std::vector<unsigned char> pattern(int mode, int type) {
  int depth = zqColorModeDepth(mode);
  std::size_t n = std::size_t(kW) * kH * depth;
  std::vector<unsigned char> b(n * zqDataTypeSize(type));
  int space = mode & 0xFF;
  for (std::size_t i = 0; i < n; ++i) {
    // The second term shifts the sequence after every 11 samples, so neighbouring stretches
    // differ. For i = 11 this is 319 + 7 = 326, which the byte case stores as 326 - 256 = 70.
    unsigned v = unsigned(i * 29 + (i / 11) * 7);
    // Binary samples may only be 0 or 1, here in the run 1, 1, 0, 0, 0. Map samples must stay
    // below 16, the number of palette entries writeImage sets.
    if (space == ZQ_BINARY)
      v = (i % 5 < 2) ? 1 : 0;
    else if (space == ZQ_MAP)
      v %= 16;
    switch (type) {
    case ZQ_USHORT: {
      // Spreads the values over both bytes, so swapped or dropped low bytes show up. For v = 326
      // the product 136594 wraps to 5522.
      unsigned short s = (unsigned short)(v * 419);
      std::memcpy(&b[2 * i], &s, 2);
      break;
    }
    case ZQ_INT: {
      // The mask keeps the value between 0 and 16777215, so it is never negative as an int.
      int s = int((v * 5003u) & 0xFFFFFF);
      std::memcpy(&b[4 * i], &s, 4);
      break;
    }
    case ZQ_FLOAT: {
      // Gives values from 0 to 1, both ends included: v % 1000 = 999 yields exactly 1.
      float s = float(v % 1000) / 999.0f;
      std::memcpy(&b[4 * i], &s, 4);
      break;
    }
    case ZQ_CFLOAT: {
      // The imaginary part is zero or negative, and for v % 7 == 0 it is negative zero. As buffers
      // are compared by bytes, that sign bit must survive the round trip too.
      float s[2] = {float(v % 100), -float(v % 7)};
      std::memcpy(&b[8 * i], s, 8);
      break;
    }
    default: b[i] = (unsigned char)v;
    }
  }
  return b;
}

using Setup = void (*)(ZqFile*);

// Writes one image to an open file and can be called again on the same file for the next one.
// Returns the first error; when the image info is refused, no pixel data is sent.
int writeImage(ZqFile* f, int mode, int type, const std::vector<unsigned char>& px) {
  if ((mode & 0xFF) == ZQ_MAP) {
    unsigned int palette[16];
    // The colour test expands indices with these same three formulas, so a change here must be
    // made there as well. Entry 15 is 240, 120, 131.
    for (int i = 0; i < 16; ++i)
      palette[i] = zqColorEncode(i * 16, 255 - i * 9, (i * 77) & 255);
    zqFileSetPalette(f, palette, 16);
  }
  int err = zqFileWriteImageInfo(f, kW, kH, mode, type);
  return err ? err : zqFileWriteImageData(f, px.data());
}

// Creates, fills and closes a file in one go, returning 0 or the first error. A null compression
// leaves the file's setting alone, while "" is passed on and ends up as a default that depends on
// mode and type. The file is closed even after a failed write, so the outside tools can open it
// once this returns.
int writeFile(const std::string& name, const char* compression, int mode, int type,
              const std::vector<unsigned char>& px, Setup setup = nullptr) {
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "TIFF", &err);
  if (!f) return err;
  if (compression) zqFileSetCompression(f, compression);
  // Runs before the image info is written, so that the attributes it sets are in place when the
  // tags are made. Setup is a plain function pointer, so a lambda given here cannot capture
  // anything.
  if (setup) setup(f);
  err = writeImage(f, mode, type, px);
  zqFileClose(f);
  return err;
}

std::vector<unsigned char> readBack(const std::string& name, int mode, int type, int* error,
                                    std::string* compression = nullptr) {
  // The buffer is sized from kW and kH and not from the size read below, so this helper is only
  // for files holding a picture of that size.
  std::vector<unsigned char> px(std::size_t(zqImageDataSize(kW, kH, mode, type)));
  ZqFile* f = zqFileOpen(name.c_str(), error);
  // A file that does not open gives an empty vector; a later failure gives a full-size buffer, so
  // callers must look at the error as well as the pixels.
  if (!f) return {};
  int w, h, m, t;
  *error = zqFileReadImageInfo(f, 0, &w, &h, &m, &t);
  if (compression) *compression = f->compression;
  // Asks for the caller's mode and type, so the returned bytes can be compared with the buffer
  // that was written, whatever layout the file uses.
  if (*error == 0) *error = zqFileReadImageDataAs(f, px.data(), mode, type);
  zqFileClose(f);
  return px;
}

struct Case {
  const char* compression;
  int mode;
  int type;
  const char* pillow; // Pillow's conversion to compare with, "" for its raw bytes, null for none
};

TEST_F(TiffWrite, ColourModesTypesAndCompressionsReadBackEverywhere) {
  const int T = ZQ_TOPDOWN, P = ZQ_PACKED;
  const Case cases[] = {
      {"NONE", ZQ_GRAY | T, ZQ_BYTE, "L"},
      {"LZW", ZQ_GRAY | T, ZQ_BYTE, "L"},
      {"DEFLATE", ZQ_RGB | P | T, ZQ_BYTE, "RGB"},
      {"ADOBEDEFLATE", ZQ_RGB | P | T, ZQ_BYTE, "RGB"},
      {"RLE", ZQ_RGB | P | T, ZQ_BYTE, "RGB"},
      {"PIXARLOG", ZQ_RGB | P | T, ZQ_BYTE, nullptr},
      {"PIXARLOG", ZQ_RGB | ZQ_ALPHA | P | T, ZQ_BYTE, nullptr},
      {"LZW", ZQ_RGB | ZQ_ALPHA | P | T, ZQ_BYTE, "RGBA"},
      {"", ZQ_MAP | T, ZQ_BYTE, "RGB"},
      {"LZW", ZQ_MAP | T, ZQ_BYTE, "RGB"},
      {"", ZQ_BINARY | T, ZQ_BYTE, "L"},
      {"CCITTFAX3", ZQ_BINARY | T, ZQ_BYTE, "L"},
      {"CCITTFAX4", ZQ_BINARY | T, ZQ_BYTE, "L"},
      {"RLE", ZQ_BINARY | T, ZQ_BYTE, "L"},
      {"LZW", ZQ_CMYK | P | T, ZQ_BYTE, ""},
      {"", ZQ_GRAY | T, ZQ_FLOAT, ""},
      {"LZW", ZQ_GRAY | T, ZQ_USHORT, nullptr},
      {"DEFLATE", ZQ_RGB | P | T, ZQ_USHORT, nullptr},
      {"", ZQ_GRAY | T, ZQ_INT, nullptr},
      {"", ZQ_GRAY | T, ZQ_CFLOAT, nullptr},
      {"LZW", ZQ_YCBCR | P | T, ZQ_BYTE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compression) + " mode " + std::to_string(c.mode) + " type " +
                 std::to_string(c.type));
    std::string name = dir_.file("w.tif");
    std::vector<unsigned char> px = pattern(c.mode, c.type);
    // Fatal, since the steps below would otherwise judge the file of the previous case, which has
    // the same name.
    ASSERT_EQ(writeFile(name, c.compression, c.mode, c.type, px), 0);
    tiffinfo(name);
    // Starts as an error value, so a 0 afterwards must have been set by the read.
    int err = -1;
    std::vector<unsigned char> back = readBack(name, c.mode, c.type, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(back, px);
    // Rows without a Pillow mode have had only the tiffinfo and read-back checks; 16-bit RGB and
    // PixarLog are also judged by ImageMagick in tests of their own.
    if (!c.pillow) continue;
    std::vector<unsigned char> expect = px;
    if ((c.mode & 0xFF) == ZQ_BINARY)
      for (auto& v : expect)
        v = v ? 255 : 0;
    // Pillow returns colours where the buffer holds indices, so each index becomes three bytes:
    // index 3 gives 48, 228, 231.
    if ((c.mode & 0xFF) == ZQ_MAP) {
      expect.clear();
      for (unsigned char i : px) {
        expect.push_back((unsigned char)(i * 16));
        expect.push_back((unsigned char)(255 - i * 9));
        expect.push_back((unsigned char)((i * 77) & 255));
      }
    }
    // An empty string becomes a null mode here, so the CMYK and float rows are compared with no
    // conversion at all.
    EXPECT_EQ(pillowBytes(name, c.pillow[0] ? c.pillow : nullptr), expect);
  }
}

TEST_F(TiffWrite, SixteenBitSamplesAsImageMagickReadsThem) {
  std::string name = dir_.file("16.tif");
  std::vector<unsigned char> px = pattern(ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_USHORT);
  ASSERT_EQ(writeFile(name, "LZW", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_USHORT, px), 0);
  // The raw output is forced to little-endian, while px holds shorts in the byte order of the
  // host, so the comparison below relies on a little-endian host.
  ASSERT_EQ(run(std::string(imaging_test::kConvert) + " " + name +
                " -depth 16 -endian LSB rgb:" + name + ".raw")
                .status,
            0);
  EXPECT_EQ(imaging_test::readAll(name + ".raw"), px);
}

// Pillow does not read PixarLog; ImageMagick judges those files.
TEST_F(TiffWrite, PixarLogAsImageMagickReadsIt) {
  for (int alpha : {0, ZQ_ALPHA}) {
    SCOPED_TRACE(alpha);
    int mode = ZQ_RGB | alpha | ZQ_PACKED | ZQ_TOPDOWN;
    std::string name = dir_.file("pixar.tif");
    std::vector<unsigned char> px = pattern(mode, ZQ_BYTE);
    ASSERT_EQ(writeFile(name, "PIXARLOG", mode, ZQ_BYTE, px), 0);
    // Shows that the codec asked for is the one stored; the pixels alone would also match under
    // another lossless compression.
    EXPECT_NE(tiffinfo(name).find("PixarLog"), std::string::npos);
    // The output format has to follow the alpha flag, or the raw file would have three samples per
    // pixel against four in px. The comparison after it is exact, with no tolerance.
    ASSERT_EQ(run(std::string(imaging_test::kConvert) + " " + name + " -depth 8 " +
                  (alpha ? "rgba:" : "rgb:") + name + ".raw")
                  .status,
              0);
    EXPECT_EQ(imaging_test::readAll(name + ".raw"), px);
  }
}

// Both files are LZW because tiffcmp compares tags as well as pixels, and exits with a nonzero
// status on a difference.
TEST_F(TiffWrite, PixelsMatchAPillowFileUnderTiffcmp) {
  for (int mode : {ZQ_GRAY | ZQ_TOPDOWN, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN}) {
    SCOPED_TRACE(mode);
    std::string ours = dir_.file("ours.tif"), theirs = dir_.file("theirs.tif"),
                raw = dir_.file("px.raw");
    std::vector<unsigned char> px = pattern(mode, ZQ_BYTE);
    ASSERT_EQ(writeFile(ours, "LZW", mode, ZQ_BYTE, px), 0);
    // Pillow gets the samples as a bare file, so its mode and size must be spelled out in the
    // command below to match what pattern produced.
    imaging_test::writeAll(raw, px);
    const char* pil = (mode & 0xFF) == ZQ_GRAY ? "L" : "RGB";
    ASSERT_EQ(
        run(std::string(imaging_test::kPython) +
            " -c \"import sys; from PIL import Image; Image.frombytes('" + pil + "', (" +
            std::to_string(kW) + ", " + std::to_string(kH) +
            "), open(sys.argv[1], 'rb').read()).save(sys.argv[2], compression='tiff_lzw')\" " +
            raw + " " + theirs)
            .status,
        0);
    auto r = run("/usr/bin/tiffcmp " + ours + " " + theirs + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

TEST_F(TiffWrite, JpegFromRgbStaysCloseToThePicture) {
  std::string name = dir_.file("j.tif");
  std::vector<unsigned char> px(std::size_t(kW) * kH * 3);
  // A smooth ramp suits JPEG, but it wraps past 255: the last pixel's third channel is 216 + 56 +
  // 80 = 352, stored as 96. Those wraps are the steep edges the error limit has to allow for.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        px[(std::size_t(y) * kW + x) * 3 + c] = (unsigned char)(x * 6 + y * 2 + c * 40);
  ASSERT_EQ(writeFile(name, "JPEG", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, px,
                      [](ZqFile* f) {
                        int q = 95;
                        zqFileSetAttribute(f, "JPEGQuality", ZQ_INT, 1, &q);
                      }),
            0);
  std::string info = tiffinfo(name);
  // The input is RGB, so finding YCbCr in the report shows that the writer converted the colours
  // for JPEG.
  EXPECT_NE(info.find("YCbCr"), std::string::npos) << info;
  EXPECT_NE(info.find("JPEG"), std::string::npos) << info;
  std::vector<unsigned char> theirs = pillowBytes(name, "RGB");
  int err = -1;
  std::vector<unsigned char> ours = readBack(name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, &err);
  ASSERT_EQ(err, 0);
  // Must come before the loops, which index theirs by the length of px.
  ASSERT_EQ(theirs.size(), px.size());
  double ours_off = 0, theirs_off = 0;
  // Sums the absolute error over 37 * 29 * 3 = 3219 samples, so a mean below 10 means a sum below
  // 32190.
  for (std::size_t i = 0; i < px.size(); ++i) {
    ours_off += std::abs(int(ours[i]) - int(px[i]));
    theirs_off += std::abs(int(theirs[i]) - int(px[i]));
  }
  // Chroma is subsampled, so strong colour steps lose a little; both
  // decoders see the same file.
  EXPECT_LT(ours_off / double(px.size()), 10.0);
  EXPECT_LT(theirs_off / double(px.size()), 10.0);
  // The mean could hide a few bad pixels, so the two decoders are also compared sample by sample;
  // 2 leaves room for rounding differences between them.
  for (std::size_t i = 0; i < px.size(); ++i)
    ASSERT_LE(std::abs(int(ours[i]) - int(theirs[i])), 2) << i;
}

TEST_F(TiffWrite, YCbCrLinesAreStoredWithoutSubsampling) {
  std::string name = dir_.file("ycc.tif");
  std::vector<unsigned char> px = pattern(ZQ_YCBCR | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(writeFile(name, "LZW", ZQ_YCBCR | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, px,
                      [](ZqFile* f) {
                        // Carried over from a subsampled file: not what these lines are.
                        unsigned short sub[2] = {2, 2};
                        zqFileSetAttribute(f, "YCbCrSubSampling", ZQ_USHORT, 2, sub);
                      }),
            0);
  std::string dump = run("/usr/bin/tiffdump " + name).output;
  // The tag has to be present with 1 1, as TIFF readers assume 2 2 when it is absent. With 2 2
  // they would take the full-resolution samples for subsampled blocks.
  EXPECT_NE(dump.find("YCbCrSubsampling (530) SHORT (3) 2<1 1>"), std::string::npos) << dump;
  int err = -1;
  EXPECT_EQ(readBack(name, ZQ_YCBCR | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, &err), px);
  EXPECT_EQ(err, 0);
}

// Photometric 0 means that stored zero is white, so samples must be flipped in the file for
// readers to show the same picture. A gray 10 stored unflipped would appear as 245. Both Pillow
// and the library must return the original values.
TEST_F(TiffWrite, MinIsWhiteIsInvertedOnTheWayOut) {
  for (int mode : {ZQ_GRAY | ZQ_TOPDOWN, ZQ_BINARY | ZQ_TOPDOWN}) {
    SCOPED_TRACE(mode);
    std::string name = dir_.file("white.tif");
    std::vector<unsigned char> px = pattern(mode, ZQ_BYTE);
    ASSERT_EQ(writeFile(name, mode == (ZQ_BINARY | ZQ_TOPDOWN) ? "CCITTFAX4" : "NONE", mode,
                        ZQ_BYTE, px,
                        [](ZqFile* f) {
                          unsigned short white = 0;
                          zqFileSetAttribute(f, "Photometric", ZQ_USHORT, 1, &white);
                        }),
              0);
    // Without this check the pixel comparisons would also pass if the attribute were ignored and
    // nothing inverted.
    EXPECT_NE(tiffinfo(name).find("min-is-white"), std::string::npos);
    std::vector<unsigned char> expect = px;
    if ((mode & 0xFF) == ZQ_BINARY)
      for (auto& v : expect)
        v = v ? 255 : 0;
    EXPECT_EQ(pillowBytes(name, "L"), expect);
    int err = -1;
    EXPECT_EQ(readBack(name, mode, ZQ_BYTE, &err), px);
    EXPECT_EQ(err, 0);
  }
}

TEST_F(TiffWrite, TwoImagesMakeTwoDirectories) {
  std::string name = dir_.file("two.tif");
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "TIFF", &err);
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> rgb = pattern(ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  std::vector<unsigned char> gray = pattern(ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE);
  EXPECT_EQ(writeImage(f, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, rgb), 0);
  EXPECT_EQ(writeImage(f, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, gray), 0);
  // The count grows with each image written, while the file is still open for writing.
  EXPECT_EQ(f->image_count, 2);
  zqFileClose(f);
  EXPECT_EQ(python(name, "print(im.n_frames)"), "2\n");
  f = zqFileOpen(name.c_str(), &err);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image_count, 2);
  int w, h, mode, type;
  // Image numbers start at 0, so 1 selects the gray picture. It differs from the first in mode, so
  // reading the wrong directory would be caught below.
  ASSERT_EQ(zqFileReadImageInfo(f, 1, &w, &h, &mode, &type), 0);
  EXPECT_EQ(mode, ZQ_GRAY | ZQ_TOPDOWN);
  std::vector<unsigned char> back(gray.size());
  EXPECT_EQ(zqFileReadImageData(f, back.data(), 0, -1), 0);
  EXPECT_EQ(back, gray);
  zqFileClose(f);
}

// The count includes the terminating null, so "WGS 84|" is stored as 8 bytes, the count the
// tiffdump check expects.
void setText(ZqFile* f, const char* name, const char* text) {
  zqFileSetAttribute(f, name, ZQ_BYTE, int(std::strlen(text) + 1), text);
}

// Kept at namespace level because tagAttributes is passed as a plain function pointer and can
// carry no data. It must be filled before writeFile runs.
std::vector<unsigned char> g_profile;

void tagAttributes(ZqFile* f) {
  setText(f, "ResolutionUnit", "DPC");
  float res = 118.5f;
  zqFileSetAttribute(f, "XResolution", ZQ_FLOAT, 1, &res);
  zqFileSetAttribute(f, "YResolution", ZQ_FLOAT, 1, &res);
  setText(f, "Description", "written by the test");
  setText(f, "Make", "Bivista");
  setText(f, "DocumentName", "doc");
  unsigned short page[2] = {3, 9};
  zqFileSetAttribute(f, "PageNumber", ZQ_USHORT, 2, page);
  float pos = 1.25f;
  zqFileSetAttribute(f, "XPosition", ZQ_FLOAT, 1, &pos);
  int subfile = 2;
  zqFileSetAttribute(f, "SubfileType", ZQ_INT, 1, &subfile);
  // These fractions are exact in binary, so they turn into the DOUBLE values of the tag without
  // rounding and tiffdump prints them as written here.
  float scale[3] = {0.5f, 0.25f, 0.0f};
  zqFileSetAttribute(f, "GeoPixelScale", ZQ_FLOAT, 3, scale);
  setText(f, "GeoASCIIParams", "WGS 84|");
  unsigned short dots[2] = {10, 240};
  zqFileSetAttribute(f, "DotRange", ZQ_USHORT, 2, dots);
  // The names are separated by nulls, so setText would stop after "Cyan". The 22 bytes are 5 + 8 +
  // 7 + 2, the last one being the literal's own terminator.
  zqFileSetAttribute(f, "InkNames", ZQ_BYTE, 22, "Cyan\0Magenta\0Yellow\0K");
  zqFileSetAttribute(f, "ICCProfile", ZQ_BYTE, int(g_profile.size()), g_profile.data());
}

TEST_F(TiffWrite, TagsFromAttributesAsTiffdumpAndTheLibrarySeeThem) {
  // The bytes include zeros, at 0 and 256 for instance, so a profile handled as text would be cut
  // short.
  g_profile.assign(300, 0);
  for (std::size_t i = 0; i < g_profile.size(); ++i)
    g_profile[i] = (unsigned char)(i * 7);
  std::string name = dir_.file("tags.tif");
  // A CMYK picture, so that the ink names and the dot range describe inks the file has.
  std::vector<unsigned char> px = pattern(ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(writeFile(name, "LZW", ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, px, tagAttributes),
            0);
  std::string info = tiffinfo(name);
  for (const char* expected :
       {"Resolution: 118.5, 118.5 pixels/cm", "written by the test", "Bivista", "DocumentName: doc",
        "Page Number: 3-9", "Ink Names: Cyan, Magenta, Yellow, K",
        "ICC Profile: <present>, 300 bytes", "Dot Range: 10-240"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
  std::string dump = run("/usr/bin/tiffdump " + name).output;
  EXPECT_NE(dump.find("33550 (0x830e) DOUBLE (12) 3<0.5 0.25 0>"), std::string::npos) << dump;
  EXPECT_NE(dump.find("34737 (0x87b1) ASCII (2) 8<WGS 84|\\0>"), std::string::npos) << dump;

  // The callback looks at the attributes while the file is open. An ASSERT in it only leaves the
  // callback, so the checks on the error and pixels after the call still run.
  jpeg_test::Image im = jpeg_test::readImage(name, -1, [](ZqFile* f) {
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Description"), "written by the test");
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ResolutionUnit"), "DPC");
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "GeoASCIIParams"), "WGS 84|");
    int count = 0;
    const auto* scale = static_cast<const float*>(
        zqAttribTableGetTyped(f->attributes, "GeoPixelScale", ZQ_FLOAT, 3, &count));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(scale[1], 0.25f);
    const void* inks = zqAttribTableGetTyped(f->attributes, "InkNames", ZQ_BYTE, 1, &count);
    ASSERT_NE(inks, nullptr);
    // The count is checked before memcmp so that the comparison cannot read past the stored value;
    // text comparison would end at the first null.
    ASSERT_EQ(count, 22);
    EXPECT_EQ(std::memcmp(inks, "Cyan\0Magenta\0Yellow\0K", 22), 0);
    const void* icc = zqAttribTableGetTyped(f->attributes, "ICCProfile", ZQ_BYTE, 1, &count);
    ASSERT_NE(icc, nullptr);
    ASSERT_EQ(std::size_t(count), g_profile.size());
    EXPECT_EQ(std::memcmp(icc, g_profile.data(), g_profile.size()), 0);
    const auto* dots = static_cast<const unsigned short*>(
        zqAttribTableGetTyped(f->attributes, "DotRange", ZQ_USHORT, 2, &count));
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots[1], 240);
    int subfile = 0;
    EXPECT_TRUE(zqAttribTableGetInt(f->attributes, "SubfileType", &subfile));
    EXPECT_EQ(subfile, 2);
    float pos = 0;
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XPosition", &pos));
    EXPECT_FLOAT_EQ(pos, 1.25f);
  });
  EXPECT_EQ(im.error, 0);
  EXPECT_EQ(im.pixels, px);
}

struct DefaultCase {
  int mode;
  int type;
  const char* compression; // asked
  int error;
  // Null for refused cases, where the stored name is not checked.
  const char* stored; // the name the file record then holds
};

// Runs each request through writeImage and checks the exact error code. An empty request picks a
// compression by mode and type; a named one is taken as is or refused, never replaced. Names are
// case-sensitive, as "lzw" shows. The LUV row fails with ZQ_ERR_DATA since the mode is what is
// refused there, not a compression.
TEST_F(TiffWrite, DefaultCompressionsAndRefusals) {
  const int P = ZQ_PACKED;
  const DefaultCase cases[] = {
      {ZQ_YCBCR | P, ZQ_BYTE, "", 0, "JPEG"},
      {ZQ_GRAY, ZQ_FLOAT, "", 0, "NONE"},
      {ZQ_MAP, ZQ_BYTE, "", 0, "RLE"},
      {ZQ_BINARY, ZQ_BYTE, "", 0, "CCITTRLE"},
      {ZQ_RGB | P, ZQ_BYTE, "", 0, "LZW"},
      {ZQ_RGB | P, ZQ_BYTE, "ADOBEDEFLATE", 0, "ADOBEDEFLATE"},
      {ZQ_GRAY, ZQ_BYTE, "CCITTFAX4", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_XYZ | P, ZQ_BYTE, "SGILOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_BYTE, "THUNDERSCAN", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_BYTE, "NEXT", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_BYTE, "lzw", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_MAP, ZQ_BYTE, "JPEG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_USHORT, "JPEG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_INT, "PIXARLOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY, ZQ_BYTE, "PIXARLOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_GRAY | ZQ_ALPHA | P, ZQ_BYTE, "PIXARLOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_RGB | P, ZQ_USHORT, "PIXARLOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_RGB | P, ZQ_FLOAT, "PIXARLOG", ZQ_ERR_COMPRESSION, nullptr},
      {ZQ_RGB | P, ZQ_BYTE, "PIXARLOG", 0, "PIXARLOG"},
      {ZQ_LUV | P, ZQ_BYTE, "", ZQ_ERR_DATA, nullptr},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.compression) + " mode " + std::to_string(c.mode));
    std::string name = dir_.file("d.tif");
    int err = 0;
    ZqFile* f = zqFileNew(name.c_str(), "TIFF", &err);
    ASSERT_NE(f, nullptr);
    // The result is not looked at here: a bad name or combination is expected to show as the error
    // from writeImage.
    zqFileSetCompression(f, c.compression);
    // The table leaves out ZQ_TOPDOWN, so it is added both here and in the write below.
    std::vector<unsigned char> px = pattern(c.mode | ZQ_TOPDOWN, c.type);
    EXPECT_EQ(writeImage(f, c.mode | ZQ_TOPDOWN, c.type, px), c.error);
    if (c.stored) {
      // Read before zqFileClose, while the file record can still be used.
      EXPECT_STREQ(f->compression, c.stored);
    }
    zqFileClose(f);
    // Pixels are not compared in this test, as a default may be lossy: YCbCr goes to JPEG.
    // tiffinfo decoding the data without complaint is the check for accepted cases.
    if (c.error == 0) tiffinfo(name);
  }
  // The code stored for ADOBEDEFLATE is 8.
  std::string name = dir_.file("z.tif");
  ASSERT_EQ(
      writeFile(name, "ADOBEDEFLATE", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, pattern(ZQ_GRAY, ZQ_BYTE)), 0);
  EXPECT_NE(run("/usr/bin/tiffdump " + name).output.find("Compression (259) SHORT (3) 1<8>"),
            std::string::npos);
}
} // namespace
