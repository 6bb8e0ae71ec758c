// Pixel conversions of 16-, 24- and 32-bit BMP lines, and the palette
// writer BMP shares with ICO.
#include "imaging/formats/bmp_format.h"
#include "imaging/zq.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <utility>

// Converts lines between the BMP byte order and red, green, blue, works out how a picture is
// stored, and writes its palette. zqBmpMaskShift gives the shifts that component uses to cut a
// value out of a pixel and scale it to 0..255. Both line conversions work in place and leave lines
// of 8 bits or fewer untouched. zqDibLayoutOf picks bit count and colours, and
// zqFormatWritePaletteBGRA can then store those colours.
int zqBmpMaskShift(std::uint32_t mask) {
  // Without this a zero mask would loop for ever, as no set bit ever reaches the bottom. A mask of
  // 0x3E0 gives 5.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1u))
    mask >>= 1, shift++;
  return shift;
}

namespace {
// The component of value v under mask, scaled to 0..255 (a zero mask gives 0).
unsigned char component(std::uint32_t v, std::uint32_t mask, int shift) {
  // The largest value the mask can hold. Mask 0x7C00 with shift 10 gives 31, so a component of 16
  // becomes 16 * 255 / 31 = 131.
  std::uint32_t top = mask >> shift;
  if (top == 0) return 0;
  std::uint32_t c = (v & mask) >> shift;
  if (top == 255) return static_cast<unsigned char>(c);
  // The product is taken in 64 bits because a wide mask could overflow 32.
  return static_cast<unsigned char>(std::uint64_t(c) * 255 / top);
}
} // namespace

// For 16 bits the buffer needs room for 3 * width bytes, more than the stored pixels take.
void zqBmpPixelsToRgb(unsigned char* p, int width, int bits, const std::uint32_t* masks,
                      const int* shifts) {
  if (bits == 24) {
    for (int x = 0; x < width; ++x)
      std::swap(p[3 * x], p[3 * x + 2]);
  } else if (bits == 16) {
    // From the last pixel back: each grows from 2 to 3 bytes in place.
    for (int x = width - 1; x >= 0; --x) {
      // Both bytes are read before the place is written. Pixel 1 is read from bytes 2 and 3 and
      // written to 3 to 5, leaving pixel 0 in bytes 0 and 1 intact.
      std::uint32_t v = std::uint32_t(p[2 * x]) | std::uint32_t(p[2 * x + 1]) << 8;
      p[3 * x] = component(v, masks[0], shifts[0]);
      p[3 * x + 1] = component(v, masks[1], shifts[1]);
      p[3 * x + 2] = component(v, masks[2], shifts[2]);
    }
  } else if (bits == 32) {
    // Forwards: each pixel keeps its 4 bytes or shrinks to 3, and is read
    // whole before its place is written.
    int out = masks[3] ? 4 : 3;
    for (int x = 0; x < width; ++x) {
      const unsigned char* s = p + 4 * x;
      std::uint32_t v = std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16 |
                        std::uint32_t(s[3]) << 24;
      unsigned char* q = p + out * x;
      q[0] = component(v, masks[0], shifts[0]);
      q[1] = component(v, masks[1], shifts[1]);
      q[2] = component(v, masks[2], shifts[2]);
      if (out == 4) q[3] = component(v, masks[3], shifts[3]);
    }
  }
}

// The masks are ignored: whole bytes are placed by shifts alone, so this suits 32-bit layouts with
// 8 bits per component. Four bytes per pixel are read, alpha included.
void zqBmpPixelsFromRgb(unsigned char* p, int width, int bits, const std::uint32_t*,
                        const int* shifts) {
  if (bits == 24) {
    for (int x = 0; x < width; ++x)
      std::swap(p[3 * x], p[3 * x + 2]);
  } else if (bits == 32) {
    for (int x = 0; x < width; ++x) {
      unsigned char* q = p + 4 * x;
      // With shifts 16, 8, 0, 24 the bytes 1, 2, 3, 4 make 0x04010203, stored as 3, 2, 1, 4.
      std::uint32_t v = std::uint32_t(q[0]) << shifts[0] | std::uint32_t(q[1]) << shifts[1] |
                        std::uint32_t(q[2]) << shifts[2] | std::uint32_t(q[3]) << shifts[3];
      q[0] = static_cast<unsigned char>(v), q[1] = static_cast<unsigned char>(v >> 8);
      q[2] = static_cast<unsigned char>(v >> 16), q[3] = static_cast<unsigned char>(v >> 24);
    }
  }
}

// out->colors points into the caller's palette or ramp and copies nothing, so both must outlive
// the use of out.
int zqDibLayoutOf(int user_color_mode, const unsigned int* palette, int palette_count, bool alpha32,
                  unsigned int ramp[256], ZqDibLayout* out) {
  const int space = user_color_mode & 0xFF;
  *out = ZqDibLayout{24, 0, ZQ_RGB | ZQ_PACKED, palette, 0};
  if (space == ZQ_BINARY) {
    *out = ZqDibLayout{1, 1, ZQ_BINARY, palette, 2};
  } else if (space == ZQ_GRAY) {
    for (int i = 0; i < 256; ++i)
      ramp[i] = zqColorEncode(i, i, i);
    *out = ZqDibLayout{8, 0, ZQ_GRAY, ramp, 256};
  } else if (space == ZQ_MAP) {
    if (palette_count < 1 || palette_count > 256)
      return zqFail(ZQ_ERR_DATA, "palette count out of range");
    *out = ZqDibLayout{8, 0, ZQ_MAP, palette, palette_count};
  } else if (alpha32 && (user_color_mode & ZQ_ALPHA)) {
    *out = ZqDibLayout{32, 0, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, palette, 0};
  }
  return ZQ_ERR_NONE;
}

int zqFormatWritePaletteBGRA(ZqBinFile* f, const unsigned int* palette, int count) {
  unsigned char entries[1024];
  // Checked before the loop, because entries holds exactly 256 colours of 4 bytes.
  if (count < 0 || count > 256) return zqFail(ZQ_ERR_DATA, "palette count out of range");
  for (int i = 0; i < count; ++i) {
    zqColorDecode(&entries[4 * i + 2], &entries[4 * i + 1], &entries[4 * i], palette[i]);
    entries[4 * i + 3] = 0;
  }
  std::size_t n = std::size_t(count) * 4;
  return zqBinFileWrite(f, entries, n, 1) == n && !zqBinFileError(f) ? ZQ_ERR_NONE : ZQ_ERR_ACCESS;
}
