// Image sizes at the edge of what each format can declare: every product
// is computed without overflow, and a file claiming more than the library's
// limit is refused by the size check before any buffer is sized from it
// (under the sanitizers, so a wrapped product would be reported).
#include "imaging/zq.h"
#include "imaging/zq_reason.h"

#include "gif_testing.h"
#include "hostile_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

using namespace imaging_test;

namespace {
// Feeds extreme dimensions to the size functions, to a writer and to the readers, and compares the
// codes and reasons they give. The builders below make tiny files, a header with little or no
// pixel data, so the declared size is the thing under test. The last test stores each file under
// its format's extension, opens it and asks for the image info without reading pixels. This text
// is the library's own wording, so the two must change together.
constexpr const char* kBeyondLimit = "image beyond the size limit";

TEST(ImageSizes, ProductsNeverWrap) {
  struct Case {
    const char* name;
    int width, height, mode, type;
    // -1 stands for a product that does not fit in 64 bits, 0 for a size or type that describes no
    // image.
    std::int64_t expected;
  } cases[] = {
      {"largest gray bytes", INT_MAX, INT_MAX, ZQ_GRAY, ZQ_BYTE, std::int64_t(INT_MAX) * INT_MAX},
      {"largest gray ushort", INT_MAX, INT_MAX, ZQ_GRAY, ZQ_USHORT,
       std::int64_t(INT_MAX) * INT_MAX * 2},
      {"largest gray int", INT_MAX, INT_MAX, ZQ_GRAY, ZQ_INT, -1},
      {"largest CMYK with alpha, cfloat", INT_MAX, INT_MAX, ZQ_CMYK | ZQ_ALPHA, ZQ_CFLOAT, -1},
      {"16-bit PNM of 1.8e19 bytes", 2147203830, 1431842335, ZQ_RGB | ZQ_PACKED, ZQ_USHORT, -1},
      {"one line of the widest", INT_MAX, 1, ZQ_CMYK | ZQ_ALPHA, ZQ_CFLOAT,
       std::int64_t(INT_MAX) * 40},
      {"zero height", 5, 0, ZQ_RGB, ZQ_BYTE, 0},
      {"negative width", -5, 3, ZQ_RGB, ZQ_BYTE, 0},
      {"unknown type", 5, 3, ZQ_RGB, 17, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zqImageDataSize(c.width, c.height, c.mode, c.type), c.expected);
    // The rows with 0 are left out, since they are not refused for being too large.
    if (c.expected != 0) {
      EXPECT_EQ(zqImageCheckSize(c.width, c.height, c.mode, c.type), 4);
      EXPECT_STREQ(zqFailReason(), kBeyondLimit);
    }
  }
  // Packed pixels multiply the width by the channels, and 3 * INT_MAX does not fit in an int.
  // Planes keep the plain width, so the next call still succeeds.
  EXPECT_EQ(zqImageLineCount(INT_MAX, ZQ_RGB | ZQ_PACKED), -1);
  EXPECT_EQ(zqImageLineCount(INT_MAX, ZQ_RGB), INT_MAX);
  EXPECT_EQ(zqImageLineCount(1000, ZQ_CMYK | ZQ_ALPHA | ZQ_PACKED), 5000);
  EXPECT_EQ(zqImageLineSize(INT_MAX, ZQ_CMYK | ZQ_ALPHA | ZQ_PACKED, ZQ_CFLOAT),
            std::int64_t(INT_MAX) * 40);
  // The bits of a line are rounded up to whole units of 32 and counted as four bytes each; 128
  // bits a pixel give 16 * INT_MAX bytes.
  EXPECT_EQ(zqFileLineSizeAligned(INT_MAX, 128, 4), (std::int64_t(INT_MAX) * 128 + 31) / 32 * 4);
}

TEST(ImageSizes, WritersRefuseImagesBeyondTheLimit) {
  TempDir dir;
  int err = 0;
  ZqFile* f = zqFileNew(dir.file("w.pnm").c_str(), "PNM", &err);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(zqFileWriteImageInfo(f, 2147203830, 1431842335, ZQ_RGB | ZQ_PACKED, ZQ_USHORT), 4);
  EXPECT_STREQ(zqFailReason(), kBeyondLimit);
  // The same handle is used again after a refusal. This size fits in 64 bits, so it is the limit
  // that refuses it and not an overflow.
  EXPECT_EQ(zqFileWriteImageInfo(f, INT_MAX, INT_MAX, ZQ_GRAY, ZQ_BYTE), 4);
  EXPECT_STREQ(zqFailReason(), kBeyondLimit);
  zqFileClose(f);
}

void be16(std::vector<unsigned char>& v, unsigned x) {
  v.insert(v.end(), {(unsigned char)(x >> 8), (unsigned char)x});
}
void be32(std::vector<unsigned char>& v, std::uint32_t x) {
  v.insert(v.end(), {(unsigned char)(x >> 24), (unsigned char)(x >> 16), (unsigned char)(x >> 8),
                     (unsigned char)x});
}

std::vector<unsigned char> tga(unsigned w, unsigned h) {
  Bytes b;
  // The 18-byte header of an uncompressed true-colour file with 32 bits a pixel: 65535 x 65535 of
  // them would take about 17 GB.
  b.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(w).u16(h).u8(32).u8(0);
  return b.b;
}

// Width xmax - xmin + 1 = 65535, the widest a 16-bit plane line can hold.
std::vector<unsigned char> pcx() {
  Bytes b;
  b.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0).u16(65534).u16(65535);
  b.b.resize(65, 0);
  // Offset 65 holds the number of planes and offset 66 the bytes of one plane's line, which has to
  // cover the width.
  b.u8(3).u16(65535);
  b.b.resize(128, 0);
  return b.b;
}

std::vector<unsigned char> sgi() {
  std::vector<unsigned char> v;
  be16(v, 474);
  // Verbatim storage with two bytes a channel; with four channels a pixel takes eight bytes.
  v.insert(v.end(), {0, 2});
  for (unsigned f : {3u, 65535u, 65535u, 4u})
    be16(v, f);
  v.resize(512, 0);
  return v;
}

std::vector<unsigned char> ras(std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> v;
  for (std::uint32_t x : {0x59A66A95u, w, h, 32u, 0u, 1u, 0u, 0u})
    be32(v, x);
  return v;
}

std::vector<unsigned char> bmp(std::int32_t w, std::int32_t h) {
  Bytes b;
  b.u16(0x4D42).u32(54).u32(0).u32(54).u32(40);
  // A negative height means top-down lines. The cast keeps its two's complement bits, so -100000
  // is stored as 0xFFFE7960.
  b.u32(std::uint32_t(w)).u32(std::uint32_t(h)).u16(1).u16(32);
  b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  return b.b;
}

std::vector<unsigned char> ico(std::int32_t w, std::int32_t h) {
  Bytes b;
  b.u16(0).u16(1).u16(1);
  // The directory entry points to 40 bytes at offset 22, right after itself. Its one-byte sizes
  // cannot hold the large numbers, so these stand in the bitmap header, where the height counts
  // the picture and its mask: 200000 for 100000 lines.
  b.u8(0).u8(0).u8(0).u8(0).u16(1).u16(24).u32(40).u32(22);
  b.u32(40).u32(std::uint32_t(w)).u32(std::uint32_t(h)).u16(1).u16(24);
  b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  return b.b;
}

std::vector<unsigned char> gif() {
  Bytes b;
  b.text("GIF89a").u16(65535).u16(65535).u8(0x80).u8(0).u8(0);
  b.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
  // The empty block right after the code size ends the image data, so the file declares 65535 x
  // 65535 pixels and holds none.
  b.u8(0x2C).u16(0).u16(0).u16(65535).u16(65535).u8(0).u8(8).u8(0).u8(0x3B);
  return b.b;
}

void chunk(std::vector<unsigned char>& png, const char* type,
           const std::vector<unsigned char>& data) {
  be32(png, std::uint32_t(data.size()));
  // The CRC covers the type and the data but not the length, so these two are joined first. With a
  // wrong CRC libpng would refuse the file before its size came into question.
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  be32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

std::vector<unsigned char> png(std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // 16 bits a sample and colour type 6, red, green, blue and alpha, make eight bytes a pixel.
  ihdr.insert(ihdr.end(), {16, 6, 0, 0, 0});
  chunk(v, "IHDR", ihdr);
  // A complete zlib stream of no bytes at all, ending in the checksum 1 of empty data.
  chunk(v, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  chunk(v, "IEND", {});
  return v;
}

std::vector<unsigned char> tiff(std::uint32_t w, std::uint32_t h) {
  Bytes b;
  b.u8('I').u8('I').u16(42).u32(8);
  struct Tag {
    unsigned tag, type;
    std::uint32_t value;
  } tags[] = {{256, 4, w},   {257, 4, h}, {258, 3, 16}, {259, 3, 1}, {262, 3, 1},
              {273, 4, 200}, {277, 3, 1}, {278, 4, 1},  {279, 4, 2}};
  b.u16(unsigned(std::size(tags)));
  for (const Tag& t : tags) {
    b.u16(t.tag).u16(t.type).u32(1);
    // A short fills the first two bytes of the four-byte value field and needs two more as
    // padding, or the following entries would shift.
    if (t.type == 3)
      b.u16(t.value).u16(0);
    else
      b.u32(t.value);
  }
  b.u32(0);
  // The strip is declared at offset 200 with 2 bytes, so the file must reach 202 for it to lie
  // inside.
  b.b.resize(202, 0);
  return b.b;
}

struct LimitCase {
  const char* name;
  const char* ext;
  std::vector<unsigned char> bytes;
  int error;          // of the description (100 + code when the open fails)
  const char* reason; // null when a library of the format refuses first
};

// Each format's largest declarable size, in its widest sample layout.
TEST(ImageSizes, EachFormatsLargestDeclarableSizeIsRefused) {
  // libpng by default refuses sides above 1,000,000 itself. The first PNG row stays at that bound,
  // so that the library's own check answers; the second goes beyond it.
  const LimitCase cases[] = {
      {"KRN reals", "krn", bytesOf("ZQKERNEL\n\n2147483647\n2147483647\n1\n"), 4, kBeyondLimit},
      {"KRN integers", "krn", bytesOf("ZQKERNEL\n\n2147483647\n2147483647\n0\n"), 4, kBeyondLimit},
      {"PNM 16-bit of 1.8e19 bytes", "pnm", bytesOf("P6\n2147203830 1431842335\n65535\n"), 4,
       kBeyondLimit},
      {"PNM largest 16-bit", "pnm", bytesOf("P6\n2147483647 2147483647\n65535\n"), 4, kBeyondLimit},
      {"PNM largest bitmap", "pnm", bytesOf("P4\n2147483647 2147483647\n"), 4, kBeyondLimit},
      {"OML", "oml", bytesOf("OMLImage = IMAGE[\n]\n(2147483647, 2147483647\n)"), 4, kBeyondLimit},
      {"TGA", "tga", tga(65535, 65535), 4, kBeyondLimit},
      {"PCX", "pcx", pcx(), 4, kBeyondLimit},
      {"SGI", "sgi", sgi(), 4, kBeyondLimit},
      {"RAS", "ras", ras(0x7FFFFFFF, 0x7FFFFFFF), 4, kBeyondLimit},
      {"BMP", "bmp", bmp(100000, -100000), 4, kBeyondLimit},
      {"BMP largest", "bmp", bmp(0x7FFFFFFF, -0x7FFFFFFF), 4, nullptr},
      // An icon's lines must lie within the file, which no test file of
      // more than the limit does.
      {"ICO", "ico", ico(100000, 200000), 2, nullptr},
      {"ICO largest", "ico", ico(0x7FFFFFFF, 0x7FFFFFFE), 4, nullptr},
      {"GIF", "gif", gif(), 4, kBeyondLimit},
      {"PNG within libpng's limits", "png", png(1000000, 1000000), 4, kBeyondLimit},
      {"PNG largest", "png", png(0x7FFFFFFF, 0x7FFFFFFF), 2, nullptr},
      {"TIFF", "tif", tiff(100000, 100000), 4, kBeyondLimit},
      {"TIFF largest", "tif", tiff(0xFFFFFFFF, 0xFFFFFFFF), 103, nullptr},
  };
  TempDir dir;
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(std::string("big.") + c.ext);
    writeAll(path, c.bytes);
    int err = 0;
    ZqFile* f = zqFileOpen(path.c_str(), &err);
    if (!f) {
      // Some formats are refused at the open; 100 is added so that the table can tell this from a
      // refusal by the image info.
      EXPECT_EQ(100 + err, c.error);
      continue;
    }
    int w = 0, h = 0, mode = 0, type = 0;
    EXPECT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), c.error);
    if (c.reason) {
      EXPECT_STREQ(zqFailReason(), c.reason);
    }
    zqFileClose(f);
  }
}
} // namespace
