// The uncompressed converters. Devices deliver top row first (except frames
// already in the grabber's layout); the grabber's frames are bottom row first,
// so every converter writes source row r to destination row height - 1 - r.
#include "platform/capture/convert.h"

#include <cstring>

int bvConvertMjpeg(const uint8_t* src, size_t n, int width, int height, uint8_t* dst);

namespace {

constexpr int kMaxSide = 16384;

inline uint8_t clip(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

size_t bytesPerPixel(int layout) {
  switch (layout) {
  case BV_PIX_BGR24_BOTTOMUP:
  case BV_PIX_BGR24_TOPDOWN:
  case BV_PIX_RGB24_TOPDOWN: return 3;
  case BV_PIX_BGRX32_TOPDOWN: return 4;
  case BV_PIX_YUYV: return 2;
  default: return 0;
  }
}

// Clamping by table: the shifted sums below lie in [-277, 534], inside its
// range of [-384, 640).
struct ClampTable {
  uint8_t v[1024];
  ClampTable() {
    for (int i = 0; i < 1024; ++i)
      v[i] = clip(i - 384);
  }
};
const ClampTable kClamp;

void yuyvRow(const uint8_t* s, int width, uint8_t* d) {
  const uint8_t* c = kClamp.v + 384;
  int x = 0;
  for (; x + 1 < width; x += 2, s += 4, d += 6) {
    const int u = s[1] - 128, v = s[3] - 128;
    const int ru = 409 * v + 128, gu = -100 * u - 208 * v + 128, bu = 516 * u + 128;
    const int c0 = 298 * (s[0] - 16), c1 = 298 * (s[2] - 16);
    d[0] = c[(c0 + bu) >> 8];
    d[1] = c[(c0 + gu) >> 8];
    d[2] = c[(c0 + ru) >> 8];
    d[3] = c[(c1 + bu) >> 8];
    d[4] = c[(c1 + gu) >> 8];
    d[5] = c[(c1 + ru) >> 8];
  }
  if (x < width) { // odd width: the last pair carries one pixel
    uint8_t r, g, b;
    bvYuvToRgb(s[0], s[1], s[3], &r, &g, &b);
    d[0] = b;
    d[1] = g;
    d[2] = r;
  }
}

} // namespace

void bvYuvToRgb(int y, int u, int v, uint8_t* r, uint8_t* g, uint8_t* b) {
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  *r = clip((c + 409 * e + 128) >> 8);
  *g = clip((c - 100 * d - 208 * e + 128) >> 8);
  *b = clip((c + 516 * d + 128) >> 8);
}

size_t bvConvertedSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3u;
}

size_t bvMinimumStride(int layout, int width) {
  if (width <= 0 || width > kMaxSide) return 0;
  if (layout == BV_PIX_YUYV) return static_cast<size_t>((width + 1) / 2) * 4u;
  return bytesPerPixel(layout) * static_cast<size_t>(width);
}

int bvConvertFrame(int layout, const uint8_t* src, size_t n, int width, int height, size_t stride,
                   uint8_t* dst, size_t dstSize) {
  const size_t out = bvConvertedSize(width, height);
  if (!src || !dst || out == 0 || dstSize < out) return 0;
  if (layout == BV_PIX_MJPEG) return bvConvertMjpeg(src, n, width, height, dst);
  const size_t minStride = bvMinimumStride(layout, width);
  if (minStride == 0) return 0;
  if (stride == 0) stride = minStride;
  if (stride < minStride) return 0;
  // The last row needs only its pixels, not its padding.
  const size_t need = stride * static_cast<size_t>(height - 1) + minStride;
  if (n < need) return 0;

  const size_t dRow = static_cast<size_t>(width) * 3u;
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = src + stride * static_cast<size_t>(r);
    if (layout == BV_PIX_BGR24_BOTTOMUP) {
      std::memcpy(dst + dRow * static_cast<size_t>(r), s, dRow);
      continue;
    }
    uint8_t* d = dst + dRow * static_cast<size_t>(height - 1 - r);
    switch (layout) {
    case BV_PIX_BGR24_TOPDOWN: std::memcpy(d, s, dRow); break;
    case BV_PIX_RGB24_TOPDOWN:
      for (int x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
      break;
    case BV_PIX_BGRX32_TOPDOWN:
      for (int x = 0; x < width; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
      break;
    case BV_PIX_YUYV: yuyvRow(s, width, d); break;
    default: return 0;
    }
  }
  return 1;
}
