// Colour modes, data types and image sizes. Every size product is checked
// for overflow; zqImageCheckSize is the single place that bounds them.
#include "imaging/zq.h"

#include "imaging/zq_reason.h"

namespace {
// Derives sample counts and byte sizes from a colour mode and a data type, and packs palette
// colours. A colour mode holds its space in the low byte and flags such as ZQ_PACKED and ZQ_ALPHA
// above it. Depth and type size feed the line and image sizes, and zqImageCheckSize turns the
// image size into an accept or refuse answer. Failed products come back as -1 and unknown data
// types as size 0, so callers must test for both.
struct DataTypeInfo {
  const char* name;
  int size;
};
// Indexed directly by the data type constant, so the order must follow those constants up to
// ZQ_CFLOAT.
const DataTypeInfo kTypes[] = {
    {"byte", 1}, {"ushort", 2}, {"int", 4}, {"float", 4}, {"cfloat", 8},
};
} // namespace

// A space not named here counts as three components. Alpha adds one, so CMYK with alpha has 5.
int zqColorModeDepth(int color_mode) {
  int space = color_mode & 0xFF;
  int depth = space == ZQ_MAP || space == ZQ_GRAY || space == ZQ_BINARY ? 1
              : space == ZQ_CMYK                                        ? 4
                                                                        : 3;
  return depth + ((color_mode & ZQ_ALPHA) ? 1 : 0);
}

// The result is a bare space: the packed, alpha and other flags are dropped.
int zqColorModeToBitmap(int color_mode) {
  int space = color_mode & 0xFF;
  return space == ZQ_MAP || space == ZQ_GRAY || space == ZQ_BINARY ? space : ZQ_RGB;
}

int zqDataTypeSize(int data_type) {
  return data_type >= 0 && data_type <= ZQ_CFLOAT ? kTypes[data_type].size : 0;
}

const char* zqDataTypeName(int data_type) {
  return data_type >= 0 && data_type <= ZQ_CFLOAT ? kTypes[data_type].name : nullptr;
}

// Only palette and binary images are tied to bytes. An unknown data type can pass, so its size has
// to be tested separately.
int zqColorModeIsValid(int color_mode, int data_type) {
  int space = color_mode & 0xFF;
  if ((space == ZQ_MAP || space == ZQ_BINARY) && data_type != ZQ_BYTE) return 0;
  return 1;
}

// A packed line interleaves all components, so 100 RGB pixels make 300 values; otherwise a line
// belongs to one plane and holds 100.
int zqImageLineCount(int width, int color_mode) {
  if (!(color_mode & ZQ_PACKED)) return width;
  int count;
  return __builtin_mul_overflow(width, zqColorModeDepth(color_mode), &count) ? -1 : count;
}

std::int64_t zqImageLineSize(int width, int color_mode, int data_type) {
  std::int64_t count =
      std::int64_t(width) * ((color_mode & ZQ_PACKED) ? zqColorModeDepth(color_mode) : 1);
  return count * zqDataTypeSize(data_type);
}

std::int64_t zqImageDataSize(int width, int height, int color_mode, int data_type) {
  if (width < 0 || height < 0) return 0;
  // Depth x type size is at most 40 and the width below 2^31, so only the
  // last product can pass 64 bits.
  std::int64_t line =
      std::int64_t(zqColorModeDepth(color_mode)) * zqDataTypeSize(data_type) * width;
  std::int64_t bytes;
  return __builtin_mul_overflow(line, std::int64_t(height), &bytes) ? -1 : bytes;
}

// Rounds the bits up to whole units of align bytes. Ten 24-bit pixels are 240 bits: 30 bytes
// unaligned, 32 with align 4. Any align other than 2 or 4 means whole bytes.
std::int64_t zqFileLineSizeAligned(int width, int bits_per_pixel, int align) {
  std::int64_t bits = std::int64_t(width) * bits_per_pixel;
  if (align == 4) return (bits + 31) / 32 * 4;
  if (align == 2) return (bits + 15) / 16 * 2;
  return (bits + 7) / 8;
}

int zqImageCheckSize(int width, int height, int color_mode, int data_type) {
  if (width <= 0 || height <= 0) return zqFail(ZQ_ERR_DATA, "width or height not positive");
  // Must come before the size test: an unknown type makes the size 0, which would pass the limit.
  if (zqDataTypeSize(data_type) == 0) return zqFail(ZQ_ERR_DATA, "unknown data type");
  std::int64_t bytes = zqImageDataSize(width, height, color_mode, data_type);
  if (bytes < 0 || bytes > ZQ_MAX_IMAGE_BYTES)
    return zqFail(ZQ_ERR_DATA, "image beyond the size limit");
  return ZQ_ERR_NONE;
}

// The layout is 0xRRGGBB. Each component keeps its low eight bits, so 256 becomes 0.
unsigned int zqColorEncode(int red, int green, int blue) {
  return (unsigned(red) & 0xFF) << 16 | (unsigned(green) & 0xFF) << 8 | (unsigned(blue) & 0xFF);
}

// Null outputs are skipped, and bits above the low 24 are ignored.
void zqColorDecode(unsigned char* red, unsigned char* green, unsigned char* blue,
                   unsigned int color) {
  if (red) *red = (unsigned char)(color >> 16);
  if (green) *green = (unsigned char)(color >> 8);
  if (blue) *blue = (unsigned char)color;
}
