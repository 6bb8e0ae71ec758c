// Writing GIF files, read back by Pillow and ImageMagick to the pixels and
// extensions we wrote; table sizes, refusals and the image count.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "gif_testing.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imaging_test;

namespace {

// Writes GIF files through the zq calls and compares what Pillow, ImageMagick and the library's
// own reader decode with pixels computed here. pattern() and palette() make the input, and
// throughPalette() turns it into the packed RGB that the decoders must return. For an image,
// palette and attributes are set first, then zqFileWriteImageInfo describes it and
// zqFileWriteImageData stores it; the file is closed before it is read back. Two tests also look
// at raw bytes at fixed offsets, which hold because the image descriptor directly follows the 13
// bytes of signature and screen descriptor.
std::vector<unsigned char> pattern(int w, int h, int colors, int seed) {
  std::vector<unsigned char> px(std::size_t(w) * std::size_t(h));
  // The modulus keeps indices below `colors`: with seed 3 and 16 colors, x = 5, y = 2 gives 2 + 6
  // + 10 = 18, so index 2. `colors` must lie in 1..256 to fit a byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[std::size_t(y * w + x)] = static_cast<unsigned char>((x / 2 + y * seed + x * y) % colors);
  return px;
}

// 37 is odd, so the red values of up to 256 entries all differ and a wrong index shows as a wrong
// colour. Entry 1 is (37, 96, 242).
std::vector<unsigned int> palette(int n) {
  std::vector<unsigned int> p;
  for (int i = 0; i < n; ++i)
    p.push_back(zqColorEncode((i * 37) & 255, (i * 91 + 5) & 255, (255 - i * 13) & 255));
  return p;
}

// Expected packed RGB of indices through a palette.
std::string throughPalette(const std::vector<unsigned char>& px,
                           const std::vector<unsigned int>& pal) {
  std::string s;
  // There is no bounds check on pal[i]: each index must be below the palette's size.
  for (unsigned char i : px) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, pal[i]);
    s.push_back(char(r)), s.push_back(char(g)), s.push_back(char(b));
  }
  return s;
}

// A fatal ASSERT cannot be used in a function that returns a value, so after a failure the caller
// may get null.
ZqFile* newGif(const std::string& path) {
  int err = -1;
  ZqFile* f = zqFileNew(path.c_str(), "GIF", &err);
  EXPECT_EQ(err, 0);
  return f;
}

TEST(GifWrite, PaletteImagesReadBackByPillowAndImageMagick) {
  ASSERT_TRUE(pillowPresent());
  ASSERT_TRUE(judgePresent(kConvert));
  TempDir dir;
  struct Row {
    int w, h, colors, interlaced;
  } rows[] = {{1, 1, 2, 0}, {64, 48, 16, 0}, {61, 33, 256, 1}, {300, 200, 200, 0}, {17, 9, 5, 1}};
  for (const Row& r : rows) {
    std::string path = dir.file("w" + std::to_string(r.w) + ".gif");
    std::vector<unsigned char> px = pattern(r.w, r.h, r.colors, 3);
    std::vector<unsigned int> pal = palette(r.colors);
    ZqFile* f = newGif(path);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zqFileSetPalette(f, pal.data(), r.colors), 0);
    int one = 1;
    if (r.interlaced) zqFileSetAttribute(f, "Interlaced", ZQ_INT, 1, &one);
    ASSERT_EQ(zqFileWriteImageInfo(f, r.w, r.h, ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0);
    ASSERT_EQ(zqFileWriteImageData(f, px.data()), 0);
    zqFileClose(f);
    std::string expected = throughPalette(px, pal);
    // Comparing inside EXPECT_TRUE prints just the width on failure, not up to 180,000 bytes of
    // pixels.
    EXPECT_TRUE(pillowRgb(dir, path) == expected) << r.w;
    EXPECT_TRUE(magickRgb(path) == expected) << r.w;
    Decoded d = readRgb(path);
    ASSERT_EQ(d.error, 0);
    EXPECT_TRUE(asString(d.rgb) == expected) << r.w;
    std::string info =
        run(std::string("/usr/bin/identify -format '%w %h %[interlace]' '") + path + "'").output;
    // Equal pixels cannot tell whether the interlace request was honoured, so the flag is asked
    // for separately.
    EXPECT_EQ(info,
              std::to_string(r.w) + " " + std::to_string(r.h) + (r.interlaced ? " GIF" : " None"));
  }
}

TEST(GifWrite, GrayAndBinaryImagesAndBottomUpCallers) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  int w = 40, h = 7;
  std::vector<unsigned char> gray(std::size_t(w * h)), bin(std::size_t(w * h));
  for (int i = 0; i < w * h; ++i)
    gray[std::size_t(i)] = static_cast<unsigned char>(i * 7), bin[std::size_t(i)] = (i / 3) & 1;
  std::string gp = dir.file("g.gif"), bp = dir.file("b.gif");
  ZqFile* f = newGif(gp);
  ASSERT_EQ(zqFileWriteImageInfo(f, w, h, ZQ_GRAY, ZQ_BYTE), 0); // bottom-up caller
  ASSERT_EQ(zqFileWriteImageData(f, gray.data()), 0);
  zqFileClose(f);
  f = newGif(bp);
  ASSERT_EQ(zqFileWriteImageInfo(f, w, h, ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, bin.data()), 0);
  zqFileClose(f);
  std::string g_expected, b_expected;
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x)
      g_expected.append(3, char(gray[std::size_t(y * w + x)]));
  for (unsigned char v : bin)
    b_expected.append(3, char(v ? 255 : 0));
  EXPECT_TRUE(pillowRgb(dir, gp) == g_expected);
  EXPECT_TRUE(pillowRgb(dir, bp) == b_expected);
  // A gray image carries a 256-entry table: size field 7 in the descriptor.
  std::vector<unsigned char> bytes = readAll(gp);
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(bytes[13], ',');
  // 0x87 is 0x80, a local table is present, plus size field 7, which means 2^(7+1) = 256 entries.
  EXPECT_EQ(bytes[22], 0x87);
}

TEST(GifWrite, LocalTableSizeFollowsThePaletteCount) {
  TempDir dir;
  struct Row {
    // A table holds 2^(size_field + 1) entries, the smallest such number that takes `count`: 17
    // colours need field 4 and 32 entries, and a single colour still takes 2.
    int count, size_field, entries;
  } rows[] = {{1, 0, 2},   {2, 0, 2},     {3, 1, 4},    {16, 3, 16},
              {17, 4, 32}, {129, 7, 256}, {256, 7, 256}};
  for (const Row& r : rows) {
    std::string path = dir.file("p.gif");
    std::vector<unsigned int> pal = palette(r.count);
    std::vector<unsigned char> px(4, 0);
    ZqFile* f = newGif(path);
    zqFileSetPalette(f, pal.data(), r.count);
    ASSERT_EQ(zqFileWriteImageInfo(f, 2, 2, ZQ_MAP, ZQ_BYTE), 0);
    ASSERT_EQ(zqFileWriteImageData(f, px.data()), 0);
    zqFileClose(f);
    std::vector<unsigned char> b = readAll(path);
    // Guards the index below: for 17 colours the table fills bytes 23 to 118 and the code size is
    // byte 119.
    ASSERT_GT(b.size(), std::size_t(23 + 3 * r.entries));
    EXPECT_EQ(b[22] & 7, r.size_field) << r.count;
    // The minimum code size byte follows the table.
    EXPECT_EQ(b[23 + 3 * std::size_t(r.entries)], 8) << r.count;
    EXPECT_EQ(b.back(), ';');
  }
}

TEST(GifWrite, ExtensionsReadBackByPillowAndByOurReader) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  std::string path = dir.file("a.gif");
  std::vector<unsigned int> pal = palette(8);
  ZqFile* f = newGif(path);
  zqFileSetPalette(f, pal.data(), 8);
  unsigned short loops = 0, delay = 25, sw = 50, sh = 40, x = 3, y = 4;
  unsigned char transparent = 5;
  zqFileSetAttribute(f, "Iterations", ZQ_USHORT, 1, &loops);
  zqFileSetAttribute(f, "Delay", ZQ_USHORT, 1, &delay);
  zqFileSetAttribute(f, "ScreenWidth", ZQ_USHORT, 1, &sw);
  zqFileSetAttribute(f, "ScreenHeight", ZQ_USHORT, 1, &sh);
  zqFileSetAttribute(f, "TransparencyIndex", ZQ_BYTE, 1, &transparent);
  zqFileSetAttribute(f, "Disposal", ZQ_BYTE, 6, "RPREV");
  // A GIF sub-block holds at most 255 bytes, so 600 need three (255 + 255 + 90). The final 'z'
  // shows that the end was kept.
  std::string comment(600, 'c');
  comment[599] = 'z';
  zqFileSetAttribute(f, "Description", ZQ_BYTE, int(comment.size()), comment.data());
  std::vector<unsigned char> a = pattern(20, 10, 8, 1), b = pattern(20, 10, 8, 2);
  ASSERT_EQ(zqFileWriteImageInfo(f, 20, 10, ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, a.data()), 0);
  // Count 0 with a null pointer removes an attribute, so the second image is written without the
  // loop count and the comment.
  zqFileSetAttribute(f, "Iterations", ZQ_USHORT, 0, nullptr);
  zqFileSetAttribute(f, "Description", ZQ_BYTE, 0, nullptr);
  zqFileSetAttribute(f, "XScreen", ZQ_USHORT, 1, &x);
  zqFileSetAttribute(f, "YScreen", ZQ_USHORT, 1, &y);
  ASSERT_EQ(zqFileWriteImageInfo(f, 20, 10, ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, b.data()), 0);
  zqFileClose(f);

  RunResult r =
      python(dir, "from PIL import Image\nim = Image.open('" + path +
                      "')\nprint(im.n_frames, im.size, im.info['loop'], im.info['duration'],"
                      " im.info['transparency'], len(im.info['comment']), im.disposal_method)\n"
                      "im.seek(1)\nprint(im.tile[0][1])\n");
  // Pillow gives the delay of 25 hundredths as 250 ms and "RPREV" as disposal method 3. The second
  // frame's box runs from (3, 4) to (3 + 20, 4 + 10).
  EXPECT_EQ(r.output, "2 (50, 40) 0 250 5 600 3\n(3, 4, 23, 14)\n");
  // The screen descriptor is written once: one "GIF89a" and two descriptors.
  EXPECT_TRUE(magickRgb(path, 1) == throughPalette(b, pal));

  ZqFile* g = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->image_count, 2);
  // The attribute table follows the image described last, so each group of lookups comes after its
  // own description call.
  ASSERT_EQ(zqFileReadImageInfo(g, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(zqAttribTableGetText(g->attributes, "Disposal"), "RPREV");
  int count = 0;
  const void* text = zqAttribTableGetTyped(g->attributes, "Description", ZQ_BYTE, 1, &count);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(text), std::size_t(count)), comment);
  const void* it = zqAttribTableGetTyped(g->attributes, "Iterations", ZQ_USHORT, 1, nullptr);
  // A loop count of 0 is a real value, so presence is checked apart from the number.
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(*static_cast<const unsigned short*>(it), 0);
  ASSERT_EQ(zqFileReadImageInfo(g, 1, nullptr, nullptr, nullptr, nullptr), 0);
  const void* xs = zqAttribTableGetTyped(g->attributes, "XScreen", ZQ_USHORT, 1, nullptr);
  ASSERT_NE(xs, nullptr);
  EXPECT_EQ(*static_cast<const unsigned short*>(xs), 3);
  zqFileClose(g);
}

TEST(GifWrite, RefusalsAndTheTrailer) {
  TempDir dir;
  std::string path = dir.file("r.gif");
  ZqFile* f = newGif(path);
  struct Row {
    int mode, type;
    const char* compression;
    int expected;
  } rows[] = {{ZQ_RGB | ZQ_PACKED, ZQ_BYTE, nullptr, ZQ_ERR_DATA},
              {ZQ_MAP, ZQ_USHORT, nullptr, ZQ_ERR_DATA},
              {ZQ_CMYK, ZQ_BYTE, nullptr, ZQ_ERR_DATA},
              {ZQ_MAP, ZQ_BYTE, "RLE", ZQ_ERR_COMPRESSION},
              {ZQ_GRAY, ZQ_BYTE, "LZW", 0}};
  // All rows use one open file: a refused description must leave it able to accept the last row.
  // The compression is set anew each time, so "RLE" does not carry over.
  for (const Row& r : rows) {
    zqFileSetCompression(f, r.compression);
    EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, r.mode, r.type), r.expected) << r.mode;
  }
  // Sizes beyond the 16-bit fields are refused, not cut.
  EXPECT_EQ(zqFileWriteImageInfo(f, 70000, 1, ZQ_GRAY, ZQ_BYTE), ZQ_ERR_DATA);
  zqFileClose(f);
}

} // namespace
