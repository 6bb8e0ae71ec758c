// Reading JPEG files made by ImageMagick, Pillow and exiftool, compared with
// the pixels Pillow decodes and the attributes exiftool reports.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <sstream>
#include <string>
#include <vector>

using imaging_test::run;
using imaging_test::TempDir;

namespace {
// Tests here have Pillow write a small JPEG into a temporary directory, read it through the
// library, and check pixels and attributes against what Pillow and exiftool say of the same file.
// Some tests edit the file in between, with exiftool or byte by byte, to get segments that Pillow
// does not write. Attributes are copied out in the callback given to readImage, because the file
// is closed before that function returns.
class JpegRead : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so a machine without one of these
  // tools reports a failure, not a silent skip.
  void SetUp() override {
    ASSERT_TRUE(imaging_test::pillowPresent());
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kConvert));
    ASSERT_TRUE(imaging_test::judgePresent(imaging_test::kExiftool));
  }

  // Runs a Pillow script with NAME bound to the file's path.
  void pillow(const std::string& file, const std::string& script) {
    // Every call reuses the same script name and replaces the previous script. The unnamed stream
    // is destroyed at the end of its statement, which flushes and closes the file before Python
    // starts.
    std::string py = dir_.file("script.py");
    std::ofstream(py) << "import sys\nfrom PIL import Image\nNAME = sys.argv[1]\n"
                      << script << "\n";
    auto r = run(std::string(imaging_test::kPython) + " " + py + " " + file);
    // ASSERT_EQ needs a function returning void and leaves just this helper, so the calling test
    // carries on after a failed script.
    ASSERT_EQ(r.status, 0) << script;
  }

  // Pillow's decoded bytes in the given mode.
  std::vector<unsigned char> pillowPixels(const std::string& file, const char* mode) {
    // The name has to match the NAME + '.raw' that the script opens. A second call for the same
    // picture overwrites the file, which is harmless because the bytes are read back at once.
    std::string raw = file + ".raw";
    pillow(file, std::string("open(NAME + '.raw', 'wb').write(Image.open(NAME).convert('") + mode +
                     "').tobytes())");
    return imaging_test::readAll(raw);
  }

  // Error output is merged in, so a comparison with an exact string also fails when exiftool
  // prints a warning.
  std::string exiftool(const std::string& args, const std::string& file) {
    return run(std::string(imaging_test::kExiftool) + " " + args + " " + file + " 2>&1").output;
  }

  TempDir dir_;
};

// Pixel (x, y) is (4x, 7y, xy) modulo 256; the last one, (60, 36), is (240, 252, 112), since 2160
// % 256 is 112. Neither 61 nor 37 is a multiple of 8, so the right and bottom edges end inside a
// JPEG block and the cropping of partial blocks is tested too.
const char* kMakeImage = "im = Image.new('RGB', (61, 37))\n"
                         "im.putdata([((x * 4) % 256, (y * 7) % 256, (x * y) % 256) for y in "
                         "range(37) for x in range(61)])\n";

// Gives the largest difference between two bytes at the same place. Buffers of unequal size give
// 1000, above the 255 that two bytes can differ by, so a wrong size fails every tolerance used
// here.
int maxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 1000;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// The placeholder tells a missing attribute from an empty one, and avoids building a std::string
// from a null pointer.
std::string text(ZqFile* f, const char* name) {
  const char* t = zqAttribTableGetText(f->attributes, name);
  return t ? t : "<absent>";
}

// The result stays -1 when the call stores nothing, a value that no test here expects.
float number(ZqFile* f, const char* name) {
  float v = -1;
  zqAttribTableGetFloat(f->attributes, name, &v);
  return v;
}
} // namespace

// The two densities differ so that swapping the horizontal and vertical values would show.
TEST_F(JpegRead, BaselineRgbMatchesPillowWithItsDensity) {
  std::string name = dir_.file("rgb.jpg");
  pillow(name, std::string(kMakeImage) + "im.save(NAME, quality=90, dpi=(300, 150))");
  // The word "absent" is replaced just when the lookup succeeds, so the later check proves that a
  // baseline file has no Interlaced attribute at all, not merely one that is 0.
  std::string unit, interlaced = "absent";
  float xres = 0, yres = 0;
  auto im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
    unit = text(f, "ResolutionUnit");
    xres = number(f, "XResolution");
    yres = number(f, "YResolution");
    int v;
    if (zqAttribTableGetInt(f->attributes, "Interlaced", &v)) interlaced = std::to_string(v);
  });
  ASSERT_EQ(im.error, 0);
  EXPECT_EQ(im.width, 61);
  EXPECT_EQ(im.height, 37);
  EXPECT_EQ(im.mode, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_EQ(im.type, ZQ_BYTE);
  EXPECT_EQ(unit, "DPI");
  // Exact comparison is fine here, as 300 and 150 have exact float representations.
  EXPECT_EQ(xres, 300.0f);
  EXPECT_EQ(yres, 150.0f);
  EXPECT_EQ(interlaced, "absent");
  EXPECT_LE(maxDifference(im.pixels, pillowPixels(name, "RGB")), 1);
}

TEST_F(JpegRead, ProgressiveGrayAndBottomUpPackedRgb) {
  std::string prog = dir_.file("prog.jpg"), gray = dir_.file("gray.jpg");
  pillow(prog, std::string(kMakeImage) + "im.save(NAME, quality=80, progressive=True)");
  pillow(gray, std::string(kMakeImage) + "im.convert('L').save(NAME)");

  // Starts at 0, so the 1 expected below must come from the attribute table.
  int interlaced = 0;
  auto p = jpeg_test::readImage(
      prog, -1, [&](ZqFile* f) { zqAttribTableGetInt(f->attributes, "Interlaced", &interlaced); });
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(interlaced, 1);
  auto reference = pillowPixels(prog, "RGB");
  EXPECT_LE(maxDifference(p.pixels, reference), 1);

  auto g = jpeg_test::readImage(gray);
  ASSERT_EQ(g.error, 0);
  // A single component per pixel is reported without ZQ_PACKED, unlike the RGB and CMYK files.
  EXPECT_EQ(g.mode, ZQ_GRAY | ZQ_TOPDOWN);
  auto gray_ref = pillowPixels(gray, "L");
  EXPECT_LE(maxDifference(g.pixels, gray_ref), 1);

  // As the application reads its pictures: packed RGB, first line at the
  // bottom; a gray file fills all three components.
  auto rgb = jpeg_test::readImage(gray, ZQ_RGB | ZQ_PACKED);
  ASSERT_EQ(rgb.error, 0);
  // Must stay a fatal check: the loops below index by these dimensions, 61 * 37 * 3 = 6771 bytes.
  ASSERT_EQ(rgb.pixels.size(), std::size_t(61 * 37 * 3));
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 61; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(rgb.pixels[(std::size_t(36 - y) * 61 + x) * 3 + c],
                  g.pixels[std::size_t(y) * 61 + x]);
}

TEST_F(JpegRead, ApplicationFlagsGiveBottomUpRgb) {
  std::string name = dir_.file("digit.jpg");
  pillow(name, "im = Image.new('RGB', (172, 256), (200, 30, 60))\nim.save(NAME)");
  ZqFile* f = zqFileOpen(name.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  int w, h;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, nullptr, nullptr), 0);
  // The size is asked for with the same 0x200 that is passed to the read, because the buffer must
  // fit the layout that the read delivers. The check below pins it to three bytes per pixel.
  std::vector<unsigned char> data(std::size_t(zqImageDataSize(w, h, 0x200, ZQ_BYTE)), 0);
  ASSERT_EQ(zqFileReadImageData(f, data.data(), 0, 0x200), 0);
  EXPECT_EQ(data.size(), std::size_t(172 * 256 * 3));
  // Byte 0 is the red of the first pixel, and the second byte from the end is the green of the
  // last. With components in reverse order the first would be near 60 instead of 200. The margin
  // of 2 allows for JPEG loss.
  EXPECT_NEAR(data[0], 200, 2);
  EXPECT_NEAR(data[data.size() - 2], 30, 2);
  zqFileClose(f);
}

TEST_F(JpegRead, AdobeCmykIsDeliveredAsPlainCmyk) {
  std::string pil = dir_.file("pil_cmyk.jpg"), im6 = dir_.file("im_cmyk.jpg");
  pillow(pil, std::string(kMakeImage) + "im.convert('CMYK').save(NAME, quality=95)");
  // ImageMagick re-encodes Pillow's file, so the loop below sees CMYK data from two different
  // writers.
  auto r =
      run(std::string(imaging_test::kConvert) + " " + pil + " -colorspace CMYK -quality 95 " + im6);
  ASSERT_EQ(r.status, 0);
  for (const std::string& name : {pil, im6}) {
    auto c = jpeg_test::readImage(name);
    ASSERT_EQ(c.error, 0) << name;
    EXPECT_EQ(c.mode, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN);
    EXPECT_LE(maxDifference(c.pixels, pillowPixels(name, "CMYK")), 1) << name;
    // Converted to RGB by the library: close to what Pillow makes of it.
    auto rgb = jpeg_test::readImage(name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
    // The RGB tolerance is 2 rather than 1 because a colour conversion follows the decoding, and
    // the two sides may round it differently.
    ASSERT_EQ(rgb.error, 0);
    EXPECT_LE(maxDifference(rgb.pixels, pillowPixels(name, "RGB")), 2) << name;
  }
}

TEST_F(JpegRead, AutoYCbCrOffDeliversTheStoredSamples) {
  std::string name = dir_.file("ycc.jpg");
  pillow(name, std::string(kMakeImage) + "im.save(NAME, quality=95)");
  ZqFile* f = zqFileOpen(name.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  // The attribute is set before the image info is read, because the mode reported there already
  // depends on it: ZQ_YCBCR here, where the same kind of file gives ZQ_RGB by default.
  int off = 0;
  zqFileSetAttribute(f, "AutoYCbCr", ZQ_INT, 1, &off);
  int mode = 0;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
  EXPECT_EQ(mode, ZQ_YCBCR | ZQ_PACKED | ZQ_TOPDOWN);
  std::vector<unsigned char> ycc(61 * 37 * 3);
  // The last two arguments are those readImage uses for the file's own layout, so the buffer is
  // laid out as the mode just checked.
  ASSERT_EQ(zqFileReadImageData(f, ycc.data(), 0, -1), 0);
  zqFileClose(f);
  // Pillow's draft mode hands over libjpeg's samples before conversion.
  pillow(name, "im = Image.open(NAME)\nim.draft('YCbCr', im.size)\nopen(NAME + '.ycc', "
               "'wb').write(im.tobytes())");
  EXPECT_LE(maxDifference(ycc, imaging_test::readAll(name + ".ycc")), 1);
}

TEST_F(JpegRead, ExifCommentsAndDensityAsExiftoolReportsThem) {
  std::string name = dir_.file("exif.jpg");
  pillow(name, std::string(kMakeImage) + "im.save(NAME, dpi=(96, 96))");
  auto r =
      run(std::string(imaging_test::kExiftool) +
          " -q -overwrite_original -Make=BivistaCam -Model='Stereo Rig 2' -EXIF:XResolution=300"
          " -EXIF:YResolution=300 -EXIF:ResolutionUnit=inches -ExposureTime=0.01 -ISO=200"
          " -Comment='first line' " +
          name);
  ASSERT_EQ(r.status, 0) << r.output;
  std::string make, model, unit, comment;
  float xres = 0, exposure = 0;
  // Starting values that cannot pass the checks below, so a lookup that finds nothing makes the
  // test fail.
  int iso_type = -1, iso_count = 0;
  unsigned short iso = 0;
  auto im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
    make = text(f, "Make");
    model = text(f, "Model");
    unit = text(f, "ResolutionUnit");
    comment = text(f, "Description");
    xres = number(f, "XResolution");
    exposure = number(f, "ExposureTime");
    // The untyped lookup hands back a pointer along with the element type and count, which lets
    // the test check how the value is stored as well as what it is.
    const void* v = zqAttribTableGet(f->attributes, "ISOSpeedRatings", &iso_type, &iso_count);
    // The two bytes are copied while the file is still open; keeping the pointer would let it
    // outlive the table it came from.
    if (v) std::memcpy(&iso, v, 2);
  });
  ASSERT_EQ(im.error, 0);
  // The judge's view of the same file.
  std::string judged =
      exiftool("-s3 -n -Make -Model -EXIF:XResolution -ExposureTime -ISO -Comment", name);
  // With -s3 exiftool prints bare values, one to a line, in the order the tags were asked for. The
  // getline calls must keep that order, and a tag missing from the file would shift all later
  // lines.
  std::istringstream lines(judged);
  std::string j_make, j_model, j_xres, j_exposure, j_iso, j_comment;
  std::getline(lines, j_make);
  std::getline(lines, j_model);
  std::getline(lines, j_xres);
  std::getline(lines, j_exposure);
  std::getline(lines, j_iso);
  std::getline(lines, j_comment);
  EXPECT_EQ(make, j_make);
  EXPECT_EQ(model, j_model);
  EXPECT_FLOAT_EQ(xres, std::stof(j_xres)); // EXIF replaces the JFIF 96
  EXPECT_FLOAT_EQ(exposure, std::stof(j_exposure));
  EXPECT_EQ(iso_type, ZQ_USHORT);
  EXPECT_EQ(iso_count, 1);
  EXPECT_EQ(std::to_string(iso), j_iso);
  EXPECT_EQ(unit, "DPI");
  EXPECT_EQ(comment, j_comment);
}

TEST_F(JpegRead, SmallExifBlockDoesNotReplaceTheJfifDensity) {
  std::string name = dir_.file("dpc.jpg");
  pillow(name, std::string(kMakeImage) + "im.save(NAME, dpi=(118, 118))");
  // Changes the unit without converting the number, so the file now says 118 per centimetre.
  auto r = run(std::string(imaging_test::kExiftool) +
               " -q -overwrite_original -JFIF:ResolutionUnit=cm " + name);
  ASSERT_EQ(r.status, 0) << r.output;
  // An EXIF block holding Make alone, little endian, after the JFIF segment.
  const unsigned char block[] = {'E', 'x', 'i',  'f',  0,   0,   'I', 'I', 42,  0,   8,   0,   0, 0,
                                 1,   0,   0x0F, 0x01, 2,   0,   9,   0,   0,   0,   26,  0,   0, 0,
                                 0,   0,   0,    0,    'O', 'n', 'l', 'y', 'M', 'a', 'k', 'e', 0};
  auto bytes = imaging_test::readAll(name);
  // A segment's length counts its own two bytes but not the marker: 41 bytes of block give 43. The
  // high byte is fixed at 0, so the block may not grow beyond 253 bytes.
  std::vector<unsigned char> app1 = {0xFF, 0xE1, 0, (unsigned char)(sizeof block + 2)};
  app1.insert(app1.end(), block, block + sizeof block);
  // Skips the two-byte start marker, the two-byte segment marker and the segment itself, whose
  // big-endian length is at bytes 4 and 5. A length of 16 gives offset 20. This relies on the JFIF
  // segment coming first in the file.
  std::size_t after_jfif = 2 + 2 + (std::size_t(bytes[4]) << 8 | bytes[5]);
  bytes.insert(bytes.begin() + std::ptrdiff_t(after_jfif), app1.begin(), app1.end());
  imaging_test::writeAll(name, bytes);
  // Proves that the hand-made block is readable before the library is judged by it.
  ASSERT_EQ(exiftool("-s3 -Make", name), "OnlyMake\n");
  ASSERT_EQ(exiftool("-s3 -n -EXIF:XResolution", name), ""); // the block holds no resolution
  std::string unit, make;
  float xres = 0;
  // Starts as true, so the expectation below can hold only if the callback ran and found nothing.
  bool has_exif_version = true;
  auto im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
    unit = text(f, "ResolutionUnit");
    make = text(f, "Make");
    xres = number(f, "XResolution");
    has_exif_version = zqAttribTableGet(f->attributes, "ExifVersion", nullptr, nullptr) != nullptr;
  });
  ASSERT_EQ(im.error, 0);
  EXPECT_EQ(make, "OnlyMake");
  EXPECT_EQ(unit, "DPC");
  EXPECT_EQ(xres, 118.0f);
  EXPECT_FALSE(has_exif_version);
}

TEST_F(JpegRead, TwoCommentsKeepTheSecondAndXmpAddsNothing) {
  std::string base = dir_.file("base.jpg");
  pillow(base, std::string(kMakeImage) + "im.save(NAME)");
  auto bytes = imaging_test::readAll(base);
  // Builds a marker segment: 0xFF, the code, then a big-endian length that includes its own two
  // bytes. The body "one" gives a length of 5, stored as 0 and 5.
  auto segment = [](int code, const std::string& body) {
    std::vector<unsigned char> s = {0xFF, (unsigned char)code,
                                    (unsigned char)((body.size() + 2) >> 8),
                                    (unsigned char)((body.size() + 2) & 0xFF)};
    s.insert(s.end(), body.begin(), body.end());
    return s;
  };
  std::vector<unsigned char> extra;
  // The XMP body contains a zero byte after its identifier, so its length of 41 is given
  // explicitly; without it the string would end at that zero.
  for (auto& s : {segment(0xFE, "one"), segment(0xFE, "two"),
                  segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41))})
    extra.insert(extra.end(), s.begin(), s.end());
  // Offset 2 is just behind the start marker, so the new segments precede everything Pillow wrote.
  bytes.insert(bytes.begin() + 2, extra.begin(), extra.end());
  std::string name = dir_.file("comments.jpg");
  imaging_test::writeAll(name, bytes);
  std::string comment;
  std::vector<std::string> names;
  auto im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
    comment = text(f, "Description");
    // A lambda without captures is needed to convert to a plain function pointer, so the list of
    // names travels through the user pointer.
    zqAttribTableForEach(f->attributes, &names,
                         [](void* user, int, const char* n, int, int, const void*) {
                           static_cast<std::vector<std::string>*>(user)->push_back(n);
                           return 1;
                         });
  });
  ASSERT_EQ(im.error, 0);
  EXPECT_EQ(comment, "two");
  for (const std::string& n : names) // the XMP packet adds nothing
    EXPECT_TRUE(n == "Description" || n == "ResolutionUnit" || n == "XResolution" ||
                n == "YResolution")
        << n;
  EXPECT_LE(maxDifference(im.pixels, pillowPixels(name, "RGB")), 1);
}

namespace {
// A YCCK file as Adobe writers make it: inverted CMYK, YCC transform.
void writeYcck(const std::string& name, const std::vector<unsigned char>& cmyk, int width,
               int height) {
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so no return codes are checked
  // below.
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* out = std::fopen(name.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  jpeg_stdio_dest(&c, out);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  // The defaults depend on the input colour space and component count, so those are set first.
  // They also choose a stored colour space and a quality, which is why the YCCK and quality calls
  // have to follow.
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, JCS_YCCK);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(std::size_t(width) * 4);
  // jpeg_write_scanlines advances next_scanline, so the source line is picked before the call.
  // Each sample is inverted on the way: no ink, 0, is stored as 255.
  while (c.next_scanline < c.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i)
      row[i] = (unsigned char)(255 - cmyk[std::size_t(c.next_scanline) * row.size() + i]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing still writes buffered data to the stream, so the stream is closed last.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}
} // namespace

TEST_F(JpegRead, AdobeYcckIsInvertedBack) {
  std::string name = dir_.file("ycck.jpg");
  auto cmyk = jpeg_test::testPattern(40, 24, 4);
  writeYcck(name, cmyk, 40, 24);
  auto c = jpeg_test::readImage(name);
  ASSERT_EQ(c.error, 0);
  EXPECT_EQ(c.mode, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_LE(maxDifference(c.pixels, pillowPixels(name, "CMYK")), 1);
  // Near what was written, not its negative.
  double total = 0;
  // Agreement with Pillow would not show that the values are the ones written. If the inversion
  // were left in, a sample of 10 would come back near 245, and the average would go far beyond 12.
  for (std::size_t i = 0; i < cmyk.size(); ++i)
    total += std::abs(int(c.pixels[i]) - int(cmyk[i]));
  EXPECT_LT(total / double(cmyk.size()), 12.0);
}
