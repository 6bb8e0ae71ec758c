// The PNG format class: single-image PNG files through libpng, every colour
// type and bit depth, Adam7 interlacing, ancillary chunks as attributes.
#pragma once

#include "imaging/zq_format.h"

#include <png.h>

struct ZqBinFile;

class ZqFormatPng : public ZqFileFormat {
public:
  ZqFormatPng();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  void* Handle() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  png_structp png = nullptr;
  png_infop info = nullptr;
  ZqBinFile* bin_file = nullptr;
  int pass_count = 1;
  int gray_expansion = 0;
  // The samples' depth as stored; libpng reports 8 once packing is set up.
  int stored_depth = 0;
  int info_read = 0;
  // Heap memory a libpng error could otherwise strand: the whole image of
  // an interlaced read that cannot be merged in the caller's buffer, and
  // the text and calibration records being written. Freed by Close too.
  unsigned char* image = nullptr;
  png_textp texts = nullptr;
  int text_count = 0;
  char** params = nullptr;
  int param_count = 0;
  // Reading goes through this buffer: libpng asks for a few bytes at a
  // time (chunk headers, CRCs), and the stream adds no buffering itself.
  unsigned char* read_buffer = nullptr;
  std::size_t read_at = 0;
  std::size_t read_end = 0;

  void FreeScratch();
};

// Largest ancillary chunk (text, profile) libpng may allocate when reading.
constexpr png_alloc_size_t ZQ_PNG_MAX_CHUNK = 16u << 20;

constexpr std::size_t ZQ_PNG_READ_BUFFER = 64 * 1024;

// Chunk attributes, called inside the operations' jump frames.
void zqPngReadChunks(ZqFormatPng* format);
void zqPngWriteChunks(ZqFormatPng* format);

// The libpng glue: stream procedures and a silent error/warning pair whose
// errors unwind to png_jmpbuf.
void zqPngReadProc(png_structp png, png_bytep buffer, png_size_t length);
void zqPngWriteProc(png_structp png, png_bytep buffer, png_size_t length);
void zqPngFlushProc(png_structp png);
void zqPngErrorProc(png_structp png, png_const_charp message);
void zqPngWarningProc(png_structp png, png_const_charp message);
