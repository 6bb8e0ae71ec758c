// The GIF LZW coder alone, over memory streams: round trips across lines and
// clear codes, the string-plus-first-character case, and hostile code streams.
#include "imaging/formats/lzw_coder.h"
#include "imaging/zq.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include "gif_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> encode(const std::vector<unsigned char>& pixels, int line_len) {
  ZqBinMemoryInfo info{nullptr, 64, 1.0f};
  ZqBinFile* f = zqBinFileNewModule(ZQ_BIN_MEMORY, &info);
  auto lzw = std::make_unique<ZqLzwState>();
  EXPECT_EQ(zqLzwEncodeStart(lzw.get(), f), 0);
  for (std::size_t at = 0; at < pixels.size(); at += std::size_t(line_len))
    EXPECT_EQ(zqLzwEncodeLine(lzw.get(), f, pixels.data() + at, line_len), 0);
  EXPECT_EQ(zqLzwEncodeEnd(lzw.get(), f), 0);
  std::size_t n = std::size_t(zqBinFilePosition(f));
  zqBinFileClose(f);
  std::vector<unsigned char> out(info.buffer, info.buffer + n);
  std::free(info.buffer);
  return out;
}

// Decodes whole lines of line_len from data (minimum code size byte first);
// returns the first error, and the pixels decoded up to it.
int decode(std::vector<unsigned char> data, int line_len, int lines,
           std::vector<unsigned char>* out) {
  ZqBinMemoryInfo info{data.data(), data.size(), 0.0f};
  ZqBinFile* f = zqBinFileOpenModule(ZQ_BIN_MEMORY, &info);
  auto lzw = std::make_unique<ZqLzwState>();
  unsigned char c = 0;
  zqBinFileRead(f, &c, 1, 1);
  int err = zqLzwDecodeStart(lzw.get(), c);
  std::vector<unsigned char> line(static_cast<std::size_t>(line_len));
  for (int i = 0; !err && i < lines; ++i) {
    err = zqLzwDecodeLine(lzw.get(), f, line.data(), line_len);
    if (!err) out->insert(out->end(), line.begin(), line.end());
  }
  zqBinFileClose(f);
  return err;
}

// Packs codes of the given widths LSB first into sub-blocks after the
// minimum code size byte, ending with the zero-length block.
std::vector<unsigned char> pack(int min_code_size, const std::vector<std::pair<int, int>>& codes) {
  imaging_test::GifCodes packed;
  for (auto [code, bits] : codes)
    packed.put(code, bits);
  return packed.blocks(min_code_size);
}

TEST(LzwCoder, RoundTripOfRandomAndRepetitiveDataAcrossLinesAndClearCodes) {
  std::mt19937 rng(7);
  struct Case {
    int line_len, lines, alphabet;
  } cases[] = {{1, 1, 256},  {7, 13, 2},     {640, 480, 256},
               {333, 50, 4}, {1000, 200, 1}, {4096, 64, 16}};
  for (const Case& c : cases) {
    std::vector<unsigned char> pixels(std::size_t(c.line_len) * std::size_t(c.lines));
    for (auto& p : pixels)
      p = static_cast<unsigned char>(rng() % unsigned(c.alphabet));
    std::vector<unsigned char> back;
    ASSERT_EQ(decode(encode(pixels, c.line_len), c.line_len, c.lines, &back), 0) << c.line_len;
    EXPECT_EQ(back, pixels) << c.line_len << "x" << c.lines;
  }
}

TEST(LzwCoder, EncoderClearsWhenTheTableIsFullAndRestartsWithNineBits) {
  // Random bytes fill the 4096-entry table quickly; the coded data must then
  // hold a clear code (256) written in 12 bits after the first one.
  std::mt19937 rng(3);
  std::vector<unsigned char> pixels(20000);
  for (auto& p : pixels)
    p = static_cast<unsigned char>(rng());
  std::vector<unsigned char> data = encode(pixels, int(pixels.size()));
  std::vector<unsigned char> bits;
  for (std::size_t at = 1; at < data.size() && data[at];) {
    int n = data[at];
    bits.insert(bits.end(), data.begin() + long(at + 1),
                data.begin() + long(at + 1 + std::size_t(n)));
    at += std::size_t(n) + 1;
  }
  // Walk the codes with the decoder's width rule and count clears.
  std::size_t bitpos = 0;
  int width = 9, running = 258, limit = 512, clears = 0;
  auto take = [&](int w) {
    int v = 0;
    for (int i = 0; i < w; ++i, ++bitpos)
      v |= ((bits[bitpos / 8] >> (bitpos % 8)) & 1) << i;
    return v;
  };
  while (bitpos + std::size_t(width) <= bits.size() * 8) {
    int code = take(width);
    if (code == 257) break;
    if (code == 256) {
      clears++;
      width = 9, running = 258, limit = 512;
      continue;
    }
    if (running < 4097 && ++running > limit && width < 12) limit <<= 1, width++;
  }
  EXPECT_GE(clears, 2);
  std::vector<unsigned char> back;
  ASSERT_EQ(decode(data, int(pixels.size()), 1, &back), 0);
  EXPECT_EQ(back, pixels);
}

// Streams of every minimum code size whose codes stay within 12 bits, made
// by the tests' own encoder (which clears a full table), decode to their
// pixels; sizes beyond are refused with the reason.
TEST(LzwCoder, EveryMinimumCodeSizeWithinTwelveBitsDecodes) {
  std::mt19937 rng(5);
  for (int size = 2; size <= 11; ++size) {
    int alphabet = size < 8 ? 1 << size : 256;
    std::vector<int> pixels(9000);
    for (int& p : pixels)
      p = int(rng() % unsigned(alphabet));
    std::vector<unsigned char> out;
    ASSERT_EQ(decode(imaging_test::gifLzw(pixels, size), 90, 100, &out), 0) << size;
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), pixels) << size;
  }
  for (int size : {0, 12, 13, 255}) {
    auto lzw = std::make_unique<ZqLzwState>();
    EXPECT_EQ(zqLzwDecodeStart(lzw.get(), size), ZQ_ERR_ACCESS) << size;
    EXPECT_STREQ(zqFailReason(), "LZW code size out of range") << size;
  }
}

TEST(LzwCoder, StringContinuesIntoTheNextLine) {
  // Code 258 = "00" (defined after the first 0), so "0 258" is 0 0 0.
  std::vector<unsigned char> data = pack(2, {{4, 3}, {0, 3}, {6, 3}, {5, 3}});
  std::vector<unsigned char> out;
  // Three one-pixel lines: the string of code 6 spills from the second line
  // into the third.
  EXPECT_EQ(decode(data, 1, 3, &out), 0);
  EXPECT_EQ(out, (std::vector<unsigned char>{0, 0, 0}));
}

TEST(LzwCoder, CodeBeingDefinedIsThePreviousStringPlusItsFirstCharacter) {
  // Min size 2: clear 4, end 5. Codes: 1, 6 (undefined yet: "1"+"1"), 6 = "11".
  std::vector<unsigned char> data = pack(2, {{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}});
  std::vector<unsigned char> out;
  EXPECT_EQ(decode(data, 6, 1, &out), 0);
  EXPECT_EQ(out, (std::vector<unsigned char>{1, 1, 1, 1, 1, 0}));
}

TEST(LzwCoder, EndCodeOnlyInTheLastPixelPosition) {
  std::vector<unsigned char> out;
  EXPECT_EQ(decode(pack(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 3, 1, &out), 0);
  out.clear();
  EXPECT_EQ(decode(pack(2, {{4, 3}, {1, 3}, {5, 3}}), 3, 1, &out), ZQ_ERR_ACCESS);
  // After the end code no further line decodes.
  out.clear();
  EXPECT_EQ(decode(pack(2, {{4, 3}, {1, 3}, {5, 3}}), 2, 2, &out), ZQ_ERR_ACCESS);
  EXPECT_EQ(out.size(), 2u);
}

// A stream that keeps sending 12-bit codes without ever clearing: the
// tables stop growing at 4096 entries instead of being written past.
std::vector<unsigned char> neverClearing(int extra_codes) {
  std::vector<std::pair<int, int>> codes{{256, 9}};
  int running = 258, width = 9, limit = 512;
  int total = 4096 + extra_codes;
  for (int i = 0; i < total; ++i) {
    codes.push_back({i % 200, width});
    if (running < 4097 && ++running > limit && width < 12) limit <<= 1, width++;
  }
  codes.push_back({257, width});
  return pack(8, codes);
}

TEST(LzwCoder, StreamWithoutClearCodesStaysInsideTheTables) {
  std::vector<unsigned char> out;
  int total = 4096 + 3000;
  EXPECT_EQ(decode(neverClearing(3000), total + 1, 1, &out), 0);
  ASSERT_EQ(out.size(), std::size_t(total + 1));
  for (int i = 0; i < total; ++i)
    ASSERT_EQ(out[std::size_t(i)], i % 200) << i;
}

TEST(LzwCoder, HostileCodeStreams) {
  struct Row {
    const char* what;
    std::vector<unsigned char> data;
    int line_len;
    int expected;
  } rows[] = {
      {"minimum code size 0", pack(0, {{1, 1}}), 1, ZQ_ERR_ACCESS},
      {"minimum code size 9, a pixel above 255", pack(9, {{512, 10}, {256, 10}}), 1, ZQ_ERR_ACCESS},
      {"minimum code size 11, a pixel above 255", pack(11, {{2048, 12}, {2047, 12}}), 1,
       ZQ_ERR_ACCESS},
      {"minimum code size 12", pack(12, {{4096, 13}}), 1, ZQ_ERR_ACCESS},
      {"minimum code size 255", {255, 1, 0, 0}, 1, ZQ_ERR_ACCESS},
      {"code beyond the next one", pack(2, {{4, 3}, {1, 3}, {7, 3}}), 4, ZQ_ERR_ACCESS},
      {"defined-next code with no previous", pack(2, {{4, 3}, {6, 3}}), 4, ZQ_ERR_ACCESS},
      {"zero-length sub-block inside the data", {2, 0, 1, 0x0C, 0}, 4, ZQ_ERR_ACCESS},
      {"data ends early", {2, 1, 0x0C}, 8, ZQ_ERR_ACCESS},
      {"no data at all", {8}, 1, ZQ_ERR_ACCESS},
      {"end code first", pack(2, {{5, 3}}), 3, ZQ_ERR_ACCESS},
  };
  for (const Row& r : rows) {
    std::vector<unsigned char> out;
    EXPECT_EQ(decode(r.data, r.line_len, 1, &out), r.expected) << r.what;
  }
}

TEST(LzwCoder, LongestChainFillsTheStackWithoutPassingIt) {
  // A run of one colour builds strings 1, 2, 3 ... long; about 140 codes
  // cover the run, the last strings spanning several lines.
  std::vector<unsigned char> pixels(64 * 150, 9);
  std::vector<unsigned char> back;
  ASSERT_EQ(decode(encode(pixels, 64), 64, 150, &back), 0);
  EXPECT_EQ(back, pixels);
}

} // namespace
