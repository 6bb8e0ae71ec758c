/*
 * Tests the line transfer between a file's one-line buffer and the caller's image, along with the
 * colour, size and layout helpers it relies on. Most transfer tests fill a bare record with the
 * two layouts, have its line buffer allocated, place samples on one side, transfer one line and
 * compare the other side. Fields such as the bit packing or the type switch steer the transfer and
 * are set by hand. The round trip test links writing, counting, stepping and reading for many
 * layout pairs, while the table-driven suites cover single conversions.
 */
#include "imaging/zq.h"
#include "imaging/zq_colorconv.h"
#include "imaging/zq_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {
// A bare file record, as a format's data loop sees it.
struct Record {
  // The braces zero all fields, so the bit packing and type switch are off and the line buffer is
  // null until a test changes them.
  ZqFile f{};
  Record(int width, int height, int file_mode, int file_type, int user_mode, int user_type,
         bool writing) {
    f.width = width;
    f.height = height;
    f.file_color_mode = file_mode;
    f.file_data_type = file_type;
    f.user_color_mode = user_mode;
    f.user_data_type = user_type;
    f.is_new = writing ? 1 : 0;
    // The default palette is a gray ramp in which index i gives the colour (i, i, i).
    f.palette_count = 256;
    for (int i = 0; i < 256; ++i)
      f.palette[i] = zqColorEncode(i, i, i);
  }
  // The record owns the line buffer. Tests that skip init leave it null, which free accepts.
  ~Record() { std::free(f.line_buffer); }
  // This must run before anything touches line_buffer. A failed ASSERT returns only from this
  // helper, so the calling test would still go on.
  void init() { ASSERT_EQ(zqFileLineBufferInit(&f), 0); }
  // Nothing here compares the count with the buffer's capacity, so the list must fit the line the
  // record was set up for.
  void setLine(std::initializer_list<int> bytes) {
    int i = 0;
    for (int b : bytes)
      f.line_buffer[i++] = (unsigned char)b;
  }
};

// Copies the values in the machine's own byte order, which is how the line buffer holds wide
// samples.
template <typename T> std::vector<unsigned char> asBytes(std::initializer_list<T> values) {
  std::vector<unsigned char> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}
} // namespace

TEST(LineRead, BottomUpFileIntoTopDownBufferLandsInTheLastLine) {
  Record r(2, 3, ZQ_GRAY, ZQ_BYTE, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, false);
  r.init();
  r.setLine({10, 20});
  std::vector<unsigned char> data(6, 0);
  zqFileLineBufferRead(&r.f, data.data(), 0, 0);
  EXPECT_EQ(data, (std::vector<unsigned char>{0, 0, 0, 0, 10, 20}));
}

TEST(LineRead, PackedRgbIntoRgbaKeepsTheCallersAlpha) {
  Record r(2, 1, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, ZQ_BYTE, false);
  r.init();
  r.setLine({1, 2, 3, 4, 5, 6});
  // The filler 77 stands for alpha the caller already had; it must survive because the file has no
  // alpha to give.
  std::vector<unsigned char> data(8, 77);
  zqFileLineBufferRead(&r.f, data.data(), 0, 0);
  EXPECT_EQ(data, (std::vector<unsigned char>{1, 2, 3, 77, 4, 5, 6, 77}));
}

// A planar file needs one transfer for each line of each plane: 3 * 5 = 15 without alpha and 4 * 5
// = 20 with it. A packed file moves all components together, so 5 are enough.
TEST(LineCount, PlanarAlphaPlaneCountsOnlyWhenTheCallerHasAlpha) {
  Record without(4, 5, ZQ_RGB | ZQ_ALPHA, ZQ_BYTE, ZQ_RGB, ZQ_BYTE, false);
  EXPECT_EQ(zqFileLineBufferCount(&without.f), 15);
  Record with(4, 5, ZQ_RGB | ZQ_ALPHA, ZQ_BYTE, ZQ_RGB | ZQ_ALPHA, ZQ_BYTE, false);
  EXPECT_EQ(zqFileLineBufferCount(&with.f), 20);
  Record packed(4, 5, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, ZQ_RGB, ZQ_BYTE, false);
  EXPECT_EQ(zqFileLineBufferCount(&packed.f), 5);
  int line = 4, plane = 0;
  zqFileLineBufferInc(&without.f, &line, &plane);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(plane, 1);
}

// A positive packed_bits is the number of bits per sample, packed from the high bit down. With -4
// each byte holds one level from 0 to 15, and 0 means plain bytes.
struct UnpackCase {
  const char* label;
  int space;
  int packed_bits;
  int width;
  std::vector<int> line;
  std::vector<int> expected;
};

class LineUnpack : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(LineUnpack, ExpandsInPlace) {
  const UnpackCase& c = GetParam();
  Record r(c.width, 1, c.space, ZQ_BYTE, c.space, ZQ_BYTE, false);
  // The buffer is set up while packed_bits is still 0, so the record describes one byte per
  // sample. The expanded line needs that much room, since it replaces the packed bytes in the same
  // buffer.
  r.init();
  for (std::size_t i = 0; i < c.line.size(); ++i)
    r.f.line_buffer[i] = (unsigned char)c.line[i];
  r.f.packed_bits = c.packed_bits;
  std::vector<unsigned char> data(std::size_t(c.width), 0);
  zqFileLineBufferRead(&r.f, data.data(), 0, 0);
  std::vector<int> got(data.begin(), data.end());
  EXPECT_EQ(got, c.expected);
}

// Gray levels are stretched to the full byte range: 0x1F splits into 1 and 15, and times 17 they
// give 17 and 255; 0x1B splits into 0, 1, 2, 3, and times 85 they give 0 to 255. Map samples are
// palette indices and keep their value. The nine-sample case crosses into a second byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineUnpack,
    ::testing::Values(
        UnpackCase{"gray4", ZQ_GRAY, 4, 2, {0x1F}, {17, 255}},
        UnpackCase{"bits1", ZQ_MAP, 1, 3, {0xA0}, {1, 0, 1}},
        UnpackCase{"bits2_gray", ZQ_GRAY, 2, 4, {0x1B}, {0, 85, 170, 255}},
        UnpackCase{"bits2_map", ZQ_MAP, 2, 5, {0x1B, 0xC0}, {0, 1, 2, 3, 3}},
        UnpackCase{"gray_levels_one_per_byte", ZQ_GRAY, -4, 3, {0, 1, 15}, {0, 17, 255}},
        UnpackCase{"binary_normalised", ZQ_BINARY, 0, 3, {0, 7, 255}, {0, 1, 1}},
        UnpackCase{"bits1_nine", ZQ_BINARY, 1, 9, {0xFF, 0x80}, {1, 1, 1, 1, 1, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineWrite, BinaryOneBitPacking) {
  Record r(4, 1, ZQ_BINARY, ZQ_BYTE, ZQ_BINARY, ZQ_BYTE, true);
  r.init();
  r.f.packed_bits = 1;
  unsigned char data[4] = {1, 0, 0, 1};
  zqFileLineBufferWrite(&r.f, data, 0, 0);
  // The first pixel goes to the highest bit, so 1, 0, 0, 1 becomes 1001 followed by four zero
  // bits, which is 0x90.
  EXPECT_EQ(r.f.line_buffer[0], 0x90);
}

TEST(LineWrite, NonzeroBecomes255ForOtherPackings) {
  Record r(3, 1, ZQ_GRAY, ZQ_BYTE, ZQ_GRAY, ZQ_BYTE, true);
  r.init();
  // With -1 each sample keeps a byte of its own, and only zero or nonzero matters.
  r.f.packed_bits = -1;
  unsigned char data[3] = {0, 1, 200};
  zqFileLineBufferWrite(&r.f, data, 0, 0);
  EXPECT_EQ(r.f.line_buffer[0], 0);
  EXPECT_EQ(r.f.line_buffer[1], 255);
  EXPECT_EQ(r.f.line_buffer[2], 255);
  EXPECT_EQ(data[1], 1); // the caller's image is untouched
}

TEST(LineWrite, PackedCallerIntoPlanarFileIsOnePlanePerTransfer) {
  Record r(2, 1, ZQ_RGB, ZQ_BYTE, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, true);
  r.init();
  unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  // The last argument picks plane 1, so the second component of each packed pixel is gathered: 2
  // from the first and 5 from the second.
  zqFileLineBufferWrite(&r.f, data, 0, 1);
  EXPECT_EQ(r.f.line_buffer[0], 2);
  EXPECT_EQ(r.f.line_buffer[1], 5);
}

// The line holds raw sample bytes of the given type, and the length of expected sets the image
// width. A cfloat sample takes two floats, so its four floats make two pixels.
struct ToByteCase {
  const char* label;
  int type;
  std::vector<unsigned char> line;
  std::vector<int> expected;
};

class LineToByte : public ::testing::TestWithParam<ToByteCase> {};

TEST_P(LineToByte, SamplesBecomeBytes) {
  const ToByteCase& c = GetParam();
  int width = int(c.expected.size());
  Record r(width, 1, ZQ_GRAY, c.type, ZQ_GRAY, ZQ_BYTE, false);
  r.init();
  std::memcpy(r.f.line_buffer, c.line.data(), c.line.size());
  ASSERT_EQ(zqFileCheckConversion(&r.f), 1);
  // The filler 99 is not among the expected values, so a sample that was not written shows up.
  std::vector<unsigned char> data(std::size_t(width), 99);
  zqFileLineBufferRead(&r.f, data.data(), 0, 0);
  EXPECT_EQ(std::vector<int>(data.begin(), data.end()), c.expected);
}

// A ushort gives its high byte, so 65534 becomes 255 and 32768 becomes 128. An int is clamped to 0
// through 16777215 and divided by 65536, which turns 8388608 into 128. Floats are clamped to 0
// through 1 before scaling. A cfloat counts by its magnitude: 0.3 and 0.4 give 0.5, hence 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineToByte,
    ::testing::Values(
        ToByteCase{"ushort",
                   ZQ_USHORT,
                   asBytes<unsigned short>({256, 65534, 0, 65535, 32768}),
                   {1, 255, 0, 255, 128}},
        ToByteCase{
            "float", ZQ_FLOAT, asBytes<float>({0.5f, 1.2f, -0.1f, 0.999f}), {128, 255, 0, 255}},
        ToByteCase{"int", ZQ_INT, asBytes<int>({-5, 16777215, 8388608, 65536}), {0, 255, 128, 1}},
        ToByteCase{"cfloat", ZQ_CFLOAT, asBytes<float>({0.3f, 0.4f, 2.0f, 0.0f}), {128, 255}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineSwitch, SignedSamplesAreShiftedAndDoublesNarrowed) {
  Record bytes(3, 1, ZQ_GRAY, ZQ_BYTE, ZQ_GRAY, ZQ_BYTE, false);
  bytes.init();
  bytes.setLine({0x80, 0x00, 0x7F}); // -128, 0, 127
  // For bytes the switch marks signed samples. Reading adds 128 to move -128 through 127 onto 0
  // through 255.
  bytes.f.type_switch = 1;
  unsigned char out[3];
  zqFileLineBufferRead(&bytes.f, out, 0, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 128);
  EXPECT_EQ(out[2], 255);

  Record ints(2, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_INT, false);
  ints.f.type_switch = 1;
  ints.init();
  int signed_values[2] = {8388608, 0};
  std::memcpy(ints.f.line_buffer, signed_values, sizeof signed_values);
  int got[2];
  zqFileLineBufferRead(&ints.f, got, 0, 0);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], -8388608);

  Record doubles(3, 1, ZQ_GRAY, ZQ_FLOAT, ZQ_GRAY, ZQ_FLOAT, false);
  // For float samples the switch means the file holds doubles. It has to be set before init,
  // because the line then needs 3 * 8 = 24 bytes instead of 12.
  doubles.f.type_switch = 1;
  doubles.init();
  ASSERT_GE(doubles.f.line_capacity, 24);
  // These values are exact in both float and double, so narrowing loses nothing and plain equality
  // is enough.
  double d[3] = {0.25, -1.5, 3.0};
  std::memcpy(doubles.f.line_buffer, d, sizeof d);
  float fl[3];
  zqFileLineBufferRead(&doubles.f, fl, 0, 0);
  EXPECT_EQ(fl[0], 0.25f);
  EXPECT_EQ(fl[1], -1.5f);
  EXPECT_EQ(fl[2], 3.0f);
}

// 32-bit samples with the type switch: reading subtracts 0x800000 and
// writing adds it, modulo 2^32, at every edge of the 32 bits; read into
// bytes, the result is taken as a 24-bit sample.
TEST(LineSwitch, IntSamplesMoveByTheMiddleOfTwentyFourBitsBothWays) {
  // For 0x01010101, subtracting 0x00800000 leaves 0x00810101, whose top byte of 24 bits is 0x81,
  // or 129. Results below zero become byte 0, and results above 0xFFFFFF become 255, as the rows
  // at both ends show.
  struct Row {
    std::uint32_t stored;
    std::int32_t read;
    unsigned char as_byte;
  } rows[] = {
      {0x00000000u, -0x800000, 0},
      {0x00000001u, -0x7FFFFF, 0},
      {0x00800000u, 0, 0},
      {0x01010101u, 0x00810101, 129},
      {0x7FFFFFFFu, 0x7F7FFFFF, 255},
      {0x80000000u, std::int32_t(0x7F800000), 255},
      {0xFFFFFFFFu, std::int32_t(0xFF7FFFFFu), 0},
  };
  const int n = int(std::size(rows));
  // The first two records read the same stored samples, one as ints and one through the further
  // step to bytes. The third turns the first one's result back into file samples.
  Record as_int(n, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_INT, false);
  Record as_byte(n, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_BYTE, false);
  Record writing(n, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_INT, true);
  for (Record* r : {&as_int, &as_byte, &writing}) {
    r->f.type_switch = 1;
    r->init();
  }
  std::vector<std::uint32_t> stored;
  for (const Row& r : rows)
    stored.push_back(r.stored);
  std::memcpy(as_int.f.line_buffer, stored.data(), stored.size() * 4);
  std::memcpy(as_byte.f.line_buffer, stored.data(), stored.size() * 4);
  std::vector<std::int32_t> ints(stored.size());
  std::vector<unsigned char> bytes(stored.size());
  zqFileLineBufferRead(&as_int.f, ints.data(), 0, 0);
  zqFileLineBufferRead(&as_byte.f, bytes.data(), 0, 0);
  // Writing what was read gives the stored samples back.
  zqFileLineBufferWrite(&writing.f, ints.data(), 0, 0);
  std::vector<std::uint32_t> written(stored.size());
  std::memcpy(written.data(), writing.f.line_buffer, written.size() * 4);
  for (int i = 0; i < n; ++i) {
    // Adds the stored sample to any failure message, since the loop index alone would not tell
    // which row failed.
    SCOPED_TRACE(rows[i].stored);
    EXPECT_EQ(ints[std::size_t(i)], rows[i].read);
    EXPECT_EQ(bytes[std::size_t(i)], rows[i].as_byte);
    EXPECT_EQ(written[std::size_t(i)], rows[i].stored);
  }
  // And the other way round: the caller's samples, written and read again.
  const std::int32_t callers[] = {0, 1, 0x7FFFFFFF, std::int32_t(0x80000000u), -1};
  // The sums wrap as unsigned 32-bit values: -1 is 0xFFFFFFFF, and adding 0x00800000 leaves
  // 0x007FFFFF. The largest int passes into the upper half and becomes 0x807FFFFF.
  const std::uint32_t expected[] = {0x00800000u, 0x00800001u, 0x807FFFFFu, 0x80800000u,
                                    0x007FFFFFu};
  Record out(5, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_INT, true),
      back(5, 1, ZQ_GRAY, ZQ_INT, ZQ_GRAY, ZQ_INT, false);
  for (Record* r : {&out, &back}) {
    r->f.type_switch = 1;
    r->init();
  }
  zqFileLineBufferWrite(&out.f, callers, 0, 0);
  std::uint32_t file_values[5];
  std::memcpy(file_values, out.f.line_buffer, sizeof file_values);
  // What was written becomes the input of the reading record, so the second half undoes the first.
  std::memcpy(back.f.line_buffer, file_values, sizeof file_values);
  std::int32_t again[5];
  zqFileLineBufferRead(&back.f, again, 0, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(file_values[i], expected[i]) << callers[i];
    EXPECT_EQ(again[i], callers[i]);
  }
}

TEST(LineSwitch, WritingWidensFloatsToDoublesInPlace) {
  Record r(3, 1, ZQ_GRAY, ZQ_FLOAT, ZQ_GRAY, ZQ_FLOAT, true);
  // Set before init so that the buffer has room for three doubles; the widened line takes twice
  // the bytes of the caller's floats.
  r.f.type_switch = 1;
  r.init();
  float in[3] = {0.5f, 2.0f, -4.0f};
  zqFileLineBufferWrite(&r.f, in, 0, 0);
  double d[3];
  std::memcpy(d, r.f.line_buffer, sizeof d);
  EXPECT_EQ(d[0], 0.5);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[2], -4.0);
}

TEST(LineConvert, OneComponentFilesFillAllOfAnRgbBuffer) {
  Record gray(2, 1, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, false);
  gray.init();
  gray.setLine({9, 200});
  ASSERT_EQ(zqFileCheckConversion(&gray.f), 1);
  std::vector<unsigned char> rgb(6, 0);
  zqFileLineBufferRead(&gray.f, rgb.data(), 0, 0);
  // Each gray level is repeated in all three components of its pixel.
  EXPECT_EQ(rgb, (std::vector<unsigned char>{9, 9, 9, 200, 200, 200}));

  Record map(2, 1, ZQ_MAP, ZQ_BYTE, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, false);
  map.init();
  // Two entries replace the start of the ramp. Index 1 comes first in the line, so its colour
  // 0xA0B0C0 leads the result.
  map.f.palette[0] = 0x102030;
  map.f.palette[1] = 0xA0B0C0;
  map.f.palette_count = 2;
  map.setLine({1, 0});
  zqFileLineBufferRead(&map.f, rgb.data(), 0, 0);
  EXPECT_EQ(rgb, (std::vector<unsigned char>{0xA0, 0xB0, 0xC0, 0x10, 0x20, 0x30}));

  // Here the caller's buffer is planar, and a single transfer must fill the line in all three
  // planes. The levels 65535 and 256 become 255 and 1, repeated once per plane.
  Record planar(2, 1, ZQ_GRAY, ZQ_USHORT, ZQ_RGB, ZQ_BYTE, false);
  planar.init();
  unsigned short levels[2] = {65535, 256};
  std::memcpy(planar.f.line_buffer, levels, sizeof levels);
  zqFileLineBufferRead(&planar.f, rgb.data(), 0, 0);
  EXPECT_EQ(rgb, (std::vector<unsigned char>{255, 1, 255, 1, 255, 1}));
}

TEST(LineConvert, PackedCmykAndYcbcrBytesBecomeRgbWithAlpha) {
  Record r(2, 1, ZQ_CMYK | ZQ_PACKED | ZQ_ALPHA, ZQ_BYTE, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, ZQ_BYTE,
           false);
  r.init();
  // Each file pixel takes five bytes, with alpha last. Full cyan in the second pixel removes red
  // only, and its alpha 22 moves from the fifth byte to the fourth.
  r.setLine({0, 0, 0, 0, 11, 255, 0, 0, 0, 22});
  std::vector<unsigned char> out(8, 0);
  zqFileLineBufferRead(&r.f, out.data(), 0, 0);
  EXPECT_EQ(out, (std::vector<unsigned char>{255, 255, 255, 11, 0, 255, 255, 22}));

  // The colour space and the sample type change in the same transfer. With both chroma samples at
  // the midpoint 32768 there is no colour shift, so luma alone gives the gray 128.
  Record y(1, 1, ZQ_YCBCR | ZQ_PACKED, ZQ_USHORT, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, false);
  y.init();
  unsigned short ycc[3] = {32768, 32768, 32768};
  std::memcpy(y.f.line_buffer, ycc, sizeof ycc);
  unsigned char rgb[3];
  zqFileLineBufferRead(&y.f, rgb, 0, 0);
  EXPECT_EQ(rgb[0], 128);
  EXPECT_EQ(rgb[1], 128);
  EXPECT_EQ(rgb[2], 128);
}

// The expected value is 1 for a conversion the transfer supports and 0 for one it refuses.
struct CheckCase {
  const char* label;
  int file_mode, file_type, user_mode, user_type;
  bool writing;
  int expected;
};

class LineCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LineCheck, Conversion) {
  const CheckCase& c = GetParam();
  // No init is needed, as the check is made on the record's layouts and types before a line buffer
  // exists.
  Record r(1, 1, c.file_mode, c.file_type, c.user_mode, c.user_type, c.writing);
  EXPECT_EQ(zqFileCheckConversion(&r.f), c.expected);
}

// Writing may change line order, packing and alpha, but not colour space or sample type. Reading
// may also narrow samples to bytes and turn a packed CMYK file into RGB bytes. The refused reads
// include a wider target type, a planar file with a change of space, RGB into gray, and a change
// of space that keeps ushort samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCheck,
    ::testing::Values(
        CheckCase{"same_but_order", ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, ZQ_RGB | ZQ_PACKED,
                  ZQ_BYTE, true, 1},
        CheckCase{"planar_file_no_space_change", ZQ_CMYK, ZQ_BYTE, ZQ_RGB, ZQ_BYTE, false, 0},
        CheckCase{"write_rgb_into_gray", ZQ_GRAY, ZQ_BYTE, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, true, 0},
        CheckCase{"write_type_change", ZQ_GRAY, ZQ_USHORT, ZQ_GRAY, ZQ_BYTE, true, 0},
        CheckCase{"write_packing_and_alpha", ZQ_RGB | ZQ_PACKED, ZQ_BYTE, ZQ_RGB | ZQ_ALPHA,
                  ZQ_BYTE, true, 1},
        CheckCase{"read_to_byte", ZQ_GRAY, ZQ_FLOAT, ZQ_GRAY, ZQ_BYTE, false, 1},
        CheckCase{"read_to_wider", ZQ_GRAY, ZQ_BYTE, ZQ_GRAY, ZQ_USHORT, false, 0},
        CheckCase{"read_cmyk_to_rgb", ZQ_CMYK | ZQ_PACKED, ZQ_BYTE, ZQ_RGB | ZQ_PACKED, ZQ_BYTE,
                  false, 1},
        CheckCase{"read_rgb_to_gray_undefined", ZQ_RGB | ZQ_PACKED, ZQ_BYTE, ZQ_GRAY, ZQ_BYTE,
                  false, 0},
        CheckCase{"read_cfloat_colour_undefined", ZQ_YCBCR | ZQ_PACKED, ZQ_CFLOAT, ZQ_RGB, ZQ_BYTE,
                  false, 0},
        CheckCase{"read_same_type_space_change_undefined", ZQ_CMYK | ZQ_PACKED, ZQ_USHORT,
                  ZQ_RGB | ZQ_PACKED, ZQ_USHORT, false, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Every layout the line transfer allows for writing goes to the file and
// back unchanged, in the components both layouts hold.
TEST(LineRoundTrip, EveryAllowedLayoutPairReturnsTheCallersImage) {
  const int spaces[] = {ZQ_RGB,   ZQ_MAP, ZQ_GRAY, ZQ_BINARY, ZQ_CMYK,
                        ZQ_YCBCR, ZQ_LAB, ZQ_LUV,  ZQ_XYZ};
  const int flag_sets[] = {0,
                           ZQ_PACKED,
                           ZQ_ALPHA,
                           ZQ_PACKED | ZQ_ALPHA,
                           ZQ_TOPDOWN,
                           ZQ_TOPDOWN | ZQ_PACKED,
                           ZQ_TOPDOWN | ZQ_ALPHA,
                           ZQ_TOPDOWN | ZQ_PACKED | ZQ_ALPHA};
  const int width = 5, height = 3;
  // The fixed seed gives the same images in each run, so a failing pair can be repeated.
  std::mt19937 rng(7);
  int pairs = 0;
  for (int space : spaces)
    for (int type = ZQ_BYTE; type <= ZQ_CFLOAT; ++type) {
      // Skips pairs such as MAP with ushort samples, which the library does not accept.
      if (!zqColorModeIsValid(space, type)) continue;
      for (int uf : flag_sets)
        for (int ff : flag_sets) {
          int um = space | uf, fm = space | ff;
          Record w(width, height, fm, type, um, type, true);
          ASSERT_EQ(zqFileCheckConversion(&w.f), 1);
          w.init();
          std::size_t size = std::size_t(zqImageDataSize(width, height, um, type));
          std::vector<unsigned char> image(size);
          for (auto& b : image)
            b = (unsigned char)rng();
          // Random bytes are fine as map indices, but reading BINARY turns nonzero values into 1,
          // so values above 1 would not come back as they were.
          if (space == ZQ_BINARY || space == ZQ_MAP) {
            // Byte-only spaces; keep BINARY values 0 or 1 as a caller would.
            if (space == ZQ_BINARY)
              for (auto& b : image)
                b &= 1;
          }
          // The count depends on both layouts: a packed file of three lines takes 3 transfers, a
          // planar RGB file 9. The reading record has the same layouts, so the count serves it
          // too.
          int transfers = zqFileLineBufferCount(&w.f);
          std::vector<std::vector<unsigned char>> stored;
          int line = 0, plane = 0;
          for (int t = 0; t < transfers; ++t) {
            zqFileLineBufferWrite(&w.f, image.data(), line, plane);
            // Each transfer reuses the same line buffer, so the line is copied out before the next
            // write replaces it.
            stored.emplace_back(w.f.line_buffer, w.f.line_buffer + w.f.line_size);
            zqFileLineBufferInc(&w.f, &line, &plane);
          }
          Record r(width, height, fm, type, um, type, false);
          r.init();
          // Starting from the original image keeps the bytes of components the file lacks. The
          // shared components are then spoiled, so the final comparison passes only if reading
          // restores them.
          std::vector<unsigned char> back = image;
          // Components the file does not hold keep the caller's bytes; all
          // others are overwritten from the file.
          std::size_t ts = std::size_t(zqDataTypeSize(type));
          int ud = zqColorModeDepth(um), fd = zqColorModeDepth(fm);
          for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
              for (int c = 0; c < (ud < fd ? ud : fd); ++c) {
                // Packed samples of a pixel lie side by side, while planar ones lie a whole plane
                // apart. For x 1, y 2, component 1 in a 5x3 RGB image, the packed index is (2 * 5
                // + 1) * 3 + 1 = 34 and the planar one (1 * 3 + 2) * 5 + 1 = 26.
                std::size_t index = (um & ZQ_PACKED) ? (std::size_t(y) * width + x) * ud + c
                                                     : (std::size_t(c) * height + y) * width + x;
                std::memset(back.data() + index * ts, 0xEE, ts);
              }
          // Both counters start again, so the stored lines are read in the order they were
          // written.
          line = plane = 0;
          for (int t = 0; t < transfers; ++t) {
            std::memcpy(r.f.line_buffer, stored[std::size_t(t)].data(),
                        stored[std::size_t(t)].size());
            zqFileLineBufferRead(&r.f, back.data(), line, plane);
            zqFileLineBufferInc(&r.f, &line, &plane);
          }
          // Comparing bytes rather than numbers matters for the float types, because random bytes
          // can form NaN, which is unequal to itself.
          ASSERT_EQ(back, image) << "space " << space << " type " << type << " user flags " << uf
                                 << " file flags " << ff;
          ++pairs;
        }
    }
  // Guards against a pass in which the validity test skipped all combinations.
  EXPECT_GT(pairs, 0);
}

// The tolerance is the largest difference allowed in each component; it is nonzero only for the
// LAB case, which may be rounded.
struct RgbCase {
  const char* label;
  int space;
  std::vector<int> in;
  std::vector<int> expected;
  int tolerance;
};

class ColorToRgb : public ::testing::TestWithParam<RgbCase> {};

TEST_P(ColorToRgb, BytePixels) {
  const RgbCase& c = GetParam();
  // Four places are needed for CMYK input, and the three RGB results replace the first three.
  unsigned char p[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < c.in.size(); ++i)
    p[i] = (unsigned char)c.in[i];
  zqColorToRgbByte(c.space, p);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(p[i], c.expected[std::size_t(i)], c.tolerance) << i;
}

// Each CMYK result is scaled by the black component: with K at 128, 255 * (255 - 128) / 255 gives
// 127. In the clamped YCbCr case the chroma sample 255 lies 127 above the middle, so red would
// exceed 255 and is cut, while green falls by about 91 to 164.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorToRgb,
    ::testing::Values(RgbCase{"cmyk_white", ZQ_CMYK, {0, 0, 0, 0}, {255, 255, 255}, 0},
                      RgbCase{"cmyk_cyan", ZQ_CMYK, {255, 0, 0, 0}, {0, 255, 255}, 0},
                      RgbCase{"cmyk_black", ZQ_CMYK, {10, 90, 200, 255}, {0, 0, 0}, 0},
                      RgbCase{"cmyk_half", ZQ_CMYK, {0, 0, 0, 128}, {127, 127, 127}, 0},
                      RgbCase{"ycbcr_gray", ZQ_YCBCR, {128, 128, 128}, {128, 128, 128}, 0},
                      RgbCase{"ycbcr_red_clamped", ZQ_YCBCR, {255, 128, 255}, {255, 164, 255}, 0},
                      RgbCase{"lab_white", ZQ_LAB, {255, 128, 128}, {255, 255, 255}, 3},
                      RgbCase{"xyz_black", ZQ_XYZ, {0, 0, 0}, {0, 0, 0}, 0},
                      RgbCase{"rgb_unchanged", ZQ_RGB, {1, 2, 3}, {1, 2, 3}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ColorToRgbWide, UShortCmykDoesNotOverflow) {
  unsigned short p[4] = {0, 0, 0, 0};
  // With no ink the product is 65535 * 65535 = 4294836225, which is too large for a signed 32-bit
  // int.
  zqColorToRgbUShort(ZQ_CMYK, p);
  EXPECT_EQ(p[0], 65535);
  EXPECT_EQ(p[2], 65535);
  // Full magenta clears green alone. Products of two 24-bit values need about 48 bits, so the int
  // variant has to multiply in a wider type.
  int q[4] = {0, 16777215, 0, 0};
  zqColorToRgbInt(ZQ_CMYK, q);
  EXPECT_EQ(q[0], 16777215);
  EXPECT_EQ(q[1], 0);
  float f[4] = {0.0f, 0.0f, 0.0f, 0.5f};
  zqColorToRgbFloat(ZQ_CMYK, f);
  EXPECT_FLOAT_EQ(f[0], 0.5f);
}

TEST(ColorToRgbWide, LuvAtZeroLightnessIsBlackAndNeverNaN) {
  float p[3] = {0.0f, 0.5f, 0.5f};
  zqColorToRgbFloat(ZQ_LUV, p);
  EXPECT_EQ(p[0], 0.0f);
  float q[3] = {0.01f, 0.0f, 0.0f}; // drives V through zero
  zqColorToRgbFloat(ZQ_LUV, q);
  // Comparisons with NaN are false, so this range check rejects NaN as well as values outside 0
  // through 1.
  for (float v : q)
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST(ColorModes, DepthsSizesAndAlignment) {
  EXPECT_EQ(zqColorModeDepth(ZQ_CMYK | ZQ_ALPHA), 5);
  EXPECT_EQ(zqColorModeDepth(ZQ_MAP), 1);
  EXPECT_EQ(zqColorModeDepth(ZQ_LAB), 3);
  EXPECT_EQ(zqColorModeToBitmap(ZQ_CMYK | ZQ_PACKED), ZQ_RGB);
  EXPECT_EQ(zqColorModeToBitmap(ZQ_BINARY | ZQ_TOPDOWN), ZQ_BINARY);
  EXPECT_EQ(zqImageLineSize(10, ZQ_RGB | ZQ_PACKED, ZQ_USHORT), 60);
  EXPECT_EQ(zqImageLineSize(10, ZQ_RGB, ZQ_USHORT), 20);
  EXPECT_EQ(zqImageDataSize(172, 256, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 172 * 256 * 3);
  // The product is 117.6 billion bytes, so the size has to be computed and returned in 64 bits.
  EXPECT_EQ(zqImageDataSize(70000, 70000, ZQ_RGB, ZQ_CFLOAT), std::int64_t(70000) * 70000 * 24);
  EXPECT_EQ(zqFileLineSizeAligned(3, 1, 4), 4);
  // The arguments are pixels, bits per pixel and alignment in bytes: 17 one-bit pixels need 3
  // bytes, rounded up to 4.
  EXPECT_EQ(zqFileLineSizeAligned(17, 1, 2), 4);
  EXPECT_EQ(zqFileLineSizeAligned(9, 1, 1), 2);
  EXPECT_EQ(zqColorModeIsValid(ZQ_MAP, ZQ_USHORT), 0);
  EXPECT_EQ(zqColorModeIsValid(ZQ_GRAY, ZQ_USHORT), 1);
  EXPECT_STREQ(zqDataTypeName(ZQ_CFLOAT), "cfloat");
  // Only the low eight bits of each component are kept, so 0x1FF counts as 0xFF and does not spill
  // into higher bits.
  EXPECT_EQ(zqColorEncode(0x1FF, 2, 3), 0xFF0203u);
  unsigned char r, b;
  // A null pointer skips that component, here green.
  zqColorDecode(&r, nullptr, &b, 0x123456);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(b, 0x56);
}

struct SizeCase {
  const char* label;
  int width, height, mode, type;
  int expected;
};

class ImageSizeCheck : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeCheck, PositiveAndBounded) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(zqImageCheckSize(c.width, c.height, c.mode, c.type), c.expected);
}

// 65536 * 65536 is 2^32, which would wrap to 0 in 32-bit arithmetic and look harmless. The
// five-component case comes to 2,000,000,000 bytes, which still fits a signed int but is refused
// all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSizeCheck,
    ::testing::Values(SizeCase{"small", 172, 256, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, 0},
                      SizeCase{"zero_width", 0, 10, ZQ_GRAY, ZQ_BYTE, 4},
                      SizeCase{"negative_height", 10, -1, ZQ_GRAY, ZQ_BYTE, 4},
                      SizeCase{"int_min", -2147483647 - 1, 1, ZQ_GRAY, ZQ_BYTE, 4},
                      SizeCase{"wraps_32_bits", 65536, 65536, ZQ_GRAY, ZQ_BYTE, 4},
                      SizeCase{"too_many_components", 20000, 20000, ZQ_CMYK | ZQ_ALPHA, ZQ_BYTE, 4},
                      SizeCase{"unknown_type", 4, 4, ZQ_GRAY, 9, 4}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineDirect, OnlyPlainCopiesAreDecodedInPlace) {
  Record r(4, 3, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE, ZQ_RGB | ZQ_PACKED, ZQ_BYTE, false);
  r.init();
  std::vector<unsigned char> data(36);
  EXPECT_EQ(zqFileLineBufferDirect(&r.f, data.data(), 0, 0),
            data.data() + 24); // flipped: last line
  EXPECT_EQ(zqFileLineBufferDirect(&r.f, data.data(), 3, 0), nullptr);
  // Packed bits must be expanded after decoding, so the caller's memory cannot take the file's
  // bytes directly.
  r.f.packed_bits = 1;
  EXPECT_EQ(zqFileLineBufferDirect(&r.f, data.data(), 0, 0), nullptr);
  r.f.packed_bits = 0;
  r.f.user_color_mode = ZQ_RGB; // planar caller: a layout copy
  EXPECT_EQ(zqFileLineBufferDirect(&r.f, data.data(), 0, 0), nullptr);
  Record b(4, 1, ZQ_BINARY, ZQ_BYTE, ZQ_BINARY, ZQ_BYTE, false);
  EXPECT_EQ(zqFileLineBufferDirect(&b.f, data.data(), 0, 0), nullptr); // values are normalised
}

// Red and blue swap for every width around the vector rounds, into another
// buffer and in place, leaving the bytes past the last pixel alone.
TEST(LineTransfer, SwapRedBlueMatchesThePlainSwapAtEveryWidth) {
  std::mt19937 rng(7);
  for (int step : {3, 4}) {
    for (int width = 0; width <= 41; ++width) {
      // The 16 extra bytes let an overrun past the last pixel be noticed instead of leaving the
      // vector.
      std::vector<unsigned char> in(std::size_t(width) * step + 16);
      for (auto& b : in)
        b = (unsigned char)rng();
      std::vector<unsigned char> expected = in;
      for (int x = 0; x < width; ++x)
        std::swap(expected[std::size_t(x) * step], expected[std::size_t(x) * step + 2]);
      // The output starts as 0xA5, and wanted holds that filler after the swapped pixels, so the
      // comparison covers the untouched tail too. With step 4 the fourth byte of each pixel must
      // be copied unchanged.
      std::vector<unsigned char> out(in.size(), 0xA5), wanted(in.size(), 0xA5);
      std::copy(expected.begin(), expected.begin() + std::ptrdiff_t(width) * step, wanted.begin());
      zqLineSwapRedBlue(in.data(), out.data(), width, step);
      EXPECT_EQ(out, wanted) << "step " << step << " width " << width;
      // The in-place call comes last because it overwrites the input that the first call reads.
      zqLineSwapRedBlue(in.data(), in.data(), width, step);
      EXPECT_EQ(in, expected) << "in place, step " << step << " width " << width;
    }
  }
}
