// Writing BMP files: 1-, 8-, 24- and 32-bit bitmaps with the 40-byte
// header, stored or RLE8 coded, and the resolution attributes.
#include "imaging/formats/bmp_format.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstring>

namespace {
// Writes a BMP file in sequence: WriteImageInfo settles the layout and puts out headers and
// palette, then WriteImageData appends the lines. Plain lines are gathered in a block, while
// run-length lines are encoded behind the line in line_buffer and written directly. Coded sizes
// are known only at the end, so the size fields are then overwritten, using the data_start that
// WriteImageInfo left.
struct Writer {
  // Holds the 14-byte file header and the 40-byte bitmap header. The write methods do not check
  // the room, so the fields must add up to 54 bytes.
  unsigned char b[54];
  int n = 0;
  void u16(unsigned v) {
    b[n++] = static_cast<unsigned char>(v), b[n++] = static_cast<unsigned char>(v >> 8);
  }
  void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
};

int put(ZqBinFile* f, const void* p, std::size_t n) {
  return zqBinFileWrite(f, const_cast<void*>(p), n, 1) == n && !zqBinFileError(f) ? ZQ_ERR_NONE
                                                                                  : ZQ_ERR_ACCESS;
}

// Any unit other than "DPI" is taken as per centimetre: 300 DPI gives 11811 and 100 per centimetre
// gives 10000. A missing unit or value gives 0, which in the header means unspecified.
std::uint32_t pixelsPerMetre(const ZqAttribTable* t, const char* name, const char* unit) {
  float v = 0;
  if (!unit || !zqAttribTableGetFloat(t, name, &v)) return 0;
  double ppm = double(v) * (std::strcmp(unit, "DPI") == 0 ? 39.37007874015747 : 100.0);
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(ppm > 0)) return 0;
  // Capped because the header field is a signed 32-bit number.
  return ppm >= double(INT_MAX) ? std::uint32_t(INT_MAX) : std::uint32_t(ppm);
}
} // namespace

int ZqFormatBmp::New(const char* file_name) {
  int err = zqFormatNewLittleEndian(this, file_name);
  if (err) return err;
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatBmp::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  int err = zqFormatCanWriteByteRle(compressionName, color_mode, data_type);
  if (err) return err;
  int space = color_mode & 0xFF;
  // The encoder works on one byte per pixel, which here only palette and grey pictures have.
  if (compressionName && zqStrEqual(compressionName, "RLE") && space != ZQ_MAP && space != ZQ_GRAY)
    return zqFail(ZQ_ERR_COMPRESSION, "run-length coding of other than palette or gray images");
  return ZQ_ERR_NONE;
}

int ZqFormatBmp::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  bmp_compression = zqStrEqual(compression, "RLE") ? ZQ_BMP_RLE8 : ZQ_BMP_NONE;
  // dib.colors may point at this local array, so the palette has to be written before the method
  // returns.
  unsigned int ramp[256];
  ZqDibLayout dib;
  if (int error = zqDibLayoutOf(user_color_mode, palette, palette_count, true, ramp, &dib))
    return error;
  bit_count = dib.bit_count, packed_bits = dib.packed_bits, file_color_mode = dib.file_color_mode;
  const unsigned int* colors = dib.colors;
  const int colors_used = dib.colors_used;
  if (bit_count == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
    shifts[0] = 16, shifts[1] = 8, shifts[2] = 0, shifts[3] = 24;
  }
  std::int64_t stored = zqFileLineSizeAligned(width, bit_count, 4);
  std::int64_t palette_bytes = std::int64_t(colors_used) * 4;
  // A 10 by 10 picture of 24 bits has lines of 32 bytes: 320 + 54 = 374. For run-length files this
  // is provisional.
  std::int64_t file_size = stored * height + palette_bytes + 54;
  // The header's sizes are 32-bit: a bitmap they cannot describe is refused.
  if (stored > INT_MAX / 4 || file_size > std::int64_t(UINT32_MAX))
    return zqFail(ZQ_ERR_DATA, "bitmap beyond the header's 32-bit sizes");
  line_bytes = int(stored);
  // A coded line can take 2 * width + 2 bytes, and this room lies behind the plain line. The limit
  // on stored above keeps the sum within an int.
  line_extra = bmp_compression == ZQ_BMP_RLE8 ? 2 * line_bytes + 4 : 4;
  const ZqAttribTable* t = attributes;
  const char* unit = zqAttribTableGetText(t, "ResolutionUnit");
  std::uint32_t ppm_x = 0, ppm_y = 0;
  float fx, fy;
  // Both resolutions and the unit must be present, otherwise both fields stay 0.
  if (unit && zqAttribTableGetFloat(t, "XResolution", &fx) &&
      zqAttribTableGetFloat(t, "YResolution", &fy)) {
    ppm_x = pixelsPerMetre(t, "XResolution", unit);
    ppm_y = pixelsPerMetre(t, "YResolution", unit);
  }
  Writer w;
  w.u16(0x4D42);
  w.u32(std::uint32_t(file_size));
  w.u32(0);
  w.u32(std::uint32_t(palette_bytes + 54));
  w.u32(40);
  w.u32(std::uint32_t(width));
  // A positive height marks the rows as stored bottom-up.
  w.u32(std::uint32_t(height));
  w.u16(1);
  w.u16(unsigned(bit_count));
  w.u32(std::uint32_t(bmp_compression));
  w.u32(std::uint32_t(stored * height));
  w.u32(ppm_x);
  w.u32(ppm_y);
  w.u32(std::uint32_t(colors_used));
  w.u32(0);
  if (put(bin_file, w.b, 54)) return ZQ_ERR_ACCESS;
  if (colors_used && zqFormatWritePaletteBGRA(bin_file, colors, colors_used)) return ZQ_ERR_ACCESS;
  data_start = 54 + palette_bytes;
  return ZQ_ERR_NONE;
}

int ZqFormatBmp::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing BMP...");
  // The line's bytes without padding: 5 pixels of 24 bits use 15 of the 16 stored, and the last is
  // zeroed.
  int meaningful = int(zqFileLineSizeAligned(width, bit_count, 1));
  ZqBinFileBlock block(bin_file);
  for (int i = 0; i < height; ++i) {
    // A caller's line of the file's layout is reordered straight from its
    // buffer, without a copy first.
    const unsigned char* source = zqFileLineBufferSource(this, data, i, 0);
    // Just the plain 24-bit path can read from source; the others need the line in line_buffer,
    // where it is encoded or converted in place.
    if (!source || bit_count != 24 || bmp_compression == ZQ_BMP_RLE8)
      zqFileLineBufferWrite(this, data, i, 0);
    int err = ZQ_ERR_NONE;
    if (bmp_compression == ZQ_BMP_RLE8) {
      unsigned char* coded = line_buffer + line_size;
      int n = zqBmpRleEncodeLine(line_buffer, width, coded);
      // Bypassing block keeps the order intact because a run-length file puts nothing into it.
      err = put(bin_file, coded, std::size_t(n));
    } else if (unsigned char* out = block.Reserve(std::size_t(line_bytes))) {
      if (bit_count == 24 && source) {
        zqLineSwapRedBlue(source, out, width, 3);
      } else {
        zqBmpPixelsFromRgb(line_buffer, width, bit_count, masks, shifts);
        std::memcpy(out, line_buffer, std::size_t(meaningful));
      }
      std::memset(out + meaningful, 0, std::size_t(line_bytes - meaningful));
      block.Commit(std::size_t(line_bytes));
    } else {
      err = ZQ_ERR_ACCESS;
    }
    if (err) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) {
      // Lines gathered so far still go to the file; the stop is reported whatever the flush
      // returns.
      block.Flush();
      return ZQ_ERR_STOPPED;
    }
  }
  if (block.Flush()) return ZQ_ERR_ACCESS;
  if (bmp_compression == ZQ_BMP_RLE8) {
    // The headers hold the coded sizes, not those of stored lines.
    std::int64_t end = zqBinFilePosition(bin_file);
    std::uint32_t file_size = std::uint32_t(end), image_size = std::uint32_t(end - data_start);
    // Offset 2 is the file size and 34 the image size, 20 bytes into the bitmap header. With 256
    // colours data_start is 1078, so an end at 5078 gives an image size of 4000.
    zqBinFileSeekBegin(bin_file, 2);
    if (zqBinFileWrite(bin_file, &file_size, 1, 4) != 1) return ZQ_ERR_ACCESS;
    zqBinFileSeekBegin(bin_file, 34);
    if (zqBinFileWrite(bin_file, &image_size, 1, 4) != 1) return ZQ_ERR_ACCESS;
    // Puts the position back behind the pixel data after the two jumps into the header.
    zqBinFileSeekBegin(bin_file, end);
    if (zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
  }
  return ZQ_ERR_NONE;
}
