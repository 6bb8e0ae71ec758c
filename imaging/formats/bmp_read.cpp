// Reading BMP files: the file and bitmap headers, bit fields, the palette,
// and the lines, stored or run-length coded.
#include "imaging/formats/bmp_format.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
const char* const kBmpCompressions[] = {"NONE", "RLE"};

int readU16(ZqBinFile* f, unsigned* v) {
  std::uint16_t x = 0;
  if (zqBinFileRead(f, &x, 1, 2) != 1 || zqBinFileError(f)) return ZQ_ERR_ACCESS;
  *v = x;
  return ZQ_ERR_NONE;
}

int readU32(ZqBinFile* f, std::uint32_t* v) {
  if (zqBinFileRead(f, v, 1, 4) != 1 || zqBinFileError(f)) return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}

// Whether any fourth byte of the 32-bit pixels stored from `at` is nonzero;
// stops at the first one, or where the file ends (reading reports that).
bool anyFourthByte(ZqBinFile* f, std::int64_t at, std::int64_t bytes) {
  unsigned char chunk[16384];
  zqBinFileSeekBegin(f, at);
  while (bytes > 0 && !zqBinFileError(f)) {
    std::size_t n = bytes < std::int64_t(sizeof chunk) ? std::size_t(bytes) : sizeof chunk;
    std::size_t got = zqBinFileRead(f, chunk, n, 1);
    // The fourth bytes of a block gathered at once: a loop the compiler
    // turns into vector code.
    unsigned char any = 0;
    for (std::size_t i = 3; i < got; i += 4)
      any |= chunk[i];
    if (any) return true;
    if (got < n) break;
    bytes -= std::int64_t(n);
  }
  return false;
}
} // namespace

ZqFileFormat* zqFormatBmpCreate() {
  return new (std::nothrow) ZqFormatBmp;
}

ZqFormatBmp::ZqFormatBmp()
    : ZqBinFileFormat("BMP", "Windows Device Independent Bitmap", "*.bmp;*.dib;", kBmpCompressions,
                      2, 0) {}

int ZqFormatBmp::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 0);
  unsigned signature = 0;
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (readU16(bin_file, &signature) || signature != 0x4D42) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a BMP file");
  }
  zqBinFileSeekCurrent(bin_file, 8);
  std::uint32_t compressionCode = 0;
  if (readU32(bin_file, &data_offset) || readU32(bin_file, &header_size)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  if (header_size != 40 && header_size != 12) {
    zqFormatCloseBinFile(this);
    // The later Windows headers carry colour spaces this reader does not know.
    if (header_size == 108) return zqFail(ZQ_ERR_FORMAT, "version 4 header (108 bytes) not read");
    if (header_size == 124) return zqFail(ZQ_ERR_FORMAT, "version 5 header (124 bytes) not read");
    return zqFail(ZQ_ERR_FORMAT, "header size neither 40 nor 12 bytes");
  }
  core_header = header_size == 12;
  image_count = 1;
  bmp_compression = ZQ_BMP_NONE;
  zqFileSetCompression(this, "NONE");
  if (core_header) return ZQ_ERR_NONE;
  zqBinFileSeekCurrent(bin_file, 12);
  if (readU32(bin_file, &compressionCode)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  // Bit fields are uncompressed pixels with their own masks.
  if (compressionCode == ZQ_BMP_RLE8 || compressionCode == ZQ_BMP_RLE4)
    zqFileSetCompression(this, "RLE");
  else if (compressionCode != ZQ_BMP_NONE && compressionCode != ZQ_BMP_BITFIELDS) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_COMPRESSION, "compression other than none, run-length or bit fields");
  }
  bmp_compression = int(compressionCode);
  zqBinFileSeekCurrent(bin_file, -16);
  return ZQ_ERR_NONE;
}

int ZqFormatBmp::ReadImageInfo(int) {
  ZqBinFile* f = bin_file;
  file_data_type = ZQ_BYTE;
  zqBinFileSeekBegin(f, 18);
  std::int64_t w = 0, h = 0;
  if (core_header) {
    unsigned a, b;
    if (readU16(f, &a) || readU16(f, &b)) return ZQ_ERR_ACCESS;
    w = a, h = b;
  } else {
    std::uint32_t a, b;
    if (readU32(f, &a) || readU32(f, &b)) return ZQ_ERR_ACCESS;
    w = std::int32_t(a), h = std::int32_t(b);
  }
  int top_down = h < 0;
  if (top_down) h = -h;
  // Zero, negative and INT_MIN sizes are refused here, before any product.
  if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
    return zqFail(ZQ_ERR_DATA, "size out of range");
  width = int(w), height = int(h);
  unsigned planes, bits;
  if (readU16(f, &planes) || readU16(f, &bits)) return ZQ_ERR_ACCESS;
  bit_count = int(bits);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return zqFail(ZQ_ERR_DATA, "bit count");
  if (bmp_compression == ZQ_BMP_BITFIELDS && bits != 16 && bits != 32)
    return zqFail(ZQ_ERR_DATA, "bit fields of neither 16 nor 32 bits");
  if ((bmp_compression == ZQ_BMP_RLE8 && bits != 8) ||
      (bmp_compression == ZQ_BMP_RLE4 && bits != 4))
    return zqFail(ZQ_ERR_DATA, "run-length coding of another bit count");
  // A top-down bitmap cannot be run-length coded.
  if (top_down && (bmp_compression == ZQ_BMP_RLE8 || bmp_compression == ZQ_BMP_RLE4))
    return zqFail(ZQ_ERR_DATA, "top-down run-length bitmap");
  packed_bits = 0;
  palette_count = 0;
  if (bits <= 8) {
    palette_count = 1 << bits;
    if (bits < 8 && bmp_compression != ZQ_BMP_RLE4) packed_bits = int(bits);
  }
  std::int64_t stored = zqFileLineSizeAligned(width, bit_count, 4);
  if (stored > INT_MAX / 4) return zqFail(ZQ_ERR_DATA, "line beyond the size limit");
  line_bytes = int(stored);
  masks[3] = 0;
  if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (!core_header) {
    zqBinFileSeekCurrent(f, 8);
    std::uint32_t ppm_x, ppm_y, used, important;
    if (readU32(f, &ppm_x) || readU32(f, &ppm_y) || readU32(f, &used) || readU32(f, &important))
      return ZQ_ERR_ACCESS;
    if (ppm_x && ppm_y) {
      float x = float(double(std::int32_t(ppm_x)) * 0.01),
            y = float(double(std::int32_t(ppm_y)) * 0.01);
      zqFileSetAttribute(this, "XResolution", ZQ_FLOAT, 1, &x);
      zqFileSetAttribute(this, "YResolution", ZQ_FLOAT, 1, &y);
      zqFileSetAttribute(this, "ResolutionUnit", ZQ_BYTE, 4, "DPC");
    }
    // Only a count below the full palette shortens it; above 8 bits the
    // field sizes an optional table the pixels do not use.
    if (bits <= 8 && used && used < std::uint32_t(palette_count)) palette_count = int(used);
    // The 40-byte header holds three masks: colour only, so the picture is
    // opaque.
    if (bmp_compression == ZQ_BMP_BITFIELDS) {
      for (int i = 0; i < 3; ++i)
        if (readU32(f, &masks[i])) return ZQ_ERR_ACCESS;
      if (!masks[0] || !masks[1] || !masks[2]) return zqFail(ZQ_ERR_DATA, "bit field mask zero");
    }
  }
  // Most programs leave the fourth byte of 32-bit pixels 0: only a picture
  // where some fourth byte is set has alpha there.
  if (bits == 32 && bmp_compression == ZQ_BMP_NONE &&
      anyFourthByte(f, data_offset, stored * height))
    masks[3] = 0xFF000000;
  for (int i = 0; i < 4; ++i)
    shifts[i] = zqBmpMaskShift(masks[i]);
  if (bits <= 8)
    file_color_mode = ZQ_MAP;
  else
    file_color_mode = ZQ_RGB | ZQ_PACKED | (masks[3] ? ZQ_ALPHA : 0);
  if (top_down) file_color_mode |= ZQ_TOPDOWN;
  // Run-length lines may fill the stored line's padding: up to 7 pixels;
  // opaque 32-bit lines are stored a byte a pixel longer than delivered.
  line_extra = 8 + (bits == 32 && !masks[3] ? width : 0);
  if (bits <= 8) {
    zqBinFileSeekBegin(f, 14 + std::int64_t(header_size));
    int entry = core_header ? 3 : 4;
    unsigned char table[1024];
    std::size_t n = std::size_t(palette_count) * std::size_t(entry);
    if (zqBinFileRead(f, table, n, 1) != n || zqBinFileError(f)) return ZQ_ERR_ACCESS;
    for (int i = 0; i < palette_count; ++i)
      palette[i] = zqColorEncode(table[i * entry + 2], table[i * entry + 1], table[i * entry]);
  }
  return ZQ_ERR_NONE;
}

int ZqFormatBmp::ReadImageData(void* data) {
  // The stored line may be longer than the file layout's line.
  if (line_bytes > line_size + line_extra)
    return zqFail(ZQ_ERR_DATA, "stored line longer than the line buffer");
  zqCounterTotal(counter, height, "Reading BMP...");
  zqBinFileSeekBegin(bin_file, data_offset);
  ZqBmpRleState rle = {0, 0, 0};
  int coded = bmp_compression == ZQ_BMP_RLE8 || bmp_compression == ZQ_BMP_RLE4;
  for (int i = 0; i < height; ++i) {
    if (coded) {
      int four = bmp_compression == ZQ_BMP_RLE4;
      int room = four ? 2 * line_bytes : line_bytes;
      if (zqBmpRleDecodeLine(bin_file, &rle, line_buffer, width, room, i, height, four))
        return ZQ_ERR_ACCESS;
    } else {
      std::size_t n = std::size_t(line_bytes);
      if (zqBinFileRead(bin_file, line_buffer, n, 1) != n || zqBinFileError(bin_file))
        return ZQ_ERR_ACCESS;
      zqBmpPixelsToRgb(line_buffer, width, bit_count, masks, shifts);
    }
    zqFileLineBufferRead(this, data, i, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}
