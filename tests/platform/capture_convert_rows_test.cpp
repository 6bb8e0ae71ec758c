// The row converters at every width a vector step and its scalar tail can
// meet, judged pixel by pixel against the one-pixel formula and plain byte
// moves; the bytes around the output must stay untouched.
#include "platform/cameras_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Seeded noise goes through the frame converter and the red and blue swap, and the expected value
// of each output byte is worked out again here from the source bytes. Frames come out bottom row
// first, so the checks index the output with h - 1 - y. Each destination has 16 guard bytes beyond
// the size the call is told, and a changed one means a write past the end.
constexpr uint8_t kGuard = 0xEE;

std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v)
    b = static_cast<uint8_t>(gen());
  return v;
}

// Widths lie around multiples of 8, so a row may be all tail, end evenly or leave a remainder; the
// odd ones also leave YUYV's last pair half used.
const int kWidths[] = {1, 2, 3, 5, 6, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 40, 63, 321};

TEST(CaptureConvertRows, YuyvEveryPixelFollowsTheFormula) {
  for (int w : kWidths) {
    const int h = 3;
    const size_t stride = bvMinimumStride(BV_PIX_YUYV, w);
    const std::vector<uint8_t> src = noise(stride * h, static_cast<unsigned>(w));
    std::vector<uint8_t> out(bvConvertedSize(w, h) + 16, kGuard);
    // A stride of 0 stands for the minimum one, here the stride the source was sized with.
    ASSERT_EQ(1, bvConvertFrame(BV_PIX_YUYV, src.data(), src.size(), w, h, 0, out.data(),
                                out.size() - 16))
        << w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Two pixels share four bytes, Y U Y V. For x = 5 the group starts at byte 8, luma is at
        // byte 10 and chroma at 9 and 11.
        const uint8_t* p = &src[stride * y + static_cast<size_t>(x / 2) * 4];
        uint8_t r, g, b;
        bvYuvToRgb(p[(x % 2) * 2], p[1], p[3], &r, &g, &b);
        const uint8_t* d = &out[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
        ASSERT_EQ(b, d[0]) << "width " << w << " at " << x << "," << y;
        ASSERT_EQ(g, d[1]) << "width " << w << " at " << x << "," << y;
        ASSERT_EQ(r, d[2]) << "width " << w << " at " << x << "," << y;
      }
    for (size_t i = out.size() - 16; i < out.size(); ++i)
      ASSERT_EQ(kGuard, out[i]) << w;
  }
}

TEST(CaptureConvertRows, RgbAndFourByteLayoutsMoveEveryByte) {
  const struct {
    int layout;
    int bytes; // per source pixel
    bool swap;
  } cases[] = {{BV_PIX_RGB24_TOPDOWN, 3, true}, {BV_PIX_BGRX32_TOPDOWN, 4, false}};
  for (const auto& c : cases)
    for (int w : kWidths) {
      const int h = 2;
      // With padding, a converter that took rows as tight would go wrong from the second row on.
      const size_t stride = static_cast<size_t>(w) * c.bytes + 3; // padded rows
      const std::vector<uint8_t> src = noise(stride * h, static_cast<unsigned>(w + c.bytes));
      std::vector<uint8_t> out(bvConvertedSize(w, h) + 16, kGuard);
      ASSERT_EQ(1, bvConvertFrame(c.layout, src.data(), src.size(), w, h, stride, out.data(),
                                  out.size() - 16));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* s = &src[stride * y + static_cast<size_t>(x) * c.bytes];
          const uint8_t* d = &out[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
          // The fourth byte of a four-byte pixel has no place in the output.
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(s[c.swap ? 2 - k : k], d[k])
                << c.layout << " width " << w << " at " << x << "," << y;
        }
      for (size_t i = out.size() - 16; i < out.size(); ++i)
        ASSERT_EQ(kGuard, out[i]) << c.layout << " width " << w;
    }
}

TEST(CaptureConvertRows, SwapRedBlueAtEveryLength) {
  // The length counts pixels, not bytes, and starts at 0, where nothing may be written.
  for (size_t n = 0; n < 70; ++n) {
    const std::vector<uint8_t> src = noise(n * 3, static_cast<unsigned>(n));
    std::vector<uint8_t> out(n * 3 + 16, kGuard);
    bvSwapRedBlue(src.data(), out.data(), n);
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(src[i * 3 + 2 - k], out[i * 3 + k]) << n;
    for (size_t i = n * 3; i < out.size(); ++i)
      ASSERT_EQ(kGuard, out[i]) << n;
  }
}

} // namespace
