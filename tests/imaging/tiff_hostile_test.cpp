// TIFF files built tag by tag: photometrics, sample layouts and tags the
// tools do not make, and a table of hostile files with the error each
// gives, under the sanitizers.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "hostile_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using imaging_test::kRefused;
using imaging_test::Outcome;
using imaging_test::TempDir;

namespace {
using Bytes = std::vector<unsigned char>;

// One directory entry as a test states it. The number of values becomes the entry's count, and a
// RATIONAL is given by its numerator alone, because buildTiff writes 1 below it. Tag, type and
// values are not checked against each other, which lets the hostile cases pair them freely.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;                // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
  std::vector<std::uint32_t> values; // ASCII: the bytes
};

// BYTE and ASCII share the last branch with types this builder does not know, so an unknown type
// is laid out as single bytes.
int typeSize(int type) {
  return type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
}

// Appends the low `size` bytes of v, lowest first, to match the 'II' byte order of the header:
// 0x1234 with size 2 gives 34 12. The size must stay at 4 or below, since a shift by 32 or more is
// undefined. RATIONALs keep to this because they are written as two halves.
void put(Bytes& b, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i)
    b.push_back((unsigned char)(v >> (8 * i)));
}

// One directory with one strip holding `data`; StripOffsets and
// StripByteCounts are added unless `no_strips`.
Bytes buildTiff(std::vector<Entry> entries, const Bytes& data, bool no_strips = false,
                std::uint32_t strip_offset = 0) {
  if (!no_strips) {
    // The 0 only holds the place. The strip's position depends on the number of entries and on the
    // long values, so it is filled in when the directory is written.
    entries.push_back({273, 4, {0}});
    entries.push_back({279, 4, {std::uint32_t(data.size())}});
  }
  // TIFF wants the entries in rising tag order, and callers append theirs freely. std::sort gives
  // equal tags no fixed order, which is why `with` replaces a tag instead of adding a second one.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // A directory is a two-byte count, 12 bytes an entry and the four-byte offset of the next
  // directory. The seven tags of basic() and the two strip tags give 2 + 108 + 4 = 114, so the
  // long values start at 8 + 114 = 122.
  std::size_t ifd_size = 2 + 12 * entries.size() + 4;
  std::size_t extra_at = 8 + ifd_size;
  Bytes extra;
  for (const Entry& e : entries)
    if (e.values.size() * std::size_t(typeSize(e.type)) * (e.type == 5 ? 1 : 1) > 4) {
      for (std::uint32_t v : e.values) {
        if (e.type == 5) {
          put(extra, v, 4);
          put(extra, 1, 4);
        } else {
          put(extra, v, typeSize(e.type));
        }
      }
      // Each value block is padded to an even length. The header and the directory have even
      // lengths too, so each block, and the strip data after them, starts at an even offset.
      if (extra.size() % 2) extra.push_back(0);
    }
  std::size_t data_at = extra_at + extra.size();
  put(b, std::uint32_t(entries.size()), 2);
  std::size_t extra_pos = extra_at;
  for (const Entry& e : entries) {
    put(b, e.tag, 2);
    put(b, e.type, 2);
    put(b, std::uint32_t(e.values.size()), 4);
    std::size_t bytes = e.values.size() * std::size_t(typeSize(e.type));
    // A nonzero strip_offset replaces the true position, which lets a case point outside the file
    // while the byte count stays right. With no_strips the branch is skipped, and a 273 entry from
    // the caller would be written like any other tag.
    if (e.tag == 273 && !no_strips) {
      put(b, strip_offset ? strip_offset : std::uint32_t(data_at), 4);
    } else if (bytes <= 4) {
      // Values of up to four bytes sit in the entry itself, at the start of the field with zeros
      // behind: one SHORT of 1 becomes 01 00 00 00.
      Bytes inline_value;
      for (std::uint32_t v : e.values)
        put(inline_value, v, typeSize(e.type));
      inline_value.resize(4, 0);
      b.insert(b.end(), inline_value.begin(), inline_value.end());
    } else {
      put(b, std::uint32_t(extra_pos), 4);
      // This must advance exactly as the first loop filled `extra`, with the same order, the same
      // limit of four bytes and the same padding. Three SHORTs move it by 6, a text of 9 bytes by
      // 10. If the loops differed, later entries would point into their neighbours' values.
      extra_pos += bytes + (bytes % 2);
    }
  }
  // A next-directory offset of 0 ends the chain, so the file has one image.
  put(b, 0, 4);
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The length is passed because the texts hold zero bytes inside and at the end, where strlen would
// stop. Going through unsigned char keeps bytes above 127 from turning into huge 32-bit values.
std::vector<std::uint32_t> ascii(const char* s, std::size_t n) {
  return std::vector<std::uint32_t>(reinterpret_cast<const unsigned char*>(s),
                                    reinterpret_cast<const unsigned char*>(s) + n);
}

// The usual tags of a w x h picture.
std::vector<Entry> basic(std::uint32_t w, std::uint32_t h, int photometric, int bits, int samples) {
  std::vector<std::uint32_t> bps;
  bps.assign(std::size_t(samples), std::uint32_t(bits));
  // Rows per strip equals the height, so the single strip holds the whole picture. Compression is
  // 1, stored as is. No orientation or plane tag is given, so TIFF's defaults hold, first row on
  // top and samples interleaved, which is why the tests expect ZQ_TOPDOWN and, for several
  // samples, ZQ_PACKED.
  return {{256, 4, {w}},
          {257, 4, {h}},
          {258, 3, bps},
          {259, 3, {1}},
          {262, 3, {std::uint32_t(photometric)}},
          {277, 3, {std::uint32_t(samples)}},
          {278, 4, {h}}};
}

class TiffBuilt : public ::testing::Test {
protected:
  TempDir dir_;
};

// Lets an outside tool confirm the builder, so that a refusal in the later tests can be put down
// to the tag a case changes and not to the layout of the file. The output is searched as well as
// the status, with stderr joined to it.
TEST_F(TiffBuilt, BuilderMakesFilesTiffinfoAccepts) {
  ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/tiffinfo"));
  std::string name = dir_.file("b.tif");
  imaging_test::writeAll(name, buildTiff(basic(3, 2, 1, 8, 1), Bytes{1, 2, 3, 4, 5, 6}));
  auto r = imaging_test::run("/usr/bin/tiffinfo " + name + " 2>&1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
}

TEST_F(TiffBuilt, LabAStarAndBStarReadUnsigned) {
  // L 50, a* -1, b* 0 (signed in the file).
  Outcome o = imaging_test::readBytes(dir_, buildTiff(basic(1, 1, 8, 8, 3), Bytes{50, 0xFF, 0x00}),
                                      "f.tif");
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.mode, ZQ_LAB | ZQ_PACKED | ZQ_TOPDOWN);
  // The two signed bytes move up by 128: 0xFF is -1 and becomes 127, 0 becomes 128. L is unsigned
  // in the file and stays 50.
  EXPECT_EQ(o.pixels, (Bytes{50, 127, 128}));
}

TEST_F(TiffBuilt, MinIsWhiteBilevelReadsBlackAsZero) {
  // Bits 1 0 1 1: in min-is-white, 1 is black.
  Outcome o = imaging_test::readBytes(dir_, buildTiff(basic(4, 1, 0, 1, 1), Bytes{0xB0}), "f.tif");
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.mode, ZQ_BINARY | ZQ_TOPDOWN);
  // 0xB0 is 1011 0000. The four pixels are the high bits, the low four just fill the byte, and
  // each pixel is inverted and delivered as a byte of its own.
  EXPECT_EQ(o.pixels, (Bytes{0, 1, 0, 0}));
}

TEST_F(TiffBuilt, ExtraSamples) {
  auto rgba = basic(2, 1, 2, 8, 4);
  rgba.push_back({338, 3, {1}});
  Outcome o = imaging_test::readBytes(
      dir_, buildTiff(rgba, Bytes{1, 2, 3, 4, 5, 6, 7, 8}), "f.tif", [](ZqFile* f) {
        int count = 0;
        const auto* info = static_cast<const unsigned short*>(
            zqAttribTableGetTyped(f->attributes, "ExtraSampleInfo", ZQ_USHORT, 1, &count));
        // An ASSERT inside the lambda returns from the lambda alone, so the checks on the outcome
        // below still run after it fails.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info[0], 1);
      });
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.mode, ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_EQ(o.pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  // Two extra samples are dropped.
  auto two = basic(2, 1, 2, 8, 5);
  two.push_back({338, 3, {0, 0}});
  o = imaging_test::readBytes(dir_, buildTiff(two, Bytes{1, 2, 3, 9, 9, 4, 5, 6, 9, 9}), "f.tif");
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.mode, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_EQ(o.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
  // A fourth sample without an ExtraSamples tag: libtiff declares it an
  // extra sample of unspecified kind, delivered as alpha.
  o = imaging_test::readBytes(dir_, buildTiff(basic(2, 1, 2, 8, 4), Bytes{1, 2, 3, 9, 4, 5, 6, 9}),
                              "f.tif");
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.mode, ZQ_RGB | ZQ_ALPHA | ZQ_PACKED | ZQ_TOPDOWN);
  EXPECT_EQ(o.pixels, (Bytes{1, 2, 3, 9, 4, 5, 6, 9}));
}

TEST_F(TiffBuilt, SignedAndComplexSamples) {
  auto s8 = basic(3, 1, 1, 8, 1);
  s8.push_back({339, 3, {2}});
  Outcome o = imaging_test::readBytes(dir_, buildTiff(s8, Bytes{0x80, 0x00, 0x7F}), "f.tif");
  ASSERT_EQ(o.data, 0);
  // Signed bytes are moved up by 128 into the unsigned range: -128 becomes 0, 0 becomes 128 and
  // 127 becomes 255.
  EXPECT_EQ(o.pixels, (Bytes{0, 128, 255}));

  // Complex 16-bit integers become float pairs.
  auto c16 = basic(2, 1, 1, 32, 1);
  // Sample format 5 is a complex integer, and its 32 bits are two 16-bit halves. The four numbers
  // below are thus two pixels, 3 - 4i and 100 + 0i, which come back as two floats each, 16 bytes
  // in all.
  c16.push_back({339, 3, {5}});
  Bytes raw;
  for (std::int16_t v : {std::int16_t(3), std::int16_t(-4), std::int16_t(100), std::int16_t(0)})
    put(raw, std::uint16_t(v), 2);
  o = imaging_test::readBytes(dir_, buildTiff(c16, raw), "f.tif");
  ASSERT_EQ(o.data, 0);
  EXPECT_EQ(o.type, ZQ_CFLOAT);
  ASSERT_EQ(o.pixels.size(), 16u);
  float values[4];
  std::memcpy(values, o.pixels.data(), 16);
  EXPECT_EQ(values[0], 3.0f);
  EXPECT_EQ(values[1], -4.0f);
  EXPECT_EQ(values[2], 100.0f);
  EXPECT_EQ(values[3], 0.0f);
}

// Unsigned 32-bit samples are taken as 24-bit ones moved by the middle of
// that span: 0x800000 is subtracted modulo 2^32. Signed 32-bit samples are
// the library's own.
TEST_F(TiffBuilt, ThirtyTwoBitSamplesUnsignedAndSigned) {
  const std::uint32_t stored[] = {0, 1, 0x01010101u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  Bytes raw;
  for (std::uint32_t v : stored)
    put(raw, v, 4);
  // The bytes agree with the integer shifted right by 16 and held to 0..255. Unsigned 0x01010101
  // less 0x800000 is 0x00810101, which gives 0x81 = 129. The same bits read as signed give 0x0101
  // = 257, held to 255. Negative integers give 0, which is why unsigned 0xFFFFFFFF, now
  // 0xFF7FFFFF, ends as 0.
  struct Row {
    const char* what;
    int format;
    std::vector<std::int32_t> ints;
    Bytes bytes;
  } rows[] = {
      {"unsigned",
       1,
       {-0x800000, -0x7FFFFF, 0x00810101, 0x7F7FFFFF, std::int32_t(0x7F800000),
        std::int32_t(0xFF7FFFFFu)},
       {0, 0, 129, 255, 255, 0}},
      {"signed",
       2,
       {0, 1, 0x01010101, 0x7FFFFFFF, std::int32_t(0x80000000u), -1},
       {0, 0, 255, 255, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto e = basic(6, 1, 1, 32, 1);
    e.push_back({339, 3, {std::uint32_t(r.format)}});
    const Bytes file = buildTiff(e, raw);
    Outcome o = imaging_test::readBytes(dir_, file, "f.tif");
    ASSERT_EQ(o.data, 0);
    EXPECT_EQ(o.type, ZQ_INT);
    ASSERT_EQ(o.pixels.size(), 24u);
    std::vector<std::int32_t> ints(6);
    std::memcpy(ints.data(), o.pixels.data(), 24);
    EXPECT_EQ(ints, r.ints);
    o = imaging_test::readBytes(dir_, file, "f.tif", imaging_test::noInspection,
                                ZQ_GRAY | ZQ_TOPDOWN);
    ASSERT_EQ(o.data, 0);
    EXPECT_EQ(o.pixels, r.bytes);
  }
}

TEST_F(TiffBuilt, InkNamesAndTransferFunctionWithinTheirCounts) {
  auto cmyk = basic(1, 1, 5, 8, 4);
  cmyk.push_back({333, 2, ascii("C\0M\0Y\0K\0", 8)});
  cmyk.push_back({334, 3, {9}}); // more inks than names
  Outcome o =
      imaging_test::readBytes(dir_, buildTiff(cmyk, Bytes{1, 2, 3, 4}), "f.tif", [](ZqFile* f) {
        int count = 0;
        const void* inks = zqAttribTableGetTyped(f->attributes, "InkNames", ZQ_BYTE, 1, &count);
        // A reader may leave the attribute out and still pass. If it is there, it has to stay
        // within the tag's 8 bytes and end with a zero, though the ink count of 9 promises more
        // names than the four stored.
        if (inks) {
          EXPECT_LE(count, 8);
          EXPECT_EQ(static_cast<const char*>(inks)[count - 1], 0);
        }
      });
  EXPECT_EQ(o.data, 0);

  auto gray = basic(2, 1, 1, 8, 1);
  std::vector<std::uint32_t> table(256);
  // Multiplying by 257 spreads 0..255 evenly over 16 bits, ending at 255 * 257 = 65535, the value
  // checked at the end of the table.
  for (int i = 0; i < 256; ++i)
    table[std::size_t(i)] = std::uint32_t(i * 257);
  gray.push_back({301, 3, table});
  o = imaging_test::readBytes(dir_, buildTiff(gray, Bytes{7, 8}), "f.tif", [](ZqFile* f) {
    int count = 0;
    const auto* t = static_cast<const unsigned short*>(
        zqAttribTableGetTyped(f->attributes, "TransferFunction0", ZQ_USHORT, 256, &count));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(t[255], 65535);
  });
  EXPECT_EQ(o.data, 0);
  // A table shorter than 2^bits is not taken.
  gray.back().values.resize(10);
  o = imaging_test::readBytes(dir_, buildTiff(gray, Bytes{7, 8}), "f.tif", [](ZqFile* f) {
    EXPECT_EQ(zqAttribTableGet(f->attributes, "TransferFunction0", nullptr, nullptr), nullptr);
  });
  EXPECT_EQ(o.data, 0);
}

// A TIFF colour map is three tables, red, green and blue, of 2^bits values each: 768 for 8 bits
// and 196608 for 16. One value fills them, as the cases that use this are rejected before a colour
// matters.
std::vector<Entry> withColorMap(std::vector<Entry> e, int bits) {
  e.push_back({320, 3, std::vector<std::uint32_t>(3u << bits, 0x8000)});
  return e;
}

std::vector<Entry> without(std::vector<Entry> e, std::uint16_t tag) {
  e.erase(std::remove_if(e.begin(), e.end(), [tag](const Entry& x) { return x.tag == tag; }),
          e.end());
  return e;
}

// Replaces the tag if it is there and adds it otherwise, so the directory does not end up with two
// entries for it.
std::vector<Entry> with(std::vector<Entry> e, Entry extra) {
  e = without(e, extra.tag);
  e.push_back(extra);
  return e;
}

TEST_F(TiffBuilt, HostileFilesGiveTheirErrors) {
  Bytes six(6, 9);
  auto gray = basic(3, 2, 1, 8, 1);
  Bytes header_only = {'I', 'I', 42, 0};
  // The offset reads 0x0FFFFFFF in a file of 8 bytes.
  Bytes bad_offset = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x0F};
  // Version 43 marks BigTIFF. The 8 after it is the size of its offsets, and the eight zeros are
  // the offset of the first directory, so there is none.
  Bytes not_tiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The three codes are for opening, reading the image info and reading the data, and -1 fills the
  // stages after the first failure. Damaged strips pass the first two, since nothing is decoded
  // until the data is asked for. The G4 strip 0xC0 is a good file among the bad: its two leading 1
  // bits each code one line equal to the white line above.
  const imaging_test::StagedCase cases[] = {
      {"header cut short", header_only, kRefused, -1, -1},
      {"directory beyond the end", bad_offset, kRefused, -1, -1},
      {"BigTIFF header without directory", not_tiff, kRefused, -1, -1},
      {"no width", buildTiff(without(gray, 256), six), kRefused, -1, -1},
      {"no photometric", buildTiff(without(gray, 262), six), 0, ZQ_ERR_FORMAT, -1},
      {"photometric 99", buildTiff(with(gray, {262, 3, {99}}), six), 0, ZQ_ERR_DATA, -1,
       "photometric"},
      {"16-bit palette", buildTiff(withColorMap(basic(3, 2, 3, 16, 1), 16), Bytes(12, 0)), 0,
       ZQ_ERR_DATA, -1, "palette of several samples or more than 8 bits"},
      {"palette of three samples", buildTiff(withColorMap(basic(3, 2, 3, 8, 3), 8), Bytes(18, 0)),
       0, ZQ_ERR_DATA, -1, "palette of several samples or more than 8 bits"},
      {"12-bit samples", buildTiff(basic(3, 2, 1, 12, 1), Bytes(9, 0)), 0, ZQ_ERR_DATA, -1,
       "sample format and bits of no known data type"},
      {"RGB with one sample", buildTiff(basic(3, 2, 2, 8, 1), six), 0, ZQ_ERR_DATA, -1,
       "fewer samples than the colour mode"},
      {"sample format 9", buildTiff(with(gray, {339, 3, {9}}), six), kRefused, -1, -1},
      {"LZMA compression", buildTiff(with(gray, {259, 3, {34925}}), six), ZQ_ERR_COMPRESSION, -1,
       -1},
      {"old-style JPEG", buildTiff(with(gray, {259, 3, {6}}), six), ZQ_ERR_COMPRESSION, -1, -1},
      {"compression 12345", buildTiff(with(gray, {259, 3, {12345}}), six), ZQ_ERR_COMPRESSION, -1,
       -1},
      {"strip beyond the end", buildTiff(gray, six, false, 100000), 0, 0, ZQ_ERR_ACCESS},
      {"strip shorter than the picture", buildTiff(gray, Bytes(2, 9)), 0, 0, ZQ_ERR_ACCESS},
      {"no strips", buildTiff(gray, six, true), kRefused, -1, -1},
      {"picture beyond the size limit", buildTiff(basic(100000, 100000, 1, 8, 1), six), 0,
       ZQ_ERR_DATA, -1, "image beyond the size limit"},
      {"tiles of width 0", buildTiff(with(with(gray, {322, 4, {0}}), {323, 4, {16}}), six, true),
       kRefused, -1, -1},
      {"G4 strip of two white lines", buildTiff(with(basic(8, 2, 0, 1, 1), {259, 3, {4}}), {0xC0}),
       0, 0, 0},
      {"G4 strip of a bad code word",
       buildTiff(with(basic(8, 2, 0, 1, 1), {259, 3, {4}}), Bytes{0x00, 0x00, 0x00, 0x00}), 0, 0,
       ZQ_ERR_ACCESS},
      {"LZW garbage",
       buildTiff(with(gray, {259, 3, {5}}), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0, 0,
       ZQ_ERR_ACCESS},
  };
  imaging_test::checkStaged(dir_, cases, std::size(cases), "tif");
}

TEST_F(TiffBuilt, MutatedFilesNeverReadOutOfBounds) {
  auto e = basic(9, 7, 2, 8, 3);
  e.push_back({259, 3, {32773}});
  e.push_back({270, 2, ascii("mutations\0", 10)});
  e.push_back({282, 5, {72}});
  e.push_back({283, 5, {72}});
  Bytes packed;
  for (int row = 0; row < 7; ++row) {
    packed.push_back(26); // a literal run of 27 bytes
    for (int i = 0; i < 27; ++i)
      packed.push_back((unsigned char)(row * 27 + i));
  }
  Bytes base = buildTiff(e, packed);
  // The unchanged file has to read without error first, otherwise the rounds below would do no
  // more than repeat one early refusal.
  ASSERT_EQ(imaging_test::readBytes(dir_, base, "f.tif").data, 0);
  // The generator is fixed and starts from a constant, so a failing round number leads back to the
  // same bytes on the next run.
  std::uint32_t seed = 777;
  for (int round = 0; round < 400; ++round) {
    Bytes b = base;
    for (int k = 0; k < 1 + round % 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Positions start at 4, which keeps the byte order mark and the version intact so that the
      // damage lands beyond the first check. Position and value are taken from different bits of
      // the seed.
      b[4 + (seed >> 8) % (b.size() - 4)] = (unsigned char)(seed >> 2);
    }
    // In rounds 0, 9, 18 and so on the file also loses its tail, by less than half its length, so
    // the header and part of the file remain.
    if (round % 9 == 0) b.resize(b.size() - (seed >> 5) % (b.size() / 2));
    Outcome o = imaging_test::readBytes(dir_, b, "f.tif");
    // -1 is accepted as a stage that was not reached. The codes only show that the reader gave up
    // in an orderly way; an access out of bounds is for the sanitizers to report.
    for (int code : {o.open, o.info, o.data})
      EXPECT_TRUE(code == -1 || code == 0 || code == 2 || code == 3 || code == 4 || code == 5)
          << code;
    EXPECT_TRUE(imaging_test::refusalSaysWhy(o)) << "round " << round;
  }
}
} // namespace
