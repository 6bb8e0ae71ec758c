// The JPEG format class: single-image JFIF files through libjpeg, with the
// comment marker, JFIF density and EXIF block as attributes.
#pragma once

#include "imaging/zq_format.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

struct ZqBinFile;

// libjpeg's error manager with the jump point its exit returns to.
struct ZqJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

class ZqFormatJpeg : public ZqFileFormat {
public:
  ZqFormatJpeg();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  void* Handle() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  jpeg_decompress_struct decompress;
  jpeg_compress_struct compress;
  ZqJpegError error;
  ZqBinFile* bin_file = nullptr;
  int invert = 0;
  bool decompress_made = false;
  bool compress_made = false;
  // An EXIF block being written; kept here so that a libjpeg error while
  // writing it cannot leak it (freed by Close).
  unsigned char* exif_block = nullptr;
};

// libjpeg glue over binary file streams: 4096-byte blocks read, 64 KB written.
void zqJpegStreamSrc(j_decompress_ptr cinfo, ZqBinFile* file);
void zqJpegStreamDest(j_compress_ptr cinfo, ZqBinFile* file);
void zqJpegErrorSetup(ZqJpegError* error);

// Memory libjpeg may use for one image (whole-image coefficient buffers of
// progressive files); beyond it the file is refused rather than swapped.
constexpr long ZQ_JPEG_MAX_MEMORY = 512L * 1024 * 1024;
