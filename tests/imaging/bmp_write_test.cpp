// Writing BMP files: every depth and RLE8 read back by Pillow and
// ImageMagick, the run-length coder's byte patterns, resolution and refusals.
#include "imaging/formats/bmp_format.h"
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "bmp_testing.h"

#include <gtest/gtest.h>

using namespace imaging_test;

namespace {

// depth is the number of bytes per pixel. The i / 97 term shifts the series by one every 97 bytes,
// so it doesn't simply repeat every 256: byte 96 is 672 & 255 = 160, byte 97 is 680 & 255 = 168.
std::vector<unsigned char> rgbPattern(int w, int h, int depth) {
  std::vector<unsigned char> px(std::size_t(w) * std::size_t(h) * std::size_t(depth));
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = static_cast<unsigned char>((i * 7 + i / 97) & 255);
  return px;
}

ZqFile* newBmp(const std::string& path, const char* compression = nullptr) {
  // Starts at a value other than success, so the check below also proves that zqFileNew sets it.
  int err = -1;
  ZqFile* f = zqFileNew(path.c_str(), "BMP", &err);
  EXPECT_EQ(err, 0);
  if (f) zqFileSetCompression(f, compression);
  return f;
}

// The expected RGB bytes are worked out from the source samples alone, then compared with what
// Pillow, ImageMagick and this library's reader each make of the file. A width of 29 leaves
// padding in the 8-bit and 24-bit lines: 29 bytes are stored as 32, and 87 as 88.
TEST(BmpWrite, EveryDepthReadBackByPillowAndImageMagick) {
  ASSERT_TRUE(pillowPresent());
  ASSERT_TRUE(judgePresent(kConvert));
  TempDir dir;
  int w = 29, h = 13;
  std::vector<unsigned int> pal;
  for (int i = 0; i < 50; ++i)
    pal.push_back(zqColorEncode(i * 5, 255 - i * 3, (i * 41) & 255));
  std::vector<unsigned char> idx(std::size_t(w * h)), bin(std::size_t(w * h)),
      runs(std::size_t(w * h));
  for (int i = 0; i < w * h; ++i) {
    // Neighbours differ by 3 or more modulo 50, which gives the run-length coder no repeats. All
    // values stay below 50, the palette's size, as the pal[v] lookup needs.
    idx[std::size_t(i)] = static_cast<unsigned char>((i * 3 + i / 29) % 50);
    bin[std::size_t(i)] = static_cast<unsigned char>((i / 2) & 1);
    // Runs of 9 don't divide the width of 29, so some go on across a line end, where the coder has
    // to split them.
    runs[std::size_t(i)] = static_cast<unsigned char>((i / 9) % 50);
  }
  std::vector<unsigned char> rgb = rgbPattern(w, h, 3), rgba = rgbPattern(w, h, 4);
  struct Row {
    const char* name;
    int mode;
    const char* compression;
    const std::vector<unsigned char>* data;
    int bits;
  } rows[] = {
      {"map.bmp", ZQ_MAP | ZQ_TOPDOWN, nullptr, &idx, 8},
      {"rle.bmp", ZQ_MAP | ZQ_TOPDOWN, "RLE", &runs, 8},
      {"rle_mixed.bmp", ZQ_MAP | ZQ_TOPDOWN, "RLE", &idx, 8},
      {"gray.bmp", ZQ_GRAY | ZQ_TOPDOWN, nullptr, &idx, 8},
      {"grayrle.bmp", ZQ_GRAY | ZQ_TOPDOWN, "RLE", &runs, 8},
      {"bin.bmp", ZQ_BINARY | ZQ_TOPDOWN, nullptr, &bin, 1},
      {"rgb.bmp", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, nullptr, &rgb, 24},
      {"rgba.bmp", ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN, nullptr, &rgba, 32},
  };
  for (const Row& r : rows) {
    std::string path = dir.file(r.name);
    ZqFile* f = newBmp(path, r.compression);
    ASSERT_NE(f, nullptr);
    // Set for every row, though only the map rows expect its colours; gray, binary and RGB must
    // come out unaffected by it.
    zqFileSetPalette(f, pal.data(), int(pal.size()));
    ASSERT_EQ(zqFileWriteImageInfo(f, w, h, r.mode, ZQ_BYTE), 0) << r.name;
    ASSERT_EQ(zqFileWriteImageData(f, r.data->data()), 0) << r.name;
    zqFileClose(f);
    std::string expected;
    int space = r.mode & 0xFF;
    for (int i = 0; i < w * h; ++i) {
      unsigned char v = (*r.data)[std::size_t(i)];
      if (space == ZQ_MAP) {
        unsigned char c[3];
        zqColorDecode(&c[0], &c[1], &c[2], pal[v]);
        expected.append(reinterpret_cast<char*>(c), 3);
      } else if (space == ZQ_GRAY) {
        expected.append(3, char(v));
      } else if (space == ZQ_BINARY) {
        expected.append(3, char(v ? 255 : 0));
      } else {
        int d = r.bits / 8;
        // Steps by the source pixel size, 3 or 4 bytes, but takes three samples, leaving alpha out
        // of the comparison.
        expected.append(reinterpret_cast<const char*>(r.data->data()) + i * d, 3);
      }
    }
    EXPECT_TRUE(pillowRgb(dir, path) == expected) << r.name;
    EXPECT_TRUE(magickRgb(path) == expected) << r.name;
    Decoded d = readRgb(path);
    ASSERT_EQ(d.error, 0) << r.name;
    EXPECT_TRUE(asString(d.rgb) == expected) << r.name;
    // Byte 28 is the low byte of the bit count and byte 30 that of the compression, where 1 means
    // RLE8. Three bytes of the size field are enough for files this small.
    std::vector<unsigned char> b = readAll(path);
    EXPECT_EQ(b[28], r.bits) << r.name;
    EXPECT_EQ(b[30], r.compression ? 1 : 0) << r.name;
    // The file size in the header is the file's size, coded or not.
    EXPECT_EQ(std::size_t(b[2] | b[3] << 8 | b[4] << 16), b.size()) << r.name;
  }
  // Alpha is the fourth byte of each stored pixel (the judges ignore it in
  // uncompressed 32-bit files), and our reader gives it back.
  std::vector<unsigned char> b = readAll(dir.file("rgba.bmp"));
  // Lines are stored bottom-up, so the source's last line comes first in the file: 12 * 29 * 4 =
  // 1392.
  std::size_t last_line = std::size_t(h - 1) * std::size_t(w) * 4; // stored first
  // With no palette, pixels start at 14 + 40 = 54. They are stored blue first, so the first byte
  // matches the source's third sample.
  EXPECT_EQ(b[54], rgba[last_line + 2]);
  EXPECT_EQ(b[57], rgba[last_line + 3]);
  ZqFile* g = zqFileOpen(dir.file("rgba.bmp").c_str(), nullptr);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(g, 0, nullptr, nullptr, nullptr, nullptr), 0);
  std::vector<unsigned char> back(rgba.size());
  ASSERT_EQ(
      zqFileReadImageDataAs(g, back.data(), ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN, ZQ_BYTE),
      0);
  EXPECT_EQ(back, rgba);
  zqFileClose(g);
}

// A repeat is coded as count and value, a literal as 0, count and bytes padded to an even number,
// and 0, 0 ends the line. Literals need at least three bytes, because 0, 1 and 0, 2 already mean
// end of bitmap and delta; hence 1, 2 becomes two runs of one.
TEST(BmpRle8, EncodedBytesOfTheEdgeCases) {
  struct Row {
    const char* what;
    std::vector<unsigned char> in, out;
  } rows[] = {
      {"empty line", {}, {0, 0}},
      {"one byte", {7}, {1, 7, 0, 0}},
      {"short literal becomes single runs", {1, 2, 3, 3, 3}, {1, 1, 1, 2, 3, 3, 0, 0}},
      {"literal of three, odd, padded", {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
      {"literal of four then a repeat", {1, 2, 3, 4, 5, 5}, {0, 4, 1, 2, 3, 4, 2, 5, 0, 0}},
  };
  for (const Row& r : rows) {
    // Room for the worst case, two bytes for each input byte plus the end-of-line pair. The empty
    // line still needs those last two.
    std::vector<unsigned char> out(2 * r.in.size() + 2);
    int n = zqBmpRleEncodeLine(r.in.data(), int(r.in.size()), out.data());
    out.resize(std::size_t(n));
    EXPECT_EQ(out, r.out) << r.what;
  }
  // A count is a single byte, so 300 equal bytes split into runs of 255 and 45.
  std::vector<unsigned char> same(300, 9), out(602);
  out.resize(std::size_t(zqBmpRleEncodeLine(same.data(), 300, out.data())));
  EXPECT_EQ(out, (std::vector<unsigned char>{255, 9, 45, 9, 0, 0}));
  // A literal stops at 255 bytes.
  std::vector<unsigned char> ramp(600);
  // The values wrap from 255 to 0, so no two neighbours are equal and no repeat can cut the
  // literal short.
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<unsigned char>(i);
  std::vector<unsigned char> coded(1202);
  coded.resize(std::size_t(zqBmpRleEncodeLine(ramp.data(), 600, coded.data())));
  // Stops the test before the two indexed reads below if the output is too short.
  ASSERT_GE(coded.size(), 2u);
  EXPECT_EQ(coded[0], 0);
  EXPECT_EQ(coded[1], 255);
  EXPECT_LE(coded.size(), 1202u);
}

TEST(BmpWrite, ResolutionPaletteAndRefusals) {
  TempDir dir;
  std::string path = dir.file("r.bmp");
  ZqFile* f = newBmp(path);
  float x = 72, y = 300;
  zqFileSetAttribute(f, "XResolution", ZQ_FLOAT, 1, &x);
  zqFileSetAttribute(f, "YResolution", ZQ_FLOAT, 1, &y);
  // The count of 4 includes the text's terminating zero.
  zqFileSetAttribute(f, "ResolutionUnit", ZQ_BYTE, 4, "DPI");
  std::vector<unsigned char> px(8, 1);
  ASSERT_EQ(zqFileWriteImageInfo(f, 8, 1, ZQ_BINARY, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, px.data()), 0);
  zqFileClose(f);
  std::vector<unsigned char> b = readAll(path);
  // Headers of 54 bytes, two palette entries of 4, and one line whose single byte is padded to 4.
  // Stopping here on a mismatch keeps the fixed offsets below within the file.
  ASSERT_EQ(b.size(), 54u + 8u + 4u);
  // Stored as pixels per metre with the fraction dropped: 72 / 0.0254 is 2834.6, giving 2834, and
  // 300 / 0.0254 gives 11811.
  EXPECT_EQ(b[38] | b[39] << 8, 2834);
  EXPECT_EQ(b[42] | b[43] << 8, 11811);
  EXPECT_EQ(b[46], 2);    // colours used: the two-entry palette
  EXPECT_EQ(b[62], 0xFF); // eight white pixels, one bit each
  EXPECT_EQ(b[63], 0);

  // One file serves all the refusals, so a refused call must leave it able to take the next
  // attempt.
  f = newBmp(dir.file("s.bmp"));
  struct Row {
    int mode, type;
    const char* compression;
    int expected;
  } rows[] = {{ZQ_RGB | ZQ_PACKED, ZQ_BYTE, "RLE", ZQ_ERR_COMPRESSION},
              {ZQ_BINARY, ZQ_BYTE, "RLE", ZQ_ERR_COMPRESSION},
              {ZQ_RGB | ZQ_PACKED, ZQ_BYTE, "LZW", ZQ_ERR_COMPRESSION},
              {ZQ_CMYK, ZQ_BYTE, nullptr, ZQ_ERR_DATA},
              {ZQ_RGB | ZQ_PACKED, ZQ_USHORT, nullptr, ZQ_ERR_DATA}};
  for (const Row& r : rows) {
    // Set again for each row, null included, so that the \"LZW\" of one row doesn't decide the
    // result of the next.
    zqFileSetCompression(f, r.compression);
    EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, r.mode, r.type), r.expected) << r.mode;
  }
  zqFileClose(f);
}

} // namespace
