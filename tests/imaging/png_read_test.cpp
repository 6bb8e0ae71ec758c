// Reading PNG files made by ImageMagick and Pillow in every colour type,
// bit depth and interlacing, compared with the pixels those tools decode.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::RunResult;
using imaging_test::TempDir;

namespace {
// Fixtures: a 13 x 9 colour picture with an alpha ramp, saved by Pillow
// (palettes of 1 to 8 bits) and ImageMagick (everything else, and Adam7).
const char* kMakeFixtures = R"PY(
import subprocess, sys
from PIL import Image
d = sys.argv[1]
im = Image.new('RGB', (13, 9))
im.putdata([((x * 20) % 256, (y * 28) % 256, ((x + y) * 9) % 256) for y in range(9) for x in range(13)])
im.save(d + '/src.ppm')
a = Image.new('L', (13, 9)); a.putdata([(x * y * 7) % 256 for y in range(9) for x in range(13)])
ra = im.copy(); ra.putalpha(a); ra.save(d + '/srca.png')
for bits in (1, 2, 4, 8):
    p = im.convert('P', palette=Image.ADAPTIVE, colors=1 << bits)
    p.save(d + '/p%d.png' % bits, bits=bits)
    subprocess.check_call(['/usr/bin/convert', d + '/p%d.png' % bits, '-interlace', 'PNG', d + '/ip%d.png' % bits])
for ct, bits in ((0, 1), (0, 2), (0, 4), (0, 8), (0, 16), (2, 8), (2, 16), (4, 8), (4, 16), (6, 8), (6, 16)):
    src = d + ('/srca.png' if ct in (4, 6) else '/src.ppm')
    extra = ['-colorspace', 'gray'] if ct in (0, 4) else []
    for prefix, il in (('t', []), ('i', ['-interlace', 'PNG'])):
        subprocess.check_call(['/usr/bin/convert', src] + extra + il + ['-define', 'png:color-type=%d' % ct,
                               '-define', 'png:bit-depth=%d' % bits, d + '/%s%d_%d.png' % (prefix, ct, bits)])
)PY";

// Everything made by kMakeFixtures lives in one directory shared by the whole suite, since running
// Pillow and ImageMagick for each test would be slow. Tests may add files there but must not
// change the fixtures that others read.
class PngRead : public ::testing::Test {
protected:
  // Writes the script into the directory it will fill and passes that directory as sys.argv[1].
  // The script uses check_call, so one failing convert run ends it with a nonzero status and
  // leaves made_ false.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string py = dir_->file("make.py");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(py) << kMakeFixtures;
    made_ = run(std::string(imaging_test::kPython) + " " + py + " " + dir_->path()).status == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // A fatal failure here keeps the test body from running. The tools are checked before made_, so
  // a missing program is reported as such and not just as failed fixtures.
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/pngcheck"));
    ASSERT_TRUE(made_);
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, while dir_ is set.
  static std::string file(const std::string& name) { return dir_->file(name); }

  // Pillow's bytes of the file converted to the given mode.
  static std::vector<unsigned char> pillow(const std::string& name, const char* mode) {
    // The mode is part of the output name, so conversions of one file to L and to RGB do not
    // overwrite each other.
    std::string out = name + "." + mode + ".raw";
    std::string cmd = std::string(imaging_test::kPython) +
                      " -c \"import sys; from PIL import Image; open(sys.argv[2], "
                      "'wb').write(Image.open(sys.argv[1]).convert('" +
                      mode + "').tobytes())\" " + name + " " + out;
    // An EXPECT, because the ASSERT macros can only be used in functions that return void. After a
    // failure the caller still gets whatever readAll returns.
    EXPECT_EQ(run(cmd).status, 0);
    return imaging_test::readAll(out);
  }

  // ImageMagick's 16-bit samples, least significant byte first.
  static std::vector<unsigned short> magick16(const std::string& name, const char* raw) {
    std::string out = name + ".raw16";
    // The prefix in front of the output name picks ImageMagick's raw format, so "rgb" writes three
    // samples a pixel and "rgba" four, with no header.
    EXPECT_EQ(run(std::string(imaging_test::kConvert) + " " + name + " -depth 16 -endian LSB " +
                  raw + ":" + out)
                  .status,
              0);
    std::vector<unsigned char> b = imaging_test::readAll(out);
    std::vector<unsigned short> v(b.size() / 2);
    // Joining the bytes by value gives the same numbers on any processor: the bytes 0x34 0x12
    // become 0x1234.
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = (unsigned short)(b[2 * i] | b[2 * i + 1] << 8);
    return v;
  }

  static TempDir* dir_;
  // Stays false until the script has succeeded.
  static bool made_;
};
TempDir* PngRead::dir_ = nullptr;
bool PngRead::made_ = false;

// One fixture and what the library should report about it before any conversion to the layout
// asked for.
struct ReadCase {
  const char* name;
  int mode; // the file's colour mode as described
  int type;
};

// Names starting with t are plain gray or colour files and those with i their Adam7 twins,
// followed by colour type and bit depth; p and ip are palette files with their depth. One-bit gray
// is expected as ZQ_BINARY, while 2-bit and 4-bit gray are expected as ordinary gray bytes.
const ReadCase kByteCases[] = {
    {"t0_1.png", ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE},
    {"i0_1.png", ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE},
    {"t0_2.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"i0_2.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"t0_4.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"i0_4.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"t0_8.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"i0_8.png", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE},
    {"t2_8.png", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
    {"i2_8.png", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
    // A 1-bit palette of two colours stays a palette image.
    {"p1.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"ip1.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"p2.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"p4.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"p8.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"ip8.png", ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE},
    {"t4_8.png", ZQ_GRAY | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
    {"i4_8.png", ZQ_GRAY | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
    {"t6_8.png", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
    {"i6_8.png", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE},
};

// The pixels are asked for as RGB whatever the file holds, so one comparison with Pillow serves
// gray, palette and colour files alike, while im.mode must still describe the file itself.
TEST_F(PngRead, EightBitsAndBelowReadAsPillowDecodes) {
  for (const ReadCase& c : kByteCases) {
    SCOPED_TRACE(c.name);
    std::string name = file(c.name);
    bool alpha = (c.mode & ZQ_ALPHA) != 0;
    // Alpha is requested only where the file has it. The gray and alpha file t4_8.png is thus read
    // as four bytes a pixel, 13 * 9 * 4 = 468 in all, matching Pillow's RGBA.
    int as = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN | (alpha ? ZQ_ALPHA : 0);
    jpeg_test::Image im = jpeg_test::readImage(name, as);
    // Fatal, since the fields below mean nothing after a failed read; it ends the whole test,
    // while the EXPECT lines let the remaining cases run.
    ASSERT_EQ(im.error, 0);
    EXPECT_EQ(im.width, 13);
    EXPECT_EQ(im.height, 9);
    EXPECT_EQ(im.mode, c.mode);
    EXPECT_EQ(im.type, c.type);
    EXPECT_EQ(im.pixels, pillow(name, alpha ? "RGBA" : "RGB"));
  }
}

TEST_F(PngRead, OwnLayoutOfFewBitGrayIsStretchedAndPaletteIndicesKept) {
  // Native reads: gray 4-bit levels times 17, 2-bit times 85, palette
  // indices as stored (interlaced files merge their passes in place).
  for (const char* n : {"t0_4.png", "i0_4.png", "t0_2.png", "i0_2.png"}) {
    SCOPED_TRACE(n);
    jpeg_test::Image im = jpeg_test::readImage(file(n));
    ASSERT_EQ(im.error, 0);
    // Pillow's L mode spreads the levels over the full byte too: 4-bit level 5 becomes 85 and
    // 2-bit level 3 becomes 255. Levels delivered as stored would fail here.
    EXPECT_EQ(im.pixels, pillow(file(n), "L"));
  }
  for (const char* n : {"p4.png", "ip4.png", "p2.png"}) {
    SCOPED_TRACE(n);
    jpeg_test::Image im = jpeg_test::readImage(file(n));
    ASSERT_EQ(im.error, 0);
    std::string raw = file(n) + ".idx";
    // No convert() this time: on a palette image tobytes() gives one index per pixel, so the
    // comparison does not depend on the palette's colours.
    ASSERT_EQ(run(std::string(imaging_test::kPython) +
                  " -c \"import sys; from PIL import Image; open(sys.argv[2], "
                  "'wb').write(Image.open(sys.argv[1]).tobytes())\" " +
                  file(n) + " " + raw)
                  .status,
              0);
    EXPECT_EQ(im.pixels, imaging_test::readAll(raw));
  }
}

// Leaving out ZQ_PACKED and ZQ_TOPDOWN asks for separate colour planes with the bottom row first,
// so the Adam7 passes must be merged in a layout unlike the file's own. The non-interlaced file
// made from the same picture is the reference.
TEST_F(PngRead, InterlacedRgbIntoPlanarBottomUpBuffer) {
  jpeg_test::Image flat = jpeg_test::readImage(file("t2_8.png"), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
  jpeg_test::Image planar = jpeg_test::readImage(file("i2_8.png"), ZQ_RGB);
  ASSERT_EQ(flat.error, 0);
  ASSERT_EQ(planar.error, 0);
  // Each plane holds 9 * 13 = 117 samples and picture row y is stored at row 8 - y. Green at x = 2
  // in the top row is planar sample (9 + 8) * 13 + 2 = 223 and packed sample 2 * 3 + 1 = 7.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(planar.pixels[(std::size_t(c) * 9 + (8 - y)) * 13 + x],
                  flat.pixels[(std::size_t(y) * 13 + x) * 3 + c]);
}

// ImageMagick's raw output may have more samples a pixel than the library's, so take and raw_depth
// say where each of ours is found in it.
struct WideCase {
  const char* name;
  int mode;
  const char* raw; // ImageMagick raw format to compare with
  int take[4];     // raw sample index for each of our samples (-1 ends)
  // Samples per pixel in the raw output, and so the step from one pixel to the next there.
  int raw_depth;
};

TEST_F(PngRead, SixteenBitsReadInProcessorOrderAsImageMagickDecodes) {
  // Gray with alpha is compared through "rgba": its gray is found in red, sample 0, and its alpha
  // in sample 3, hence {0, 3}.
  const WideCase cases[] = {
      {"t0_16.png", ZQ_GRAY | ZQ_TOPDOWN, "gray", {0, -1, -1, -1}, 1},
      {"i0_16.png", ZQ_GRAY | ZQ_TOPDOWN, "gray", {0, -1, -1, -1}, 1},
      {"t2_16.png", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, "rgb", {0, 1, 2, -1}, 3},
      {"i2_16.png", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, "rgb", {0, 1, 2, -1}, 3},
      {"t4_16.png", ZQ_GRAY | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, "rgba", {0, 3, -1, -1}, 4},
      {"t6_16.png", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, "rgba", {0, 1, 2, 3}, 4},
      {"i6_16.png", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, "rgba", {0, 1, 2, 3}, 4},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    int err = 0;
    // Goes to the library directly, because the buffer of jpeg_test::readImage holds bytes and
    // these samples need 16 bits.
    ZqFile* f = zqFileOpen(file(c.name).c_str(), &err);
    ASSERT_NE(f, nullptr);
    int w, h, mode, type;
    ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(type, ZQ_USHORT);
    // The size is in bytes and depends on the values just read, so the image info has to come
    // first. For 16-bit RGB it is 13 * 9 * 3 * 2 = 702 bytes, or 351 samples.
    std::vector<unsigned short> ours(std::size_t(zqImageDataSize(w, h, mode, type)) / 2);
    EXPECT_EQ(zqFileReadImageData(f, ours.data(), 0, -1), 0);
    zqFileClose(f);
    std::vector<unsigned short> ref = magick16(file(c.name), c.raw);
    int depth = zqColorModeDepth(c.mode);
    // Fatal, because the loop below indexes ref by this size.
    ASSERT_EQ(ref.size(), std::size_t(w) * h * c.raw_depth);
    // The two buffers advance by different steps. In t4_16.png the alpha of pixel 5 is ours[5 * 2
    // + 1] = ours[11] and ref[5 * 4 + 3] = ref[23]. The -1 entries of take are not reached, as s
    // stops at the library's own depth.
    for (std::size_t p = 0; p < std::size_t(w) * h; ++p)
      for (int s = 0; s < depth; ++s)
        ASSERT_EQ(ours[p * depth + s], ref[p * c.raw_depth + c.take[s]]) << p;
  }
}

// Few-bit gray files whose tRNS key makes some levels transparent: the key
// is handed over at the level the samples are delivered at, so exactly the
// pixels both judges make transparent carry it.
const char* kMakeKeyed = R"PY(
import struct, subprocess, sys, zlib
from PIL import Image
d, bits, key, interlace = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1'
top = (1 << bits) - 1
im = Image.new('L', (13, 9))
im.putdata([((x + 2 * y) % (top + 1)) * (255 // top) for y in range(9) for x in range(13)])
im.save(d + '/levels.png')
out = d + '/keyed.png'
subprocess.check_call(['/usr/bin/convert', d + '/levels.png', '-depth', str(bits)] +
                      (['-interlace', 'PNG'] if interlace else []) + [out])
b = open(out, 'rb').read()
assert b[24] == bits and b[25] == 0 and b[28] == (1 if interlace else 0), 'not the file asked for'
body = b'tRNS' + struct.pack('>H', key)
trns = struct.pack('>I', 2) + body + struct.pack('>I', zlib.crc32(body))
open(out, 'wb').write(b[:33] + trns + b[33:])
)PY";

// The script inserts the tRNS chunk at byte 33, after the 8-byte signature and the 25-byte IHDR
// chunk, so it comes before the image data as PNG demands. It first asserts depth, colour type and
// interlacing, so a file that convert wrote in another form ends the test.
TEST_F(PngRead, FewBitGrayKeyMakesTheJudgesTransparentPixels) {
  // The key is the level as stored in the file, so it must lie within the depth: 0 to 15 for four
  // bits, 0 to 3 for two.
  struct Case {
    int bits, key, interlaced;
  } cases[] = {{4, 15, 0}, {4, 15, 1}, {4, 6, 0}, {2, 1, 0}, {2, 1, 1}, {2, 3, 1}};
  std::string py = file("keyed.py");
  std::ofstream(py) << kMakeKeyed;
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + " key " + std::to_string(c.key) +
                 (c.interlaced ? " interlaced" : ""));
    // Every round overwrites keyed.png, so a failed run has to stop the test before the file of
    // the previous round is read again.
    ASSERT_EQ(run(std::string(imaging_test::kPython) + " " + py + " " + dir_->path() + " " +
                  std::to_string(c.bits) + " " + std::to_string(c.key) + " " +
                  std::to_string(c.interlaced))
                  .status,
              0);
    std::string name = file("keyed.png");
    // No sample equals -1, so a missing attribute leaves the mask below without a transparent
    // pixel and fails the test.
    int key = -1, count = 0;
    // The callback gets at the open file's attributes; the value is copied out for use after the
    // read.
    jpeg_test::Image im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
      const auto* v = static_cast<const unsigned char*>(
          zqAttribTableGetTyped(f->attributes, "TransparencyIndex", ZQ_BYTE, 1, &count));
      if (v) key = v[0];
    });
    ASSERT_EQ(im.error, 0);
    ASSERT_EQ(im.mode, ZQ_GRAY | ZQ_TOPDOWN);
    EXPECT_EQ(count, 1);
    // Key 6 of a 4-bit file must arrive as 102 and key 1 of a 2-bit file as 85, the same stretch
    // the samples get.
    EXPECT_EQ(key, c.key * (c.bits == 4 ? 17 : 85));
    // Builds the mask that the library's key implies, in the form "-alpha extract" writes: 0 for
    // transparent and 255 for opaque.
    std::vector<unsigned char> ours;
    for (unsigned char g : im.pixels)
      ours.push_back(g == key ? 0 : 255);
    // Some pixels must match the key and some must not, or two uniform masks could agree without
    // proving anything.
    std::size_t clear = std::size_t(std::count(ours.begin(), ours.end(), 0));
    EXPECT_GT(clear, 0u);
    EXPECT_LT(clear, ours.size());
    std::string alpha = file("keyed.alpha");
    ASSERT_EQ(run(std::string(imaging_test::kConvert) + " " + name +
                  " -alpha extract -depth 8 gray:" + alpha)
                  .status,
              0);
    EXPECT_EQ(ours, imaging_test::readAll(alpha));
    // Pillow 9.4 compares the file's key with the stretched levels, so its
    // RGBA misses them; it judges the levels and the key as stored.
    EXPECT_EQ(im.pixels, pillow(name, "L"));
    // Pillow's info keeps the key as stored, which shows that the stretching happens in the
    // library and not in the file.
    RunResult stored =
        run(std::string(imaging_test::kPython) + " -c \"from PIL import Image; print(Image.open('" +
            name + "').info['transparency'])\"");
    ASSERT_EQ(stored.status, 0);
    EXPECT_EQ(std::stoi(stored.output), c.key);
  }
}

// A 1-bit palette image is the palette image it is: Pillow's indices and
// two colours; only a black-and-white palette makes it black and white.
TEST_F(PngRead, OneBitPaletteKeepsItsColoursUnlessBlackAndWhite) {
  // The black-and-white counterpart of p1.png: same size and depth, with black as index 0 and
  // white as index 1.
  std::string bw = file("bw1.png");
  ASSERT_EQ(run(std::string(imaging_test::kPython) +
                " -c \"from PIL import Image; p=Image.new('P',(13,9)); "
                "p.putpalette([0,0,0,255,255,255]); "
                "p.putdata([(x*y+x)%2 for y in range(9) for x in range(13)]); p.save('" +
                bw + "', bits=1)\"")
                .status,
            0);
  // Both files must really be 1-bit palette files. Otherwise the different modes expected below
  // could come from the colour type instead of the palette.
  ASSERT_NE(run("/usr/bin/pngcheck -v " + bw).output.find("1-bit palette"), std::string::npos);
  ASSERT_NE(run("/usr/bin/pngcheck -v " + file("p1.png")).output.find("1-bit palette"),
            std::string::npos);
  struct Case {
    std::string name;
    int mode;
  } cases[] = {{file("p1.png"), ZQ_MAP | ZQ_TOPDOWN}, {bw, ZQ_BINARY | ZQ_TOPDOWN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned int palette[2] = {0, 0};
    int palette_count = 0;
    // The palette is read while the file is open and copied, so it can be compared after the read.
    jpeg_test::Image im = jpeg_test::readImage(c.name, -1, [&](ZqFile* f) {
      palette_count = f->palette_count;
      palette[0] = f->palette[0];
      palette[1] = f->palette[1];
    });
    ASSERT_EQ(im.error, 0);
    EXPECT_EQ(im.mode, c.mode);
    std::string raw = c.name + ".idx";
    std::string pal = c.name + ".pal";
    // Writes the indices and the first six palette bytes, the red, green and blue of two entries,
    // to separate files.
    ASSERT_EQ(run(std::string(imaging_test::kPython) +
                  " -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); "
                  "open(sys.argv[2], 'wb').write(im.tobytes()); "
                  "open(sys.argv[3], 'wb').write(bytes(im.getpalette()[:6]))\" " +
                  c.name + " " + raw + " " + pal)
                  .status,
              0);
    // Holds for the ZQ_BINARY file as well: with black first in the palette, the index and the
    // black-or-white value are the same number.
    EXPECT_EQ(im.pixels, imaging_test::readAll(raw));
    std::vector<unsigned char> colours = imaging_test::readAll(pal);
    ASSERT_EQ(colours.size(), 6u);
    EXPECT_EQ(palette_count, 2);
    // Colours are compared in the library's encoded form, so the order of the entries is checked
    // along with their values.
    EXPECT_EQ(palette[0], zqColorEncode(colours[0], colours[1], colours[2]));
    EXPECT_EQ(palette[1], zqColorEncode(colours[3], colours[4], colours[5]));
  }
}

} // namespace
