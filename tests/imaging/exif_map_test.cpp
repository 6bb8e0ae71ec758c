/*
 * Tests the mapping between an attribute table and a JPEG Exif block in both directions. The
 * round-trip tests fill a table, build a block from it and read that block into a fresh table; the
 * tests at the end hand the reader fixed bytes instead, so a mistake shared by writer and reader
 * cannot cancel out there. Float-to-rational conversion and the tag table are tested on their own.
 * Each table is owned by a smart pointer, while a built block belongs to the caller, who releases
 * it with free.
 */
#include "imaging/formats/exif.h"
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_rational.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {
struct TableDeleter {
  void operator()(ZqAttribTable* t) const { zqAttribTableDestroy(t); }
};
using Table = std::unique_ptr<ZqAttribTable, TableDeleter>;

// Builds a block from one table and reads it into a fresh one.
Table roundTrip(const ZqAttribTable* in, std::size_t* size = nullptr) {
  std::size_t n = 0;
  unsigned char* block = zqJpegBuildExif(in, &n);
  Table out(zqAttribTableCreate(0));
  // A table without EXIF names yields no block; the read is then skipped and the caller gets an
  // empty table and size 0.
  if (block) zqJpegReadExif(block, n, out.get());
  std::free(block);
  if (size) *size = n;
  return out;
}

void setText(ZqAttribTable* t, const char* name, const char* text) {
  // The count includes the closing zero, so "kept" is stored as 5 bytes.
  zqAttribTableSet(t, name, ZQ_BYTE, int(std::strlen(text) + 1), text);
}
} // namespace

struct RationalCase {
  float value;
  std::int64_t numerator;
  std::uint32_t denominator;
};

class FloatToRational : public ::testing::TestWithParam<RationalCase> {};

TEST_P(FloatToRational, Converts) {
  // Starting values that no row expects, so an output the converter leaves unset fails the
  // comparison.
  std::int64_t n = -99;
  std::uint32_t d = 99;
  zqJpegFloatToRational(GetParam().value, &n, &d);
  EXPECT_EQ(n, GetParam().numerator);
  EXPECT_EQ(d, GetParam().denominator);
}

// The positive values below one become one over a whole number (0.25 gives 1/4), while 2.5 comes
// unreduced as 335544320 over 134217728. A whole negative keeps its sign, but -1.5 and NaN are
// expected as 0/1, and 1e20 stops at the largest signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToRational,
    ::testing::Values(RationalCase{72.0f, 72, 1}, RationalCase{0.5f, 1, 2},
                      RationalCase{2.5f, 5LL << 26, 1u << 27}, RationalCase{-1.5f, 0, 1},
                      RationalCase{-2.0f, -2, 1}, RationalCase{0.25f, 1, 4},
                      RationalCase{std::numeric_limits<float>::quiet_NaN(), 0, 1},
                      RationalCase{1e20f, 2147483647, 1}));

TEST(FloatToRational, FractionsKeepTheirValue) {
  for (float v : {72.9f, 0.004f, 3.14159f, 1000.1f}) {
    std::int64_t n;
    std::uint32_t d;
    zqJpegFloatToRational(v, &n, &d);
    // The tolerance grows with the value: about 0.001 for 1000.1, about 0.000001 for 0.004.
    EXPECT_NEAR(double(n) / double(d), v, 1e-6 * (1 + v)) << v;
  }
}

TEST(ExifTagTable, RowsHaveNamesUntilTheEnd) {
  int tag = -1;
  const char* first = zqExifTagTableEntry(0, &tag);
  ASSERT_NE(first, nullptr);
  EXPECT_GE(tag, 0);
  // Counted outside the loop because i ends with it; after the loop rows is the index of the first
  // missing entry, which the end check below asks for.
  int rows = 0;
  bool seen_make = false;
  for (int i = 0; const char* name = zqExifTagTableEntry(i, &tag); ++i, ++rows)
    if (std::strcmp(name, "Make") == 0) {
      seen_make = true;
      EXPECT_EQ(tag, 0x010F);
    }
  EXPECT_TRUE(seen_make);
  EXPECT_GT(rows, 100);
  EXPECT_EQ(zqExifTagTableEntry(rows, &tag), nullptr);
  EXPECT_EQ(zqExifTagTableEntry(-1, &tag), nullptr);
}

TEST(ExifMap, EveryWrittenFormatReadsBackWithItsType) {
  Table in(zqAttribTableCreate(0));
  setText(in.get(), "Make", "A maker with a long name");
  setText(in.get(), "ResolutionUnit", "DPC");
  float res[1] = {300.0f};
  zqAttribTableSet(in.get(), "XResolution", ZQ_FLOAT, 1, res);
  unsigned short orientation = 6;
  zqAttribTableSet(in.get(), "Orientation", ZQ_USHORT, 1, &orientation);
  int width = 4000;
  zqAttribTableSet(in.get(), "PixelXDimension", ZQ_INT, 1, &width);
  // A negative fraction must come back with its sign, although the conversion table above expects
  // 0/1 for -1.5; a change to the converter has to keep both.
  float bias = -0.5f;
  zqAttribTableSet(in.get(), "ExposureBiasValue", ZQ_FLOAT, 1, &bias);
  float exposure = 0.01f;
  zqAttribTableSet(in.get(), "ExposureTime", ZQ_FLOAT, 1, &exposure);
  setText(in.get(), "DateTime", "2026:12:15 10:00:00");
  setText(in.get(), "Description", "not an EXIF name");

  Table out = roundTrip(in.get());
  EXPECT_STREQ(zqAttribTableGetText(out.get(), "Make"), "A maker with a long name");
  EXPECT_STREQ(zqAttribTableGetText(out.get(), "ResolutionUnit"), "DPC");
  EXPECT_STREQ(zqAttribTableGetText(out.get(), "DateTime"), "2026:12:15 10:00:00");
  float v = 0;
  ASSERT_TRUE(zqAttribTableGetFloat(out.get(), "XResolution", &v));
  EXPECT_EQ(v, 300.0f);
  ASSERT_TRUE(zqAttribTableGetFloat(out.get(), "ExposureBiasValue", &v));
  EXPECT_FLOAT_EQ(v, -0.5f);
  ASSERT_TRUE(zqAttribTableGetFloat(out.get(), "ExposureTime", &v));
  EXPECT_NEAR(v, 0.01f, 1e-7);
  auto* o = static_cast<const unsigned short*>(
      zqAttribTableGetTyped(out.get(), "Orientation", ZQ_USHORT, 1, nullptr));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(*o, 6);
  int w = 0;
  ASSERT_TRUE(zqAttribTableGetInt(out.get(), "PixelXDimension", &w));
  EXPECT_EQ(w, 4000);
  EXPECT_EQ(zqAttribTableGet(out.get(), "Description", nullptr, nullptr), nullptr);
}

TEST(ExifMap, AttributesOfTheWrongTypeAreNotWritten) {
  Table in(zqAttribTableCreate(0));
  int as_int = 300;
  zqAttribTableSet(in.get(), "XResolution", ZQ_INT, 1, &as_int); // wants a float
  setText(in.get(), "Orientation", "6");                         // wants a short
  zqAttribTableSet(in.get(), "Model", ZQ_FLOAT, 1, nullptr);     // wants bytes
  // One valid attribute makes sure a block is built at all; without it the three null checks would
  // pass on an empty table.
  setText(in.get(), "Make", "kept");
  Table out = roundTrip(in.get());
  EXPECT_EQ(zqAttribTableGet(out.get(), "XResolution", nullptr, nullptr), nullptr);
  EXPECT_EQ(zqAttribTableGet(out.get(), "Orientation", nullptr, nullptr), nullptr);
  EXPECT_EQ(zqAttribTableGet(out.get(), "Model", nullptr, nullptr), nullptr);
  EXPECT_STREQ(zqAttribTableGetText(out.get(), "Make"), "kept");
}

TEST(ExifMap, NoExifNamesNoBlockAndAnyOtherUnitIsThree) {
  Table empty(zqAttribTableCreate(0));
  setText(empty.get(), "Description", "x");
  std::size_t size = 99;
  unsigned char* block = zqJpegBuildExif(empty.get(), &size);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0u);

  Table in(zqAttribTableCreate(0));
  setText(in.get(), "ResolutionUnit", "furlongs");
  Table out = roundTrip(in.get());
  EXPECT_STREQ(zqAttribTableGetText(out.get(), "ResolutionUnit"), "DPC");
}

TEST(ExifMap, ShortNumericAttributesAreNotOverRead) {
  // ReferenceBlackWhite holds six rationals; an attribute of two fills two.
  Table in(zqAttribTableCreate(0));
  float two[2] = {1.0f, 2.0f};
  // The array ends after two floats, so a writer that took the tag's full six values would run
  // past the attribute's data.
  zqAttribTableSet(in.get(), "ReferenceBlackWhite", ZQ_FLOAT, 2, two);
  Table out = roundTrip(in.get());
  int count = 0;
  auto* v = static_cast<const float*>(
      zqAttribTableGetTyped(out.get(), "ReferenceBlackWhite", ZQ_FLOAT, 2, &count));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
}

TEST(ExifMap, NonExifBlocksAddNothing) {
  Table t(zqAttribTableCreate(0));
  // The size passed on is sizeof, which counts past the zero inside the literal; strlen would stop
  // there and drop the rest.
  const char xmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
  zqJpegReadExif(reinterpret_cast<const unsigned char*>(xmp), sizeof xmp, t.get());
  // A correct Exif prefix with three bytes after it, too few for the 8-byte TIFF header.
  const unsigned char junk[] = {'E', 'x', 'i', 'f', 0, 0, 1, 2, 3};
  zqJpegReadExif(junk, sizeof junk, t.get());
  zqJpegReadExif(nullptr, 0, t.get());
  EXPECT_EQ(t->data.entry_count, 0);
}

class ExifResolutionUnit : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(ExifResolutionUnit, OnlyInchesAndCentimetresSetTheUnit) {
  // IFD 0 holding ResolutionUnit alone, little endian.
  unsigned char block[] = {'E', 'x',  'i',  'f', 0,
                           0,   'I',  'I',  42,  0,
                           8,   0,    0,    0,   1,
                           0,   0x28, 0x01, 3,   0,
                           1,   0,    0,    0,   (unsigned char)GetParam().first,
                           0,   0,    0,    0,   0,
                           0,   0};
  Table t(zqAttribTableCreate(0));
  // A value set beforehand shows the difference between a unit that is ignored (1 and 7 leave
  // JFIF) and one that is read (2 and 3 replace it).
  setText(t.get(), "ResolutionUnit", "JFIF");
  zqJpegReadExif(block, sizeof block, t.get());
  EXPECT_STREQ(zqAttribTableGetText(t.get(), "ResolutionUnit"), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExifResolutionUnit,
                         ::testing::Values(std::make_pair(1, "JFIF"), std::make_pair(2, "DPI"),
                                           std::make_pair(3, "DPC"), std::make_pair(7, "JFIF")));

// Offsets count from the first M. The resolution's value lies at 38: 8 bytes of TIFF header, 2 of
// entry count, two entries of 12, 4 of link to the next IFD. Read in the wrong byte order, the
// entry count of 2 would already be 512.
TEST(ExifMap, MotorolaBlocksAreReadInTheirOwnOrder) {
  // Big-endian IFD 0: ImageWidth LONG 4000 and XResolution RATIONAL 300/2.
  const unsigned char block[] = {'E',  'x',  'i',  'f',  0,    0, 'M', 'M', 0,    42, 0, 0, 0,
                                 8,    0,    2,    0x01, 0x00, 0, 4,   0,   0,    0,  1, 0, 0,
                                 0x0F, 0xA0, 0x01, 0x1A, 0,    5, 0,   0,   0,    1,  0, 0, 0,
                                 38,   0,    0,    0,    0,    0, 0,   1,   0x2C, 0,  0, 0, 2};
  Table t(zqAttribTableCreate(0));
  zqJpegReadExif(block, sizeof block, t.get());
  int width = 0;
  ASSERT_TRUE(zqAttribTableGetInt(t.get(), "ImageWidth", &width));
  EXPECT_EQ(width, 4000);
  float x = 0;
  ASSERT_TRUE(zqAttribTableGetFloat(t.get(), "XResolution", &x));
  EXPECT_EQ(x, 150.0f);
}
