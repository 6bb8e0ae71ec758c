// The GIF format class: several images of 8-bit indices, interlacing, and
// the graphic-control, comment and looping extensions as attributes.
#pragma once

#include "imaging/formats/lzw_coder.h"
#include "imaging/zq_format.h"

// The offset table has one entry more than the images it indexes; files
// with more images are opened with the first ones only.
constexpr int ZQ_GIF_MAX_OFFSETS = 512;
constexpr int ZQ_GIF_MAX_COMMENT = 25500;

class ZqFormatGif : public ZqBinFileFormat {
public:
  ZqFormatGif();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  unsigned char global_table[768] = {};
  int global_count = 0;
  int interlace_pass = 0;
  int interlaced = 0;
  int screen_width = 0, screen_height = 0;
  std::int64_t image_offsets[ZQ_GIF_MAX_OFFSETS] = {};
  ZqLzwState lzw = {};
  // Where the current image's LZW data starts, so that it can be read again.
  std::int64_t data_at = 0;
  int code_size = 0;

private:
  int readExtension();
  int readDescriptor();
};

// Interlaced line order: the line after `line` in pass *pass, moving to
// the next pass (and updating *pass) when this one is used up; -1 at the end.
int zqGifNextLine(int line, int height, int interlaced, int* pass);
