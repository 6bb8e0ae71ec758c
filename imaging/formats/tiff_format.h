// The TIFF format class: files with several images (one per directory)
// through libtiff, strips and tiles, contiguous and separate planes, the
// compressions of the table below that the installed libtiff offers, and
// tags mapped to named attributes.
#pragma once

#include "imaging/zq_format.h"

#include <cstdint>
#include <tiffio.h>

class ZqFormatTiff : public ZqFileFormat {
public:
  ZqFormatTiff();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  void* Handle() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  TIFF* tiff = nullptr;
  int invert = 0;
  int complex_kind = 0;
  int lab = 0;
  int file_pixel_bytes = 0;
  int kept_pixel_bytes = 0;
  unsigned char** tile_buffers = nullptr;
  int tile_count = 0;
  int tile_width = 0;
  int tile_length = 0;
  int current_tile_row = -1;
  int current_tile_plane = -1;
  int tile_row_size = 0;
  int scanline_size = 0;
  int bits = 0;

  void FreeTiles();
  int ReadTileLine(int line, int plane);
  void FixLineRead();
  void FixLineWrite();
};

// Compression names and codes; 0xFFFF for an unknown name, null for an
// unknown code.
constexpr int ZQ_TIFF_COMPRESSION_COUNT = 15;
extern const char* const kZqTiffCompressionNames[ZQ_TIFF_COMPRESSION_COUNT];
std::uint16_t zqTiffCompressionCode(const char* name);
const char* zqTiffCompressionName(std::uint16_t code);

// Opens through the binary file streams: mode "r" reads, anything else
// creates. libtiff's messages go nowhere and its allocations are bounded.
TIFF* zqTiffOpen(const char* file_name, const char* mode);
// How many errors libtiff has reported on this thread so far: a call that
// reported one failed, whatever it returned.
unsigned zqTiffErrorCount();

void zqTiffReadAttributes(ZqFormatTiff* format);
void zqTiffWriteAttributes(ZqFormatTiff* format);

// Largest single allocation libtiff may make for one file.
constexpr long ZQ_TIFF_MAX_ALLOC = 256L * 1024 * 1024;
std::uint16_t zqTiffDefaultCompression(int color_mode, int data_type);
