// Operations several formats share: closing the binary file, the handle,
// creating a little-endian file, and the byte-only write checks.
#include "imaging/zq_binfile.h"
#include "imaging/zq_format.h"
#include "imaging/zq_reason.h"

#include <cstring>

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

static int canWriteBytes(const char* compression, int color_mode, int data_type, bool rle) {
  int space = color_mode & 0xFF;
  if (space == ZQ_CMYK || space == ZQ_YCBCR || space == ZQ_LAB || space == ZQ_LUV ||
      space == ZQ_XYZ)
    return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  if (data_type != ZQ_BYTE) return zqFail(ZQ_ERR_DATA, "data type the format cannot store");
  if (!compression || !compression[0] || zqStrEqual(compression, "NONE")) return ZQ_ERR_NONE;
  if (rle && zqStrEqual(compression, "RLE")) return ZQ_ERR_NONE;
  return zqFail(ZQ_ERR_COMPRESSION, "compression the format cannot store");
}

int zqFormatCanWriteByteRle(const char* compression, int color_mode, int data_type) {
  return canWriteBytes(compression, color_mode, data_type, true);
}

int zqFormatCanWriteByteNone(const char* compression, int color_mode, int data_type) {
  return canWriteBytes(compression, color_mode, data_type, false);
}
