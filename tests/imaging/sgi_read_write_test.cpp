// SGI: netpbm's and ImageMagick's files read to their pixels, ours read
// back by netpbm and ImageMagick, the run-length coder, colour map ids and
// hostile tables.
#include "pnm_judges.h"

#include <cstring>

using namespace imaging_test;

namespace {
// Checks the SGI reader and writer against outside tools, and against files built byte by byte
// where the exact layout matters. A shared helper fills the 512-byte header, and a second one adds
// the start and length tables of a one-line run-length file, whose packets then begin at offset
// 520. Hand-built cases append their data to these and state the expected pixels or error in full.
const MadeCase kMade[] = {
    {"netpbm RGB run-length", 3, 256, "pnmtosgi -rle", "sgitopnm", ZQ_RGB},
    {"netpbm RGB verbatim", 3, 256, "pnmtosgi -verbatim", "sgitopnm", ZQ_RGB},
    {"netpbm gray run-length", 1, 256, "pnmtosgi -rle", "sgitopnm", ZQ_GRAY},
    {"netpbm gray verbatim", 1, 4, "pnmtosgi -verbatim", "sgitopnm", ZQ_GRAY},
    {"netpbm 16-bit", 3, 256, "pamdepth 65535 | pnmtosgi -rle", "sgitopnm", ZQ_RGB},
    {"ImageMagick", 3, 256, "/usr/bin/convert ppm:- sgi:-", "sgitopnm", ZQ_RGB},
    {"ImageMagick with alpha", 3, 256, "/usr/bin/convert ppm:- -alpha set sgi:-", "sgitopnm",
     ZQ_RGB},
};

TEST(SgiRead, NetpbmAndImageMagickFilesReadToTheirPixels) {
  ASSERT_TRUE(judgePresent("/usr/bin/pnmtosgi"));
  checkMadeFiles(kMade, std::size(kMade), "sgi");
  // One run-length unit covers at most 127 values, so a line of 300 needs several.
  checkMadeFiles(kMade, std::size(kMade), "sgi", 300, 2);
  checkMadeFiles(kMade, std::size(kMade), "sgi", 1, 1);
}

TEST(SgiRead, SixteenBitSamplesMatchNetpbm) {
  TempDir dir;
  auto src = randomBytes(9 * 4 * 3 * 2, 3);
  // With a maximum of 65535 netpbm's samples take two bytes, high byte first, so the 216 random
  // bytes are 9 x 4 pixels of three samples.
  auto t = netpbmText(9, 4, 3, 65535, src);
  writeAll(dir.file("s.ppm"), std::vector<unsigned char>(t.begin(), t.end()));
  ASSERT_EQ(run("pnmtosgi -rle < " + dir.file("s.ppm") + " > " + dir.file("s.sgi")).status, 0);
  // SGI keeps whole planes, bottom line first. Packed, top-down pixels are asked for so that the
  // result has the order of the netpbm source.
  Picture p = readPicture(dir.file("s.sgi"), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_USHORT);
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.data_type, ZQ_USHORT);
  std::vector<unsigned char> msb;
  for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2) {
    std::uint16_t v;
    // The samples come in the machine's own byte order. They are copied out as numbers and split
    // by shifts, so 0x1234 gives 0x12, 0x34 on any host.
    std::memcpy(&v, &p.bytes[i], 2);
    msb.insert(msb.end(), {(unsigned char)(v >> 8), (unsigned char)(v & 0xFF)});
  }
  EXPECT_EQ(msb, src);
}

// The rows mix planes with packed pixels and both line orders, since the writer has to rearrange
// whatever is not already planes with the bottom line first.
const OurCase kOurs[] = {
    {"NONE", ZQ_RGB},
    {"RLE", ZQ_RGB},
    {"RLE", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN},
    {"NONE", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED},
    {"RLE", ZQ_RGB | ZQ_ALPHA | ZQ_PACKED},
    {"NONE", ZQ_GRAY},
    {"RLE", ZQ_GRAY | ZQ_TOPDOWN},
    {"RLE", ZQ_BINARY},
    {nullptr, ZQ_BINARY},
};

TEST(SgiWrite, NetpbmAndImageMagickReadOurFiles) {
  const std::string magick = std::string(kConvert) + " sgi:- ppm:-";
  for (auto [w, h] : {std::pair{13, 7}, {1, 1}, {300, 2}}) {
    checkOurFiles("SGI", "sgi", "sgitopnm", kOurs, std::size(kOurs), w, h);
    checkOurFiles("SGI", "sgi", magick, kOurs, std::size(kOurs), w, h);
  }
}

TEST(SgiWrite, RunLengthUnitsOfALine) {
  TempDir dir;
  unsigned char line[5] = {1, 2, 3, 3, 3};
  ASSERT_EQ(writePicture(dir.file("r.sgi"), {"SGI", "RLE", ZQ_GRAY, ZQ_BYTE}, 5, 1, line), 0);
  auto b = readAll(dir.file("r.sgi"));
  // 512 bytes of header, one start and one length entry of four bytes each, and six bytes of
  // packets.
  ASSERT_EQ(b.size(), 512u + 8 + 6);
  // 0x82 announces two literal values, 1 and 2; 0x03 repeats the next byte, 3, three times; 0 ends
  // the line.
  EXPECT_EQ(std::vector<unsigned char>(b.begin() + 520, b.end()),
            (std::vector<unsigned char>{0x82, 1, 2, 0x03, 3, 0}));
  // The length entry is big-endian at offsets 516 to 519, so its low byte is the last.
  EXPECT_EQ(b[519], 6); // the length table counts the terminating unit
  Picture p = readPicture(dir.file("r.sgi"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, std::vector<unsigned char>(line, line + 5));
}

std::vector<unsigned char> header(int storage, int bpc, int dimension, int x, int y, int z,
                                  std::uint32_t map_id) {
  std::vector<unsigned char> v;
  put16be(v, 474);
  v.push_back((unsigned char)storage);
  v.push_back((unsigned char)bpc);
  for (int f : {dimension, x, y, z})
    put16be(v, unsigned(f));
  // Twelve bytes are filled so far. The fields up to the colour map id at offset 104 stay zero,
  // and so does the rest of the header after it.
  v.resize(104, 0);
  put32be(v, map_id);
  v.resize(512, 0);
  return v;
}

TEST(SgiRead, DimensionsAndColourMapIds) {
  TempDir dir;
  // One dimension: a single line of x values.
  auto v = header(0, 1, 1, 3, 9, 1, 0);
  v.insert(v.end(), {1, 2, 3});
  writeAll(dir.file("a.sgi"), v);
  Picture p = readPicture(dir.file("a.sgi"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.height, 1);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{1, 2, 3}));
  // Dithered: index 255 is white, 7 is pure red.
  v = header(0, 1, 2, 2, 1, 1, 1);
  // Red lies in the low three bits, then three of green and two of blue: 7 sets the red bits
  // alone, and 255 sets all of them.
  v.insert(v.end(), {255, 7});
  writeAll(dir.file("d.sgi"), v);
  p = readPicture(dir.file("d.sgi"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.color_mode & 0xFF, ZQ_MAP);
  p = readRgb(dir.file("d.sgi"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{255, 255, 255, 255, 0, 0}));
  // Four channels: planar RGB with alpha, bottom line first.
  v = header(0, 1, 3, 1, 2, 4, 0);
  // One pixel wide and two high, so each plane is a bottom and a top value: red 1, 2, green 3, 4
  // and so on. The top pixel is therefore 2, 4, 6, 8.
  v.insert(v.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  writeAll(dir.file("f.sgi"), v);
  p = readPicture(dir.file("f.sgi"), ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{2, 4, 6, 8, 1, 3, 5, 7}));
}

// Start and length go into the tables unchecked, so a case can make them disagree with the data.
// An honest start is 520, counted from the beginning of the file.
std::vector<unsigned char> rleFile(int width, std::uint32_t start, std::uint32_t length,
                                   std::initializer_list<unsigned char> data) {
  auto v = header(1, 1, 2, width, 1, 1, 0);
  put32be(v, start);
  put32be(v, length);
  v.insert(v.end(), data);
  return v;
}

TEST(SgiHostile, EachBadFileGivesItsError) {
  // The run-length rows differ in small numbers: 0x83 brings three values to a line of two, 0x02
  // fills two pixels of four, and a length of 2 covers one of the four values that 0x84 announces.
  const HostileCase cases[] = {
      {"wrong magic", {0x01, 0xDB, 0, 1, 0, 0, 0, 0, 0, 0}, 103},
      {"cut magic", {0x01}, 103},
      {"storage 2", {0x01, 0xDA, 2, 1}, 105},
      {"three bytes a channel", header(0, 3, 2, 1, 1, 1, 0), 4,
       "bytes per channel neither 1 nor 2"},
      {"dimension 4", header(0, 1, 4, 1, 1, 1, 0), 4, "dimension"},
      {"two channels", header(0, 1, 3, 1, 1, 2, 0), 4, "channels of no known colour mode"},
      {"dithered with three channels", header(0, 1, 3, 1, 1, 3, 1), 4,
       "colour map id with more than one channel"},
      {"colour map id 3 with one channel", header(0, 1, 2, 1, 1, 1, 3), 4,
       "screen colour map without three channels"},
      {"colour map id 9", header(0, 1, 2, 1, 1, 1, 9), 4, "colour map id"},
      {"zero width", header(0, 1, 2, 0, 1, 1, 0), 4, "width or height zero"},
      {"short verbatim data", header(0, 1, 2, 4, 4, 1, 0), 2},
      {"tables missing", header(1, 1, 2, 4, 4, 1, 0), 2},
      {"packets beyond the width", rleFile(2, 520, 3, {0x83, 1, 2}), 2},
      {"line ends early", rleFile(4, 520, 3, {0x02, 9, 0}), 2},
      {"literal cut by the length", rleFile(4, 520, 2, {0x84, 1, 2, 3, 4, 0}), 2},
      {"length beyond the room", rleFile(2, 520, 4000, {0x02, 9, 0}), 2},
      {"start beyond the file", rleFile(2, 900000, 3, {0x02, 9, 0}), 2},
      {"odd length of 16-bit units",
       [] {
         // Units of 16-bit files take two bytes, so a length of 3 ends in the middle of one.
         auto v = header(1, 2, 2, 1, 1, 1, 0);
         put32be(v, 520);
         put32be(v, 3);
         v.insert(v.end(), {0, 1, 0, 9, 0, 0});
         return v;
       }(),
       2},
  };
  checkHostile(cases, std::size(cases), "sgi");
}
} // namespace
