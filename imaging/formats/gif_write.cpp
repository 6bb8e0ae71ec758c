// Writing GIF files: the screen descriptor before the first image, the
// extensions from attributes, a local colour table and LZW data per image.
#include "imaging/formats/gif_format.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstring>

namespace {
// Emits a GIF as one forward stream: signature on creation, then extensions, descriptor, colour
// table and LZW data for each image, and a trailer on closing. WriteImageInfo must run before
// WriteImageData, because it starts the encoder and sets the interlacing that orders the lines.
// The image count ties the steps together: while it is zero the screen descriptor is still due,
// and it rises only when an image's data is complete.
int put(ZqBinFile* f, const void* bytes, std::size_t n) {
  return zqBinFileWrite(f, const_cast<void*>(bytes), n, 1) == n && !zqBinFileError(f)
             ? ZQ_ERR_NONE
             : ZQ_ERR_ACCESS;
}

// Low byte first, so 600 (0x0258) is written as 58 02. Only 16 bits are kept, so callers must stay
// within 65535.
int putU16(ZqBinFile* f, unsigned value) {
  unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                        static_cast<unsigned char>(value >> 8)};
  return put(f, b, 2);
}

// Leaves *value alone when the attribute is absent, which lets callers preset a default and ignore
// the result.
int attrU16(const ZqAttribTable* t, const char* name, unsigned* value) {
  const void* v = zqAttribTableGetTyped(t, name, ZQ_USHORT, 1, nullptr);
  if (!v) return 0;
  *value = *static_cast<const unsigned short*>(v);
  return 1;
}

int disposalValue(const char* text) {
  if (!text) return 0;
  if (std::strcmp(text, "LEAVE") == 0) return 1;
  if (std::strcmp(text, "RBACK") == 0) return 2;
  if (std::strcmp(text, "RPREV") == 0) return 3;
  return 0;
}
} // namespace

int ZqFormatGif::New(const char* file_name) {
  int err = zqFormatNewLittleEndian(this, file_name);
  if (err) return err;
  // Only the signature is written here; the screen size that follows it may come from the first
  // image, whose dimensions are not known yet.
  if (put(bin_file, "GIF89a", 6)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  zqFileSetCompression(this, "LZW");
  image_count = 0;
  return ZQ_ERR_NONE;
}

void ZqFormatGif::Close() {
  // The trailer belongs only to files being created, and is not attempted after a write error.
  if (is_new && bin_file && !zqBinFileError(bin_file)) put(bin_file, ";", 1);
  zqFormatCloseBinFile(this);
}

namespace {
// What the format stores; the compressions are its own list.
constexpr ZqWritable kGifWrites = {ZQ_WRITES(ZQ_MAP) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY),
                                   ZQ_WRITES(ZQ_BYTE)};
} // namespace

int ZqFormatGif::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kGifWrites, compressionName, color_mode, data_type);
}

int ZqFormatGif::WriteImageInfo() {
  // Positions and sizes are 16-bit fields.
  if (width > 0xFFFF || height > 0xFFFF)
    return zqFail(ZQ_ERR_DATA, "image larger than 65535 pixels a side");
  int space = user_color_mode & 0xFF;
  file_color_mode = space | ZQ_TOPDOWN;
  file_data_type = user_data_type;
  const ZqAttribTable* t = attributes;
  ZqBinFile* f = bin_file;
  if (image_count == 0) {
    unsigned sw = unsigned(width), sh = unsigned(height);
    // The screen defaults to the first image's size unless attributes override it. The three zero
    // bytes after it declare no global colour table, as each image carries a local one.
    attrU16(t, "ScreenWidth", &sw);
    attrU16(t, "ScreenHeight", &sh);
    unsigned char rest[3] = {0, 0, 0};
    if (putU16(f, sw) || putU16(f, sh) || put(f, rest, 3)) return ZQ_ERR_ACCESS;
  }
  int count = 0;
  const void* text = zqAttribTableGetTyped(t, "Description", ZQ_BYTE, 1, &count);
  if (text) {
    if (put(f, "\x21\xFE", 2)) return ZQ_ERR_ACCESS;
    const unsigned char* p = static_cast<const unsigned char*>(text);
    for (int done = 0; done < count;) {
      // A sub-block's length is one byte, so a text of 600 bytes goes out as 255, 255 and 90.
      int n = count - done > 255 ? 255 : count - done;
      unsigned char size = static_cast<unsigned char>(n);
      if (put(f, &size, 1) || put(f, p + done, std::size_t(n))) return ZQ_ERR_ACCESS;
      done += n;
    }
    if (put(f, "", 1)) return ZQ_ERR_ACCESS;
  }
  unsigned loops;
  if (attrU16(t, "Iterations", &loops)) {
    // The 16 bytes are the two-byte introducer, the length 11, the 11-byte name, then the length 3
    // and identifier 1 of the sub-block holding the count.
    if (put(f, "\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16) || putU16(f, loops) || put(f, "", 1))
      return ZQ_ERR_ACCESS;
  }
  const void* user = zqAttribTableGetTyped(t, "UserInput", ZQ_BYTE, 1, nullptr);
  const char* disposal = zqAttribTableGetText(t, "Disposal");
  unsigned delay = 0;
  int has_delay = attrU16(t, "Delay", &delay);
  const void* transparent = zqAttribTableGetTyped(t, "TransparencyIndex", ZQ_BYTE, 1, nullptr);
  // One of the four attributes is enough to write the control block; the others then take zero
  // values.
  if (user || zqAttribTableGetTyped(t, "Disposal", ZQ_BYTE, 1, nullptr) || has_delay ||
      transparent) {
    // Mirrors the bit layout taken apart in readExtension: "RBACK" with a transparent index gives
    // (2 << 2) | 1 = 9.
    unsigned char packed = static_cast<unsigned char>(disposalValue(disposal) << 2);
    if (user && *static_cast<const unsigned char*>(user) == 1) packed |= 2;
    if (transparent) packed |= 1;
    unsigned char index = transparent ? *static_cast<const unsigned char*>(transparent) : 0;
    if (put(f, "\x21\xF9\x04", 3) || put(f, &packed, 1) || putU16(f, delay) || put(f, &index, 1) ||
        put(f, "", 1))
      return ZQ_ERR_ACCESS;
  }
  unsigned left = 0, top = 0;
  attrU16(t, "XScreen", &left);
  attrU16(t, "YScreen", &top);
  int interlace_flag = 0;
  const void* il = zqAttribTableGetTyped(t, "Interlaced", ZQ_INT, 1, nullptr);
  if (il && *static_cast<const int*>(il) != 0) interlace_flag = 1;
  interlaced = interlace_flag;
  int bits = 8;
  if (space == ZQ_MAP) {
    // Finds the smallest power of two holding the palette: 5 colours give last = 4 and bits = 3, a
    // table of 8. Counts of 0 or 1 still use 1 bit, since the format's smallest table has 2
    // entries.
    int last = palette_count > 1 ? palette_count - 1 : 1;
    bits = 0;
    while ((1 << bits) <= last)
      bits++;
    if (bits < 1) bits = 1;
  }
  // The size field stores bits - 1, which tableEntries reverses on reading: 3 bits are stored as 2
  // and read as 1 << 3 = 8 entries.
  unsigned char flags = static_cast<unsigned char>(0x80 | (interlace_flag ? 0x40 : 0) | (bits - 1));
  if (put(f, ",", 1) || putU16(f, left) || putU16(f, top) || putU16(f, unsigned(width)) ||
      putU16(f, unsigned(height)) || put(f, &flags, 1))
    return ZQ_ERR_ACCESS;
  unsigned char table[768];
  int entries = 1 << bits;
  for (int i = 0; i < entries; ++i) {
    if (space == ZQ_GRAY) {
      // Gray images get an identity ramp, so each index is its own gray level.
      table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = static_cast<unsigned char>(i);
    } else {
      zqColorDecode(&table[3 * i], &table[3 * i + 1], &table[3 * i + 2], palette[i]);
    }
  }
  if (put(f, table, std::size_t(entries) * 3)) return ZQ_ERR_ACCESS;
  interlace_pass = 0;
  return zqLzwEncodeStart(&lzw, f);
}

int ZqFormatGif::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing GIF...");
  int line = 0;
  interlace_pass = 0;
  for (int n = 0; n < height; ++n) {
    zqFileLineBufferWrite(this, data, line, 0);
    if (zqLzwEncodeLine(&lzw, bin_file, line_buffer, width)) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    // Lines are fetched in the order the reader will place them, so both directions share the same
    // stepping function.
    line = zqGifNextLine(line, height, interlaced, &interlace_pass);
  }
  if (zqLzwEncodeEnd(&lzw, bin_file)) return ZQ_ERR_ACCESS;
  // Reached only after the encoder has finished; a stopped or failed image is not counted.
  image_count++;
  return ZQ_ERR_NONE;
}
