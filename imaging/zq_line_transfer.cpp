// Moving one line between the line buffer (file layout) and the caller's
// buffer. The caller's line is interleaved when its mode is packed, else it
// lies in planes of width x height values. Offsets are 64-bit.
#include "imaging/zq_line.h"

#include "imaging/zq_colorconv.h"

#include <cmath>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
// Carries one line between the file's line buffer and the caller's image, in either direction.
// Reading first normalises the buffer in place (unpack bits, map values, switch type) and then
// takes the cheapest of three routes: a whole-line copy, a copy per component, or a conversion to
// bytes. Writing copies first and then packs and switches, so the caller's data is not altered.
// Layout turns line, column and component into an address in the caller's buffer, and targetLine
// settles the line order beforehand. The direct and source functions repeat the whole-line test so
// that a format can skip the buffer.
struct Layout {
  unsigned char* base;
  std::size_t width, height, depth, value_size;
  bool packed;

  unsigned char* at(std::size_t line, std::size_t x, std::size_t c) const {
    std::size_t index = packed ? (line * width + x) * depth + c : (c * height + line) * width + x;
    return base + index * value_size;
  }
};

// The const is cast away so that one Layout serves both directions. The write path must only read
// through it.
Layout userLayout(const ZqFile* f, const void* data) {
  int um = f->user_color_mode;
  return Layout{static_cast<unsigned char*>(const_cast<void*>(data)),
                std::size_t(f->width),
                std::size_t(f->height),
                std::size_t(zqColorModeDepth(um)),
                std::size_t(zqDataTypeSize(f->user_data_type)),
                (um & ZQ_PACKED) != 0};
}

bool singleComponent(int space) {
  return space == ZQ_MAP || space == ZQ_GRAY || space == ZQ_BINARY;
}

// An array of N bytes stands for a sample of that size, so the copies move bits unchanged and one
// instance serves integer and real types alike.
template <int N> struct Value { unsigned char b[N]; };

// Copies count values between two strided runs; strides of one to five
// values (every colour mode's depth) are compiled as constants.
template <int N, int DS, int SS> void copyFixed(Value<N>* d, const Value<N>* s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    d[i * DS] = s[i * SS];
}

template <int N, int DS>
void copyFromStride(Value<N>* d, const Value<N>* s, std::size_t ss, std::size_t count) {
  switch (ss) {
  case 1: copyFixed<N, DS, 1>(d, s, count); return;
  case 2: copyFixed<N, DS, 2>(d, s, count); return;
  case 3: copyFixed<N, DS, 3>(d, s, count); return;
  case 4: copyFixed<N, DS, 4>(d, s, count); return;
  case 5: copyFixed<N, DS, 5>(d, s, count); return;
  default:
    for (std::size_t i = 0; i < count; ++i)
      d[i * DS] = s[i * ss];
  }
}

template <int N>
void copyStrided(Value<N>* d, std::size_t ds, const Value<N>* s, std::size_t ss,
                 std::size_t count) {
  switch (ds) {
  case 1: copyFromStride<N, 1>(d, s, ss, count); return;
  case 2: copyFromStride<N, 2>(d, s, ss, count); return;
  case 3: copyFromStride<N, 3>(d, s, ss, count); return;
  case 4: copyFromStride<N, 4>(d, s, ss, count); return;
  case 5: copyFromStride<N, 5>(d, s, ss, count); return;
  // Strides above five still copy correctly, only without the constant stride.
  default:
    for (std::size_t i = 0; i < count; ++i)
      d[i * ds] = s[i * ss];
  }
}

// Same colour space and data type: only packing or alpha differ. The line
// is moved one component at a time between the two layouts.
template <int N>
void layoutCopy(const ZqFile* f, const Layout& u, std::size_t line, int plane, bool read) {
  auto* lb = reinterpret_cast<Value<N>*>(f->line_buffer);
  std::size_t fd = std::size_t(zqColorModeDepth(f->file_color_mode));
  std::size_t us = u.packed ? u.depth : 1; // stride of one component in the caller's line
  std::size_t w = u.width;
  // The file side is addressed from the start of the line buffer, which holds a single line, while
  // the caller's side is addressed by line. Swapping source and destination is all that separates
  // reading from writing.
  auto move = [&](std::size_t c_file, std::size_t file_stride, std::size_t c_user) {
    auto* up = reinterpret_cast<Value<N>*>(u.at(line, 0, c_user));
    if (read)
      copyStrided<N>(up, us, lb + c_file, file_stride, w);
    else
      copyStrided<N>(lb + c_file, file_stride, up, us, w);
  };
  if (f->file_color_mode & ZQ_PACKED) {
    // Only components both sides have are moved. Reading RGBA into RGB drops the alpha, and
    // reading RGB into RGBA leaves the caller's alpha bytes as they were.
    std::size_t n = fd < u.depth ? fd : u.depth;
    for (std::size_t c = 0; c < n; ++c)
      move(c, fd, c);
  } else {
    // A file plane the caller has no room for, such as alpha, is skipped here; without the test it
    // would land beyond the caller's last plane.
    if (plane < 0 || std::size_t(plane) >= u.depth) return;
    move(0, 1, std::size_t(plane));
  }
}

void layoutCopyAny(const ZqFile* f, const Layout& u, std::size_t line, int plane, bool read) {
  switch (zqDataTypeSize(f->file_data_type)) {
  case 1: layoutCopy<1>(f, u, line, plane, read); break;
  case 2: layoutCopy<2>(f, u, line, plane, read); break;
  case 4: layoutCopy<4>(f, u, line, plane, read); break;
  case 8: layoutCopy<8>(f, u, line, plane, read); break;
  default: break;
  }
}

// Sample to byte, per data type.
unsigned char byteOf(unsigned char v) {
  return v;
}
// In effect this keeps the high byte: 255 gives 0, 256 gives 1 and 32768 gives 128.
unsigned char byteOf(unsigned short v) {
  if (v == 0) return 0;
  if (v == 65535) return 255;
  double x = (v + 0.5) / 65536.0;
  return x >= 1.0 ? 255 : (unsigned char)(x * 256.0);
}
// Samples are taken to span 0 to 16777215, with values outside clamped. The middle, 8388608, gives
// 128.
unsigned char byteOf(int v) {
  if (v <= 0) return 0;
  if (v >= 16777215) return 255;
  float x = float((v + 0.5) / 16777216.0);
  return x >= 1.0f ? 255 : (unsigned char)(x * 256.0f);
}
// The negated comparison also catches NaN, which becomes 0 instead of reaching an undefined cast.
// Within the range 0.5 gives 128.
unsigned char byteOf(float x) {
  if (x >= 1.0f) return 255;
  if (!(x > 0.0f)) return 0;
  float y = x * 256.0f;
  return y >= 255.0f ? 255 : (unsigned char)y;
}
struct Complex {
  float re, im;
};
// The byte comes from the magnitude, so 0.3 and 0.4 count as 0.5. The squares are summed in double
// so that large floats do not overflow on the way.
unsigned char byteOf(Complex c) {
  return byteOf(float(std::sqrt(double(c.re) * c.re + double(c.im) * c.im)));
}

void toRgb(int space, unsigned char* p) {
  zqColorToRgbByte(space, p);
}
void toRgb(int space, unsigned short* p) {
  zqColorToRgbUShort(space, p);
}
void toRgb(int space, int* p) {
  zqColorToRgbInt(space, p);
}
void toRgb(int space, float* p) {
  zqColorToRgbFloat(space, p);
}
// Present so that readToBytes compiles for Complex. zqFileCheckConversion refuses a change of
// colour space from cfloat.
void toRgb(int, Complex*) {}

// The colour of a one-component value as red, green, blue bytes.
void singleToRgb(const ZqFile* f, unsigned char v, unsigned char* rgb) {
  if ((f->file_color_mode & 0xFF) == ZQ_GRAY) {
    rgb[0] = rgb[1] = rgb[2] = v;
  } else {
    // An index past the palette's end takes colour 0 and does not read a stale entry.
    unsigned color = v < f->palette_count ? f->palette[v] : 0;
    zqColorDecode(rgb, rgb + 1, rgb + 2, color);
  }
}

// Reading into bytes from a file of type T: same colour space, or another
// colour space converted to RGB.
template <typename T>
void readToBytes(const ZqFile* f, const Layout& u, std::size_t line, int plane) {
  const int fm = f->file_color_mode, fs = fm & 0xFF;
  const bool same_space = fs == (f->user_color_mode & 0xFF);
  const bool both_alpha = (fm & ZQ_ALPHA) && (f->user_color_mode & ZQ_ALPHA);
  const std::size_t fd = std::size_t(zqColorModeDepth(fm)), w = u.width;
  const std::size_t colors = std::size_t(zqColorModeDepth(fm & ~ZQ_ALPHA));
  const auto* lb = reinterpret_cast<const T*>(f->line_buffer);

  if (!(fm & ZQ_PACKED)) {
    if (plane < 0) return;
    std::size_t p = std::size_t(plane);
    if (same_space) {
      if (p >= u.depth) return;
      for (std::size_t x = 0; x < w; ++x)
        *u.at(line, x, p) = byteOf(lb[x]);
    } else if (p == 0) {
      // The single colour plane fills all three of the caller's components at once, so this
      // happens on plane 0 alone. Plane 1 can then only be alpha, which goes to component 3.
      unsigned char rgb[3];
      for (std::size_t x = 0; x < w; ++x) {
        singleToRgb(f, byteOf(lb[x]), rgb);
        for (std::size_t c = 0; c < 3; ++c)
          *u.at(line, x, c) = rgb[c];
      }
    } else if (p == 1 && both_alpha) {
      for (std::size_t x = 0; x < w; ++x)
        *u.at(line, x, 3) = byteOf(lb[x]);
    }
    return;
  }
  if (same_space) {
    std::size_t n = fd < u.depth ? fd : u.depth;
    for (std::size_t x = 0; x < w; ++x)
      for (std::size_t c = 0; c < n; ++c)
        *u.at(line, x, c) = byteOf(lb[x * fd + c]);
    return;
  }
  for (std::size_t x = 0; x < w; ++x) {
    const T* px = lb + x * fd;
    unsigned char rgb[3];
    if (singleComponent(fs)) {
      singleToRgb(f, byteOf(px[0]), rgb);
    } else {
      // The conversion works in place, so it gets a copy and the line buffer keeps its samples.
      // Alpha is left out of the copy and read from px afterwards.
      T tmp[4];
      std::memcpy(tmp, px, (colors < 4 ? colors : 4) * sizeof(T));
      toRgb(fs, tmp);
      for (int c = 0; c < 3; ++c)
        rgb[c] = byteOf(tmp[c]);
    }
    for (std::size_t c = 0; c < 3; ++c)
      *u.at(line, x, c) = rgb[c];
    // The count of colour components is also the index of alpha in the file's pixel: gray with
    // alpha has colors = 1, so alpha is px[1].
    if (both_alpha) *u.at(line, x, 3) = byteOf(px[colors]);
  }
}

void readToBytesAny(const ZqFile* f, const Layout& u, std::size_t line, int plane) {
  switch (f->file_data_type) {
  case ZQ_BYTE: readToBytes<unsigned char>(f, u, line, plane); break;
  case ZQ_USHORT: readToBytes<unsigned short>(f, u, line, plane); break;
  case ZQ_INT: readToBytes<int>(f, u, line, plane); break;
  case ZQ_FLOAT: readToBytes<float>(f, u, line, plane); break;
  case ZQ_CFLOAT: readToBytes<Complex>(f, u, line, plane); break;
  default: break;
  }
}

// Per-line value maps applied to the first (colour) component.
void mapFirstComponent(ZqFile* f, int plane, const unsigned char* map, bool binary) {
  int fm = f->file_color_mode;
  std::size_t step = (fm & ZQ_PACKED) ? std::size_t(zqColorModeDepth(fm)) : 1;
  // In a planar file the later planes hold alpha or other components, whose values must not go
  // through the map.
  if (!(fm & ZQ_PACKED) && plane != 0) return;
  unsigned char* b = f->line_buffer;
  for (std::size_t x = 0, n = std::size_t(f->width); x < n; ++x) {
    unsigned char& v = b[x * step];
    // A black-and-white file may store any non-zero byte for white; 255 becomes 1 here. In this
    // case map is null and is not touched.
    v = binary ? (v != 0) : map[v];
  }
}

std::size_t targetLine(const ZqFile* f, int line) {
  bool flip = ((f->user_color_mode ^ f->file_color_mode) & ZQ_TOPDOWN) != 0;
  return std::size_t(flip ? f->height - 1 - line : line);
}
} // namespace

void zqFileLineBufferRead(ZqFile* f, void* data, int line, int plane) {
  if (line < 0 || line >= f->height) return;
  std::size_t tl = targetLine(f, line);
  // Unpacking comes first because the maps below expect one byte per value, while up to eight
  // values may still share a byte here.
  if (f->packed_bits) zqFileLineBufferUnpackBits(f);
  if (f->file_data_type == ZQ_BYTE) {
    int fs = f->file_color_mode & 0xFF;
    if (fs == ZQ_GRAY && f->gray_map_active) mapFirstComponent(f, plane, f->gray_map, false);
    if (fs == ZQ_BINARY) mapFirstComponent(f, plane, nullptr, true);
  }
  // This must precede the transfer: it narrows doubles to floats in the buffer, and the copies
  // below expect samples of the file data type's size.
  if (f->type_switch) zqFileLineSwitchRead(f);

  Layout u = userLayout(f, data);
  int um = f->user_color_mode, fm = f->file_color_mode;
  bool same_type = f->user_data_type == f->file_data_type;
  if (same_type && (um & 0x3FF) == (fm & 0x3FF)) {
    std::size_t size = std::size_t(f->line_size);
    std::memcpy(u.base + (tl + std::size_t(plane) * u.height) * size, f->line_buffer, size);
  } else if (same_type && (um & 0xFF) == (fm & 0xFF)) {
    layoutCopyAny(f, u, tl, plane, true);
  } else if (u.value_size == 1) {
    // Pairs that match none of the three branches move nothing. zqFileCheckConversion turns those
    // down, so call it before the data loop.
    readToBytesAny(f, u, tl, plane);
  }
}

void zqFileLineBufferWrite(ZqFile* f, const void* data, int line, int plane) {
  if (line < 0 || line >= f->height) return;
  std::size_t tl = targetLine(f, line);
  Layout u = userLayout(f, data);
  // Nothing here converts data type or colour space: zqFileCheckConversion accepts a new file only
  // when both are equal.
  if ((f->user_color_mode & 0x3FF) == (f->file_color_mode & 0x3FF)) {
    std::size_t size = std::size_t(f->line_size);
    std::memcpy(f->line_buffer, u.base + (tl + std::size_t(plane) * u.height) * size, size);
  } else {
    layoutCopyAny(f, u, tl, plane, false);
  }
  if (f->packed_bits) zqFileLineBufferPackBits(f);
  if (f->type_switch) zqFileLineSwitchWrite(f);
}

// Any step that would change the samples after decoding rules out the short cut, including the
// gray map and the reduction of black-and-white bytes to 0 or 1. The result points at a whole
// line, already mirrored if the line orders differ.
unsigned char* zqFileLineBufferDirect(ZqFile* f, void* data, int line, int plane) {
  if (line < 0 || line >= f->height || f->packed_bits || f->type_switch) return nullptr;
  int fs = f->file_color_mode & 0xFF;
  if (f->file_data_type == ZQ_BYTE && ((fs == ZQ_GRAY && f->gray_map_active) || fs == ZQ_BINARY))
    return nullptr;
  if (f->user_data_type != f->file_data_type ||
      (f->user_color_mode & 0x3FF) != (f->file_color_mode & 0x3FF))
    return nullptr;
  std::size_t size = std::size_t(f->line_size);
  return static_cast<unsigned char*>(data) +
         (targetLine(f, line) + std::size_t(plane) * std::size_t(f->height)) * size;
}

// Unlike the direct read, gray and black-and-white bytes need no extra test, because the write
// path applies no value map.
const unsigned char* zqFileLineBufferSource(const ZqFile* f, const void* data, int line,
                                            int plane) {
  if (line < 0 || line >= f->height || f->packed_bits || f->type_switch) return nullptr;
  if (f->user_data_type != f->file_data_type ||
      (f->user_color_mode & 0x3FF) != (f->file_color_mode & 0x3FF))
    return nullptr;
  std::size_t size = std::size_t(f->line_size);
  return static_cast<const unsigned char*>(data) +
         (targetLine(f, line) + std::size_t(plane) * std::size_t(f->height)) * size;
}

namespace {

void swapRedBluePlain(const unsigned char* in, unsigned char* out, int width, int step) {
  // In place, the first byte must be saved before it is overwritten, and the remaining bytes are
  // already where they belong.
  if (in == out) {
    for (int x = 0; x < width; ++x, out += step) {
      unsigned char red = out[0];
      out[0] = out[2];
      out[2] = red;
    }
    return;
  }
  for (int x = 0; x < width; ++x, in += step, out += step) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (step == 4) out[3] = in[3];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes a round with one byte shuffle: 3-byte pixels go five at a
// time, the sixteenth byte copied as it stands (it is the next round's first
// byte, so in place it is left as it was); 4-byte pixels go four at a time.
// Whole pixels only: the plain loop takes what is left.
__attribute__((target("ssse3"))) int swapRedBlueSsse3(const unsigned char* in, unsigned char* out,
                                                      int width, int step) {
  int x = 0;
  if (step == 3) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    // The bound is six pixels although five are done, because each round touches 16 bytes and five
    // pixels have only 15. With width 11, rounds start at 0 and 5, and the result 10 leaves one
    // pixel to the plain loop.
    for (; x + 6 <= width; x += 5) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(v, order));
    }
  } else if (step == 4) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (; x + 4 <= width; x += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_shuffle_epi8(v, order));
    }
  }
  return x;
}

bool haveSsse3() {
  // The processor is asked once, on the first call, and the answer is kept.
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

} // namespace

void zqLineSwapRedBlue(const unsigned char* in, unsigned char* out, int width, int step) {
  int done = 0;
#if defined(__x86_64__) || defined(__i386__)
  // The vector function is compiled for SSSE3 whatever the rest of the build targets, so it may
  // run only after this check. Otherwise done stays 0 and the plain loop takes the whole line.
  if ((step == 3 || step == 4) && haveSsse3()) done = swapRedBlueSsse3(in, out, width, step);
#endif
  if (done < width)
    swapRedBluePlain(in + std::size_t(done) * std::size_t(step),
                     out + std::size_t(done) * std::size_t(step), width - done, step);
}
