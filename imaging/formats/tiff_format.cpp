// TIFF format: opening, creating, closing and the write check.
#include "imaging/formats/tiff_format.h"

#include "imaging/formats/tiff_tags.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>
#include <new>

ZqFileFormat* zqFormatTiffCreate() {
  return new (std::nothrow) ZqFormatTiff;
}

ZqFormatTiff::ZqFormatTiff()
    : ZqFileFormat("TIFF", "Tagged Image File Format", "*.tif;*.tiff;", kZqTiffCompressionNames,
                   ZQ_TIFF_COMPRESSION_COUNT, 1) {}

namespace {
// 0 with the name of a compression this format knows and the installed
// libtiff can handle, else 5.
int compressionName(std::uint16_t code, const char** name) {
  *name = zqTiffCompressionName(code);
  if (!*name) return zqFail(ZQ_ERR_COMPRESSION, "compression unknown to the format");
  if (!TIFFIsCODECConfigured(code))
    return zqFail(ZQ_ERR_COMPRESSION, "compression libtiff cannot handle");
  return ZQ_ERR_NONE;
}
} // namespace

int ZqFormatTiff::Open(const char* file_name) {
  // libtiff says why it refuses, when it does.
  zqFailClear();
  tiff = zqTiffOpen(file_name, "r");
  if (!tiff) return zqFailOr(ZQ_ERR_FORMAT, "not a TIFF file");
  std::uint16_t code = 1;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &code);
  const char* name = nullptr;
  if (compressionName(code, &name)) {
    TIFFClose(tiff);
    tiff = nullptr;
    return ZQ_ERR_COMPRESSION;
  }
  std::strcpy(compression, name);
  tdir_t count = TIFFNumberOfDirectories(tiff);
  image_count = count > 0x7FFF ? 0x7FFF : int(count);
  return ZQ_ERR_NONE;
}

int ZqFormatTiff::New(const char* file_name) {
  zqFailClear();
  tiff = zqTiffOpen(file_name, "w");
  if (!tiff) return zqFailOr(ZQ_ERR_OPEN, "libtiff cannot create the file");
  zqTiffRegisterTags(tiff);
  return ZQ_ERR_NONE;
}

void ZqFormatTiff::FreeTiles() {
  for (int i = 0; i < tile_count && tile_buffers; ++i)
    std::free(tile_buffers[i]);
  std::free(tile_buffers);
  tile_buffers = nullptr;
  tile_count = 0;
  current_tile_row = current_tile_plane = -1;
}

void ZqFormatTiff::Close() {
  FreeTiles();
  if (tiff) TIFFClose(tiff);
  tiff = nullptr;
}

void* ZqFormatTiff::Handle() {
  return tiff;
}

// The compression a write of this colour mode and data type gets when the
// caller names none.
std::uint16_t zqTiffDefaultCompression(int color_mode, int data_type) {
  switch (color_mode & 0xFF) {
  case ZQ_BINARY: return COMPRESSION_CCITTRLE;
  case ZQ_MAP: return COMPRESSION_PACKBITS;
  case ZQ_XYZ: return COMPRESSION_SGILOG;
  case ZQ_YCBCR:
    if (data_type == ZQ_BYTE) return COMPRESSION_JPEG;
    break;
  default: break;
  }
  return data_type == ZQ_FLOAT || data_type == ZQ_CFLOAT ? COMPRESSION_NONE : COMPRESSION_LZW;
}

int ZqFormatTiff::CanWriteImage(const char* comp, int color_mode, int data_type) {
  if (!comp) return ZQ_ERR_NONE;
  int space = color_mode & 0xFF;
  if (space == ZQ_LUV) return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  std::uint16_t code =
      comp[0] ? zqTiffCompressionCode(comp) : zqTiffDefaultCompression(color_mode, data_type);
  const char* name = nullptr;
  if (compressionName(code, &name)) return ZQ_ERR_COMPRESSION;
  if (code == COMPRESSION_THUNDERSCAN || code == COMPRESSION_NEXT)
    return zqFail(ZQ_ERR_COMPRESSION, "compression libtiff only reads");
  switch (code) {
  case COMPRESSION_CCITTRLE:
  case COMPRESSION_CCITTRLEW:
  case COMPRESSION_CCITTFAX3:
  case COMPRESSION_CCITTFAX4:
    if (space != ZQ_BINARY)
      return zqFail(ZQ_ERR_COMPRESSION, "fax compression of other than black and white");
    break;
  case COMPRESSION_JPEG:
    if (data_type != ZQ_BYTE || space == ZQ_MAP || space == ZQ_BINARY)
      return zqFail(ZQ_ERR_COMPRESSION, "JPEG compression of other than colour or gray bytes");
    break;
  case COMPRESSION_PIXARLOG:
    // libtiff's decoder gives back other samples than were written unless
    // the data is bytes with three or four samples a pixel: refused
    // otherwise, rather than storing pixels no reader gets back.
    if (data_type != ZQ_BYTE ||
        (zqColorModeDepth(color_mode) != 3 && zqColorModeDepth(color_mode) != 4))
      return zqFail(ZQ_ERR_COMPRESSION, "PIXARLOG compression of other than 3 or 4 byte samples");
    break;
  case COMPRESSION_SGILOG:
  case COMPRESSION_SGILOG24:
    if (space != ZQ_XYZ || data_type != ZQ_FLOAT)
      return zqFail(ZQ_ERR_COMPRESSION, "SGILOG compression of other than XYZ floats");
    break;
  default: break;
  }
  return ZQ_ERR_NONE;
}
