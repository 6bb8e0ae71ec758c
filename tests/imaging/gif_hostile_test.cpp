// Hostile GIF files: one row per check of the reader, each with the code it
// must give and the stage that gives it, under the sanitizers.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "gif_testing.h"
#include "hostile_testing.h"

#include <gtest/gtest.h>

using namespace imaging_test;

namespace {

Outcome readGif(const TempDir& dir, const std::vector<unsigned char>& bytes) {
  return readBytes(dir, bytes, "h.gif", noInspection, ZQ_MAP | ZQ_TOPDOWN);
}

// The cuts and patches below rely on this layout: 13 bytes of signature and screen descriptor, 12
// of colour table (4 x 3), 10 of image descriptor, 18 of LZW data with its block bytes, 1 of
// trailer. With the default 3 x 2 that makes 54, and a changed builder shifts the offsets used in
// the rows.
std::vector<unsigned char> good(int w = 3, int h = 2) {
  Bytes g = gifHeader(w, h, 4);
  gifImage(g, w, h, std::vector<unsigned char>(std::size_t(w * h), 1)).u8(';');
  return g.b;
}

TEST(GifHostile, EachCheckGivesItsCode) {
  TempDir dir;
  std::vector<unsigned char> ok = good();
  auto cut = [&](std::size_t n) {
    return std::vector<unsigned char>(ok.begin(), ok.begin() + long(n));
  };
  // Patches a copy, because ok must stay intact for the other rows.
  auto patched = [&](std::size_t at, unsigned char v) {
    std::vector<unsigned char> b = ok;
    b[at] = v;
    return b;
  };
  Bytes no_table = gifHeader(3, 2, 0);
  gifImage(no_table, 3, 2, std::vector<unsigned char>(6, 1)).u8(';');
  Bytes zero_width = gifHeader(3, 2, 4);
  gifImage(zero_width, 0, 2, {}).u8(';');
  // Two pixels where 3 x 2 needs six, followed by a proper end code: the stream is well formed but
  // too short.
  Bytes short_data = gifHeader(3, 2, 4);
  gifImage(short_data, 3, 2, {1, 1}).u8(';');
  // Minimum code size 2 makes codes 3 bits wide, with clear as 4 and end as 5. 0x3C is 00111100 in
  // binary: the low three bits give 4, the next three give 7. Straight after a clear just the
  // pixel values 0 to 3 have strings, so 7 has none.
  Bytes bad_code = gifHeader(2, 1, 4);
  bad_code.u8(',').u16(0).u16(0).u16(2).u16(1).u8(0).u8(2).u8(1).u8(0x3C).u8(0).u8(
      ';'); // clear, then code 7
  // A graphic control block normally carries 4 bytes. With one byte the file must still read; the
  // rows for this and the short looping block expect no error.
  Bytes short_gce = gifHeader(3, 2, 4);
  short_gce.u8(0x21).u8(0xF9).u8(1).u8(1).u8(0);
  gifImage(short_gce, 3, 2, std::vector<unsigned char>(6, 1)).u8(';');
  Bytes netscape_short = gifHeader(3, 2, 4);
  netscape_short.u8(0x21).u8(0xFF).u8(11).text("NETSCAPE2.0").u8(1).u8(1).u8(0);
  gifImage(netscape_short, 3, 2, std::vector<unsigned char>(6, 1)).u8(';');
  Bytes only_trailer = gifHeader(3, 2, 4);
  only_trailer.u8(';');
  Bytes cut_extension = gifHeader(3, 2, 4);
  cut_extension.u8(0x21).u8(0xFE).u8(200).text("abc");

  // Goes through the general encoder, since the plain one writes minimum code size 8 only. Pixels
  // may thus pass 255, while the 256-entry colour table covers those that fit a byte.
  auto sized = [](int size, const std::vector<int>& pixels) {
    Bytes g = gifHeader(3, 2, 256);
    g.u8(',').u16(0).u16(0).u16(3).u16(2).u8(0).raw(gifLzw(pixels, size)).u8(';');
    return g.b;
  };

  // The image's code-size byte sits right after its 10-byte descriptor.
  std::size_t code_size_at = 13 + 12 + 10;
  // The expected values run open, info, data, image count. A refusal at info leaves -1 for data,
  // as in {0, ZQ_ERR_ACCESS, -1, 1}; a row that names just the open code leaves the rest to the
  // defaults of Outcome. A null reason, as in the last two rows, skips that comparison.
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
    Outcome expected;
    const char* reason = nullptr; // of the last stage's refusal
  } rows[] = {
      {"a good file", ok, {0, 0, 0, 1}, ""},
      {"empty", {}, {ZQ_ERR_ACCESS}, "the file ends early"},
      {"wrong signature",
       patched(0, 'X'),
       {ZQ_ERR_FORMAT},
       "no format recognises the file: GIF: not a GIF file"},
      {"cut in the screen descriptor", cut(8), {ZQ_ERR_ACCESS}, "the file ends early"},
      {"cut in the global table", cut(20), {ZQ_ERR_ACCESS}, "the file ends early"},
      {"no image, only the trailer",
       only_trailer.b,
       {ZQ_ERR_FORMAT},
       "no format recognises the file: GIF: no image in the GIF file"},
      {"no trailer after the image", cut(ok.size() - 1), {ZQ_ERR_ACCESS}, "the file ends early"},
      {"cut inside the image data", cut(ok.size() - 4), {ZQ_ERR_ACCESS}, "the file ends early"},
      {"cut inside an extension", cut_extension.b, {ZQ_ERR_ACCESS}, "the file ends early"},
      {"no colour table at all",
       no_table.b,
       {0, ZQ_ERR_FORMAT, -1, 1},
       "image without a colour table"},
      {"minimum code size 0",
       patched(code_size_at, 0),
       {0, ZQ_ERR_ACCESS, -1, 1},
       "LZW code size out of range"},
      {"minimum code size 9", sized(9, {1, 2, 255, 255, 2, 1}), {0, 0, 0, 1}, ""},
      {"minimum code size 11", sized(11, {0, 7, 7, 7, 200, 9}), {0, 0, 0, 1}, ""},
      {"minimum code size 11, a pixel above 255",
       sized(11, {0, 7, 7, 2047, 200, 9}),
       {0, 0, ZQ_ERR_ACCESS, 1},
       "LZW pixel value above 255"},
      {"minimum code size 9, a run of pixel 256",
       sized(9, {256, 256, 256, 256, 256, 256}),
       {0, 0, ZQ_ERR_ACCESS, 1},
       "LZW pixel value above 255"},
      {"minimum code size 12",
       patched(code_size_at, 12),
       {0, ZQ_ERR_ACCESS, -1, 1},
       "LZW code size out of range"},
      {"minimum code size 200",
       patched(code_size_at, 200),
       {0, ZQ_ERR_ACCESS, -1, 1},
       "LZW code size out of range"},
      {"zero width", zero_width.b, {0, ZQ_ERR_DATA, -1, 1}, "width or height not positive"},
      {"fewer pixels than the image",
       short_data.b,
       {0, 0, ZQ_ERR_ACCESS, 1},
       "LZW data ended before the image"},
      {"undefined code", bad_code.b, {0, 0, ZQ_ERR_ACCESS, 1}, "LZW code not yet defined"},
      {"graphic control block of one byte", short_gce.b, {0, 0, 0, 1}},
      {"looping block of one byte", netscape_short.b, {0, 0, 0, 1}},
  };
  for (const Row& r : rows) {
    Outcome o = readGif(dir, r.bytes);
    EXPECT_EQ(o.open, r.expected.open) << r.what;
    EXPECT_EQ(o.info, r.expected.info) << r.what;
    EXPECT_EQ(o.data, r.expected.data) << r.what;
    EXPECT_EQ(o.image_count, r.expected.image_count) << r.what;
    if (r.reason) {
      EXPECT_EQ(o.reason, r.reason) << r.what;
    }
    EXPECT_TRUE(refusalSaysWhy(o)) << r.what;
  }
}

// 700 images are written but 511 are indexed, so 510 is the last index that reads and 511 is
// refused with ZQ_ERR_DATA. Opening still succeeds: the surplus is passed over rather than treated
// as damage.
TEST(GifHostile, ImagesBeyondTheOffsetTableAreNotIndexed) {
  TempDir dir;
  Bytes g = gifHeader(1, 1, 2);
  for (int i = 0; i < 700; ++i)
    gifImage(g, 1, 1, {1});
  g.u8(';');
  std::string path = dir.file("many.gif");
  writeAll(path, g.b);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image_count, 511);
  unsigned char px = 0;
  ASSERT_EQ(zqFileReadImageInfo(f, 510, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(zqFileReadImageDataAs(f, &px, ZQ_MAP, ZQ_BYTE), 0);
  EXPECT_EQ(px, 1);
  EXPECT_EQ(zqFileReadImageInfo(f, 511, nullptr, nullptr, nullptr, nullptr), ZQ_ERR_DATA);
  zqFileClose(f);
}

TEST(GifHostile, LongCommentIsCutToItsBuffer) {
  TempDir dir;
  Bytes g = gifHeader(1, 1, 2);
  g.u8(0x21).u8(0xFE);
  for (int i = 0; i < 200; ++i)
    g.u8(255).text(std::string(255, char('a' + i % 26)));
  g.u8(0);
  gifImage(g, 1, 1, {0}).u8(';');
  std::string path = dir.file("c.gif");
  writeAll(path, g.b);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  int count = 0;
  const void* text = zqAttribTableGetTyped(f->attributes, "Description", ZQ_BYTE, 1, &count);
  ASSERT_NE(text, nullptr);
  // 200 sub-blocks of 255 letters make 51000 bytes; 25500 is the first 100 of them. The last byte
  // kept thus comes from block 99, whose letter is 'a' + 21, a v.
  EXPECT_EQ(count, 25500);
  EXPECT_EQ(static_cast<const char*>(text)[25499], char('a' + 99 % 26));
  zqFileClose(f);
}

} // namespace

// Reading an image's data a second time must start its LZW data and its
// interlace passes again, not carry on past the last pass.
TEST(GifHostile, ImageDataReadTwiceGivesTheSamePixels) {
  TempDir dir;
  const int w = 3, h = 10;
  const int stored_rows[h] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  std::vector<unsigned char> stored;
  for (int r : stored_rows)
    stored.insert(stored.end(), w, static_cast<unsigned char>(r + 1));
  for (unsigned flags : {0x40u, 0x00u}) {
    Bytes g = gifHeader(w, h, 16);
    gifImage(g, w, h, stored, flags).u8(';');
    std::string path = dir.file("twice.gif");
    writeAll(path, g.b);
    ZqFile* f = zqFileOpen(path.c_str(), nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
    // 0xEE is no pixel of the file, so a second read that writes nothing cannot equal the first.
    std::vector<unsigned char> first(w * h), second(w * h, 0xEE);
    ASSERT_EQ(zqFileReadImageDataAs(f, first.data(), ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0) << flags;
    ASSERT_EQ(zqFileReadImageDataAs(f, second.data(), ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE), 0) << flags;
    EXPECT_EQ(first, second) << flags;
    // Interlaced data must be put back in order: the stored line of 9s lands on row 8. Without the
    // flag the same bytes stay in stored order, with the 9s on row 1.
    if (flags) {
      for (int y = 0; y < h; ++y)
        EXPECT_EQ(first[std::size_t(y * w)], y + 1) << "row " << y;
    } else {
      EXPECT_EQ(first, stored);
    }
    zqFileClose(f);
  }
}
