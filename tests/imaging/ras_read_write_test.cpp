// Sun raster files: netpbm's files read to netpbm's pixels, ours read back
// by netpbm, the byte encoding, colour maps and hostile headers.
#include "pnm_judges.h"

using namespace imaging_test;

namespace {
// More colours than a colour map holds, so netpbm writes 24 bits.
const MadeCase kMadeTrueColour[] = {
    {"24-bit standard", 3, 256, "pnmtorast -standard", "rasttopnm", ZQ_RGB},
    {"24-bit byte-encoded", 3, 256, "pnmtorast -rle", "rasttopnm", ZQ_RGB},
};

// A picture of few colours gets a colour map from pnmtorast. The 1-bit rows go through pgmtopbm
// first, because pnmtorast stores one bit a pixel for bitmap input.
const MadeCase kMade[] = {
    {"8-bit colour map", 3, 3, "pnmtorast -standard", "rasttopnm", ZQ_MAP},
    {"8-bit colour map, byte-encoded", 3, 3, "pnmtorast -rle", "rasttopnm", ZQ_MAP},
    {"8-bit gray", 1, 256, "pnmtorast -standard", "rasttopnm", ZQ_GRAY},
    {"1-bit", 1, 2, "pgmtopbm -threshold | pnmtorast -standard", "rasttopnm", ZQ_BINARY},
    {"1-bit byte-encoded", 1, 2, "pgmtopbm -threshold | pnmtorast -rle", "rasttopnm", ZQ_BINARY},
};

TEST(RasRead, NetpbmFilesReadToNetpbmPixels) {
  ASSERT_TRUE(judgePresent("/usr/bin/pnmtorast"));
  checkMadeFiles(kMade, std::size(kMade), "ras");
  // Wide enough for runs to cross line ends in the byte encoding.
  checkMadeFiles(kMade, std::size(kMade), "ras", 301, 3);
  // 301 x 3 gives 903 pixels, room for more than the 256 colours of a map. With 256 pixels or
  // fewer netpbm would write a colour map, and these rows could not expect ZQ_RGB.
  checkMadeFiles(kMadeTrueColour, std::size(kMadeTrueColour), "ras", 301, 3);
}

const OurCase kOurs[] = {
    {"NONE", ZQ_RGB | ZQ_PACKED},
    {"RLE", ZQ_RGB | ZQ_PACKED},
    {"NONE", ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN},
    {"RLE", ZQ_RGB | ZQ_PACKED | ZQ_ALPHA},
    {"NONE", ZQ_MAP},
    {"RLE", ZQ_MAP | ZQ_TOPDOWN},
    {"NONE", ZQ_GRAY},
    {"RLE", ZQ_GRAY},
    {"NONE", ZQ_BINARY},
    {"RLE", ZQ_BINARY},
    {nullptr, ZQ_RGB | ZQ_PACKED},
};

TEST(RasWrite, NetpbmReadsOurFiles) {
  checkOurFiles("RAS", "ras", "rasttopnm", kOurs, std::size(kOurs));
  // A line of one pixel is shorter than the 16 bits to which Sun raster lines are padded; 300
  // pixels are more than the 256 that one encoded run can cover.
  checkOurFiles("RAS", "ras", "rasttopnm", kOurs, std::size(kOurs), 1, 1);
  checkOurFiles("RAS", "ras", "rasttopnm", kOurs, std::size(kOurs), 300, 2);
}

std::vector<unsigned char> header(unsigned w, unsigned h, unsigned depth, unsigned type,
                                  unsigned map_type, unsigned map_length) {
  std::vector<unsigned char> v;
  // Eight big-endian words, 32 bytes. The fifth, the data length, stays 0, so the tests that
  // append good pixels need the reader to work from width, height and depth instead.
  for (std::uint32_t x : {0x59A66A95u, w, h, depth, 0u, type, map_type, map_length})
    put32be(v, x);
  return v;
}

TEST(RasWrite, ByteEncodingOfLongRunsAndOfTheFlagByte) {
  TempDir dir;
  std::vector<unsigned char> sevens(300, 7);
  ASSERT_EQ(writePicture(dir.file("a.ras"), {"RAS", "RLE", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE}, 300, 1,
                         sevens.data()),
            0);
  auto bytes = readAll(dir.file("a.ras"));
  // 32 bytes of header, a gray map of 256 entries of three bytes (768), then the encoded line.
  ASSERT_EQ(bytes.size(), 32u + 768 + 6);
  // A run is the flag 0x80, its length less one and the value: 255 stands for 256 pixels and 43
  // for 44, together 300.
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 6, bytes.end()),
            (std::vector<unsigned char>{0x80, 255, 7, 0x80, 43, 7}));
  Picture p = readPicture(dir.file("a.ras"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, sevens);

  unsigned char flag[2] = {0x80, 1};
  ASSERT_EQ(
      writePicture(dir.file("b.ras"), {"RAS", "RLE", ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE}, 2, 1, flag),
      0);
  bytes = readAll(dir.file("b.ras"));
  // A pixel equal to the flag is written as 0x80, 0, or a reader would take it for the start of a
  // run; the 1 follows as it is.
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 3, bytes.end()),
            (std::vector<unsigned char>{0x80, 0, 1}));
  p = readPicture(dir.file("b.ras"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{0x80, 1}));
}

TEST(RasRead, ColourMapLayoutsAndPixelOrder) {
  TempDir dir;
  // Interleaved map (type 2): red, green, blue per entry.
  auto v = header(2, 1, 8, 1, 2, 6);
  // The first six bytes are the map and the last two the pixels, 1 then 0, so entry 1 must come
  // out first.
  v.insert(v.end(), {10, 20, 30, 40, 50, 60, 1, 0});
  writeAll(dir.file("i.ras"), v);
  Picture p = readRgb(dir.file("i.ras"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{40, 50, 60, 10, 20, 30}));
  // Planes (type 1): all red, all green, all blue.
  v = header(2, 1, 8, 1, 1, 6);
  v.insert(v.end(), {10, 40, 20, 50, 30, 60, 1, 0});
  writeAll(dir.file("p.ras"), v);
  p = readRgb(dir.file("p.ras"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{40, 50, 60, 10, 20, 30}));
  // 32-bit pixel 0,1,2,3: red 3, green 2, blue 1, alpha 0.
  v = header(1, 1, 32, 1, 0, 0);
  v.insert(v.end(), {0, 1, 2, 3});
  writeAll(dir.file("a.ras"), v);
  p = readPicture(dir.file("a.ras"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.color_mode & (ZQ_ALPHA | 0xFF), ZQ_ALPHA | ZQ_RGB);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{3, 2, 1, 0}));
  // A true-colour file carrying a map: the map is skipped.
  v = header(1, 1, 24, 1, 1, 3);
  // Three bytes of map, one pixel stored blue, green, red, then a zero that pads the 3-byte line
  // to 16 bits. Taking the map for pixels would give 9, 9, 9.
  v.insert(v.end(), {9, 9, 9, 1, 2, 3, 0});
  writeAll(dir.file("m.ras"), v);
  p = readPicture(dir.file("m.ras"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{3, 2, 1}));
}

TEST(RasHostile, EachBadFileGivesItsError) {
  auto with = [](std::vector<unsigned char> v, std::initializer_list<unsigned char> tail) {
    v.insert(v.end(), tail);
    return v;
  };
  // Codes above 100 are 100 plus the error of a failed open. The map of 771 bytes is 257 entries
  // of three, one more than 8-bit pixels can name, and the cut run has its flag and count but no
  // value.
  const HostileCase cases[] = {
      {"wrong magic", {0x59, 0xA6, 0x6A, 0x96, 0, 0, 0, 0}, 103},
      {"cut header", {0x59, 0xA6, 0x6A, 0x95, 0, 0}, 102},
      {"type 3", header(1, 1, 8, 3, 0, 0), 105},
      {"depth 4", with(header(1, 1, 4, 1, 0, 0), {0, 0}), 4, "depth"},
      {"zero width", header(0, 1, 8, 1, 0, 0), 4, "size out of range"},
      {"huge size", header(100000, 100000, 8, 1, 0, 0), 4, "image beyond the size limit"},
      {"colour map over 256 entries", with(header(1, 1, 8, 1, 1, 771), {0}), 4,
       "colour map beyond 768 bytes"},
      {"colour map beyond the file", with(header(1, 1, 8, 1, 1, 30), {0}), 2},
      {"short data", with(header(4, 4, 8, 1, 0, 0), {1, 2, 3}), 2},
      {"encoded run cut", with(header(4, 1, 8, 2, 0, 0), {0x80, 3}), 2},
      {"encoded data missing", header(4, 1, 8, 2, 0, 0), 2},
  };
  checkHostile(cases, std::size(cases), "ras");
}
} // namespace
