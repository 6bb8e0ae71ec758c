// Icon files: several images read to the pixels Pillow decodes, the mask as
// alpha or as a transparent index, writing read back by Pillow and
// ImageMagick, the writer's limits, and hostile directories.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_reason.h"

#include "bmp_testing.h"

#include <gtest/gtest.h>

using namespace imaging_test;

namespace {

// One bitmap image of an icon: w x h, `bits`, palette entries (i, 2i, 255-i)
// as blue, green, red; colour lines and mask lines given whole.
struct IcoImage {
  // `h` counts the colour lines alone; icoFile() writes twice that into the bitmap header, where
  // the mask lines count too.
  int w, h, bits;
  // Number of palette entries, 0 for an image without a palette.
  int palette;
  // Both run bottom-up, and the maker of the image must already have padded each line to a
  // multiple of 4 bytes, because icoFile() copies them unchanged.
  std::vector<unsigned char> lines, mask;
};

// Works in two passes: the first builds each image's bytes, the second writes the directory, which
// needs their lengths for the offsets. A count_field of 0 or more replaces the count in the
// header, while directory and offsets still follow `images`.
std::vector<unsigned char> icoFile(const std::vector<IcoImage>& images, int count_field = -1) {
  Bytes b;
  int n = int(images.size());
  b.u16(0).u16(1).u16(unsigned(count_field >= 0 ? count_field : n));
  // The first image starts after the 6-byte header and 16 bytes for each entry: with four images
  // at 6 + 64 = 70.
  std::uint32_t offset = 6 + 16 * std::uint32_t(n);
  std::vector<std::vector<unsigned char>> datas;
  for (const IcoImage& im : images) {
    Bytes d;
    // The 40-byte bitmap header. The height is doubled to cover colour and mask lines, but the
    // size field further down counts the colour lines alone.
    d.u32(40).u32(std::uint32_t(im.w)).u32(std::uint32_t(im.h * 2)).u16(1).u16(unsigned(im.bits));
    d.u32(0)
        .u32(std::uint32_t(im.lines.size()))
        .u32(0)
        .u32(0)
        .u32(std::uint32_t(im.palette))
        .u32(0);
    // Entries take four bytes in the order blue, green, red, 0. Entry 3 is (3, 6, 252), so it
    // reads back with red 252.
    for (int i = 0; i < im.palette; ++i)
      d.u8(unsigned(i)).u8(unsigned(2 * i) & 255).u8(unsigned(255 - i)).u8(0);
    // The colour lines must come before the mask; a reader finds the mask by skipping them.
    d.raw(im.lines).raw(im.mask);
    datas.push_back(d.b);
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IcoImage& im = images[i];
    // Width, height and colour count have one byte each, so 256 is stored as 0. The bitmap header
    // built above keeps the full values.
    b.u8(unsigned(im.w) & 255)
        .u8(unsigned(im.h) & 255)
        .u8(unsigned(im.palette) & 255)
        .u8(0)
        .u16(1)
        .u16(unsigned(im.bits));
    b.u32(std::uint32_t(datas[i].size())).u32(offset);
    // Advanced after the entry is written, so each entry holds the start of its own image. The
    // images must then follow in directory order.
    offset += std::uint32_t(datas[i].size());
  }
  for (const auto& d : datas)
    b.raw(d);
  return b.b;
}

// An 8-bit w x h image: index (x + y) % 16 (bottom-up lines), mask set on
// the left half of the top rows.
IcoImage eightBit(int w, int h) {
  IcoImage im{w, h, 8, 16, {}, {}};
  // Colour lines take a byte per pixel and mask lines a bit per pixel, both rounded up to 4 bytes.
  // A width of 48 gives 48 and (79 / 32) * 4 = 8 bytes.
  int stride = (w + 3) / 4 * 4, mstride = (w + 31) / 32 * 4;
  im.lines.assign(std::size_t(stride * h), 0);
  im.mask.assign(std::size_t(mstride * h), 0);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      im.lines[std::size_t(r * stride + x)] = static_cast<unsigned char>((x + r) % 16);
      // Lines run bottom-up, so r >= h / 2 is the upper half of the picture. The leftmost pixel
      // has the highest bit: x = 10 sets 0x20 in byte 1 of the line.
      if (r >= h / 2 && x < w / 2)
        im.mask[std::size_t(r * mstride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  return im;
}

// Neighbouring bytes of a line differ by 9 (modulo 256), so swapped channels would show. The mask
// stays all zero, which makes each pixel opaque.
IcoImage twentyFourBit(int w, int h) {
  IcoImage im{w, h, 24, 0, {}, {}};
  int stride = (w * 3 + 3) / 4 * 4, mstride = (w + 31) / 32 * 4;
  im.lines.assign(std::size_t(stride * h), 0);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w * 3; ++x)
      im.lines[std::size_t(r * stride + x)] = static_cast<unsigned char>(x * 9 + r * 17);
  im.mask.assign(std::size_t(mstride * h), 0);
  return im;
}

TEST(IcoRead, SeveralImagesReadToPillowsPixels) {
  ASSERT_TRUE(pillowPresent());
  TempDir dir;
  std::string path = dir.file("i.ico");
  // Sixteen pixels of 4 bits take 8 bytes a line. 0x37 holds two pixels, the high half first, so
  // indices 3 and 7 alternate.
  IcoImage four{16,
                16,
                4,
                16,
                std::vector<unsigned char>(8 * 16, 0x37),
                std::vector<unsigned char>(4 * 16, 0)};
  writeAll(path, icoFile({eightBit(32, 32), twentyFourBit(16, 16), four, eightBit(48, 48)}));
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image_count, 4);
  zqFileClose(f);
  // Pillow shows the image of a given size.
  struct Row {
    // Image 2 is left out because it is 16 x 16 like image 1, and Pillow selects by size, not by
    // index. Its pixels are checked by hand after the loop.
    int index, size;
  } rows[] = {{0, 32}, {1, 16}, {3, 48}};
  for (const Row& r : rows) {
    Decoded d = readRgb(path, r.index);
    ASSERT_EQ(d.error, 0) << r.index;
    std::string s = std::to_string(r.size);
    // The size must be set before the conversion, which loads the image. Converting to RGB drops
    // the alpha made from the mask, so masked pixels are compared by their colour as well.
    std::string theirs =
        python(dir, "import sys\nfrom PIL import Image\nim = Image.open('" + path +
                        "')\nim.size = (" + s + ", " + s +
                        ")\nsys.stdout.buffer.write(im.convert('RGB').tobytes())\n")
            .output;
    EXPECT_TRUE(theirs == asString(d.rgb)) << r.index;
  }
  Decoded d = readRgb(path, 2);
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.rgb[0], 255 - 3); // index 3 of the 4-bit image
  EXPECT_EQ(d.rgb[3], 255 - 7);
}

TEST(IcoRead, MaskAsTransparentIndexOrAsAlpha) {
  TempDir dir;
  std::string path = dir.file("m.ico");
  // Transparent area: left half of the top half; there indices (x + r) % 16
  // for r in 16..31, x in 0..15 cover every index; index 15 occurs 16 times, most.
  writeAll(path, icoFile({eightBit(32, 32)}));
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  std::vector<unsigned char> idx(32 * 32), pa(32 * 32 * 2);
  ASSERT_EQ(zqFileReadImageDataAs(f, idx.data(), ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0);
  // Recounts the indices under the mask to find the one the reader should choose. Each of the 16
  // lines runs through all 16 indices once, so every count is 16.
  int counts[16] = {};
  for (int r = 16; r < 32; ++r)
    for (int x = 0; x < 16; ++x)
      counts[(x + r) % 16]++;
  // The strict comparison keeps the lowest index on a tie. With all counts equal, `best` stays 0.
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (counts[i] > counts[best]) best = i;
  const void* t = zqAttribTableGetTyped(f->attributes, "TransparencyIndex", ZQ_BYTE, 1, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(*static_cast<const unsigned char*>(t), best);
  // Removed so that the check at the end can show that a read with alpha does not set it again.
  zqFileSetAttribute(f, "TransparencyIndex", ZQ_BYTE, 0, nullptr);
  ASSERT_EQ(
      zqFileReadImageDataAs(f, pa.data(), ZQ_MAP | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE), 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      std::size_t at = std::size_t(y * 32 + x) * 2;
      ASSERT_EQ(pa[at], (x + 31 - y) % 16) << x << "," << y;
      ASSERT_EQ(pa[at + 1], (y < 16 && x < 16) ? 1 : 0) << x << "," << y;
    }
  EXPECT_EQ(zqAttribTableGet(f->attributes, "TransparencyIndex", nullptr, nullptr), nullptr);
  zqFileClose(f);
}

TEST(IcoWrite, ImagesReadBackByPillowAndImageMagick) {
  ASSERT_TRUE(pillowPresent());
  ASSERT_TRUE(judgePresent(kConvert));
  TempDir dir;
  std::string path = dir.file("w.ico");
  int err = -1;
  ZqFile* f = zqFileNew(path.c_str(), "ICO", &err);
  ASSERT_NE(f, nullptr);
  std::vector<unsigned int> pal;
  for (int i = 0; i < 16; ++i)
    pal.push_back(zqColorEncode(i * 16, 255 - i * 8, i * 3));
  std::vector<unsigned char> idx(32 * 32);
  for (std::size_t i = 0; i < idx.size(); ++i)
    idx[i] = static_cast<unsigned char>((i / 3) % 16);
  zqFileSetPalette(f, pal.data(), 16);
  unsigned char transparent = 4;
  zqFileSetAttribute(f, "TransparencyIndex", ZQ_BYTE, 1, &transparent);
  ASSERT_EQ(zqFileWriteImageInfo(f, 32, 32, ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, idx.data()), 0);
  // Removed before the second image, whose transparency is to come from its alpha channel alone.
  zqFileSetAttribute(f, "TransparencyIndex", ZQ_BYTE, 0, nullptr);
  std::vector<unsigned char> rgba(16 * 16 * 4);
  // Fills the alpha bytes too; the next loop overwrites them, so the two must stay in this order.
  for (std::size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = static_cast<unsigned char>(i * 5);
  for (std::size_t p = 0; p < 256; ++p)
    rgba[p * 4 + 3] = p < 40 ? 1 : 0; // first 40 pixels transparent
  ASSERT_EQ(zqFileWriteImageInfo(f, 16, 16, ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE),
            0);
  ASSERT_EQ(zqFileWriteImageData(f, rgba.data()), 0);
  zqFileClose(f);
  std::vector<unsigned char> b = readAll(path);
  // Byte 4 is the low byte of the count. The first directory entry starts at byte 6, which puts
  // its colour count at 8 and its bit count at 12.
  EXPECT_EQ(b[4], 2);  // the count written at closing
  EXPECT_EQ(b[8], 16); // colour count of the 16-colour palette image
  EXPECT_EQ(b[12], 8); // stored with 8 bits

  // Pillow composes each size with its mask into RGBA.
  RunResult r = python(
      dir, "import sys\nfrom PIL import Image\nim = Image.open('" + path +
               "')\nprint(sorted(im.info['sizes']))\nim.size = (16, 16)\nim = im.convert('RGBA')\n"
               "print(sum(1 for p in im.getdata() if p[3] == 0), im.getpixel((0, 5))[:3], "
               "im.getpixel((7, 2))[3])\n"
               "im2 = Image.open('" +
               path +
               "')\nim2.size = (32, 32)\nim2 = im2.convert('RGBA')\n"
               "print(sum(1 for p in im2.getdata() if p[3] == 0))\n");
  // Index 4 comes up in 22 runs of three pixels, so 66 of the 1024 are expected to be transparent.
  int transparent_count = 0;
  for (unsigned char v : idx)
    transparent_count += v == 4;
  // Pixel (0, 5) lies past the first 40, so it is opaque. Its bytes start at 320 and hold 64, 69,
  // 74.
  unsigned char* p05 = &rgba[(5 * 16 + 0) * 4];
  EXPECT_EQ(r.output, "[(16, 16), (32, 32)]\n40 (" + std::to_string(p05[0]) + ", " +
                          std::to_string(p05[1]) + ", " + std::to_string(p05[2]) + ") 0\n" +
                          std::to_string(transparent_count) + "\n");
  // The colours of transparent pixels are compared too: the writer has to keep them under the
  // mask.
  std::string im32 = magickRgb(path, 0), expected;
  for (unsigned char v : idx) {
    unsigned char c[3];
    zqColorDecode(&c[0], &c[1], &c[2], pal[v]);
    expected.append(reinterpret_cast<char*>(c), 3);
  }
  EXPECT_TRUE(im32 == expected);
  Decoded d = readRgb(path, 1);
  ASSERT_EQ(d.error, 0);
  // Compares the green channel for all 256 pixels, the 40 transparent ones included. The source
  // has four bytes per pixel, the decoded image three.
  for (std::size_t i = 0; i < 256; ++i)
    ASSERT_EQ(d.rgb[i * 3 + 1], rgba[i * 4 + 1]) << i;
}

TEST(IcoWrite, LimitsOfTheWriter) {
  TempDir dir;
  int err = -1;
  ZqFile* f = zqFileNew(dir.file("l.ico").c_str(), "ICO", &err);
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> px(16 * 16, 0);
  // A directory entry has one byte for each dimension, so 256 does not fit either way. Both
  // refusals must leave the file usable for the images that follow.
  EXPECT_EQ(zqFileWriteImageInfo(f, 256, 16, ZQ_GRAY, ZQ_BYTE), ZQ_ERR_DATA);
  EXPECT_EQ(zqFileWriteImageInfo(f, 16, 256, ZQ_GRAY, ZQ_BYTE), ZQ_ERR_DATA);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(zqFileWriteImageInfo(f, 16, 16, ZQ_GRAY, ZQ_BYTE), 0) << i;
    ASSERT_EQ(zqFileWriteImageData(f, px.data()), 0);
  }
  // Five images are the most the writer takes. The sixth is refused at its description, and the
  // file must still close properly, as the count of 5 read back at the end shows.
  EXPECT_EQ(zqFileWriteImageInfo(f, 16, 16, ZQ_GRAY, ZQ_BYTE), ZQ_ERR_DATA);
  zqFileClose(f);
  f = zqFileNew(dir.file("one.ico").c_str(), "ICO", &err);
  ASSERT_EQ(zqFileWriteImageInfo(f, 16, 16, ZQ_BINARY, ZQ_BYTE), 0);
  ASSERT_EQ(zqFileWriteImageData(f, px.data()), 0);
  zqFileClose(f);
  std::vector<unsigned char> b = readAll(dir.file("one.ico"));
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[12], 1); // one bit per pixel
  ZqFile* g = zqFileOpen(dir.file("l.ico").c_str(), nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->image_count, 5);
  zqFileClose(g);
}

TEST(IcoHostile, EachCheckGivesItsCode) {
  TempDir dir;
  std::vector<unsigned char> good = icoFile({eightBit(8, 8)});
  // Overwrites bytes of a copy of `good` without growing it, so `at` plus the number of bytes must
  // stay within the 222 bytes of that file.
  auto patched = [&](std::size_t at, std::vector<unsigned char> bytes) {
    std::vector<unsigned char> b = good;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      b[at + i] = bytes[i];
    return b;
  };
  // More entries than the reader reports: it stops at ten images and still accepts the file.
  std::vector<IcoImage> twelve(12, eightBit(4, 4));
  std::vector<unsigned char> tiny = icoFile({eightBit(2, 2)});
  // A directory of 200 entries would need 6 + 3200 bytes, and this file has 142.
  tiny[4] = 200;
  // From here, + 4 is the width, + 8 the doubled height and + 14 the bit count. Offset 18, used in
  // one row, is the data offset within the directory entry.
  std::size_t header = 6 + 16; // the bitmap header of the only image
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
    // `open` is the answer of the icon format alone. `info` is -1 where opening already fails, and
    // image_count is then not compared.
    int open, info, image_count;
    const char* reason = nullptr; // of the refusing stage
  } rows[] = {
      {"a good file", good, 0, 0, 1},
      {"twelve entries give ten images", icoFile(twelve), 0, 0, 10},
      {"type 2 (cursor)", patched(2, {2}), ZQ_ERR_FORMAT, -1, 0, "not an icon file"},
      {"count 0", patched(4, {0}), ZQ_ERR_FORMAT, -1, 0, "icon file without images"},
      {"count beyond the directory", tiny, ZQ_ERR_ACCESS, -1, 0, "the file ends early"},
      {"cut in the header", std::vector<unsigned char>(good.begin(), good.begin() + 5),
       ZQ_ERR_ACCESS, -1, 0, "the file ends early"},
      {"wrong reserved word", patched(0, {1}), ZQ_ERR_FORMAT, -1, 0, "not an icon file"},
      {"offset past the end", patched(18, {0xFF, 0xFF, 0xFF, 0x7F}), 0, ZQ_ERR_ACCESS, 1,
       "the file ends early"},
      {"zero width", patched(header + 4, {0, 0, 0, 0}), 0, ZQ_ERR_DATA, 1, "size out of range"},
      {"negative width", patched(header + 4, {0xF0, 0xFF, 0xFF, 0xFF}), 0, ZQ_ERR_DATA, 1,
       "size out of range"},
      {"INT_MIN height", patched(header + 8, {0, 0, 0, 0x80}), 0, ZQ_ERR_DATA, 1,
       "size out of range"},
      {"height 1 (half is 0)", patched(header + 8, {1, 0, 0, 0}), 0, ZQ_ERR_DATA, 1,
       "size out of range"},
      {"32 bits", patched(header + 14, {32}), 0, ZQ_ERR_DATA, 1, "bit count"},
      {"a PNG image", patched(header, {0x89, 'P', 'N', 'G'}), 0, ZQ_ERR_DATA, 1,
       "image without a 40-byte bitmap header"},
      {"size beyond the file", patched(header + 4, {0, 0x10, 0, 0}), 0, ZQ_ERR_ACCESS, 1,
       "the image runs past the end of the file"},
      {"mask cut off", std::vector<unsigned char>(good.begin(), good.end() - 4), 0, ZQ_ERR_ACCESS,
       1, "the image runs past the end of the file"},
  };
  // The refusing stage's reason: the row's, and never none.
  auto expectReason = [](const Row& r) {
    // Must run right after the refusing call, before another library call can replace the reason.
    const char* said = zqFailReason();
    EXPECT_TRUE(said && said[0]) << r.what;
    if (r.reason) {
      EXPECT_STREQ(said, r.reason) << r.what;
    }
  };
  for (const Row& r : rows) {
    std::string path = dir.file("h.ico");
    writeAll(path, r.bytes);
    // The icon format alone judges opening (other formats of the trial
    // may accept what it refuses).
    ZqFileFormat* ico = zqFormatIcoCreate();
    // Without this, a reason left by the previous row could pass for this one's.
    zqFailClear();
    int open = ico->Open(path.c_str());
    // Close is called just after a successful Open; a format object that refused the file is
    // simply deleted.
    if (!open) ico->Close();
    delete ico;
    EXPECT_EQ(open, r.open) << r.what;
    if (open) {
      expectReason(r);
      continue;
    }
    ZqFile* f = zqFileOpen(path.c_str(), nullptr);
    ASSERT_NE(f, nullptr) << r.what;
    EXPECT_EQ(f->image_count, r.image_count) << r.what;
    int w = 0, h = 0;
    int info = zqFileReadImageInfo(f, 0, &w, &h, nullptr, nullptr);
    EXPECT_EQ(info, r.info) << r.what;
    if (info) {
      expectReason(r);
    }
    if (!info) {
      // Rows with a good description must also give their pixels, here as index and alpha, two
      // bytes each.
      std::vector<unsigned char> buf(std::size_t(w) * std::size_t(h) * 2);
      EXPECT_EQ(zqFileReadImageDataAs(f, buf.data(), ZQ_MAP | ZQ_ALPHA | ZQ_PACKED, ZQ_BYTE), 0)
          << r.what;
    }
    zqFileClose(f);
  }
}

} // namespace
