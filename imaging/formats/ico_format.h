// The ICO format class: Windows icon files, a directory of bitmaps of 1, 4,
// 8 or 24 bits, each with a 1-bit transparency mask.
#pragma once

#include "imaging/zq_format.h"

#include <cstdint>

constexpr int ZQ_ICO_READ_MAX = 10; // directory entries the reader uses
constexpr int ZQ_ICO_WRITE_MAX = 5; // entries the writer reserves
constexpr int ZQ_ICO_FIRST_DATA = 6 + ZQ_ICO_WRITE_MAX * 16;

class ZqFormatIco : public ZqBinFileFormat {
public:
  ZqFormatIco();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  int bit_count = 0;
  std::uint32_t offsets[ZQ_ICO_READ_MAX] = {};
  std::uint32_t next_offset = ZQ_ICO_FIRST_DATA;
  int line_bytes = 0;
  std::int64_t pixels_at = 0; // where the colour lines of the current image begin
};

// Byte offset of the last component (alpha, or the index) of pixel x of
// caller line `line` in a byte buffer of the given colour mode.
std::int64_t zqIcoLastComponent(int color_mode, int width, int height, int x, int line);
