// Conversion straight to R, G, B: for every layout and every width a vector
// step and its tail can meet, the same frame as the B, G, R conversion with
// the first and third byte of each pixel exchanged, rows in the same order;
// input the B, G, R conversion refuses is refused too and nothing is written.
#include "platform/cameras_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr uint8_t kGuard = 0xEE;

std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v)
    b = static_cast<uint8_t>(gen());
  return v;
}

const int kLayouts[] = {BV_PIX_BGR24_BOTTOMUP, BV_PIX_BGR24_TOPDOWN, BV_PIX_RGB24_TOPDOWN,
                        BV_PIX_BGRX32_TOPDOWN, BV_PIX_YUYV};
const int kWidths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 63, 321};

TEST(CaptureConvertRgb, EveryLayoutIsTheBgrFrameWithRedAndBlueExchanged) {
  for (int layout : kLayouts)
    for (int w : kWidths)
      for (size_t pad : {size_t(0), size_t(5)}) {
        const int h = 3;
        const size_t stride = bvMinimumStride(layout, w) + pad;
        const std::vector<uint8_t> src = noise(stride * h, static_cast<unsigned>(w * 7 + layout));
        const size_t n = bvConvertedSize(w, h);
        std::vector<uint8_t> bgr(n), rgb(n + 16, kGuard);
        ASSERT_EQ(1, bvConvertFrame(layout, src.data(), src.size(), w, h, stride, bgr.data(), n));
        ASSERT_EQ(1, bvConvertFrameRgb(layout, src.data(), src.size(), w, h, stride, rgb.data(), n))
            << "layout " << layout << " width " << w;
        for (size_t i = 0; i < n; i += 3) {
          ASSERT_EQ(bgr[i], rgb[i + 2]) << "layout " << layout << " width " << w << " at " << i;
          ASSERT_EQ(bgr[i + 1], rgb[i + 1]) << "layout " << layout << " width " << w;
          ASSERT_EQ(bgr[i + 2], rgb[i]) << "layout " << layout << " width " << w;
        }
        for (size_t i = n; i < rgb.size(); ++i)
          ASSERT_EQ(kGuard, rgb[i]) << "layout " << layout << " width " << w;
      }
}

TEST(CaptureConvertRgb, RefusesWhatTheBgrConversionRefuses) {
  const int w = 16, h = 4;
  const size_t n = bvConvertedSize(w, h);
  for (int layout : kLayouts) {
    const size_t stride = bvMinimumStride(layout, w);
    const std::vector<uint8_t> src = noise(stride * h, 3);
    const struct {
      const char* what;
      size_t bytes, stride, dst;
      int width;
    } rows[] = {
        {"a byte short", src.size() - 1, 0, n, w},
        {"a stride below the row", src.size(), stride - 1, n, w},
        {"a destination a byte short", src.size(), 0, n - 1, w},
        {"no width", src.size(), 0, n, 0},
    };
    for (const auto& r : rows) {
      std::vector<uint8_t> out(n, kGuard);
      EXPECT_EQ(0, bvConvertFrameRgb(layout, src.data(), r.bytes, r.width, h, r.stride, out.data(),
                                     r.dst))
          << r.what << ", layout " << layout;
      EXPECT_EQ(std::vector<uint8_t>(n, kGuard), out) << r.what << ", layout " << layout;
    }
  }
  std::vector<uint8_t> out(n);
  EXPECT_EQ(0, bvConvertFrameRgb(BV_PIX_NONE, out.data(), out.size(), w, h, 0, out.data(), n));
  EXPECT_EQ(0, bvConvertFrameRgb(BV_PIX_YUYV, nullptr, 100, w, h, 0, out.data(), n));
}

} // namespace
