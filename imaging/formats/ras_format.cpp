// Sun raster files: 1, 8, 24 and 32 bits per pixel, with or without a
// colour map, uncompressed or byte-encoded. Big-endian 32-bit header.
// Byte-encoded runs may cross line ends, as other writers produce them.
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
// Converts between Sun raster files and the caller's image line by line, through line_buffer. Open
// checks the signature and raster type, ReadImageInfo turns the header into a layout, palette and
// data offset, and ReadImageData fetches each padded row, plain or through Decode, then reorders
// and if needed inverts it. Writing mirrors this: WriteImageInfo fixes depth, row size and buffer
// room and writes header and colour map, and WriteImageData pads, reorders and optionally encodes
// the rows. For encoded files it finally goes back to the header to store the real length, so the
// output must be seekable.
const char* const kRasCompressions[] = {"NONE", "RLE"};
constexpr std::uint32_t kRasMagic = 0x59A66A95;

class ZqFormatRas : public ZqBinFileFormat {
public:
  ZqFormatRas() : ZqBinFileFormat("RAS", "Sun Raster File", "*.ras;", kRasCompressions, 2, 0) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  int depth = 0;
  int type = 0;
  int map_type = 0;
  // Bytes per row in the file, including padding to an even count. Both reading and writing move
  // whole rows of this size.
  int stored_line = 0;
  // Set when a 1-bit file has no colour map; ReadImageData then flips all bits of each row.
  int invert = 0;
  std::int64_t encoded_length = 0;
  // Offset of the first row: the 32 header bytes plus the colour map, used or not.
  std::int64_t data_start = 0;
  // A run of the byte encoding that continues into the next line.
  int run_left = 0;
  // Byte repeated by the pending run; meaningful only while run_left is above 0.
  unsigned char run_value = 0;

private:
  int Decode(unsigned char* out, int n);
};

// Reads one 4-byte item rather than four bytes, so the byte order set by Open applies. False on a
// short read.
bool readU32(ZqBinFile* bf, std::uint32_t* v) {
  return zqBinFileRead(bf, v, 1, 4) == 1;
}

int ZqFormatRas::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 1);
  std::uint32_t magic, t;
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (!readU32(bin_file, &magic) || magic != kRasMagic) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a Sun raster file");
  }
  // From offset 4, behind the signature, to offset 20, where the raster type is stored.
  zqBinFileSeekCurrent(bin_file, 16);
  if (!readU32(bin_file, &t)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  if (t > 2) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_COMPRESSION, "raster type other than old, standard or byte-encoded");
  }
  zqFileSetCompression(this, t == 2 ? "RLE" : "NONE");
  // The type ended at offset 24, so this returns to 4, the width field.
  zqBinFileSeekCurrent(bin_file, -20);
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatRas::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 1);
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatRas::ReadImageInfo(int) {
  zqBinFileSeekBegin(bin_file, 4);
  file_data_type = ZQ_BYTE;
  std::uint32_t w, h, d, skip[2], mt, ml;
  if (!readU32(bin_file, &w) || !readU32(bin_file, &h) || !readU32(bin_file, &d))
    return ZQ_ERR_ACCESS;
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
    return zqFail(ZQ_ERR_DATA, "size out of range");
  width = int(w);
  height = int(h);
  depth = int(d);
  switch (depth) {
  case 1:
    // A colour map is assumed for now; the end of this method changes the mode if the file has
    // none.
    file_color_mode = ZQ_MAP;
    palette_count = 2;
    packed_bits = 1;
    break;
  case 8: file_color_mode = ZQ_MAP; break;
  case 24: file_color_mode = ZQ_RGB | ZQ_PACKED; break;
  case 32: file_color_mode = ZQ_RGB | ZQ_PACKED | ZQ_ALPHA; break;
  default: return zqFail(ZQ_ERR_DATA, "depth");
  }
  file_color_mode |= ZQ_TOPDOWN;
  // Rows are padded to 2 bytes: 3 pixels of 24 bits take 9 bytes and are stored as 10. line_extra
  // asks for buffer room for that padding.
  stored_line = int(zqFileLineSizeAligned(width, depth, 2));
  line_extra = 2;
  if (zqBinFileRead(bin_file, skip, 2, 4) != 2 || !readU32(bin_file, &mt) ||
      !readU32(bin_file, &ml))
    return ZQ_ERR_ACCESS;
  // The first of the two skipped fields is the data length, which reading does not rely on; the
  // second is the raster type.
  type = int(skip[1]);
  invert = 0;
  map_type = int(mt);
  // The colour map of a true-colour file is skipped, not used.
  data_start = 32 + std::int64_t(ml);
  if (depth > 8) return ZQ_ERR_NONE;
  if (ml > 0 && map_type != 0) {
    // 768 bytes are 256 entries of three components, the size of the local buffer.
    if (ml > 768) return zqFail(ZQ_ERR_DATA, "colour map beyond 768 bytes");
    unsigned char map[768];
    if (zqBinFileRead(bin_file, map, ml, 1) != ml) return ZQ_ERR_ACCESS;
    int n = int(ml / 3);
    // Reached with a map length of 1 or 2, which holds no whole entry.
    if (n == 0) return zqFail(ZQ_ERR_DATA, "colour map of no entries");
    // Type 2 stores triples, other types all reds, then all greens, then all blues. With 4
    // entries, entry 1 comes from bytes 3, 4, 5 in the first case and from bytes 1, 5, 9 in the
    // second.
    for (int i = 0; i < n; ++i)
      palette[i] = map_type == 2 ? zqColorEncode(map[3 * i], map[3 * i + 1], map[3 * i + 2])
                                 : zqColorEncode(map[i], map[n + i], map[2 * n + i]);
    palette_count = n;
  } else {
    file_color_mode = (depth == 1 ? ZQ_BINARY : ZQ_GRAY) | ZQ_TOPDOWN;
    invert = depth == 1;
    palette_count = depth == 1 ? 2 : 256;
  }
  return ZQ_ERR_NONE;
}

// Produces exactly n bytes. 0x80 introduces a run: 0x80, 4, 7 means five sevens, while 0x80, 0 is
// a single literal 0x80. Any other byte stands for itself. What a run has left beyond n stays in
// run_left and run_value for the next call, so calls must follow the file's row order.
int ZqFormatRas::Decode(unsigned char* out, int n) {
  int done = 0;
  while (done < n) {
    if (run_left > 0) {
      // Copies no more than the row still needs; the rest of the run waits for the next row.
      int k = run_left < n - done ? run_left : n - done;
      std::memset(out + done, run_value, std::size_t(k));
      done += k;
      run_left -= k;
      continue;
    }
    unsigned char b[2];
    if (zqBinFileRead(bin_file, b, 1, 1) != 1) return ZQ_ERR_ACCESS;
    if (b[0] != 0x80) {
      out[done++] = b[0];
      continue;
    }
    if (zqBinFileRead(bin_file, b + 1, 1, 1) != 1) return ZQ_ERR_ACCESS;
    if (b[1] == 0) {
      out[done++] = 0x80;
      continue;
    }
    if (zqBinFileRead(bin_file, &run_value, 1, 1) != 1) return ZQ_ERR_ACCESS;
    // The count byte is one less than the run, giving 2 to 256 copies. They are written by the
    // branch at the top of the loop, which checks the space left.
    run_left = b[1] + 1;
  }
  return ZQ_ERR_NONE;
}

// Swaps between the file's blue-first order and red-first pixels; at 32 bits all four bytes are
// reversed, so leading alpha moves to the end. Applying it twice restores the input, which is why
// reading and writing share it. Other depths and the row padding are untouched.
void reorder(unsigned char* p, int width, int depth) {
  if (depth == 24) {
    for (int x = 0; x < width; ++x, p += 3) {
      unsigned char t = p[0];
      p[0] = p[2];
      p[2] = t;
    }
  } else if (depth == 32) {
    for (int x = 0; x < width; ++x, p += 4) {
      unsigned char a = p[0], b = p[1];
      p[0] = p[3];
      p[1] = p[2];
      p[2] = b;
      p[3] = a;
    }
  }
}

int ZqFormatRas::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading RAS...");
  zqBinFileSeekBegin(bin_file, data_start);
  // A previous read that was stopped may have left a run pending, which must not leak into the
  // first row.
  run_left = 0;
  for (int line = 0; line < height; ++line) {
    if (type == 2) {
      // Padding bytes are part of the encoded stream, so the whole stored row is decoded and not
      // just its pixels.
      int err = Decode(line_buffer, stored_line);
      if (err) return err;
    } else if (zqBinFileRead(bin_file, line_buffer, std::size_t(stored_line), 1) !=
               std::size_t(stored_line)) {
      return ZQ_ERR_ACCESS;
    }
    reorder(line_buffer, width, depth);
    // Without a colour map a set bit is black, as in every Sun reader.
    if (invert)
      for (int i = 0; i < stored_line; ++i)
        line_buffer[i] = (unsigned char)~line_buffer[i];
    zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatRas::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  type = zqStrEqual(compression, "RLE") ? 2 : 1;
  int space = user_color_mode & 0xFF;
  bool has_map = true;
  if (space == ZQ_BINARY) {
    depth = 1;
    packed_bits = 1;
    file_color_mode = ZQ_BINARY;
  } else if (space == ZQ_MAP || space == ZQ_GRAY) {
    // Gray images are written with their palette as a colour map, and so are binary ones. When
    // such a file with a non-empty map is opened again, ReadImageInfo therefore reports ZQ_MAP.
    depth = 8;
    file_color_mode = space;
  } else {
    has_map = false;
    depth = (user_color_mode & ZQ_ALPHA) ? 32 : 24;
    file_color_mode = ZQ_RGB | ZQ_PACKED | (user_color_mode & ZQ_ALPHA);
  }
  file_color_mode |= ZQ_TOPDOWN;
  stored_line = int(zqFileLineSizeAligned(width, depth, 2));
  // Encoding can double a row at worst, when it consists of isolated 0x80 bytes. The encoded copy
  // lies behind the row in the same buffer, hence twice the row size on top of the padding.
  line_extra = type == 2 ? 2 * stored_line + 2 : 2;
  // Computed in 64 bits so that the check against the 32-bit header field sees the true size. For
  // byte-encoded files this length is provisional; WriteImageData replaces it.
  std::int64_t length = std::int64_t(height) * stored_line;
  if (length > 0xFFFFFFFFLL) return zqFail(ZQ_ERR_DATA, "size the format cannot store");
  int entries = has_map ? palette_count : 0;
  std::uint32_t header[8] = {kRasMagic,
                             std::uint32_t(width),
                             std::uint32_t(height),
                             std::uint32_t(depth),
                             std::uint32_t(length),
                             std::uint32_t(type),
                             has_map ? 1u : 0u,
                             std::uint32_t(entries * 3)};
  if (zqBinFileWrite(bin_file, header, 8, 4) != 8) return ZQ_ERR_ACCESS;
  if (has_map) {
    unsigned char map[768];
    // All reds, then greens, then blues, matching map type 1 in the header.
    for (int i = 0; i < entries; ++i)
      zqColorDecode(&map[i], &map[entries + i], &map[2 * entries + i], palette[i]);
    std::size_t n = std::size_t(entries) * 3;
    if (zqBinFileWrite(bin_file, map, n, 1) != n) return ZQ_ERR_ACCESS;
  }
  return zqBinFileError(bin_file) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

// Byte encoding of n bytes into out; returns the encoded length.
int encode(const unsigned char* in, int n, unsigned char* out) {
  int o = 0;
  for (int i = 0; i < n;) {
    int run = 1;
    // Runs end at 256 because the count byte holds the run less one.
    while (i + run < n && run < 256 && in[i + run] == in[i])
      ++run;
    unsigned char v = in[i];
    // A run costs three bytes, so a pair is cheaper as two literals. A pair of 0x80 is the
    // exception, as its literals would take four bytes. For example 5, 5, 5, 0x80, 7 becomes 0x80,
    // 2, 5, 0x80, 0, 7.
    if (run >= 3 || (run == 2 && v == 0x80)) {
      out[o++] = 0x80;
      out[o++] = (unsigned char)(run - 1);
      out[o++] = v;
    } else if (run == 2) {
      out[o++] = v;
      out[o++] = v;
    } else if (v == 0x80) {
      // A lone 0x80 needs the zero count, or Decode would take it for the start of a run. Real
      // runs have a count byte of at least 1, so the two cannot be confused.
      out[o++] = 0x80;
      out[o++] = 0;
    } else {
      out[o++] = v;
    }
    i += run;
  }
  return o;
}

int ZqFormatRas::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing RAS...");
  encoded_length = 0;
  for (int line = 0; line < height; ++line) {
    zqFileLineBufferWrite(this, data, line, 0);
    // Clears the bytes between the pixels and the even row end, so the padding in the file does
    // not depend on what the buffer held before.
    std::memset(line_buffer + zqFileLineSizeAligned(width, depth, 1), 0,
                std::size_t(stored_line - zqFileLineSizeAligned(width, depth, 1)));
    reorder(line_buffer, width, depth);
    const unsigned char* out = line_buffer;
    std::size_t n = std::size_t(stored_line);
    if (type == 2) {
      // Encoded output starts behind the padded row, in the room WriteImageInfo requested through
      // line_extra; the two must not overlap, as encode still reads its input while writing.
      unsigned char* room = line_buffer + stored_line;
      n = std::size_t(encode(line_buffer, stored_line, room));
      out = room;
    }
    if (zqBinFileWrite(bin_file, const_cast<unsigned char*>(out), n, 1) != n) return ZQ_ERR_ACCESS;
    encoded_length += std::int64_t(n);
    if (zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  // Readers take the length field as the bytes of data that follow, so a
  // byte-encoded file holds its encoded length there.
  if (type == 2) {
    if (encoded_length > 0xFFFFFFFFLL) return zqFail(ZQ_ERR_DATA, "size the format cannot store");
    std::uint32_t length = std::uint32_t(encoded_length);
    // Offset 16 is the length field, behind signature, width, height and depth.
    zqBinFileSeekBegin(bin_file, 16);
    if (zqBinFileWrite(bin_file, &length, 1, 4) != 1) return ZQ_ERR_ACCESS;
    // Leaves the position behind the data again rather than inside the header.
    zqBinFileSeekEnd(bin_file, 0);
  }
  return zqBinFileError(bin_file) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

int ZqFormatRas::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWriteByteRle(compressionName, color_mode, data_type);
}
} // namespace

ZqFileFormat* zqFormatRasCreate() {
  // Yields null instead of throwing when memory runs out.
  return new (std::nothrow) ZqFormatRas();
}
