// The uncompressed converters. Devices deliver top row first (except frames
// already in the grabber's layout); the grabber's frames are bottom row first,
// so every converter writes source row r to destination row height - 1 - r.
#include "platform/cameras_convert.h"
#include "platform/mjpeg.h"

#include "bivista/reason.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
  case BV_PIX_YUYV:
  case BV_PIX_UYVY: return 2;
  case BV_PIX_GREY:
  case BV_PIX_NV12:
  case BV_PIX_NV21:
  case BV_PIX_I420:
  case BV_PIX_YV12: return 1; // the luma plane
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

// One pixel of studio-range Y, Cb, Cr to 3 bytes (R first when Rgb).
template <bool Rgb> inline void yuvPixel(int y, int ru, int gu, int bu, uint8_t* d) {
  const uint8_t* c = kClamp.v + 384;
  const int l = 298 * (y - 16);
  d[Rgb ? 2 : 0] = c[(l + bu) >> 8];
  d[1] = c[(l + gu) >> 8];
  d[Rgb ? 0 : 2] = c[(l + ru) >> 8];
}

// A row of UYVY: U Y0 V Y1 per two pixels.
template <bool Rgb> void uyvyRow(const uint8_t* s, int width, uint8_t* d) {
  for (int x = 0; x < width; x += 2, s += 4, d += 6) {
    const int u = s[0] - 128, v = s[2] - 128;
    const int ru = 409 * v + 128, gu = -100 * u - 208 * v + 128, bu = 516 * u + 128;
    yuvPixel<Rgb>(s[1], ru, gu, bu, d);
    if (x + 1 < width) yuvPixel<Rgb>(s[3], ru, gu, bu, d + 3);
  }
}

// A row of a planar or semi-planar frame: luma row y, chroma samples at
// u[i x step] and v[i x step] for pixel pair i.
template <bool Rgb>
void planarRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, size_t step, int width,
               uint8_t* d) {
  for (int x = 0; x < width; x += 2, y += 2, u += step, v += step, d += 6) {
    const int cu = *u - 128, cv = *v - 128;
    const int ru = 409 * cv + 128, gu = -100 * cu - 208 * cv + 128, bu = 516 * cu + 128;
    yuvPixel<Rgb>(y[0], ru, gu, bu, d);
    if (x + 1 < width) yuvPixel<Rgb>(y[1], ru, gu, bu, d + 3);
  }
}

void greyRow(const uint8_t* s, uint8_t* d, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, d += 3)
    d[0] = d[1] = d[2] = s[i];
}

bool planar(int layout) {
  return layout == BV_PIX_NV12 || layout == BV_PIX_NV21 || layout == BV_PIX_I420 ||
         layout == BV_PIX_YV12;
}

// Chroma row stride of a planar layout whose luma stride is `stride`.
size_t chromaStride(int layout, size_t stride) {
  return layout == BV_PIX_NV12 || layout == BV_PIX_NV21 ? (stride + 1) / 2 * 2 : (stride + 1) / 2;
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

// `height` rows of a planar frame, bottom row first into dst: luma rows
// from y0, chroma rows from the planes p1 and p2 (each already at the
// frame's first row pair and column), strides as given.
template <bool Rgb>
void planarFrame(int layout, const uint8_t* y0, const uint8_t* p1, const uint8_t* p2, size_t stride,
                 size_t cs, int width, int height, uint8_t* dst) {
  const size_t dRow = static_cast<size_t>(width) * 3u;
  for (int r = 0; r < height; ++r) {
    const uint8_t* y = y0 + stride * static_cast<size_t>(r);
    const size_t c = cs * static_cast<size_t>(r / 2);
    const uint8_t *u, *v;
    size_t step = 1;
    switch (layout) {
    case BV_PIX_NV12: u = p1 + c, v = u + 1, step = 2; break;
    case BV_PIX_NV21: v = p1 + c, u = v + 1, step = 2; break;
    case BV_PIX_I420: u = p1 + c, v = p2 + c; break;
    default: v = p1 + c, u = p2 + c; break; // YV12
    }
    planarRow<Rgb>(y, u, v, step, width, dst + dRow * static_cast<size_t>(height - 1 - r));
  }
}

// One frame to B, G, R (Rgb false) or R, G, B (Rgb true), bottom row first.
template <bool Rgb>
int convertFrame(int layout, const uint8_t* src, size_t n, int width, int height, size_t stride,
                 uint8_t* dst, size_t dstSize) {
  const size_t out = bvConvertedSize(width, height);
  if (!src || !dst) return bvFail(BV_REASON_PLATFORM, 0, "no frame or no room for it");
  if (out == 0) return bvFailFormat(BV_REASON_PLATFORM, 0, "a frame of %d x %d", width, height);
  if (dstSize < out) return bvFail(BV_REASON_PLATFORM, 0, "the room for the frame is too small");
  if (layout == BV_PIX_MJPEG) // the decoder records why it refused
    return bvMjpegDecode(src, n, width, height, dst, static_cast<size_t>(width) * 3u, false, Rgb)
               ? 1
               : 0;
  const size_t minStride = bvMinimumStride(layout, width);
  if (minStride == 0)
    return bvFailFormat(BV_REASON_PLATFORM, 0, "no converter for layout %d", layout);
  if (stride == 0) stride = minStride;
  if (stride < minStride)
    return bvFailFormat(BV_REASON_PLATFORM, 0, "rows of %zu bytes are shorter than a row (%zu)",
                        stride, minStride);
  const size_t need = bvFrameBytes(layout, width, height, stride);
  if (n < need)
    return bvFailFormat(BV_REASON_PLATFORM, 0, "the frame holds %zu of the %zu bytes it needs", n,
                        need);

  const size_t dRow = static_cast<size_t>(width) * 3u;
  if (planar(layout)) {
    const size_t cs = chromaStride(layout, stride), ch = static_cast<size_t>(height + 1) / 2;
    const uint8_t* plane1 = src + stride * static_cast<size_t>(height);
    planarFrame<Rgb>(layout, src, plane1, plane1 + cs * ch, stride, cs, width, height, dst);
    return 1;
  }
  const size_t pixels = static_cast<size_t>(width);
  // Rows keep their order only for frames already bottom row first.
  const bool flip = layout != BV_PIX_BGR24_BOTTOMUP;
  void (*row)(const uint8_t*, uint8_t*, size_t) = nullptr;
  switch (layout) {
  case BV_PIX_BGR24_BOTTOMUP:
  case BV_PIX_BGR24_TOPDOWN: row = Rgb ? bvSwapRedBlue : copyRow; break;
  case BV_PIX_RGB24_TOPDOWN: row = Rgb ? copyRow : bvSwapRedBlue; break;
  case BV_PIX_BGRX32_TOPDOWN: row = dropFourth<Rgb>; break;
  case BV_PIX_GREY: row = greyRow; break;
  case BV_PIX_YUYV:
  case BV_PIX_UYVY: break;
  default: return bvFailFormat(BV_REASON_PLATFORM, 0, "no converter for layout %d", layout);
  }
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = src + stride * static_cast<size_t>(r);
    uint8_t* d = dst + dRow * static_cast<size_t>(flip ? height - 1 - r : r);
    if (row)
      row(s, d, pixels);
    else if (layout == BV_PIX_UYVY)
      uyvyRow<Rgb>(s, width, d);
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
  if (layout == BV_PIX_YUYV || layout == BV_PIX_UYVY)
    return static_cast<size_t>((width + 1) / 2) * 4u;
  return bytesPerPixel(layout) * static_cast<size_t>(width);
}

size_t bvFrameBytes(int layout, int width, int height, size_t stride) {
  const size_t minStride = bvMinimumStride(layout, width);
  if (minStride == 0 || height <= 0 || height > kMaxSide) return 0;
  if (stride == 0) stride = minStride;
  if (stride < minStride) return 0;
  if (planar(layout)) {
    const size_t cs = chromaStride(layout, stride), ch = static_cast<size_t>(height + 1) / 2;
    const size_t planes = layout == BV_PIX_I420 || layout == BV_PIX_YV12 ? 2 : 1;
    return stride * static_cast<size_t>(height) + planes * cs * ch;
  }
  // The last row needs only its pixels, not its padding.
  return stride * static_cast<size_t>(height - 1) + minStride;
}

int bvConvertFrame(int layout, const uint8_t* src, size_t n, int width, int height, size_t stride,
                   uint8_t* dst, size_t dstSize) {
  return convertFrame<false>(layout, src, n, width, height, stride, dst, dstSize);
}

int bvConvertFrameRgb(int layout, const uint8_t* src, size_t n, int width, int height,
                      size_t stride, uint8_t* dst, size_t dstSize) {
  return convertFrame<true>(layout, src, n, width, height, stride, dst, dstSize);
}

namespace {

// Area-average taps of one axis: output i covers source [i s, (i + 1) s)
// of the kept part, s = kept / out; each source sample weighs the length of
// it inside, in units of 1 / 2^16 of the output's width, so each output's
// weights sum to 2^16.
struct Taps {
  std::vector<int> first; // first source index of output i
  std::vector<int> count; // samples it covers
  std::vector<int> start; // offset of its weights in w
  std::vector<uint32_t> w;
};

void buildTaps(int kept, int out, int offset, Taps* t) {
  t->first.assign(static_cast<size_t>(out), 0);
  t->count.assign(static_cast<size_t>(out), 0);
  t->start.assign(static_cast<size_t>(out), 0);
  t->w.clear();
  const double s = double(kept) / double(out);
  for (int i = 0; i < out; ++i) {
    const double lo = i * s, hi = (i + 1) * s;
    const int a = static_cast<int>(std::floor(lo));
    const int b = std::min(kept, static_cast<int>(std::ceil(hi - 1e-9)));
    t->first[static_cast<size_t>(i)] = offset + a;
    t->count[static_cast<size_t>(i)] = b - a;
    t->start[static_cast<size_t>(i)] = static_cast<int>(t->w.size());
    uint32_t sum = 0;
    for (int k = a; k < b; ++k) {
      const double part = std::min(hi, double(k + 1)) - std::max(lo, double(k));
      const uint32_t w = static_cast<uint32_t>(std::lround(part / s * 65536.0));
      t->w.push_back(w);
      sum += w;
    }
    // Rounding left over goes to the largest weight, so a flat picture stays flat.
    if (b > a) {
      auto first = t->w.begin() + t->start[static_cast<size_t>(i)];
      auto big = std::max_element(first, t->w.end());
      *big = *big + 65536u - sum;
    }
  }
}

struct ScaleWork {
  std::vector<uint8_t> full;
  std::vector<uint32_t> row; // one horizontally averaged row, 16 bits of fraction
  std::vector<uint64_t> acc; // an output row's sum
  Taps x, y;
  int key[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Averages the kept part of the B, G, R frame `full` (bottom row first)
// into dst.
void areaScale(ScaleWork& w, int width, int outWidth, int outHeight, uint8_t* dst) {
  const size_t ow = static_cast<size_t>(outWidth);
  w.row.assign(ow * 3u, 0);
  w.acc.assign(ow * 3u, 0);
  const size_t sRow = static_cast<size_t>(width) * 3u;
  for (int j = 0; j < outHeight; ++j) {
    std::fill(w.acc.begin(), w.acc.end(), 0);
    const size_t yj = static_cast<size_t>(j);
    const uint32_t* wy = w.y.w.data() + w.y.start[yj];
    for (int k = 0; k < w.y.count[yj]; ++k) {
      const uint8_t* s = w.full.data() + sRow * static_cast<size_t>(w.y.first[yj] + k);
      for (size_t i = 0; i < ow; ++i) {
        const uint8_t* p = s + static_cast<size_t>(w.x.first[i]) * 3u;
        const uint32_t* wx = w.x.w.data() + w.x.start[i];
        uint32_t b = 0, g = 0, r = 0;
        for (int m = 0; m < w.x.count[i]; ++m, p += 3) {
          b += wx[m] * p[0];
          g += wx[m] * p[1];
          r += wx[m] * p[2];
        }
        w.acc[i * 3] += uint64_t(b) * wy[k];
        w.acc[i * 3 + 1] += uint64_t(g) * wy[k];
        w.acc[i * 3 + 2] += uint64_t(r) * wy[k];
      }
    }
    uint8_t* d = dst + ow * 3u * yj;
    for (size_t i = 0; i < ow * 3u; ++i)
      d[i] = static_cast<uint8_t>(std::min<uint64_t>(255, (w.acc[i] + (uint64_t(1) << 31)) >> 32));
  }
}

} // namespace

void bvScaledCrop(int width, int height, int outWidth, int outHeight, int* x, int* y,
                  int* cropWidth, int* cropHeight) {
  int cw = width, chh = height;
  if (width > 0 && height > 0 && outWidth > 0 && outHeight > 0) {
    // Wider than the output: keep the middle columns; taller: the middle rows.
    const int64_t a = int64_t(width) * outHeight, b = int64_t(height) * outWidth;
    if (a > b)
      cw = static_cast<int>((int64_t(height) * outWidth + outHeight / 2) / outHeight);
    else if (a < b)
      chh = static_cast<int>((int64_t(width) * outHeight + outWidth / 2) / outWidth);
  }
  if (x) *x = (width - cw) / 2;
  if (y) *y = (height - chh) / 2;
  if (cropWidth) *cropWidth = cw;
  if (cropHeight) *cropHeight = chh;
}

int bvConvertFrameScaled(int layout, const uint8_t* src, size_t n, int width, int height,
                         size_t stride, int outWidth, int outHeight, uint8_t* dst, size_t dstSize) {
  if (outWidth == width && outHeight == height)
    return bvConvertFrame(layout, src, n, width, height, stride, dst, dstSize);
  const size_t out = bvConvertedSize(outWidth, outHeight);
  const size_t full = bvConvertedSize(width, height);
  if (!src || !dst || out == 0 || full == 0 || dstSize < out) return 0;
  int x0, y0, cw, ch;
  bvScaledCrop(width, height, outWidth, outHeight, &x0, &y0, &cw, &ch);
  if (outWidth > cw || outHeight > ch) // only ever down
    return bvFailFormat(BV_REASON_PLATFORM, 0, "frames of %d x %d are not averaged up to %d x %d",
                        width, height, outWidth, outHeight);
  try {
    thread_local ScaleWork w; // one per streaming thread, kept between frames
    if (w.full.size() < full) w.full.resize(full);
    // Only the kept part is converted where the layout allows starting at
    // its corner (whole pixel pairs, whole chroma rows); else all of it.
    const int top = height - y0 - ch; // the kept part's first row, top down
    int fw = width, fx = x0, fy = y0;
    const bool part = layout != BV_PIX_MJPEG && layout != BV_PIX_BGR24_BOTTOMUP && x0 % 2 == 0 &&
                      top % 2 == 0 && (cw != width || ch != height);
    if (part) {
      const size_t minStride = bvMinimumStride(layout, width);
      const size_t rowBytes = stride ? stride : minStride;
      if (minStride == 0 || rowBytes < minStride || n < bvFrameBytes(layout, width, height, stride))
        return bvConvertFrame(layout, src, n, width, height, stride, w.full.data(), full); // why
      const size_t t = static_cast<size_t>(top), left = static_cast<size_t>(x0);
      if (planar(layout)) {
        const size_t cs = chromaStride(layout, rowBytes), chroma = size_t(height + 1) / 2;
        const uint8_t* p1 = src + rowBytes * static_cast<size_t>(height);
        const uint8_t* p2 = p1 + cs * chroma;
        const size_t cOff =
            cs * (t / 2) + (layout == BV_PIX_NV12 || layout == BV_PIX_NV21 ? left : left / 2);
        planarFrame<false>(layout, src + rowBytes * t + left, p1 + cOff, p2 + cOff, rowBytes, cs,
                           cw, ch, w.full.data());
      } else {
        const size_t off = rowBytes * t + bytesPerPixel(layout) * left;
        if (!bvConvertFrame(layout, src + off, n - off, cw, ch, rowBytes, w.full.data(), full))
          return 0;
      }
      fw = cw;
      fx = fy = 0;
    } else if (!bvConvertFrame(layout, src, n, width, height, stride, w.full.data(), full)) {
      return 0;
    }
    const int key[8] = {width, height, outWidth, outHeight, cw, ch, fx, fy};
    if (!std::equal(key, key + 8, w.key)) {
      buildTaps(cw, outWidth, fx, &w.x);
      buildTaps(ch, outHeight, fy, &w.y);
      std::copy(key, key + 8, w.key);
    }
    areaScale(w, fw, outWidth, outHeight, dst);
    return 1;
  } catch (...) {
    return bvFail(BV_REASON_PLATFORM, 0, "no memory for the scaled conversion");
  }
}
