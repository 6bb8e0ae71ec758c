// Writing icon files: up to five images of at most 255 x 255 pixels, each
// with its directory entry, bitmap header, palette, lines and mask.
#include "imaging/formats/bmp_format.h"
#include "imaging/formats/ico_format.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Writes an icon image by image. New puts down the file header, WriteImageInfo fills the next
// directory slot and then writes the bitmap header and palette at next_offset, and WriteImageData
// continues from there with the colour lines and the mask, so the two must be called in that order
// without moving the stream. Writer assembles the fields byte by byte, low byte first, in a buffer
// that holds one bitmap header. image_count picks the slot and rises only when an image is
// complete; Close stores the final count.
struct Writer {
  unsigned char b[40];
  int n = 0;
  void u8(unsigned v) { b[n++] = static_cast<unsigned char>(v); }
  void u16(unsigned v) { u8(v & 0xFF), u8(v >> 8); }
  void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
};

// Zero means that all n bytes were accepted and the stream reports no error.
int put(ZqBinFile* f, const void* p, std::size_t n) {
  return zqBinFileWrite(f, const_cast<void*>(p), n, 1) == n && !zqBinFileError(f) ? ZQ_ERR_NONE
                                                                                  : ZQ_ERR_ACCESS;
}
} // namespace

int ZqFormatIco::New(const char* file_name) {
  int err = zqFormatNewLittleEndian(this, file_name);
  if (err) return err;
  Writer w;
  // The count starts as 1, so Close has to correct it only for files with more images.
  w.u16(0), w.u16(1), w.u16(1);
  if (put(bin_file, w.b, 6)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  // Data starts at 6 + 5 * 16 = 86, behind all the reserved slots, even if fewer are used later.
  // Set again here because an earlier file may have moved it.
  next_offset = ZQ_ICO_FIRST_DATA;
  return ZQ_ERR_NONE;
}

void ZqFormatIco::Close() {
  if (is_new && bin_file && image_count > 1) {
    std::uint16_t count = static_cast<std::uint16_t>(image_count);
    // The count is the third 16-bit field, behind the reserved word and the type.
    zqBinFileSeekBegin(bin_file, 4);
    zqBinFileWrite(bin_file, &count, 1, 2);
  }
  zqFormatCloseBinFile(this);
}

int ZqFormatIco::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWriteByteNone(compressionName, color_mode, data_type);
}

int ZqFormatIco::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  // A sixth entry would start at byte 86 and overwrite the data of the first image.
  if (image_count >= ZQ_ICO_WRITE_MAX) return zqFail(ZQ_ERR_DATA, "no room for another image");
  // The directory entry has one byte for each side.
  if (width > 255 || height > 255)
    return zqFail(ZQ_ERR_DATA, "image larger than 255 pixels a side");
  unsigned int ramp[256];
  ZqDibLayout dib;
  if (int error = zqDibLayoutOf(user_color_mode, palette, palette_count, false, ramp, &dib))
    return error;
  bit_count = dib.bit_count, packed_bits = dib.packed_bits, file_color_mode = dib.file_color_mode;
  const unsigned int* colors = dib.colors;
  const int colors_used = dib.colors_used;
  line_bytes = int(zqFileLineSizeAligned(width, bit_count, 4));
  line_extra = 4;
  std::uint32_t mask_line = std::uint32_t(zqFileLineSizeAligned(width, 1, 4));
  // Palette, colour lines, mask lines and the 40-byte header. For 32 x 32 pixels with 256 colours
  // that is 1024 + (4 + 32) * 32 + 40 = 2216.
  std::uint32_t size = std::uint32_t(colors_used) * 4 +
                       (mask_line + std::uint32_t(line_bytes)) * std::uint32_t(height) + 40;
  Writer e;
  // The colour count has a single byte, so 256 is written as 0.
  e.u8(unsigned(width)), e.u8(unsigned(height)),
      e.u8(colors_used < 256 ? unsigned(colors_used) : 0u), e.u8(0);
  e.u16(1), e.u16(unsigned(bit_count)), e.u32(size), e.u32(next_offset);
  zqBinFileSeekBegin(bin_file, 6 + 16 * std::int64_t(image_count));
  if (put(bin_file, e.b, 16)) return ZQ_ERR_ACCESS;
  zqBinFileSeekBegin(bin_file, next_offset);
  // Moved on before the pixels are written. If this image fails later, image_count stays as it is,
  // and the next image takes over the slot but gets its own data offset.
  next_offset += size;
  Writer h;
  // The height is doubled to cover colour and mask lines; ReadImageInfo halves it again.
  h.u32(40), h.u32(std::uint32_t(width)), h.u32(std::uint32_t(height) * 2), h.u16(1),
      h.u16(unsigned(bit_count));
  h.u32(0), h.u32(std::uint32_t(line_bytes) * std::uint32_t(height)), h.u32(0), h.u32(0);
  h.u32(std::uint32_t(colors_used)), h.u32(0);
  if (put(bin_file, h.b, 40)) return ZQ_ERR_ACCESS;
  if (colors_used && zqFormatWritePaletteBGRA(bin_file, colors, colors_used)) return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}

int ZqFormatIco::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing ICO...");
  // The bytes of a line that hold pixels, without padding: 15 of 16 for 5 pixels of 24 bits.
  int meaningful = int(zqFileLineSizeAligned(width, bit_count, 1));
  for (int i = 0; i < height; ++i) {
    zqFileLineBufferWrite(this, data, i, 0);
    if (bit_count == 24)
      for (int x = 0; x < width; ++x)
        std::swap(line_buffer[3 * x], line_buffer[3 * x + 2]);
    // Clears the padding, which would otherwise carry leftover buffer contents into the file.
    std::memset(line_buffer + meaningful, 0, std::size_t(line_bytes - meaningful));
    if (put(bin_file, line_buffer, std::size_t(line_bytes))) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  std::size_t mask_line = std::size_t(zqFileLineSizeAligned(width, 1, 4));
  std::size_t mask_size = mask_line * std::size_t(height);
  // Zeroed memory means an opaque image, so the loop below only has to set bits.
  auto* mask = static_cast<unsigned char*>(std::calloc(mask_size, 1));
  if (!mask) return zqFail(ZQ_ERR_ACCESS, "out of memory for the mask");
  int with_alpha = (user_color_mode & ZQ_ALPHA) != 0;
  const void* index = zqAttribTableGetTyped(attributes, "TransparencyIndex", ZQ_BYTE, 1, nullptr);
  // Alpha takes precedence; the attribute counts only for a palette image without alpha.
  int by_index = !with_alpha && (user_color_mode & 0xFF) == ZQ_MAP && index;
  // Only byte buffers hold a mask; others stay all opaque.
  if ((with_alpha || by_index) && user_data_type == ZQ_BYTE) {
    const auto* in = static_cast<const unsigned char*>(data);
    unsigned char transparent = by_index ? *static_cast<const unsigned char*>(index) : 0;
    int top_down = (user_color_mode & ZQ_TOPDOWN) != 0;
    // Mask rows are stored from the bottom up, whatever the order of the caller's lines.
    for (int r = 0; r < height; ++r) {
      int line = top_down ? height - 1 - r : r;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      for (int x = 0; x < width; ++x) {
        unsigned char v = in[zqIcoLastComponent(user_color_mode, width, height, x, line)];
        if (with_alpha ? v != 0 : v == transparent)
          mask[std::size_t(r) * mask_line + std::size_t(x / 8)] |=
              static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  }
  int err = put(bin_file, mask, mask_size);
  // Freed before the result is tested, so both outcomes release it.
  std::free(mask);
  if (err) return ZQ_ERR_ACCESS;
  // Reached only after the lines and the mask are written; a stopped or failed image is not
  // counted.
  image_count++;
  return ZQ_ERR_NONE;
}
