// Operations several formats share: closing the binary file, the handle,
// creating a little-endian file, and the byte-only write checks.
#include "imaging/zq_binfile.h"
#include "imaging/zq_format.h"
#include "imaging/zq_reason.h"

#include <cstring>

// Supplies what formats built on a binary file share: creating it, handing it out, closing it, and
// deciding whether an image may be written. The new step stores the file in bin_file, Handle
// returns that same pointer, and closing nulls it so that a second close does nothing. The write
// checks all end in checkWrite, which takes either the format's own compression table or one of
// the two fixed ones here.
void zqFormatCloseBinFile(ZqBinFileFormat* format) {
  if (format->bin_file) zqBinFileClose(format->bin_file);
  format->bin_file = nullptr;
}

void ZqBinFileFormat::Close() {
  zqFormatCloseBinFile(this);
}
void* ZqBinFileFormat::Handle() {
  return bin_file;
}

int zqFormatNewLittleEndian(ZqBinFileFormat* format, const char* file_name) {
  format->bin_file = zqBinFileNew(file_name);
  if (!format->bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(format->bin_file, 0);
  return ZQ_ERR_NONE;
}

namespace {
// The range test must come before the shift, since shifting a 32-bit value by a negative amount or
// by 32 and more is undefined. Such values count as not set.
bool hasBit(unsigned bits, int value) {
  return value >= 0 && value < 32 && ((bits >> value) & 1u);
}

bool namedIn(const char* name, const char* const* names, int count) {
  for (int i = 0; i < count; i++)
    if (zqStrEqual(name, names[i])) return true;
  return false;
}

bool compressionKnown(const char* compression, const char* const* names, int count) {
  return !compression || !compression[0] || namedIn(compression, names, count);
}

// The three checks, written once for every format.
int checkWrite(ZqWritable writable, const char* const* names, int count, const char* compression,
               int color_mode, int data_type) {
  // Only the low byte, the colour space, is looked up, so flag bits above it never cause a
  // refusal.
  if (!hasBit(writable.spaces, color_mode & 0xFF))
    return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  if (!hasBit(writable.types, data_type))
    return zqFail(ZQ_ERR_DATA, "data type the format cannot store");
  if (!compressionKnown(compression, names, count))
    return zqFail(ZQ_ERR_COMPRESSION, "compression the format cannot store");
  return ZQ_ERR_NONE;
}

constexpr ZqWritable kBytes = {ZQ_WRITES_RGB_MAP_GRAY_BINARY, ZQ_WRITES(ZQ_BYTE)};
const char* const kNoneRle[] = {"NONE", "RLE"};
const char* const kNone[] = {"NONE"};
} // namespace

int zqFormatCanWrite(const ZqFileFormat* format, ZqWritable writable, const char* compression,
                     int color_mode, int data_type) {
  return checkWrite(writable, format->compressions, format->compression_count, compression,
                    color_mode, data_type);
}

int zqFormatCanWriteByteRle(const char* compression, int color_mode, int data_type) {
  return checkWrite(kBytes, kNoneRle, 2, compression, color_mode, data_type);
}

int zqFormatCanWriteByteNone(const char* compression, int color_mode, int data_type) {
  return checkWrite(kBytes, kNone, 1, compression, color_mode, data_type);
}
