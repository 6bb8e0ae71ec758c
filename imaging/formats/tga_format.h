// The TGA format class, shared by its image code and its extension area.
#pragma once

#include "imaging/zq_format.h"

#include <cstdint>

class ZqFormatTga : public ZqBinFileFormat {
public:
  ZqFormatTga();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  int id_length = 0;
  int map_type = 0;
  int image_type = 0;
  int map_entry_size = 0;
  int pixel_depth = 0;
  std::int64_t data_start = 0;
};

// Extension area and footer: attributes from a file of the given size, and
// written after the image data.
int zqTgaReadExtension(ZqFormatTga* format, std::int64_t file_size);
int zqTgaWriteExtension(ZqFormatTga* format);
// Run-length encoding of one line of n pixels of s bytes; returns its bytes.
int zqTgaEncodeLine(const unsigned char* in, int n, int s, unsigned char* out);
