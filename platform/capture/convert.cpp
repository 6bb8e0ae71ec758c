// The uncompressed converters. Devices deliver top row first (except frames
// already in the grabber's layout); the grabber's frames are bottom row first,
// so every converter writes source row r to destination row height - 1 - r.
#include "platform/capture_convert.h"
#include "platform/vfw/mjpeg_codec.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Rgb: R, G, B out (else B, G, R).
template <bool Rgb> void yuyvRowScalar(const uint8_t* s, int width, uint8_t* d) {
  const uint8_t* c = kClamp.v + 384;
  constexpr int kB = Rgb ? 2 : 0, kR = Rgb ? 0 : 2;
  int x = 0;
  for (; x + 1 < width; x += 2, s += 4, d += 6) {
    const int u = s[1] - 128, v = s[3] - 128;
    const int ru = 409 * v + 128, gu = -100 * u - 208 * v + 128, bu = 516 * u + 128;
    const int c0 = 298 * (s[0] - 16), c1 = 298 * (s[2] - 16);
    d[kB] = c[(c0 + bu) >> 8];
    d[1] = c[(c0 + gu) >> 8];
    d[kR] = c[(c0 + ru) >> 8];
    d[3 + kB] = c[(c1 + bu) >> 8];
    d[4] = c[(c1 + gu) >> 8];
    d[3 + kR] = c[(c1 + ru) >> 8];
  }
  if (x < width) { // odd width: the last pair carries one pixel
    uint8_t r, g, b;
    bvYuvToRgb(s[0], s[1], s[3], &r, &g, &b);
    d[kB] = b;
    d[1] = g;
    d[kR] = r;
  }
}

void swapScalar(const uint8_t* s, uint8_t* d, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, s += 3, d += 3) {
    const uint8_t b = s[0];
    d[0] = s[2];
    d[1] = s[1];
    d[2] = b;
  }
}

template <bool Swap> void dropFourthScalar(const uint8_t* s, uint8_t* d, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, s += 4, d += 3) {
    d[0] = s[Swap ? 2 : 0];
    d[1] = s[1];
    d[2] = s[Swap ? 0 : 2];
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define BV_CONVERT_SIMD 1

// Shuffle masks, built once: -1 clears a byte.
struct Masks {
  alignas(16) int8_t swap[16];       // five R, G, B pixels reversed, byte 15 kept
  alignas(16) int8_t fourth[16];     // four B, G, R, X pixels to twelve bytes
  alignas(16) int8_t fourthSwap[16]; // the same with the first and third byte exchanged
  alignas(16) int8_t yv[2][16];      // per half of eight pixels: (Y, V) pairs as 16-bit lanes
  alignas(16) int8_t yu[2][16];      // (Y, U) pairs
  alignas(16) int8_t v[2][16];       // (V, 0)
  alignas(16) int8_t bgLow[16], rLow[16], bgHigh[16], rHigh[16]; // interleaving to B, G, R
  Masks() {
    for (int k = 0; k < 16; ++k) {
      swap[k] = static_cast<int8_t>(k == 15 ? 15 : k / 3 * 3 + 2 - k % 3);
      fourth[k] = static_cast<int8_t>(k < 12 ? k / 3 * 4 + k % 3 : -1);
      fourthSwap[k] = static_cast<int8_t>(k < 12 ? k / 3 * 4 + 2 - k % 3 : -1);
    }
    for (int half = 0; half < 2; ++half)
      for (int lane = 0; lane < 8; ++lane) {
        const int px = half * 4 + lane / 2, pair = px / 2;
        const int y = px * 2, u = pair * 4 + 1, vv = pair * 4 + 3;
        const bool first = lane % 2 == 0;
        yv[half][lane * 2] = static_cast<int8_t>(first ? y : vv);
        yu[half][lane * 2] = static_cast<int8_t>(first ? y : u);
        v[half][lane * 2] = static_cast<int8_t>(first ? vv : -1);
        yv[half][lane * 2 + 1] = yu[half][lane * 2 + 1] = v[half][lane * 2 + 1] = -1;
      }
    // B0..B7 G0..G7 in one register, R0..R7 in another; 24 output bytes.
    for (int k = 0; k < 24; ++k) {
      const int px = k / 3, ch = k % 3;
      int8_t* bg = k < 16 ? &bgLow[k] : &bgHigh[k - 16];
      int8_t* r = k < 16 ? &rLow[k] : &rHigh[k - 16];
      *bg = static_cast<int8_t>(ch == 0 ? px : ch == 1 ? 8 + px : -1);
      *r = static_cast<int8_t>(ch == 2 ? px : -1);
    }
    for (int k = 8; k < 16; ++k)
      bgHigh[k] = rHigh[k] = -1;
  }
};
const Masks kMasks;

inline __m128i mask(const int8_t* m) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

inline __m128i load16(const uint8_t* s) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
}

// One shuffle a step of 16 source bytes, In bytes a pixel in, three out:
// each 16-byte store is overwritten by the next step but the last, so the
// loops stop while a whole 16 bytes remain on both sides; the rest goes to
// the scalar tail. Loads run two steps ahead of the stores: buffers that lie
// a multiple of 4 KiB apart (two large allocations usually do) would
// otherwise make each load wait for the store just before it, whose last
// byte it seems to overlap.
template <size_t In, size_t Step>
__attribute__((target("ssse3"))) void shuffleRun(const uint8_t* s, uint8_t* d, size_t pixels,
                                                 const int8_t* m,
                                                 void (*tail)(const uint8_t*, uint8_t*, size_t)) {
  const __m128i shuffle = mask(m);
  size_t i = 0;
  if (pixels >= 4 * Step + 6) {
    __m128i a = load16(s), b = load16(s + Step * In);
    for (; i + 4 * Step + 6 <= pixels; i += 2 * Step, s += 2 * Step * In, d += 2 * Step * 3) {
      const __m128i c = load16(s + 2 * Step * In), e = load16(s + 3 * Step * In);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(a, shuffle));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + Step * 3), _mm_shuffle_epi8(b, shuffle));
      a = c;
      b = e;
    }
  }
  for (; i + 6 <= pixels; i += Step, s += Step * In, d += Step * 3)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(load16(s), shuffle));
  tail(s, d, pixels - i);
}

void swapSsse3(const uint8_t* s, uint8_t* d, size_t pixels) {
  shuffleRun<3, 5>(s, d, pixels, kMasks.swap, swapScalar);
}

template <bool Swap> void dropFourthSsse3(const uint8_t* s, uint8_t* d, size_t pixels) {
  shuffleRun<4, 4>(s, d, pixels, Swap ? kMasks.fourthSwap : kMasks.fourth, dropFourthScalar<Swap>);
}

// The scalar formula exactly: each channel is a pair of 16-bit products summed
// into 32 bits (pmaddwd) with the offsets folded into one constant, shifted,
// and clamped by the saturating packs.
// For R, G, B out the red and blue sums trade places in the two registers
// the interleaving shuffles read, so the same masks serve both orders.
template <bool Rgb>
__attribute__((target("ssse3"))) void yuyvRowSsse3(const uint8_t* s, int width, uint8_t* d) {
  const __m128i kR = _mm_setr_epi16(298, 409, 298, 409, 298, 409, 298, 409);
  const __m128i kB = _mm_setr_epi16(298, 516, 298, 516, 298, 516, 298, 516);
  const __m128i kG = _mm_setr_epi16(298, -100, 298, -100, 298, -100, 298, -100);
  const __m128i kGv = _mm_setr_epi16(-208, 0, -208, 0, -208, 0, -208, 0);
  const __m128i oR = _mm_set1_epi32(-56992), oG = _mm_set1_epi32(34784);
  const __m128i oB = _mm_set1_epi32(-70688);
  const __m128i yv0 = mask(kMasks.yv[0]), yv1 = mask(kMasks.yv[1]);
  const __m128i yu0 = mask(kMasks.yu[0]), yu1 = mask(kMasks.yu[1]);
  const __m128i v0 = mask(kMasks.v[0]), v1 = mask(kMasks.v[1]);
  const __m128i bgLo = mask(kMasks.bgLow), rLo = mask(kMasks.rLow);
  const __m128i bgHi = mask(kMasks.bgHigh), rHi = mask(kMasks.rHigh);
  int x = 0;
  for (; x + 8 <= width; x += 8, s += 16, d += 24) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i a0 = _mm_shuffle_epi8(in, yv0), a1 = _mm_shuffle_epi8(in, yv1);
    const __m128i b0 = _mm_shuffle_epi8(in, yu0), b1 = _mm_shuffle_epi8(in, yu1);
    const __m128i c0 = _mm_shuffle_epi8(in, v0), c1 = _mm_shuffle_epi8(in, v1);
    const __m128i r0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(a0, kR), oR), 8);
    const __m128i r1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(a1, kR), oR), 8);
    const __m128i bl0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(b0, kB), oB), 8);
    const __m128i bl1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(b1, kB), oB), 8);
    const __m128i g0 = _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(b0, kG), _mm_madd_epi16(c0, kGv)), oG), 8);
    const __m128i g1 = _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(b1, kG), _mm_madd_epi16(c1, kGv)), oG), 8);
    const __m128i b16 = _mm_packs_epi32(bl0, bl1), r16 = _mm_packs_epi32(r0, r1);
    const __m128i bg = _mm_packus_epi16(Rgb ? r16 : b16, _mm_packs_epi32(g0, g1));
    const __m128i rr = _mm_packus_epi16(Rgb ? b16 : r16, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(_mm_shuffle_epi8(bg, bgLo), _mm_shuffle_epi8(rr, rLo)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16),
                     _mm_or_si128(_mm_shuffle_epi8(bg, bgHi), _mm_shuffle_epi8(rr, rHi)));
  }
  yuyvRowScalar<Rgb>(s, width - x, d);
}

bool haveSsse3() {
  __builtin_cpu_init(); // may run before the library's own constructor
  return __builtin_cpu_supports("ssse3");
}
const bool kSsse3 = haveSsse3();
#endif

template <bool Rgb> void yuyvRow(const uint8_t* s, int width, uint8_t* d) {
#ifdef BV_CONVERT_SIMD
  if (kSsse3) return yuyvRowSsse3<Rgb>(s, width, d);
#endif
  yuyvRowScalar<Rgb>(s, width, d);
}

template <bool Swap> void dropFourth(const uint8_t* s, uint8_t* d, size_t pixels) {
#ifdef BV_CONVERT_SIMD
  if (kSsse3) return dropFourthSsse3<Swap>(s, d, pixels);
#endif
  dropFourthScalar<Swap>(s, d, pixels);
}

void copyRow(const uint8_t* s, uint8_t* d, size_t pixels) {
  std::memcpy(d, s, pixels * 3u);
}

// One frame to B, G, R (Rgb false) or R, G, B (Rgb true), bottom row first.
template <bool Rgb>
int convertFrame(int layout, const uint8_t* src, size_t n, int width, int height, size_t stride,
                 uint8_t* dst, size_t dstSize) {
  const size_t out = bvConvertedSize(width, height);
  if (!src || !dst || out == 0 || dstSize < out) return 0;
  if (layout == BV_PIX_MJPEG)
    return bvMjpegDecode(src, n, width, height, dst, static_cast<size_t>(width) * 3u, false, Rgb)
               ? 1
               : 0;
  const size_t minStride = bvMinimumStride(layout, width);
  if (minStride == 0) return 0;
  if (stride == 0) stride = minStride;
  if (stride < minStride) return 0;
  // The last row needs only its pixels, not its padding.
  const size_t need = stride * static_cast<size_t>(height - 1) + minStride;
  if (n < need) return 0;

  const size_t dRow = static_cast<size_t>(width) * 3u;
  const size_t pixels = static_cast<size_t>(width);
  // Rows keep their order only for frames already bottom row first.
  const bool flip = layout != BV_PIX_BGR24_BOTTOMUP;
  void (*row)(const uint8_t*, uint8_t*, size_t) = nullptr;
  switch (layout) {
  case BV_PIX_BGR24_BOTTOMUP:
  case BV_PIX_BGR24_TOPDOWN: row = Rgb ? bvSwapRedBlue : copyRow; break;
  case BV_PIX_RGB24_TOPDOWN: row = Rgb ? copyRow : bvSwapRedBlue; break;
  case BV_PIX_BGRX32_TOPDOWN: row = dropFourth<Rgb>; break;
  case BV_PIX_YUYV: break;
  default: return 0;
  }
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = src + stride * static_cast<size_t>(r);
    uint8_t* d = dst + dRow * static_cast<size_t>(flip ? height - 1 - r : r);
    if (row)
      row(s, d, pixels);
    else
      yuyvRow<Rgb>(s, width, d);
  }
  return 1;
}

} // namespace

void bvSwapRedBlue(const uint8_t* src, uint8_t* dst, size_t pixels) {
#ifdef BV_CONVERT_SIMD
  if (kSsse3) return swapSsse3(src, dst, pixels);
#endif
  swapScalar(src, dst, pixels);
}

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
  return convertFrame<false>(layout, src, n, width, height, stride, dst, dstSize);
}

int bvConvertFrameRgb(int layout, const uint8_t* src, size_t n, int width, int height,
                      size_t stride, uint8_t* dst, size_t dstSize) {
  return convertFrame<true>(layout, src, n, width, height, stride, dst, dstSize);
}
