// Reading TIFF files made by Pillow, ImageMagick and the libtiff tools
// (tiffcp for compressions, tiles and planes, tiffset for tags), compared
// with the pixels Pillow decodes.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_reason.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::TempDir;

namespace {
// Pillow makes the base pictures, and the tools derive the other files from them, so the base
// files must come first. check_call raises when a tool fails, which gives the script a nonzero
// status. At 40 x 35 neither side is a multiple of 16, so the tiles at the right and bottom edges
// are partly filled. The colours change with both x and y, so swapped rows, columns or planes show
// up in a comparison.
const char* kMakeFixtures = R"PY(
import subprocess, sys
from PIL import Image
d = sys.argv[1]
def sh(*a): subprocess.check_call(list(a))
W, H = 40, 35
im = Image.new('RGB', (W, H))
im.putdata([((x * 6) % 256, (y * 7) % 256, ((x ^ y) * 5) % 256) for y in range(H) for x in range(W)])
im.save(d + '/rgb.tif')
im.convert('L').save(d + '/gray.tif')
im.convert('P', palette=Image.ADAPTIVE, colors=200).save(d + '/pal.tif')
im.convert('1').save(d + '/bw.tif')
im.convert('CMYK').save(d + '/cmyk.tif')
a = im.copy(); a.putalpha(Image.new('L', (W, H), 77)); a.save(d + '/rgba.tif')
f = Image.new('F', (W, H)); f.putdata([x / 7.0 - y * 0.25 for y in range(H) for x in range(W)]); f.save(d + '/float.tif')
for c in ('none', 'lzw', 'zip', 'packbits'):
    sh('/usr/bin/tiffcp', '-c', c, d + '/rgb.tif', d + '/rgb_%s.tif' % c)
    sh('/usr/bin/tiffcp', '-c', c, '-t', '-w', '16', '-l', '16', d + '/rgb.tif', d + '/rgb_%s_tiles.tif' % c)
    sh('/usr/bin/tiffcp', '-c', c, '-p', 'separate', d + '/rgb.tif', d + '/rgb_%s_planes.tif' % c)
sh('/usr/bin/tiffcp', '-c', 'lzw', '-p', 'separate', '-t', '-w', '16', '-l', '16', d + '/rgb.tif', d + '/rgb_tiles_planes.tif')
sh('/usr/bin/tiffcp', '-c', 'lzw', '-r', '3', d + '/gray.tif', d + '/gray_strips.tif')
sh('/usr/bin/tiffcp', '-c', 'zip', '-t', '-w', '32', '-l', '16', d + '/pal.tif', d + '/pal_tiles.tif')
sh('/usr/bin/tiffcp', '-c', 'zip', '-p', 'separate', d + '/rgba.tif', d + '/rgba_planes.tif')
for c in ('g3', 'g4', 'packbits'):
    sh('/usr/bin/tiffcp', '-c', c, d + '/bw.tif', d + '/bw_%s.tif' % c)
sh('/usr/bin/tiffcp', '-c', 'jpeg', d + '/rgb.tif', d + '/rgb_jpeg.tif')
sh('/usr/bin/tiffcp', '-c', 'lzw', d + '/rgb.tif', d + '/gray.tif', d + '/pal.tif', d + '/multi.tif')
sh('/usr/bin/convert', d + '/gray.tif', '-depth', '16', '-compress', 'zip', d + '/gray16.tif')
sh('/usr/bin/convert', d + '/rgb.tif', '-depth', '16', d + '/rgb16.tif')
sh('/usr/bin/convert', d + '/gray.tif', '-define', 'tiff:photometric=min-is-white', d + '/white.tif')
sh('/usr/bin/convert', d + '/bw.tif', '-define', 'tiff:photometric=min-is-white', '-compress', 'group4', d + '/bw_white.tif')
sh('/usr/bin/cp', d + '/gray.tif', d + '/gray_bottom.tif')
sh('/usr/bin/tiffset', '-s', '274', '4', d + '/gray_bottom.tif')
)PY";

class TiffRead : public ::testing::Test {
protected:
  // Runs once for the whole suite, as the script starts many processes. The outcome is kept in
  // made_ and asserted in SetUp, so each test that depends on the files fails with that reason.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string py = dir_->file("make.py");
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // on disk before Python is started on it.
    std::ofstream(py) << kMakeFixtures;
    made_ = run(std::string(imaging_test::kPython) + " " + py + " " + dir_->path()).status == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The tools are checked before made_, because a missing one also makes the script fail, and
  // naming the tool says more than a false flag.
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/tiffcp"));
    ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/tiffset"));
    ASSERT_TRUE(made_);
  }
  static std::string file(const std::string& name) { return dir_->file(name); }

  // Pillow's bytes of the image (frame `frame`), converted when a mode is given.
  static std::vector<unsigned char> pillow(const std::string& name, const char* mode,
                                           int frame = 0) {
    // The frame and the mode are part of the output name, for instance multi.tif.2RGB, so results
    // for several frames or modes of one file do not overwrite each other.
    std::string out = name + "." + std::to_string(frame) + (mode ? mode : "raw");
    std::string convert = mode ? std::string(".convert('") + mode + "')" : "";
    // The input and output paths go in as arguments, not as Python text. seek picks the directory
    // of a file with several images, and 0 is right for the others. With a null mode no conversion
    // is added, so the bytes keep the file's own layout.
    std::string cmd =
        std::string(imaging_test::kPython) +
        " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.seek(" +
        std::to_string(frame) + "); open(sys.argv[2], 'wb').write(im" + convert + ".tobytes())\" " +
        name + " " + out;
    EXPECT_EQ(run(cmd).status, 0);
    return imaging_test::readAll(out);
  }

  // These are static because SetUpTestSuite runs before a fixture object exists, and each test
  // gets a new object that has to find the same directory.
  static TempDir* dir_;
  static bool made_;
};
TempDir* TiffRead::dir_ = nullptr;
bool TiffRead::made_ = false;

// The strip offset of the first directory of a little-endian file.
std::uint32_t firstStripOffset(const std::vector<unsigned char>& b) {
  // Both readers join bytes lowest first and check no bounds, so the caller must pass a whole file
  // that starts with 'II'.
  auto u16 = [&](std::size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; };
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
  };
  std::size_t ifd = u32(4);
  for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
    std::size_t e = ifd + 2 + 12 * i;
    // In a 12-byte entry the type is at 2 and the value at 8; a SHORT fills just the first two
    // bytes of that field. The value is the strip's offset only if the image has one strip, since
    // with several the field points to a list. Without the tag the result is 0, which the caller
    // rejects.
    if (u16(e) == 273) return u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
  }
  return 0;
}

// G4 data broken inside the image (four bytes of the strip overwritten):
// where libtiff reports an error while decoding, the read fails with its
// message, as tiffinfo -D and ImageMagick fail; where it only warns, the
// image reads, as it does for them, to ImageMagick's pixels.
TEST(TiffBroken, CodecErrorsInsideTheImageFailTheReadWithLibtiffsMessage) {
  ASSERT_TRUE(imaging_test::pillowPresent());
  ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
  ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/tiffcp"));
  ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/tiffinfo"));
  TempDir dir;
  ASSERT_EQ(run(std::string(imaging_test::kPython) +
                " -c \"from PIL import Image, ImageDraw; im = Image.new('1', (64, 48), 1); "
                "d = ImageDraw.Draw(im); d.ellipse((12, 4, 52, 44), fill=0); "
                "d.rectangle((5, 5, 20, 40), fill=0); im.save('" +
                dir.file("bw.tif") + "')\" && /usr/bin/tiffcp -c g4 " + dir.file("bw.tif") + " " +
                dir.file("g4.tif"))
                .status,
            0);
  const std::vector<unsigned char> good = imaging_test::readAll(dir.file("g4.tif"));
  const std::uint32_t strip = firstStripOffset(good);
  ASSERT_GT(strip, 0u);
  // The bytes from strip + 12 to strip + 15 are overwritten below, so the file must reach beyond
  // them.
  ASSERT_LT(strip + 16, good.size());
  struct Row {
    unsigned char value;
    bool error; // libtiff reports an error, not only warnings
  } rows[] = {{0x80, true}, {0x55, true}, {0x01, true}, {0x10, false}, {0x38, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.value));
    std::vector<unsigned char> bytes = good;
    // Each row starts again from the good file, and just these four bytes differ from it, so the
    // rows do not build on each other's damage.
    for (std::uint32_t at = strip + 12; at < strip + 16; ++at)
      bytes[at] = r.value;
    const std::string path = dir.file("broken.tif");
    imaging_test::writeAll(path, bytes);
    // tiffinfo -D prints libtiff's errors and warnings, one a line, and
    // fails on an error.
    imaging_test::RunResult info =
        run("/usr/bin/tiffinfo -D " + path + " 2>&1 >/dev/null | grep -v Warning | head -1");
    // tiffinfo runs a second time for its status, because the pipeline above returns that of head.
    // That pipeline sends stderr into the pipe before it drops stdout, so grep sees the messages
    // and not the listing.
    const bool info_fails = run("/usr/bin/tiffinfo -D " + path + " >/dev/null 2>&1").status != 0;
    const bool magick_fails =
        run(std::string(imaging_test::kConvert) + " " + path + " pbm:/dev/null 2>/dev/null")
            .status != 0;
    // The judges are held to the table before our reader is. If an installed libtiff treats one of
    // these bytes differently, the failure shows here and not as a fault in the reading below.
    EXPECT_EQ(info_fails, r.error);
    EXPECT_EQ(magick_fails, r.error);
    jpeg_test::Image im = jpeg_test::readImage(path, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
    if (r.error) {
      EXPECT_EQ(im.error, ZQ_ERR_ACCESS);
      // libtiff's first error, as tiffinfo prints it (with a full stop).
      std::string first = info.output.substr(0, info.output.find_last_not_of(".\n") + 1);
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(std::string(zqFailReason()), "libtiff: " + first);
    } else {
      EXPECT_EQ(im.error, 0) << zqFailReason();
      imaging_test::RunResult magick =
          run(std::string(imaging_test::kConvert) + " " + path + " -depth 8 rgb:- 2>/dev/null");
      EXPECT_TRUE(std::string(im.pixels.begin(), im.pixels.end()) == magick.output);
    }
  }
}

struct Case {
  const char* name;
  int mode; // the file's colour mode as described
  // A null pointer leaves the compression unchecked, as for white.tif, where the convert command
  // names none.
  const char* compression;
};

TEST_F(TiffRead, StripsTilesPlanesAndCompressionsReadAsPillowDecodes) {
  const int kRgb = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;
  // The mode column is the file's own layout: the planes rows lack ZQ_PACKED, and palette and
  // bilevel files keep ZQ_MAP and ZQ_BINARY. The zip files made by tiffcp are expected under the
  // name ADOBEDEFLATE.
  const Case cases[] = {
      {"rgb_none.tif", kRgb, "NONE"},
      {"rgb_lzw.tif", kRgb, "LZW"},
      {"rgb_zip.tif", kRgb, "ADOBEDEFLATE"},
      {"rgb_packbits.tif", kRgb, "RLE"},
      {"rgb_none_tiles.tif", kRgb, "NONE"},
      {"rgb_lzw_tiles.tif", kRgb, "LZW"},
      {"rgb_zip_tiles.tif", kRgb, "ADOBEDEFLATE"},
      {"rgb_packbits_tiles.tif", kRgb, "RLE"},
      {"rgb_none_planes.tif", ZQ_RGB | ZQ_TOPDOWN, "NONE"},
      {"rgb_lzw_planes.tif", ZQ_RGB | ZQ_TOPDOWN, "LZW"},
      {"rgb_zip_planes.tif", ZQ_RGB | ZQ_TOPDOWN, "ADOBEDEFLATE"},
      {"rgb_packbits_planes.tif", ZQ_RGB | ZQ_TOPDOWN, "RLE"},
      {"rgb_tiles_planes.tif", ZQ_RGB | ZQ_TOPDOWN, "LZW"},
      {"gray.tif", ZQ_GRAY | ZQ_TOPDOWN, "NONE"},
      {"gray_strips.tif", ZQ_GRAY | ZQ_TOPDOWN, "LZW"},
      {"white.tif", ZQ_GRAY | ZQ_TOPDOWN, nullptr},
      {"pal.tif", ZQ_MAP | ZQ_TOPDOWN, "NONE"},
      {"pal_tiles.tif", ZQ_MAP | ZQ_TOPDOWN, "ADOBEDEFLATE"},
      {"bw.tif", ZQ_BINARY | ZQ_TOPDOWN, "NONE"},
      {"bw_g3.tif", ZQ_BINARY | ZQ_TOPDOWN, "CCITTFAX3"},
      {"bw_g4.tif", ZQ_BINARY | ZQ_TOPDOWN, "CCITTFAX4"},
      {"bw_packbits.tif", ZQ_BINARY | ZQ_TOPDOWN, "RLE"},
      {"bw_white.tif", ZQ_BINARY | ZQ_TOPDOWN, "CCITTFAX4"},
      {"rgba.tif", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, "NONE"},
      {"rgba_planes.tif", ZQ_RGB | ZQ_ALPHA | ZQ_TOPDOWN, "ADOBEDEFLATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool alpha = (c.mode & ZQ_ALPHA) != 0;
    // Whatever the file's layout, the pixels are asked for as packed RGB from the top down, which
    // is how Pillow's converted bytes are arranged. Alpha is added just for files that have it, to
    // match the "RGBA" conversion.
    int as = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN | (alpha ? ZQ_ALPHA : 0);
    std::string compression;
    // The lambda copies the name into a std::string while the file is open, so it can be compared
    // after readImage has returned.
    jpeg_test::Image im =
        jpeg_test::readImage(file(c.name), as, [&](ZqFile* f) { compression = f->compression; });
    ASSERT_EQ(im.error, 0);
    EXPECT_EQ(im.width, 40);
    EXPECT_EQ(im.height, 35);
    // This is the mode the file reports, not the one asked for: a planes file gives ZQ_RGB |
    // ZQ_TOPDOWN here even though its pixels were delivered packed.
    EXPECT_EQ(im.mode, c.mode);
    EXPECT_EQ(im.type, ZQ_BYTE);
    if (c.compression) {
      EXPECT_EQ(compression, c.compression);
    }
    EXPECT_EQ(im.pixels, pillow(file(c.name), alpha ? "RGBA" : "RGB"));
  }
}

TEST_F(TiffRead, OwnLayoutOfCmykFloatAndSixteenBits) {
  jpeg_test::Image cmyk = jpeg_test::readImage(file("cmyk.tif"));
  ASSERT_EQ(cmyk.error, 0);
  EXPECT_EQ(cmyk.mode, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_EQ(cmyk.pixels, pillow(file("cmyk.tif"), nullptr));

  int err = 0;
  ZqFile* f = zqFileOpen(file("float.tif").c_str(), &err);
  ASSERT_NE(f, nullptr);
  int w, h, mode, type;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
  EXPECT_EQ(type, ZQ_FLOAT);
  // The buffer can be sized only after zqFileReadImageInfo, which supplies the width, height, mode
  // and type.
  std::vector<unsigned char> floats(std::size_t(zqImageDataSize(w, h, mode, type)));
  EXPECT_EQ(zqFileReadImageData(f, floats.data(), 0, -1), 0);
  zqFileClose(f);
  // The comparison is of raw bytes, so the floats have to match bit for bit, with no tolerance.
  EXPECT_EQ(floats, pillow(file("float.tif"), nullptr));

  // 16-bit samples against ImageMagick's, least significant byte first.
  for (const char* n : {"gray16.tif", "rgb16.tif"}) {
    SCOPED_TRACE(n);
    f = zqFileOpen(file(n).c_str(), &err);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
    EXPECT_EQ(type, ZQ_USHORT);
    std::vector<unsigned char> ours(std::size_t(zqImageDataSize(w, h, mode, type)));
    EXPECT_EQ(zqFileReadImageData(f, ours.data(), 0, ZQ_PACKED | ZQ_TOPDOWN), 0);
    zqFileClose(f);
    std::string raw = file(n) + ".raw";
    // The samples in memory are in the machine's byte order, so this comparison with
    // least-significant-first data holds on little-endian machines. The output format follows the
    // name: one sample a pixel for gray, three for RGB, to give files as long as our buffer.
    ASSERT_EQ(run(std::string(imaging_test::kConvert) + " " + file(n) + " -depth 16 -endian LSB " +
                  (std::strncmp(n, "gray", 4) == 0 ? "gray:" : "rgb:") + raw)
                  .status,
              0);
    EXPECT_EQ(ours, imaging_test::readAll(raw));
  }
}

TEST_F(TiffRead, JpegYCbCrReadsAsRgbThroughLibtiff) {
  jpeg_test::Image im = jpeg_test::readImage(file("rgb_jpeg.tif"), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
  ASSERT_EQ(im.error, 0);
  EXPECT_EQ(im.mode, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
  std::vector<unsigned char> ref = pillow(file("rgb_jpeg.tif"), "RGB");
  ASSERT_EQ(im.pixels.size(), ref.size());
  int worst = 0;
  for (std::size_t i = 0; i < ref.size(); ++i)
    worst = std::max(worst, std::abs(int(im.pixels[i]) - int(ref[i])));
  // JPEG decoders may round differently, so a difference of 2 levels is allowed for a sample. An
  // exact comparison, as used for the lossless files, would tie the test to one decoder.
  EXPECT_LE(worst, 2);
  // And close to the picture before compression.
  std::vector<unsigned char> plain = pillow(file("rgb.tif"), "RGB");
  double sum = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    sum += std::abs(int(im.pixels[i]) - int(plain[i]));
  // Agreement with Pillow alone would miss an error that both share, such as colours left as
  // YCbCr. The mean distance to the uncompressed picture catches that, with room for the loss of
  // the compression.
  EXPECT_LT(sum / double(plain.size()), 12.0);
}

TEST_F(TiffRead, SeveralDirectoriesEachWithItsOwnImage) {
  int err = 0;
  ZqFile* f = zqFileOpen(file("multi.tif").c_str(), &err);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image_count, 3);
  // One conversion for each directory, in the order tiffcp joined them: the RGB, the gray and the
  // palette file. The palette image is compared after its colours are looked up, hence "RGB"
  // again.
  const char* modes[3] = {"RGB", "L", "RGB"};
  // Any order: the last first.
  for (int index : {2, 0, 1}) {
    SCOPED_TRACE(index);
    int w, h, mode, type;
    // This call selects the directory that the data call after it reads. The order 2, 0, 1 moves
    // both backward and forward, so a reader that could just step on to the next directory would
    // fail.
    ASSERT_EQ(zqFileReadImageInfo(f, index, &w, &h, &mode, &type), 0);
    int as = index == 1 ? (ZQ_GRAY | ZQ_TOPDOWN) : (ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
    std::vector<unsigned char> px(std::size_t(zqImageDataSize(w, h, as, ZQ_BYTE)));
    EXPECT_EQ(zqFileReadImageDataAs(f, px.data(), as, ZQ_BYTE), 0);
    EXPECT_EQ(px, pillow(file("multi.tif"), modes[index], index));
  }
  int w, h, mode, type;
  // Indexes count from 0, so 3 is the first one beyond the three images. It must give an error and
  // not the last image again.
  EXPECT_EQ(zqFileReadImageInfo(f, 3, &w, &h, &mode, &type), ZQ_ERR_DATA);
  zqFileClose(f);
}

TEST_F(TiffRead, BottomLeftOrientationReadsBottomUp) {
  jpeg_test::Image own = jpeg_test::readImage(file("gray_bottom.tif"));
  ASSERT_EQ(own.error, 0);
  // Orientation 4 puts the first stored row at the bottom, so the file's own mode comes without
  // ZQ_TOPDOWN and the rows are delivered in stored order.
  EXPECT_EQ(own.mode, ZQ_GRAY);
  // The first stored row is the bottom one: read top-down, the picture is
  // the one Pillow shows.
  jpeg_test::Image im = jpeg_test::readImage(file("gray_bottom.tif"), ZQ_GRAY | ZQ_TOPDOWN);
  ASSERT_EQ(im.error, 0);
  EXPECT_EQ(im.pixels, pillow(file("gray_bottom.tif"), nullptr));
  // Guards against a reader that ignores the line order asked for. The picture changes from row to
  // row, so the two orders cannot give the same bytes.
  EXPECT_NE(im.pixels, own.pixels);
}

TEST_F(TiffRead, AttributesOfTheDirectory) {
  std::string name = file("attr.tif");
  // tiffset changes a file in place, so it works on a copy. rgb.tif is shared by the whole suite,
  // and other tests compare with it.
  ASSERT_EQ(run("/usr/bin/cp " + file("rgb.tif") + " " + name).status, 0);
  // The commands are joined by &&, so one failing tag makes the status nonzero and stops the test
  // before the attributes are read. Tag 296 set to 2 means inches, which the reader reports as
  // "DPI"; tag 297 takes two numbers, the page and the page count.
  ASSERT_EQ(run("/usr/bin/tiffset -s 270 'A test picture' " + name +
                " && /usr/bin/tiffset -s 271 Maker " + name + " && /usr/bin/tiffset -s 282 300 " +
                name + " && /usr/bin/tiffset -s 283 150 " + name +
                " && /usr/bin/tiffset -s 296 2 " + name + " && /usr/bin/tiffset -s 297 1 5 " + name)
                .status,
            0);
  jpeg_test::Image im = jpeg_test::readImage(name, -1, [](ZqFile* f) {
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Description"), "A test picture");
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Make"), "Maker");
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ResolutionUnit"), "DPI");
    float x = 0, y = 0;
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XResolution", &x));
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "YResolution", &y));
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 150);
    int count = 0;
    const auto* page = static_cast<const unsigned short*>(
        zqAttribTableGetTyped(f->attributes, "PageNumber", ZQ_USHORT, 2, &count));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page[0], 1);
    EXPECT_EQ(page[1], 5);
    const auto* photometric = static_cast<const unsigned short*>(
        zqAttribTableGetTyped(f->attributes, "Photometric", ZQ_USHORT, 1, &count));
    ASSERT_NE(photometric, nullptr);
    // Photometric 2 is RGB, copied over with the file and not set by tiffset, so the original tags
    // must be reported along with the added ones.
    EXPECT_EQ(photometric[0], 2);
  });
  EXPECT_EQ(im.error, 0);
}
} // namespace
