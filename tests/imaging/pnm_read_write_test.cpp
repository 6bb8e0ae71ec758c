// PNM: files made by netpbm read to the pixels netpbm decodes, our files
// read back by netpbm and ImageMagick, and the edge cases of the format.
#include "pnm_judges.h"

#include "imaging/zq_attrib.h"

#include <cstring>

using namespace imaging_test;

namespace {
// Checks the PNM reader and writer through the file interface, in two styles. Table-driven tests
// push random pictures through shell pipelines and compare our bytes with what outside programs
// decode; the remaining tests use small hand-written files whose exact pixels, text or error codes
// are known. Both sides are brought to one form before comparing: rows top-down, 16-bit samples
// most significant byte first, bitmap samples 0 or 255. Each test works in its own TempDir and
// reuses file names between rounds, so a round has to write its file before reading it. The width
// of 13 is no multiple of 8, so a raw bitmap row takes 2 bytes with 3 bits left over.
constexpr int W = 13, H = 7;

// Shifts give the same bytes on any host: 0x0102 becomes 01 02, the order in which Netpbm::bytes
// keeps 16-bit samples.
std::vector<unsigned char> toMsb16(const std::vector<std::uint16_t>& v) {
  std::vector<unsigned char> out;
  for (auto x : v)
    out.insert(out.end(), {(unsigned char)(x >> 8), (unsigned char)(x & 0xFF)});
  return out;
}

// Goes through memcpy because a byte buffer need not be aligned for 16-bit access. The length must
// be even, as the whole of it is copied into size / 2 samples.
std::vector<unsigned char> ushortBytesMsb(const std::vector<unsigned char>& native) {
  std::vector<std::uint16_t> v(native.size() / 2);
  std::memcpy(v.data(), native.data(), native.size());
  return toMsb16(v);
}

// One row of the read table. Both pipelines are spliced into a shell command and take their input
// from standard input, so "cat" serves as the make step that changes nothing.
struct ReadCase {
  const char* name;
  int channels;      // of the source image
  const char* make;  // netpbm pipeline from src.pnm to the file read
  const char* judge; // netpbm pipeline from the file to raw P5/P6 (maximum kept)
  int expect_space;
  int expect_type;
};

// Where the reader rescales samples, the judge has to rescale as well: a maximum of 15 is compared
// at 255 and a maximum of 1000 at 65535. Bitmaps are turned into graymaps first, because
// parseNetpbm accepts only P5 and P6.
const ReadCase kReadCases[] = {
    {"raw pixmap", 3, "cat", "pamtopnm", ZQ_RGB, ZQ_BYTE},
    {"plain pixmap", 3, "pnmtoplainpnm", "pamtopnm", ZQ_RGB, ZQ_BYTE},
    {"raw graymap", 1, "cat", "pamtopnm", ZQ_GRAY, ZQ_BYTE},
    {"plain graymap", 1, "pnmtoplainpnm", "pamtopnm", ZQ_GRAY, ZQ_BYTE},
    {"raw 16-bit pixmap", 3, "pamdepth 65535", "pamtopnm", ZQ_RGB, ZQ_USHORT},
    {"plain 16-bit graymap", 1, "pamdepth 1000 | pnmtoplainpnm", "pamdepth 65535", ZQ_GRAY,
     ZQ_USHORT},
    {"raw pixmap, maximum 15", 3, "pamdepth 15", "pamdepth 255", ZQ_RGB, ZQ_BYTE},
    {"raw bitmap", 1, "pgmtopbm -threshold", "pbmtopgm 1 1 | pamdepth 255", ZQ_BINARY, ZQ_BYTE},
    {"plain bitmap", 1, "pgmtopbm -threshold | pnmtoplainpnm", "pbmtopgm 1 1 | pamdepth 255",
     ZQ_BINARY, ZQ_BYTE},
};

TEST(PnmRead, FilesMadeByNetpbmReadToNetpbmPixels) {
  // Asserted up front, so a machine without netpbm fails here with a clear cause instead of in
  // every row.
  ASSERT_TRUE(judgePresent("/usr/bin/pamtopnm"));
  TempDir dir;
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.name);
    auto src = randomBytes(std::size_t(W) * H * c.channels, 7);
    writeAll(dir.file("src.pnm"), [&] {
      auto t = netpbmText(W, H, c.channels, 255, src);
      return std::vector<unsigned char>(t.begin(), t.end());
    }());
    std::string file = dir.file("made.pnm");
    ASSERT_EQ(run("cat " + dir.file("src.pnm") + " | " + c.make + " > " + file).status, 0);
    Netpbm judged;
    ASSERT_TRUE(judgeNetpbm("cat " + file + " | " + c.judge, &judged));

    // With no layout given, readPicture keeps the file's own, so the colour space and data type
    // checked below are the reader's choice.
    Picture p = readPicture(file);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.width, W);
    EXPECT_EQ(p.height, H);
    // The low byte holds the colour space; flags such as ZQ_TOPDOWN lie above it and are tested
    // separately.
    EXPECT_EQ(p.color_mode & 0xFF, c.expect_space);
    EXPECT_TRUE(p.color_mode & ZQ_TOPDOWN);
    EXPECT_EQ(p.data_type, c.expect_type);
    std::vector<unsigned char> ours = p.bytes;
    // 16-bit samples arrive in host order, while the judge's stay as stored.
    if (c.expect_type == ZQ_USHORT) ours = ushortBytesMsb(p.bytes);
    if (c.expect_space == ZQ_BINARY)
      for (auto& v : ours)
        v = v ? 255 : 0;
    EXPECT_EQ(ours, judged.bytes);
  }
}

// One row of the write table. The digit is the second character of the file: 1 to 3 for text, 4 to
// 6 for raw, each in the order bitmap, gray, RGB. The row with a null compression shows that raw
// is the default.
struct WriteCase {
  const char* compression;
  int space;
  int type;
  char digit;
};

const WriteCase kWriteCases[] = {
    {"NONE", ZQ_RGB, ZQ_BYTE, '6'},    {"ASCII", ZQ_RGB, ZQ_BYTE, '3'},
    {"NONE", ZQ_GRAY, ZQ_BYTE, '5'},   {"ASCII", ZQ_GRAY, ZQ_BYTE, '2'},
    {"NONE", ZQ_RGB, ZQ_USHORT, '6'},  {"ASCII", ZQ_GRAY, ZQ_USHORT, '2'},
    {"NONE", ZQ_BINARY, ZQ_BYTE, '4'}, {"ASCII", ZQ_BINARY, ZQ_BYTE, '1'},
    {nullptr, ZQ_GRAY, ZQ_BYTE, '5'},
};

TEST(PnmWrite, NetpbmReadsOurFilesToThePixelsWritten) {
  TempDir dir;
  for (const auto& c : kWriteCases) {
    SCOPED_TRACE(std::string(c.compression ? c.compression : "(none)") + " " + char(c.digit));
    int channels = c.space == ZQ_RGB ? 3 : 1;
    // Packed and top-down is the order of a PNM raster, so the buffer can be compared with the
    // judge's output without rearranging it.
    int mode = c.space | (c.space == ZQ_RGB ? ZQ_PACKED : 0) | ZQ_TOPDOWN;
    std::size_t n = std::size_t(W) * H * channels;
    std::vector<unsigned char> data;
    std::vector<unsigned char> expect;
    if (c.type == ZQ_USHORT) {
      std::vector<std::uint16_t> v(n);
      std::mt19937 rng(3);
      for (auto& x : v)
        x = std::uint16_t(rng());
      data.resize(n * 2);
      std::memcpy(data.data(), v.data(), n * 2);
      // The writer gets host-order samples, but the expectation is in file order.
      expect = toMsb16(v);
    } else {
      // Two levels yield just 0 and 1, the bitmap sample values.
      data = randomBytes(n, 11, c.space == ZQ_BINARY ? 2 : 256);
      expect = data;
      if (c.space == ZQ_BINARY)
        for (auto& v : expect)
          v = v ? 255 : 0;
    }
    std::string file = dir.file("ours.pnm");
    ASSERT_EQ(writePicture(file, {"PNM", c.compression, mode, c.type}, W, H, data.data()), 0);
    auto bytes = readAll(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[1], c.digit);
    std::string judge =
        c.space == ZQ_BINARY ? "pbmtopgm 1 1 < " + file + " | pamdepth 255" : "pamtopnm < " + file;
    Netpbm judged;
    ASSERT_TRUE(judgeNetpbm(judge, &judged));
    EXPECT_EQ(judged.width, W);
    EXPECT_EQ(judged.max_value, c.type == ZQ_USHORT ? 65535 : 255);
    EXPECT_EQ(judged.bytes, expect);
    // ImageMagick agrees on the 8-bit files.
    if (c.type == ZQ_BYTE) {
      // The rgb: and gray: outputs carry no header, so all of the output is pixels.
      RunResult im = run(std::string(kConvert) + " " + file +
                         (channels == 3 ? " -depth 8 rgb:-" : " -depth 8 gray:-"));
      EXPECT_EQ(im.status, 0);
      EXPECT_EQ(std::vector<unsigned char>(im.output.begin(), im.output.end()), expect);
    }
  }
}

// In the text a 1 is black, while in memory black is 0: "1 0" reads as {0, 1} and is written as "1
// 0" again.
TEST(PnmRead, TextBitmapHasOneForBlackBothWays) {
  TempDir dir;
  writeAll(dir.file("a.pbm"), {'P', '1', '\n', '2', ' ', '1', '\n', '1', ' ', '0', '\n'});
  Picture p = readPicture(dir.file("a.pbm"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.color_mode & 0xFF, ZQ_BINARY);
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{0, 1}));
  ASSERT_EQ(writePicture(dir.file("b.pbm"), {"PNM", "ASCII", ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE}, 2, 1,
                         p.bytes.data()),
            0);
  auto text = readAll(dir.file("b.pbm"));
  EXPECT_EQ(std::string(text.begin(), text.end()), "P1\n2\n1\n1 0 \n");
}

TEST(PnmRead, CommentBecomesTheDescriptionAndIsWrittenBack) {
  TempDir dir;
  std::string text = "P5\n# hello\n2 1\n255\nAB";
  writeAll(dir.file("c.pgm"), std::vector<unsigned char>(text.begin(), text.end()));
  int err;
  ZqFile* f = zqFileOpen(dir.file("c.pgm").c_str(), &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  const char* d = zqAttribTableGetText(f->attributes, "Description");
  ASSERT_NE(d, nullptr);
  // The text keeps everything after the '#', including the space and the line end, so writing it
  // back needs no separator of its own.
  EXPECT_STREQ(d, " hello\n");
  unsigned char px[2];
  EXPECT_EQ(zqFileReadImageData(f, px, 0, -1), 0);
  EXPECT_EQ(px[0], 'A');
  ZqFile* g = zqFileNew(dir.file("d.pgm").c_str(), "PNM", &err);
  ASSERT_NE(g, nullptr);
  // The count includes the terminating null. The text came from f's attribute table, so f stays
  // open until g is finished.
  zqFileSetAttribute(g, "Description", ZQ_BYTE, int(std::strlen(d)) + 1, d);
  EXPECT_EQ(zqFileWriteImageInfo(g, 2, 1, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE), 0);
  EXPECT_EQ(zqFileWriteImageData(g, px), 0);
  zqFileClose(g);
  zqFileClose(f);
  auto out = readAll(dir.file("d.pgm"));
  EXPECT_EQ(std::string(out.begin(), out.end()), "P5\n# hello\n2\n1\n255\nAB");
}

// The second header starts right after the last raster byte of the first image. Its maximum of
// 65535 means two bytes per sample, so four bytes make up 1 x 2 pixels.
TEST(PnmRead, TwoConcatenatedGraymapsAreTwoImages) {
  TempDir dir;
  std::string text = "P5\n2 1\n255\nAB"
                     "P5\n1 2\n65535\n\x01\x02\x03\x04";
  writeAll(dir.file("two.pgm"), std::vector<unsigned char>(text.begin(), text.end()));
  int err;
  ZqFile* f = zqFileOpen(dir.file("two.pgm").c_str(), &err);
  ASSERT_NE(f, nullptr);
  int w, h, m, t;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &m, &t), 0);
  unsigned char first[2];
  ASSERT_EQ(zqFileReadImageData(f, first, 0, -1), 0);
  EXPECT_EQ(f->image_count, 2);
  ASSERT_EQ(zqFileReadImageInfo(f, 1, &w, &h, &m, &t), 0);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(t, ZQ_USHORT);
  std::uint16_t second[2];
  ASSERT_EQ(zqFileReadImageData(f, second, 0, -1), 0);
  // Most significant byte first.
  EXPECT_EQ(second[0], 0x0102);
  EXPECT_EQ(second[1], 0x0304);
  zqFileClose(f);
}

// Samples are scaled by 65535 / 1000 and rounded: 500 gives 32767.5 and so 32768, where truncation
// would give 32767.
TEST(PnmRead, PlainGraymapOfMaximum1000IsScaledTo16Bits) {
  TempDir dir;
  std::string text = "P2\n3 1\n1000\n0 500 1000\n";
  writeAll(dir.file("g.pgm"), std::vector<unsigned char>(text.begin(), text.end()));
  Picture p = readPicture(dir.file("g.pgm"));
  ASSERT_EQ(p.error, 0);
  ASSERT_EQ(p.data_type, ZQ_USHORT);
  std::uint16_t v[3];
  std::memcpy(v, p.bytes.data(), 6);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 32768);
  EXPECT_EQ(v[2], 65535);
}

// Error 4 answers a colour space or data type the format lacks, 5 a compression it lacks.
// writePicture ignores the result of setting the compression, so the 5 has to come from a later
// write call.
TEST(PnmWrite, RefusesWhatThePnmCannotHold) {
  TempDir dir;
  unsigned char px[12] = {};
  struct Case {
    WriteSettings settings;
    int error;
  } cases[] = {
      {{"PNM", nullptr, ZQ_MAP, ZQ_BYTE}, 4},
      {{"PNM", nullptr, ZQ_CMYK | ZQ_PACKED, ZQ_BYTE}, 4},
      {{"PNM", nullptr, ZQ_GRAY, ZQ_FLOAT}, 4},
      {{"PNM", "RLE", ZQ_GRAY, ZQ_BYTE}, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(writePicture(dir.file("r.pnm"), c.settings, 1, 1, px), c.error);
}

TEST(PnmHostile, EachBadFileGivesItsError) {
  // By readPicture's convention 100 + 3 is a failed open with error 3; smaller codes come after a
  // successful open. The short raster has 2 of its 6 bytes, and the short bitmap has 1 of 4, since
  // 9 pixels take 2 bytes a row.
  const HostileCase cases[] = {
      {"one byte", bytesOf("P"), 100 + 3},
      {"unknown digit", bytesOf("P7\n1 1\n255\n"), 100 + 3},
      {"header on the magic line", bytesOf("P5 2 1 255\nAB"), 2},
      {"zero width", bytesOf("P5\n0 5\n255\n"), 4, "size or maximum out of range"},
      {"negative-looking width", bytesOf("P5\n-3 5\n255\n"), 2},
      {"eleven digits", bytesOf("P5\n12345678901 1\n255\n"), 2},
      {"too large", bytesOf("P6\n70000 70000\n255\n"), 4, "image beyond the size limit"},
      {"maximum zero", bytesOf("P5\n1 1\n0\n"), 4, "size or maximum out of range"},
      {"maximum beyond 16 bits", bytesOf("P5\n1 1\n70000\n"), 4, "size or maximum out of range"},
      {"short raster", bytesOf("P5\n3 2\n255\nab"), 2},
      {"missing text sample", bytesOf("P2\n2 1\n255\n1"), 2},
      {"short bitmap", bytesOf("P4\n9 2\n\xff"), 2},
      {"cut header", bytesOf("P5\n3"), 2},
  };
  checkHostile(cases, std::size(cases), "pnm");
}

// The 905 characters past the limit must still be skipped up to the line end, or the size after
// them would not be found and reading the image info would fail.
TEST(PnmHostile, LongCommentIsCutAt4095Characters) {
  TempDir dir;
  std::string text = "P5\n#" + std::string(5000, 'x') + "\n1 1\n255\nA";
  writeAll(dir.file("l.pgm"), std::vector<unsigned char>(text.begin(), text.end()));
  int err;
  ZqFile* f = zqFileOpen(dir.file("l.pgm").c_str(), &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  const char* d = zqAttribTableGetText(f->attributes, "Description");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::strlen(d), 4095u);
  zqFileClose(f);
}
} // namespace
