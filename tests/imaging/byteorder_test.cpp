/*
 * Checks the query for the processor's byte order and the in-place byte swaps for values of 2, 4
 * and 8 bytes. A table of input and expected bytes drives the general swap, while two direct tests
 * cover a start address one byte into a buffer and the round trip of swapping twice.
 */
#include "imaging/zq_byteorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

TEST(ByteOrder, ProcessorIsLittleEndianHere) {
  const std::uint32_t probe = 0x01020304;
  // Holds the byte at the lowest address: 0x04 on a little-endian machine, 0x01 on a big-endian
  // one, so the expectation fits either.
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  EXPECT_EQ(zqBinCPUByteOrder(), first == 0x04 ? 0 : 1);
}

struct SwapCase {
  int value_size;
  std::vector<unsigned char> in;
  std::vector<unsigned char> out;
};

class SwapTable : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapTable, SwapsEachValueInPlace) {
  const SwapCase& c = GetParam();
  std::vector<unsigned char> data = c.in;
  // The swap counts values, not bytes: 8 bytes of size 4 make 2. The guard avoids a division by
  // zero.
  const std::size_t count = c.value_size > 0 ? data.size() / c.value_size : 0;
  zqBinSwapBytes(data.data(), count, c.value_size);
  EXPECT_EQ(data, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SwapTable,
    ::testing::Values(SwapCase{2, {1, 2, 3, 4}, {2, 1, 4, 3}},
                      SwapCase{4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
                      SwapCase{8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
                      // Sizes other than 2, 4 and 8 leave the data alone.
                      SwapCase{1, {1, 2, 3}, {1, 2, 3}}, SwapCase{3, {1, 2, 3}, {1, 2, 3}}),
    [](const ::testing::TestParamInfo<SwapCase>& info) {
      return "size" + std::to_string(info.param.value_size) + "_" + std::to_string(info.index);
    });

TEST(ByteOrder, SwapWorksOnUnalignedData) {
  unsigned char buf[9] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  zqBinSwapBytes4(buf + 1, 2);
  // The leading 0 lies before the swapped range and must survive.
  const unsigned char want[9] = {0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
  EXPECT_EQ(0, std::memcmp(buf, want, sizeof buf));
}

TEST(ByteOrder, SwappingTwiceRestores) {
  std::uint64_t v[3] = {0x0102030405060708ull, 0, ~0ull - 5};
  std::uint64_t copy[3];
  std::memcpy(copy, v, sizeof v);
  zqBinSwapBytes8(v, 3);
  EXPECT_EQ(v[0], 0x0807060504030201ull);
  zqBinSwapBytes8(v, 3);
  EXPECT_EQ(0, std::memcmp(v, copy, sizeof v));
}
