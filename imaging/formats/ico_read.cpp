// Reading icon files: the directory, each image's bitmap header, palette
// and colour lines, and the mask as alpha or as a transparent index.
#include "imaging/formats/ico_format.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
// Reads an icon in steps that share fields of the object. Open checks the signature and keeps the
// offset of each image it will use; ReadImageInfo parses one image's header and palette and
// records line_bytes and pixels_at; ReadImageData relies on both, so it needs a successful
// ReadImageInfo first. The mask lies directly behind the last colour line and is read from where
// the line loop leaves the stream. It ends up in the caller's alpha component or, for palette
// images, as the "TransparencyIndex" attribute.
const char* const kIcoCompressions[] = {"NONE"};

// Returns zero on success, so calls can be chained with || and stop at the first failed read.
template <typename T> int readValue(ZqBinFile* f, T* v) {
  return zqBinFileRead(f, v, 1, int(sizeof(T))) == 1 && !zqBinFileError(f) ? ZQ_ERR_NONE
                                                                           : ZQ_ERR_ACCESS;
}
} // namespace

ZqFileFormat* zqFormatIcoCreate() {
  return new (std::nothrow) ZqFormatIco;
}

ZqFormatIco::ZqFormatIco()
    : ZqBinFileFormat("ICO", "Windows Icon", "*.ico;", kIcoCompressions, 1, 1) {}

std::int64_t zqIcoLastComponent(int color_mode, int width, int height, int x, int line) {
  std::int64_t depth = zqColorModeDepth(color_mode);
  if (color_mode & ZQ_PACKED)
    return (std::int64_t(x) + std::int64_t(width) * line) * depth + depth - 1;
  return x + std::int64_t(width) * (line + std::int64_t(height) * (depth - 1));
}

int ZqFormatIco::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  // Set before the first multi-byte value is read.
  zqBinFileByteOrder(bin_file, 0);
  std::uint16_t reserved = 0, type = 0, count = 0;
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (readValue(bin_file, &reserved) || readValue(bin_file, &type) || reserved != 0 || type != 1) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not an icon file");
  }
  if (readValue(bin_file, &count)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  // An icon without images is not an icon file.
  if (count == 0) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "icon file without images");
  }
  // Further entries are ignored: a file with 12 images reports 10. The cap also keeps the loop
  // below inside offsets.
  image_count = count < ZQ_ICO_READ_MAX ? count : ZQ_ICO_READ_MAX;
  zqFileSetCompression(this, "NONE");
  for (int i = 0; i < image_count; ++i) {
    // An entry has 16 bytes with the data offset in its last four. Skipping 12 and reading 4
    // leaves the stream at the next entry; size and depth come from the bitmap header instead.
    zqBinFileSeekCurrent(bin_file, 12);
    if (readValue(bin_file, &offsets[i])) {
      zqFormatCloseBinFile(this);
      return ZQ_ERR_ACCESS;
    }
  }
  return ZQ_ERR_NONE;
}

int ZqFormatIco::ReadImageInfo(int index) {
  if (index < 0 || index >= image_count) return zqFail(ZQ_ERR_DATA, "image index out of range");
  ZqBinFile* f = bin_file;
  zqBinFileSeekBegin(f, offsets[index]);
  std::uint32_t header = 0;
  std::int32_t w = 0, h2 = 0;
  std::uint16_t planes, bits;
  // These five fields are the first 16 bytes of the header. The skip of 16 further down and the
  // two colour counts after it complete the 40.
  if (readValue(f, &header) || readValue(f, &w) || readValue(f, &h2) || readValue(f, &planes) ||
      readValue(f, &bits))
    return ZQ_ERR_ACCESS;
  // Images stored in other forms (PNG) have no bitmap header.
  if (header != 40) return zqFail(ZQ_ERR_DATA, "image without a 40-byte bitmap header");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return zqFail(ZQ_ERR_DATA, "bit count");
  // The stored height counts the colour lines and the mask lines together, so 64 means an image 32
  // pixels high. A stored height of 1, zero or below is refused by the next check.
  int h = h2 / 2;
  if (w <= 0 || h <= 0) return zqFail(ZQ_ERR_DATA, "size out of range");
  width = w, height = h, bit_count = bits;
  file_data_type = ZQ_BYTE;
  packed_bits = 0;
  // Lines are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored as 16, and a
  // mask line of 33 pixels takes 5 and is stored as 8.
  std::int64_t stored = zqFileLineSizeAligned(width, bit_count, 4);
  std::int64_t mask_line = zqFileLineSizeAligned(width, 1, 4);
  if (stored > INT_MAX / 4) return zqFail(ZQ_ERR_DATA, "line beyond the size limit");
  line_bytes = int(stored);
  // Goes with line_size into the bound that ReadImageData checks before it fills the line buffer.
  line_extra = 4;
  zqBinFileSeekCurrent(f, 16);
  std::uint32_t used = 0, important = 0;
  if (readValue(f, &used) || readValue(f, &important)) return ZQ_ERR_ACCESS;
  if (bits <= 8) {
    file_color_mode = ZQ_MAP;
    palette_count = 1 << bits;
    // Zero means the full palette, and larger counts are cut to it: at 4 bits, 0 or 20 gives 16
    // entries and 10 gives 10. The table of 1024 bytes therefore fits the largest case, 256
    // entries of 4 bytes.
    if (used && used < std::uint32_t(palette_count)) palette_count = int(used);
    if (bits < 8) packed_bits = bits;
    unsigned char table[1024];
    std::size_t n = std::size_t(palette_count) * 4;
    if (zqBinFileRead(f, table, n, 1) != n || zqBinFileError(f)) return ZQ_ERR_ACCESS;
    // Entries are stored blue, green, red and a fourth byte that is not used.
    for (int i = 0; i < palette_count; ++i)
      palette[i] = zqColorEncode(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
  } else {
    file_color_mode = ZQ_RGB | ZQ_PACKED;
    palette_count = 0;
  }
  // The position depends on the palette length, so it is kept for ReadImageData to seek to.
  pixels_at = zqBinFilePosition(f);
  // The colour lines and the mask must lie within the file.
  if (pixels_at + (stored + mask_line) * std::int64_t(height) > zqBinFileSize(f))
    return zqFail(ZQ_ERR_ACCESS, "the image runs past the end of the file");
  return ZQ_ERR_NONE;
}

int ZqFormatIco::ReadImageData(void* data) {
  if (line_bytes > line_size + line_extra)
    return zqFail(ZQ_ERR_DATA, "stored line longer than the line buffer");
  zqCounterTotal(counter, height, "Reading ICO...");
  zqBinFileSeekBegin(bin_file, pixels_at);
  for (int i = 0; i < height; ++i) {
    std::size_t n = std::size_t(line_bytes);
    if (zqBinFileRead(bin_file, line_buffer, n, 1) != n || zqBinFileError(bin_file))
      return ZQ_ERR_ACCESS;
    // Pixels are stored as blue, green, red; the swap gives the red-first order of ZQ_RGB.
    if (bit_count == 24)
      for (int x = 0; x < width; ++x)
        std::swap(line_buffer[3 * x], line_buffer[3 * x + 2]);
    zqFileLineBufferRead(this, data, i, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  int with_alpha = (user_color_mode & ZQ_ALPHA) != 0;
  int map = (user_color_mode & 0xFF) == ZQ_MAP;
  // The mask lands in byte buffers only.
  if ((!with_alpha && !map) || user_data_type != ZQ_BYTE) return ZQ_ERR_NONE;
  std::size_t mask_line = std::size_t(zqFileLineSizeAligned(width, 1, 4));
  std::size_t mask_size = mask_line * std::size_t(height);
  auto* mask = static_cast<unsigned char*>(std::malloc(mask_size));
  if (!mask) return zqFail(ZQ_ERR_ACCESS, "out of memory for the mask");
  if (zqBinFileRead(bin_file, mask, mask_size, 1) != mask_size || zqBinFileError(bin_file)) {
    std::free(mask);
    return ZQ_ERR_ACCESS;
  }
  auto* out = static_cast<unsigned char*>(data);
  // Counts, for each palette index, the pixels that the mask marks as transparent.
  int counts[256] = {};
  int top_down = (user_color_mode & ZQ_TOPDOWN) != 0;
  for (int r = 0; r < height; ++r) {
    // Mask rows run from the bottom up like the colour lines, so for a top-down buffer row 0
    // belongs to line height - 1.
    int line = top_down ? height - 1 - r : r;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
      int bit = (mask[std::size_t(r) * mask_line + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
      std::int64_t at = zqIcoLastComponent(user_color_mode, width, height, x, line);
      if (with_alpha)
        out[at] = static_cast<unsigned char>(bit);
      else if (bit)
        counts[out[at]]++;
    }
  }
  std::free(mask);
  if (!with_alpha) {
    // The index used most often under the mask wins. On a tie the lower one stays, because only a
    // strictly larger count replaces it.
    int best = 0;
    for (int i = 1; i < 256; ++i)
      if (counts[i] > counts[best]) best = i;
    unsigned char index = static_cast<unsigned char>(best);
    zqFileSetAttribute(this, "TransparencyIndex", ZQ_BYTE, 1, &index);
  }
  return ZQ_ERR_NONE;
}
