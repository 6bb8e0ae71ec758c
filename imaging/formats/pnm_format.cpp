// Netpbm portable bitmaps, graymaps and pixmaps (P1 to P6), text and
// binary, 8- or 16-bit samples, several images one after the other.
// 16-bit binary samples are most significant byte first, and samples are
// scaled from the file's maximum to the full range of the data type.
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Reads and writes the six Netpbm variants one line at a time, with the digit of the signature
// steering every later choice. On reading, Open takes the signature, ReadImageInfo parses the text
// header, and ReadImageData has ReadLine bring each line into line_buffer, from where it goes to
// the caller's data. After the last line ReadImageData looks for another signature; if there is
// one, the digit is replaced and the image count grows, so the next ReadImageInfo continues from
// that stream position. On writing, WriteImageInfo chooses the digit and the file's layout, and
// WriteImageData relies on both, so it has to come second.
const char* const kPnmCompressions[] = {"NONE", "ASCII"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kPnmWrites = {ZQ_WRITES(ZQ_RGB) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY),
                                   ZQ_WRITES(ZQ_BYTE) | ZQ_WRITES(ZQ_USHORT)};

class ZqFormatPnm : public ZqBinFileFormat {
public:
  ZqFormatPnm()
      : ZqBinFileFormat("PNM", "Netpbm Portable Image Map", "*.pnm;*.pbm;*.ppm;*.pgm;",
                        kPnmCompressions, 2, 1) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  // The signature digit as a character, '1' to '6', or 0 until Open or WriteImageInfo sets it.
  // Digits up to '3' mean text samples, higher ones binary.
  char magic = 0;
  // Largest sample value according to the header being read; bitmaps, which carry none, get 1.
  // ReadLine divides by it, so it must not be 0.
  int max_value = 255;

private:
  // Decodes the next line of the stream into line_buffer, scaled to the full range of the data
  // type. Lines can only be taken in file order, so the argument has no effect.
  int ReadLine(int line);
  void SetMagic(char digit);
};

// False at the end of the file as well as on a read error; callers treat both as failure.
bool readChar(ZqBinFile* bf, unsigned char* c) {
  return zqBinFileRead(bf, c, 1, 1) == 1;
}

void ZqFormatPnm::SetMagic(char digit) {
  magic = digit;
  // The compression follows the digit, so it is set again for each further image, which may differ
  // from the one before.
  zqFileSetCompression(this, digit <= '3' ? "ASCII" : "NONE");
}

int ZqFormatPnm::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 1);
  unsigned char head[2];
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (zqBinFileRead(bin_file, head, 2, 1) != 2 || head[0] != 'P' || head[1] < '1' ||
      head[1] > '6') {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a PNM file");
  }
  SetMagic(char(head[1]));
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatPnm::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 1);
  return ZQ_ERR_NONE;
}

int ZqFormatPnm::ReadImageInfo(int) {
  static const int modes[] = {ZQ_BINARY, ZQ_GRAY, ZQ_RGB | ZQ_PACKED};
  // Text and binary variants are three digits apart, so the remainder gives the kind: '2' and '5'
  // both yield 1, gray.
  int kind = (magic - '1') % 3;
  file_color_mode = modes[kind] | ZQ_TOPDOWN;
  // Only binary bitmaps hold eight pixels to a byte; text bitmaps are unpacked to one byte per
  // pixel by ReadLine.
  if (magic == '4') packed_bits = 1;
  unsigned char c;
  // The two signature bytes were consumed by Open or by the previous image's ReadImageData, so
  // this moves past the rest of their line.
  do {
    if (!readChar(bin_file, &c)) return ZQ_ERR_ACCESS;
  } while (c != '\n');
  if (!readChar(bin_file, &c)) return ZQ_ERR_ACCESS;
  if (c == '#') {
    // The comment is kept up to 4095 characters; the rest of a longer
    // line is skipped.
    char text[4096];
    int n = 0;
    do {
      if (!readChar(bin_file, &c)) return ZQ_ERR_ACCESS;
      // Storing stops at index 4094, which leaves the last element of the buffer for the
      // terminating zero.
      if (c != '\r' && n < 4095) text[n++] = char(c);
    } while (c != '\n');
    text[n] = 0;
    zqAttribTableSet(attributes, "Description", ZQ_BYTE, n + 1, text);
  } else {
    // The byte just read may be the first digit of the width, so it is given back before the
    // numbers are parsed.
    zqBinFileSeekCurrent(bin_file, -1);
  }
  // The maximum starts at 1 because bitmap headers have none and the range check below covers all
  // three values.
  std::int64_t w, h, m = 1;
  if (!zqBinFileReadDecimal(bin_file, &w) || !zqBinFileReadDecimal(bin_file, &h))
    return ZQ_ERR_ACCESS;
  if (kind != 0 && !zqBinFileReadDecimal(bin_file, &m)) return ZQ_ERR_ACCESS;
  // Width and height must fit an int, and the maximum must be a non-zero divisor within 16 bits.
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || m <= 0 || m > 65535)
    return zqFail(ZQ_ERR_DATA, "size or maximum out of range");
  width = int(w);
  height = int(h);
  max_value = int(m);
  // A maximum of 255 still fits one byte per sample; from 256 on samples take two.
  file_data_type = max_value >= 256 ? ZQ_USHORT : ZQ_BYTE;
  return ZQ_ERR_NONE;
}

int ZqFormatPnm::ReadLine(int line) {
  (void)line;
  int count = zqImageLineCount(width, file_color_mode);
  bool wide = file_data_type == ZQ_USHORT;
  int full = wide ? 65535 : 255;
  unsigned char* buf = line_buffer;
  auto* wbuf = reinterpret_cast<std::uint16_t*>(line_buffer);
  if (magic <= '3') {
    for (int i = 0; i < count; ++i) {
      std::int64_t v;
      if (magic == '1') {
        // Bitmap samples are single digits, with or without blanks between
        // them (netpbm writes "100" for three pixels).
        unsigned char c;
        do {
          if (!readChar(bin_file, &c)) return ZQ_ERR_ACCESS;
        } while (c < '0' || c > '9');
        // In the file 1 is black, while the library's binary sample 0 is black, so the digit is
        // inverted.
        buf[i] = c == '0' ? 1 : 0;
        continue;
      }
      if (!zqBinFileReadDecimal(bin_file, &v)) return ZQ_ERR_ACCESS;
      if (v > max_value) v = max_value;
      // Adding half the maximum rounds to nearest: with a maximum of 100, sample 50 becomes (50 *
      // 255 + 50) / 100 = 128.
      if (max_value != full) v = (v * full + max_value / 2) / max_value;
      if (wide)
        wbuf[i] = std::uint16_t(v);
      else
        buf[i] = (unsigned char)v;
    }
    return ZQ_ERR_NONE;
  }
  if (magic == '4') {
    // Rows are padded to whole bytes: 10 pixels take 2 bytes.
    std::size_t bytes = (std::size_t(width) + 7) / 8;
    if (zqBinFileRead(bin_file, buf, bytes, 1) != bytes) return ZQ_ERR_ACCESS;
    // Same inversion as for text bitmaps, eight pixels at once; the padding bits flip too.
    for (std::size_t i = 0; i < bytes; ++i)
      buf[i] = (unsigned char)~buf[i];
    return ZQ_ERR_NONE;
  }
  if (wide) {
    if (zqBinFileRead(bin_file, wbuf, std::size_t(count), 2) != std::size_t(count))
      return ZQ_ERR_ACCESS;
    if (max_value != full)
      for (int i = 0; i < count; ++i) {
        // Needs 64 bits, since 65535 * 65535 does not fit a signed 32-bit integer. Samples above
        // the maximum are clipped first, so the result stays within 16 bits.
        std::int64_t v = wbuf[i] > max_value ? max_value : wbuf[i];
        wbuf[i] = std::uint16_t((v * full + max_value / 2) / max_value);
      }
  } else {
    if (zqBinFileRead(bin_file, buf, std::size_t(count), 1) != std::size_t(count))
      return ZQ_ERR_ACCESS;
    if (max_value != full) {
      // With only 256 possible bytes, the division is done once per value instead of once per
      // sample. For a maximum of 100, entry 50 is 128 and entries from 100 up are 255.
      unsigned char map[256];
      for (int v = 0; v < 256; ++v)
        map[v] =
            (unsigned char)(((v > max_value ? max_value : v) * full + max_value / 2) / max_value);
      for (int i = 0; i < count; ++i)
        buf[i] = map[buf[i]];
    }
  }
  return ZQ_ERR_NONE;
}

int ZqFormatPnm::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading PNM...");
  for (int line = 0; line < height; ++line) {
    int err = ReadLine(line);
    if (err) return err;
    zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  unsigned char head[2];
  // Two bytes are consumed here whether or not they match. On a match the stream stands just
  // behind the signature, where ReadImageInfo expects it; otherwise, or at the end of the file,
  // the count stays and the read still succeeds.
  if (zqBinFileRead(bin_file, head, 2, 1) == 2 && head[0] == 'P' && head[1] >= '1' &&
      head[1] <= '6') {
    SetMagic(char(head[1]));
    image_count++;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatPnm::WriteImageInfo() {
  file_data_type = user_data_type;
  bool text = zqStrEqual(compression, "ASCII");
  int space = user_color_mode & 0xFF;
  if (space == ZQ_RGB) {
    magic = text ? '3' : '6';
    file_color_mode = ZQ_RGB | ZQ_PACKED;
  } else if (space == ZQ_GRAY) {
    magic = text ? '2' : '5';
    file_color_mode = ZQ_GRAY;
  } else {
    magic = text ? '1' : '4';
    file_color_mode = ZQ_BINARY;
    // Text bitmaps stay at one byte per sample, because WriteImageData prints them from
    // line_buffer one by one.
    if (!text) packed_bits = 1;
  }
  file_color_mode |= ZQ_TOPDOWN;
  bool ok = zqBinFilePrintf(bin_file, "P%c\n", magic) > 0;
  if (const char* d = zqAttribTableGetText(attributes, "Description")) {
    int n = 0;
    // Only the first line of the description is written: further lines would lack the '#' and be
    // parsed as header numbers. "Two\nlines" is stored as "Two".
    while (d[n] && d[n] != '\r' && d[n] != '\n')
      ++n;
    ok = ok && zqBinFilePrintf(bin_file, "#%.*s\n", n, d) > 0;
  }
  ok = ok && zqBinFilePrintf(bin_file, "%d\n%d\n", width, height) > 0;
  // The maximum written is the full range of the type, so these files need no scaling when read
  // back. Bitmaps must not have this field.
  if (magic != '1' && magic != '4')
    ok = ok && zqBinFilePrintf(bin_file, "%d\n", file_data_type == ZQ_USHORT ? 65535 : 255) > 0;
  return ok && !zqBinFileError(bin_file) ? ZQ_ERR_NONE : ZQ_ERR_ACCESS;
}

int ZqFormatPnm::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing PNM...");
  int count = zqImageLineCount(width, file_color_mode);
  bool wide = file_data_type == ZQ_USHORT;
  ZqBinFileBlock block(bin_file);
  for (int line = 0; line < height; ++line) {
    // Binary 8-bit samples of the caller's own layout are taken from its
    // buffer as they are.
    const unsigned char* source =
        magic >= '5' && !wide ? zqFileLineBufferSource(this, data, line, 0) : nullptr;
    // Every other case goes through line_buffer, which then holds the line in the file's layout.
    if (!source) zqFileLineBufferWrite(this, data, line, 0);
    if (magic <= '3') {
      // Printed whole-line into one text buffer: at most 6 characters a
      // sample, and a line end every 60 characters or so.
      char text[80];
      int used = 0;
      for (int i = 0; i < count; ++i) {
        int v = wide ? reinterpret_cast<const std::uint16_t*>(line_buffer)[i] : line_buffer[i];
        if (magic == '1') v = v < 2 ? 1 - v : v;
        used += std::snprintf(text + used, sizeof text - used, "%d ", v);
        // Breaking after the last sample empties the text for the next image line. The limit keeps
        // the buffer sufficient: at most 60 characters, 6 more for "65535 " and the line end make
        // 67 of 80. With three-digit samples a break comes after 16 of them, at 64 characters.
        if (i == count - 1 || used > 60) {
          text[used++] = '\n';
          unsigned char* out = block.Reserve(std::size_t(used));
          if (!out) return ZQ_ERR_ACCESS;
          std::memcpy(out, text, std::size_t(used));
          block.Commit(std::size_t(used));
          used = 0;
        }
      }
    } else {
      std::size_t bytes =
          magic == '4' ? (std::size_t(width) + 7) / 8 : std::size_t(count) * (wide ? 2 : 1);
      unsigned char* out = block.Reserve(bytes);
      if (!out) return ZQ_ERR_ACCESS;
      const unsigned char* in = source ? source : line_buffer;
      if (magic == '4') {
        for (std::size_t i = 0; i < bytes; ++i)
          out[i] = (unsigned char)~in[i];
      } else if (wide) {
        // Most significant byte first.
        for (std::size_t i = 0; i < bytes; i += 2) {
          std::uint16_t v;
          std::memcpy(&v, in + i, 2);
          // Shifting gives the same bytes on any CPU: 0x1234 is stored as 0x12, 0x34.
          out[i] = (unsigned char)(v >> 8);
          out[i + 1] = (unsigned char)v;
        }
      } else {
        std::memcpy(out, in, bytes);
      }
      block.Commit(bytes);
    }
    if (!zqCounterInc(counter)) {
      // Lines already gathered in the block are still written out; the result reports the stop
      // regardless of how that goes.
      block.Flush();
      return ZQ_ERR_STOPPED;
    }
  }
  // Errors in writing the last gathered bytes surface only here, so the flush decides the result.
  return block.Flush();
}

int ZqFormatPnm::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kPnmWrites, compressionName, color_mode, data_type);
}
} // namespace

ZqFileFormat* zqFormatPnmCreate() {
  // Yields null instead of throwing when memory runs out.
  return new (std::nothrow) ZqFormatPnm();
}
