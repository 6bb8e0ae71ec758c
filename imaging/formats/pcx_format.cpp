// ZSoft PCX: 1, 4 (four 1-bit planes), 8 and 24 (three planes) bits per
// pixel read; 1, 8 and 24 bits written, uncompressed or run-length coded.
#include "imaging/formats/tga_pcx_read_ahead.h"
#include "imaging/zq_attrib.h"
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
// Converts between PCX files and the library's lines, going through a stored line that holds the
// colour planes one after another. Open takes the version and encoding from the first bytes;
// ReadImageInfo then derives layout, sizes and palette from the 128-byte header, and ReadImageData
// depends on all of these. When writing, WriteImageInfo fixes the same layout fields and writes
// the header, and WriteImageData follows with the lines and, for 8-bit images, the trailing
// palette. Both directions use room behind the normal line in line_buffer, which the info step
// must have requested through line_extra.
const char* const kPcxCompressions[] = {"NONE", "RLE"};
// Sixteen RGB triples with two uses: the palette of version 3 files when reading, and the header
// palette of every file written.
const unsigned char kPcxColors16[48] = {0,   0,   0,   0,   0,  255, 0,   255, 0,  0,   255, 255,
                                        255, 0,   0,   255, 0,  255, 255, 255, 0,  255, 255, 255,
                                        85,  85,  255, 85,  85, 85,  0,   170, 0,  170, 0,   0,
                                        85,  255, 255, 255, 85, 255, 255, 255, 85, 255, 255, 255};

class ZqFormatPcx : public ZqBinFileFormat {
public:
  ZqFormatPcx() : ZqBinFileFormat("PCX", "ZSoft Picture", "*.pcx;", kPcxCompressions, 2, 0) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  // Bits per pixel over all planes together, not per plane: 8 bits in three planes make 24.
  int bits = 0;
  int planes = 0;
  int version = 0;
  // Zero for plain lines; any other value is treated as run-length coded.
  int encoding = 0;
  // Bytes one plane takes in a stored line, padding included; total_bytes is this times the number
  // of planes.
  int plane_bytes = 0;
  int total_bytes = 0;
  unsigned char header_palette[48] = {};
};

int ZqFormatPcx::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 0);
  // The first byte is judged alone, so a file of another kind gets the format error even if it is
  // only one byte long. Once that byte matches, a short read counts as an access error.
  unsigned char head[3];
  if (zqBinFileRead(bin_file, head, 1, 1) != 1) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  if (head[0] != 0x0A) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a PCX file");
  }
  if (zqBinFileRead(bin_file, head + 1, 2, 1) != 2) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  version = head[1];
  encoding = head[2];
  zqFileSetCompression(this, encoding ? "RLE" : "NONE");
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatPcx::New(const char* file_name) {
  int err = zqFormatNewLittleEndian(this, file_name);
  if (!err) image_count = 1;
  return err;
}

int ZqFormatPcx::ReadImageInfo(int) {
  file_data_type = ZQ_BYTE;
  unsigned char h[128];
  zqBinFileSeekBegin(bin_file, 0);
  if (zqBinFileRead(bin_file, h, 128, 1) != 128) return ZQ_ERR_ACCESS;
  // Header numbers are stored low byte first: the bytes 0x80 0x02 give 640.
  auto u16 = [&](int at) { return int(h[at] | (h[at + 1] << 8)); };
  int bpp = h[3];
  int xmin = u16(4), ymin = u16(6), xmax = u16(8), ymax = u16(10);
  // The corners are inclusive, so 0 to 639 is a width of 640.
  width = xmax - xmin + 1;
  height = ymax - ymin + 1;
  if (width <= 0 || height <= 0) return zqFail(ZQ_ERR_DATA, "xmax below xmin or ymax below ymin");
  if (xmin && ymin) {
    std::uint16_t xs = std::uint16_t(xmin), ys = std::uint16_t(ymin);
    zqAttribTableSet(attributes, "XScreen", ZQ_USHORT, 1, &xs);
    zqAttribTableSet(attributes, "YScreen", ZQ_USHORT, 1, &ys);
  }
  int hdpi = u16(12), vdpi = u16(14);
  if (hdpi && vdpi) {
    float x = float(hdpi), y = float(vdpi);
    zqAttribTableSet(attributes, "XResolution", ZQ_FLOAT, 1, &x);
    zqAttribTableSet(attributes, "YResolution", ZQ_FLOAT, 1, &y);
    zqAttribTableSet(attributes, "ResolutionUnit", ZQ_BYTE, 4, "DPI");
  }
  std::memcpy(header_palette, h + 16, 48);
  planes = h[65];
  plane_bytes = u16(66);
  // Only the layouts the format defines; any other pair of bits and
  // planes would not match the line transfer.
  bool known =
      (bpp == 1 && (planes == 1 || planes == 4)) || (bpp == 8 && (planes == 1 || planes == 3));
  if (!known) return zqFail(ZQ_ERR_DATA, "bits and planes of no known layout");
  bits = bpp * planes;
  // The stored plane line must hold the pixels it claims.
  if (std::int64_t(plane_bytes) * 8 < std::int64_t(width) * bpp)
    return zqFail(ZQ_ERR_DATA, "plane line shorter than the width");
  total_bytes = plane_bytes * planes;
  // ReadImageData decodes lines of several planes behind the converted line, at line_buffer +
  // line_size, so a whole stored line must fit there.
  line_extra = 2 + total_bytes;
  if (bits == 24) {
    file_color_mode = ZQ_RGB | ZQ_PACKED;
  } else {
    file_color_mode = ZQ_MAP;
    palette_count = 1 << bits;
    if (bits == 1) packed_bits = 1;
  }
  file_color_mode |= ZQ_TOPDOWN;
  if (bits > 8) return ZQ_ERR_NONE;
  unsigned char map[768] = {};
  // Such files are shown in black and white whatever their header palette says; entry 0 is already
  // black from the initialisation of map.
  if (version == 5 && bits == 1) {
    map[3] = map[4] = map[5] = 255;
  } else if (version == 5 && bits == 8) {
    std::int64_t size = zqBinFileSize(bin_file);
    unsigned char marker = 0;
    if (size < 128 + 769) return zqFail(ZQ_ERR_ACCESS, "file too short for its 256-colour palette");
    // The palette is found from the end of the file: one marker byte and 256 triples make 769
    // bytes.
    zqBinFileSeekBegin(bin_file, size - 769);
    if (zqBinFileRead(bin_file, &marker, 1, 1) != 1) return ZQ_ERR_ACCESS;
    if (marker != 12) return zqFail(ZQ_ERR_ACCESS, "256-colour palette without its marker");
    if (zqBinFileRead(bin_file, map, 768, 1) != 768) return ZQ_ERR_ACCESS;
  } else if (version == 3) {
    // The built-in table holds 16 colours; entries beyond stay black.
    std::memcpy(map, kPcxColors16, 48);
  } else {
    // This branch also serves 4-bit files of version 5. The header holds only 16 colours, so the
    // remaining entries of an 8-bit image stay black.
    std::memcpy(map, header_palette, 48);
    // A 1-bit header palette whose two entries are equal (all black, as
    // some writers leave it) cannot mean a picture: black and white.
    if (bits == 1 && std::memcmp(map, map + 3, 3) == 0) {
      std::memset(map, 0, 3);
      std::memset(map + 3, 255, 3);
    }
  }
  for (int i = 0; i < palette_count; ++i)
    palette[i] = zqColorEncode(map[3 * i], map[3 * i + 1], map[3 * i + 2]);
  return ZQ_ERR_NONE;
}

// One line of n bytes; the rest of a run that passes the line end is
// dropped.
int decodeLine(ZqReadAhead& in, unsigned char* out, int n) {
  int done = 0;
  while (done < n) {
    unsigned char c;
    if (!in.Byte(&c)) return ZQ_ERR_ACCESS;
    // Only a byte with both top bits set starts a run; anything up to 0xBF is a pixel byte itself.
    if ((c & 0xC0) != 0xC0) {
      out[done++] = c;
      continue;
    }
    unsigned char v;
    if (!in.Byte(&v)) return ZQ_ERR_ACCESS;
    // The low six bits are the count: 0xC5 0x20 gives five bytes of 0x20. A count of 0 writes
    // nothing, and the loop goes on with the next byte.
    int k = c & 0x3F;
    if (k > n - done) k = n - done;
    std::memset(out + done, v, std::size_t(k));
    done += k;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatPcx::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading PCX...");
  // Reading a 256-colour palette has moved the stream to the end of the file, so the position is
  // set back to just behind the header.
  zqBinFileSeekBegin(bin_file, 128);
  std::size_t line_bytes = std::size_t(total_bytes);
  // Whole stored lines a block, so that uncompressed lines are taken from
  // it where they lie.
  std::size_t lines = line_bytes && line_bytes < 65536 ? 65536 / line_bytes : 1;
  // A stored line of 640 bytes gives 102 lines, or 65280 bytes, per block; a line of 65536 bytes
  // or more gets a block of its own size. Coded lines vary in length, so there the block is simply
  // 65536 bytes.
  ZqReadAhead in(bin_file, encoding ? 65536 : lines * line_bytes);
  for (int line = 0; line < height; ++line) {
    // A line whose transfer would be a plain copy is merged or copied
    // straight into the caller's buffer.
    unsigned char* direct = zqFileLineBufferDirect(this, data, line, 0);
    unsigned char* out = direct ? direct : line_buffer;
    const unsigned char* stored;
    if (encoding) {
      // The stored line goes behind the converted one when planes are merged.
      unsigned char* decoded = planes > 1 ? line_buffer + line_size : line_buffer;
      int err = decodeLine(in, decoded, total_bytes);
      if (err) return err;
      stored = decoded;
    } else {
      if (!in.Need(line_bytes)) return ZQ_ERR_ACCESS;
      // The pointer leads into the read-ahead block itself, so nothing more may be requested from
      // it until this line has been converted or copied.
      stored = in.Data();
      in.Skip(line_bytes);
    }
    if (bits == 4) {
      // Plane p supplies bit p of the index, and the leftmost pixel of a byte is its top bit.
      // Pixel 10 lies in byte 1 of each plane, at shift 5; if it is set in planes 0 and 2 only,
      // the index is 5.
      for (int x = 0; x < width; ++x) {
        int v = 0;
        for (int p = 0; p < 4; ++p)
          v |= ((stored[p * plane_bytes + x / 8] >> (7 - x % 8)) & 1) << p;
        out[x] = (unsigned char)v;
      }
    } else if (bits == 24) {
      const unsigned char* r = stored;
      const unsigned char* g = stored + plane_bytes;
      const unsigned char* b = stored + 2 * plane_bytes;
      for (int x = 0; x < width; ++x) {
        out[3 * x] = r[x];
        out[3 * x + 1] = g[x];
        out[3 * x + 2] = b[x];
      }
    } else if (stored != out) {
      // The caller's line holds the pixels, not the stored line's padding.
      std::memcpy(out, stored, direct ? std::size_t(line_size) : line_bytes);
    }
    // A direct line is already in the caller's buffer and must not be transferred a second time.
    if (!direct) zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatPcx::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  encoding = zqStrEqual(compression, "NONE") ? 0 : 1;
  int space = user_color_mode & 0xFF;
  if (space == ZQ_BINARY) {
    bits = 1;
    packed_bits = 1;
    file_color_mode = ZQ_BINARY;
  } else if (space == ZQ_RGB) {
    bits = 24;
    file_color_mode = ZQ_RGB | ZQ_PACKED;
  } else {
    bits = 8;
    file_color_mode = space;
  }
  file_color_mode |= ZQ_TOPDOWN;
  planes = bits == 24 ? 3 : 1;
  int xs = 0, ys = 0, count;
  if (const void* v = zqAttribTableGetTyped(attributes, "XScreen", ZQ_USHORT, 1, &count))
    xs = *static_cast<const std::uint16_t*>(v);
  if (const void* v = zqAttribTableGetTyped(attributes, "YScreen", ZQ_USHORT, 1, &count))
    ys = *static_cast<const std::uint16_t*>(v);
  if (xs + width - 1 > 65535 || ys + height - 1 > 65535)
    return zqFail(ZQ_ERR_DATA, "size the format cannot store");
  plane_bytes = int(zqFileLineSizeAligned(width, bits / planes, 2));
  // The header keeps this in 16 bits, which a line can exceed even when its corners fit, as with
  // 65536 pixels of 8 bits.
  if (plane_bytes > 65535) return zqFail(ZQ_ERR_DATA, "size the format cannot store");
  total_bytes = planes * plane_bytes;
  // Coding can double a line, when each byte is above 63 and differs from its neighbours. The
  // stored line plus its coded form therefore needs up to three times total_bytes; an uncompressed
  // single plane needs only a little room for padding.
  line_extra = (encoding || bits == 24) ? 3 * total_bytes + 2 : 2;
  int hdpi = 0, vdpi = 0;
  const char* unit = zqAttribTableGetText(attributes, "ResolutionUnit");
  float xr, yr;
  if (zqAttribTableGetFloat(attributes, "XResolution", &xr) &&
      zqAttribTableGetFloat(attributes, "YResolution", &yr) && unit &&
      (zqStrEqual(unit, "DPC") || zqStrEqual(unit, "DPI"))) {
    // Dots per centimetre are turned into dots per inch and the fraction is cut off: 40 becomes
    // 101. With a missing value, another unit or a result outside 16 bits, both fields stay 0,
    // which ReadImageInfo takes as no resolution.
    double scale = zqStrEqual(unit, "DPC") ? 2.54 : 1.0;
    double x = xr * scale, y = yr * scale;
    if (x >= 0 && x <= 65535 && y >= 0 && y <= 65535) hdpi = int(x), vdpi = int(y);
  }
  unsigned char h[128] = {};
  auto put16 = [&](int at, int v) {
    h[at] = (unsigned char)(v & 0xFF);
    h[at + 1] = (unsigned char)((v >> 8) & 0xFF);
  };
  h[0] = 0x0A;
  // Version 5 is what makes ReadImageInfo look for the 256-colour palette at the end of the file.
  h[1] = 5;
  h[2] = (unsigned char)encoding;
  h[3] = (unsigned char)(bits / planes);
  put16(4, xs);
  put16(6, ys);
  put16(8, xs + width - 1);
  put16(10, ys + height - 1);
  put16(12, hdpi);
  put16(14, vdpi);
  std::memcpy(h + 16, kPcxColors16, 48);
  // Readers take a 1-bit file's colours from the header: black, white.
  if (bits == 1) h[19] = h[20] = h[21] = 255;
  h[65] = (unsigned char)planes;
  put16(66, plane_bytes);
  if (zqBinFileWrite(bin_file, h, 128, 1) != 128 || zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}

// Codes n bytes into out, which must have room for 2 * n, and returns the length. A run stops at
// 63, the most that six bits can count. A single byte above 63 also gets a count, since from 0xC0
// on it would be taken for one. The bytes 5, 5, 5, 200, 7 become 0xC3 5 0xC1 200 7.
int encode(const unsigned char* in, int n, unsigned char* out) {
  int o = 0;
  for (int i = 0; i < n;) {
    int run = 1;
    while (i + run < n && run < 63 && in[i + run] == in[i])
      ++run;
    if (run >= 2 || in[i] > 63) {
      out[o++] = (unsigned char)(0xC0 | run);
      out[o++] = in[i];
    } else {
      out[o++] = in[i];
    }
    i += run;
  }
  return o;
}

int ZqFormatPcx::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing PCX...");
  zqBinFileSeekBegin(bin_file, 128);
  // For 24 bits the line buffer first receives interleaved pixels, so the separated planes are
  // built behind them; otherwise the line is stored from where it lies.
  unsigned char* stored = bits == 24 ? line_buffer + line_size : line_buffer;
  for (int line = 0; line < height; ++line) {
    zqFileLineBufferWrite(this, data, line, 0);
    if (bits == 24) {
      // Clearing first gives the padding at the end of each plane a fixed value, as the loop below
      // fills only the pixels.
      std::memset(stored, 0, std::size_t(total_bytes));
      for (int x = 0; x < width; ++x)
        for (int p = 0; p < 3; ++p)
          stored[p * plane_bytes + x] = line_buffer[3 * x + p];
    } else {
      int used = int(zqFileLineSizeAligned(width, bits, 1));
      std::memset(stored + used, 0, std::size_t(total_bytes - used));
    }
    unsigned char* out = stored;
    std::size_t n = std::size_t(total_bytes);
    if (encoding) {
      // The whole stored line is coded in one go, so a run may cross from one plane into the next
      // but not into the next line; decodeLine works over the same span.
      out = stored + total_bytes;
      n = std::size_t(encode(stored, total_bytes, out));
    }
    if (zqBinFileWrite(bin_file, out, n, 1) != n || zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  if (bits == 8) {
    // The leading 12 is the marker ReadImageInfo checks, and the rest starts at zero, so colours
    // beyond palette_count are written as black. This must be the last thing in the file, because
    // the reader locates it from the end.
    unsigned char tail[769] = {12};
    for (int i = 0; i < palette_count && i < 256; ++i)
      zqColorDecode(&tail[1 + 3 * i], &tail[2 + 3 * i], &tail[3 + 3 * i], palette[i]);
    if (zqBinFileWrite(bin_file, tail, 769, 1) != 769 || zqBinFileError(bin_file))
      return ZQ_ERR_ACCESS;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatPcx::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWriteByteRle(compressionName, color_mode, data_type);
}
} // namespace

ZqFileFormat* zqFormatPcxCreate() {
  return new (std::nothrow) ZqFormatPcx();
}
