// Reading GIF files: the image index made at opening, descriptors,
// colour tables, extensions as attributes, and the decoded lines.
#include "imaging/formats/gif_format.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Opening a file reads its header and global colour table, then skims the blocks once to record
// where each image begins, without decoding anything. Selecting an image seeks to its recorded
// offset, replays the extensions in front of it as attributes, reads its descriptor and palette,
// and notes where its LZW data starts. Reading the pixels depends on that selection, since it uses
// the position, code size, dimensions and interlace flag left in the object. Lines are decoded in
// stored order and placed in the image by the interlace stepping function.
const char* const kGifCompressions[] = {"LZW"};

int readByte(ZqBinFile* f, unsigned char* byte) {
  return zqBinFileRead(f, byte, 1, 1) == 1 && !zqBinFileError(f) ? ZQ_ERR_NONE : ZQ_ERR_ACCESS;
}

// Walks a chain of length-prefixed blocks up to and including its zero length byte, leaving the
// file at the next block. A chain cut off before that byte is an access error.
int skipSubBlocks(ZqBinFile* f) {
  for (;;) {
    unsigned char size;
    if (readByte(f, &size)) return ZQ_ERR_ACCESS;
    if (size == 0) return ZQ_ERR_NONE;
    zqBinFileSeekCurrent(f, size);
    if (zqBinFileError(f)) return ZQ_ERR_ACCESS;
  }
}

// One sub-block into buf (255 bytes of room); *size 0 for the terminator.
int readSubBlock(ZqBinFile* f, unsigned char* buf, int* size) {
  unsigned char n;
  if (readByte(f, &n)) return ZQ_ERR_ACCESS;
  *size = n;
  if (n && zqBinFileRead(f, buf, n, 1) != n) return ZQ_ERR_ACCESS;
  return zqBinFileError(f) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

// The low three bits hold the table size as a power of two: 0 gives 2 entries, 7 gives 256.
int tableEntries(unsigned char flags) {
  return 1 << ((flags & 7) + 1);
}

// Scans past the next image; 0 with *found set, 0 at the end, or an error
// (3 when the file ends before its first image).
int scanImage(ZqBinFile* f, int counted, int* found) {
  *found = 0;
  for (;;) {
    unsigned char byte = 0;
    // The read result is not tested here: at the end of the file byte keeps its 0 and falls into
    // the last branch, which ends the scan.
    zqBinFileRead(f, &byte, 1, 1);
    if (byte == '!') {
      zqBinFileSeekCurrent(f, 1);
      if (skipSubBlocks(f)) return ZQ_ERR_ACCESS;
    } else if (byte == ',') {
      unsigned char flags = 0;
      // Skips position and size (four 16-bit fields) to reach the flags; a local colour table and
      // the code size byte are then passed over to arrive at the LZW sub-blocks.
      zqBinFileSeekCurrent(f, 8);
      zqBinFileRead(f, &flags, 1, 1);
      if (flags & 0x80) zqBinFileSeekCurrent(f, std::int64_t(tableEntries(flags)) * 3);
      zqBinFileSeekCurrent(f, 1);
      if (zqBinFileError(f) || skipSubBlocks(f)) return ZQ_ERR_ACCESS;
      *found = 1;
      return ZQ_ERR_NONE;
    } else {
      // Any other byte, the ';' trailer included, ends the index. That is an error only when no
      // image was counted before it.
      if (counted == 0) return zqFail(ZQ_ERR_FORMAT, "no image in the GIF file");
      return zqBinFileError(f) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
    }
  }
}

unsigned readU16(const unsigned char* p) {
  return unsigned(p[0]) | unsigned(p[1]) << 8;
}
} // namespace

ZqFileFormat* zqFormatGifCreate() {
  return new (std::nothrow) ZqFormatGif;
}

ZqFormatGif::ZqFormatGif()
    : ZqBinFileFormat("GIF", "Graphics Interchange Format", "*.gif;", kGifCompressions, 1, 1) {}

int ZqFormatGif::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 0);
  unsigned char head[13];
  std::size_t got = zqBinFileRead(bin_file, head, 3, 1);
  // A file with nothing to read is an access error, while one with too few or different bytes is a
  // format error.
  if (got == 0) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  if (got != 3 || std::memcmp(head, "GIF", 3) != 0) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a GIF file");
  }
  zqFileSetCompression(this, "LZW");
  int err = ZQ_ERR_NONE;
  if (zqBinFileRead(bin_file, head + 3, 10, 1) != 10) err = ZQ_ERR_ACCESS;
  screen_width = int(readU16(head + 6));
  screen_height = int(readU16(head + 8));
  global_count = 0;
  if (!err && (head[10] & 0x80)) {
    global_count = tableEntries(head[10]);
    if (zqBinFileRead(bin_file, global_table, std::size_t(global_count) * 3, 1) !=
        std::size_t(global_count) * 3)
      err = ZQ_ERR_ACCESS;
  }
  if (!err && zqBinFileError(bin_file)) err = ZQ_ERR_ACCESS;
  image_count = 0;
  // Stops at 511 images, so the last slot of the offset table is never counted as an image.
  while (!err && image_count < ZQ_GIF_MAX_OFFSETS - 1) {
    // Taken before the scan, so the offset points at the extensions preceding the image and
    // ReadImageInfo can read them again.
    image_offsets[image_count] = zqBinFilePosition(bin_file);
    int found = 0;
    err = scanImage(bin_file, image_count, &found);
    if (!found) break;
    image_count++;
  }
  if (err) {
    zqFormatCloseBinFile(this);
    return err;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatGif::readExtension() {
  unsigned char label;
  if (readByte(bin_file, &label)) return ZQ_ERR_ACCESS;
  unsigned char buf[256];
  int size = 0;
  if (label == 0xF9) {
    if (readSubBlock(bin_file, buf, &size)) return ZQ_ERR_ACCESS;
    // Shorter control blocks are ignored. For packed = 9 (binary 1001), bit 0 marks a transparent
    // index and (9 >> 2) & 7 = 2 selects "RBACK".
    if (size >= 4) {
      unsigned char packed = buf[0];
      if (packed & 2) {
        unsigned char one = 1;
        zqFileSetAttribute(this, "UserInput", ZQ_BYTE, 1, &one);
      }
      static const char* const kDisposal[8] = {nullptr, "LEAVE", "RBACK", "RPREV",
                                               "UNDEF", "UNDEF", "UNDEF", "UNDEF"};
      const char* disposal = kDisposal[(packed >> 2) & 7];
      // Length 6 is five letters and the closing zero; disposal 0 has no name and sets nothing.
      if (disposal) zqFileSetAttribute(this, "Disposal", ZQ_BYTE, 6, disposal);
      unsigned short delay = static_cast<unsigned short>(readU16(buf + 1));
      if (delay) zqFileSetAttribute(this, "Delay", ZQ_USHORT, 1, &delay);
      if (packed & 1) zqFileSetAttribute(this, "TransparencyIndex", ZQ_BYTE, 1, buf + 3);
    }
    // A size of 0 means the terminator has already been consumed. Skipping again would take the
    // next block's first byte for a length.
    if (size == 0) return ZQ_ERR_NONE;
    return skipSubBlocks(bin_file);
  }
  if (label == 0xFE) {
    // Comments longer than the buffer are cut; the rest is skipped.
    auto* text = static_cast<unsigned char*>(std::malloc(ZQ_GIF_MAX_COMMENT));
    if (!text) return zqFail(ZQ_ERR_ACCESS, "out of memory for the comment");
    int used = 0;
    for (;;) {
      if (readSubBlock(bin_file, buf, &size)) {
        std::free(text);
        return ZQ_ERR_ACCESS;
      }
      if (size == 0) break;
      // One trailing zero is dropped from each sub-block, so zero-ended pieces join without gaps
      // in the text.
      if (buf[size - 1] == 0) size--;
      int room = ZQ_GIF_MAX_COMMENT - used;
      // Once the buffer is full room is 0 and nothing more is copied, but the loop goes on reading
      // to reach the terminator.
      if (size > room) size = room;
      std::memcpy(text + used, buf, std::size_t(size));
      used += size;
    }
    if (used > 0 && text[0] != 0) zqFileSetAttribute(this, "Description", ZQ_BYTE, used, text);
    std::free(text);
    return ZQ_ERR_NONE;
  }
  if (label == 0xFF) {
    if (readSubBlock(bin_file, buf, &size)) return ZQ_ERR_ACCESS;
    if (size == 0) return ZQ_ERR_NONE;
    if (size == 11 && std::memcmp(buf, "NETSCAPE2.0", 11) == 0) {
      if (readSubBlock(bin_file, buf, &size)) return ZQ_ERR_ACCESS;
      if (size == 0) return ZQ_ERR_NONE;
      // Sub-block 1 carries the loop count as a little-endian 16-bit value: bytes 1, 5, 0 give 5
      // iterations. A count of 0 is stored too.
      if (size >= 3 && buf[0] == 1) {
        unsigned short loops = static_cast<unsigned short>(readU16(buf + 1));
        zqFileSetAttribute(this, "Iterations", ZQ_USHORT, 1, &loops);
      }
    }
    return skipSubBlocks(bin_file);
  }
  return skipSubBlocks(bin_file);
}

int ZqFormatGif::readDescriptor() {
  unsigned char d[9];
  if (zqBinFileRead(bin_file, d, 9, 1) != 9 || zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
  unsigned short left = static_cast<unsigned short>(readU16(d)),
                 top = static_cast<unsigned short>(readU16(d + 2));
  if (left) zqFileSetAttribute(this, "XScreen", ZQ_USHORT, 1, &left);
  if (top) zqFileSetAttribute(this, "YScreen", ZQ_USHORT, 1, &top);
  width = int(readU16(d + 4));
  height = int(readU16(d + 6));
  unsigned char flags = d[8];
  interlaced = (flags & 0x40) ? 1 : 0;
  if (interlaced) {
    int one = 1;
    zqFileSetAttribute(this, "Interlaced", ZQ_INT, 1, &one);
  }
  file_color_mode = ZQ_MAP | ZQ_TOPDOWN;
  file_data_type = ZQ_BYTE;
  unsigned char local[768];
  // The global table applies unless the image brings its own, which replaces it entirely. Having
  // neither is a format error.
  const unsigned char* table = global_table;
  int count = global_count;
  if (flags & 0x80) {
    count = tableEntries(flags);
    if (zqBinFileRead(bin_file, local, std::size_t(count) * 3, 1) != std::size_t(count) * 3 ||
        zqBinFileError(bin_file))
      return ZQ_ERR_ACCESS;
    table = local;
  }
  if (count == 0) return zqFail(ZQ_ERR_FORMAT, "image without a colour table");
  unsigned int colors[256];
  for (int i = 0; i < count; ++i)
    colors[i] = zqColorEncode(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
  zqFileSetPalette(this, colors, count);
  return ZQ_ERR_NONE;
}

int ZqFormatGif::ReadImageInfo(int index) {
  if (index < 0 || index >= image_count) return zqFail(ZQ_ERR_DATA, "image index out of range");
  // Attributes belong to one image, so those of the previously selected one are cleared before the
  // extensions add new ones.
  zqAttribTableRemoveAll(attributes);
  unsigned short sw = static_cast<unsigned short>(screen_width),
                 sh = static_cast<unsigned short>(screen_height);
  if (sw) zqFileSetAttribute(this, "ScreenWidth", ZQ_USHORT, 1, &sw);
  if (sh) zqFileSetAttribute(this, "ScreenHeight", ZQ_USHORT, 1, &sh);
  zqBinFileSeekBegin(bin_file, image_offsets[index]);
  for (;;) {
    unsigned char byte;
    if (readByte(bin_file, &byte)) return ZQ_ERR_ACCESS;
    if (byte == '!') {
      if (readExtension()) return ZQ_ERR_ACCESS;
    } else if (byte == ',') {
      int err = readDescriptor();
      if (err) return err;
      unsigned char codeSize;
      if (readByte(bin_file, &codeSize)) return ZQ_ERR_ACCESS;
      interlace_pass = 0;
      this->code_size = codeSize;
      // Marks the byte after the code size, where the first sub-block begins; ReadImageData
      // returns here each time.
      data_at = zqBinFilePosition(bin_file);
      return zqLzwDecodeStart(&lzw, codeSize);
    } else {
      return zqFail(ZQ_ERR_ACCESS, "a block that is neither an extension nor an image");
    }
  }
}

int zqGifNextLine(int line, int height, int interlaced, int* pass) {
  if (!interlaced) return line + 1 < height ? line + 1 : -1;
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  if (*pass < 0 || *pass > 3) return -1;
  int next = line + kStep[*pass];
  while (next >= height) {
    if (++*pass > 3) return -1;
    next = kStart[*pass];
  }
  return next;
}

int ZqFormatGif::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading GIF...");
  // Position, pass and decoder are all reset, so the same image can be read repeatedly without
  // another ReadImageInfo.
  zqBinFileSeekBegin(bin_file, data_at);
  interlace_pass = 0;
  if (zqLzwDecodeStart(&lzw, code_size)) return ZQ_ERR_ACCESS;
  int line = 0;
  for (int n = 0; n < height; ++n) {
    if (zqLzwDecodeLine(&lzw, bin_file, line_buffer, width)) return ZQ_ERR_ACCESS;
    zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    line = zqGifNextLine(line, height, interlaced, &interlace_pass);
  }
  return skipSubBlocks(bin_file);
}
