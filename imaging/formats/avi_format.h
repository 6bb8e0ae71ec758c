// The AVI format class: video files through the platform's Video for
// Windows layer, one frame per image. Writing makes one video stream,
// uncompressed or through a compressor that is named or chosen in the
// compressor dialog; reading decodes frames through the stream's decoder.
#pragma once

#include "imaging/zq_format.h"

#include "platform/kernel.h"
#include "platform/vfw.h"

#include <cstddef>

// A device-independent bitmap in one block: header, palette (or three
// channel masks), bits. A reference points into memory it does not own.
struct ZqDib {
  HGLOBAL memory;
  BITMAPINFOHEADER* header;
  std::size_t total_size;
  BITMAPINFO* header_palette;
  BITMAPINFO* info;
  RGBQUAD* palette;
  unsigned char* bits;
  int palette_count;
  std::size_t image_size;
  int line_bytes;
  int padding;
  int is_reference;
};

ZqDib* zqDibCreate(int width, int height, int bits);
void zqDibInitHeader(int width, int height, BITMAPINFOHEADER* header, int bits,
                     int palette_entries);
ZqDib* zqDibCreateReference(const void* packed_bitmap, void* bits);
void zqDibDestroy(ZqDib* dib);

// Records why an AVI call failed, "what: what the result says", and
// returns code.
int zqAviFail(int code, const char* what, HRESULT hr);

class ZqFormatAvi : public ZqFileFormat {
public:
  ZqFormatAvi();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  void* Handle() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  void InitMasks(const ZqDib* dib);
  void FixLine(int bits);
  void ReadPalette(const ZqDib* dib);
  void WritePalette(ZqDib* dib);

  PAVIFILE avi_file = nullptr;
  PAVISTREAM stream = nullptr;
  ZqDib* dib = nullptr;
  float frame_rate = 0.0f;
  unsigned int masks[3] = {};
  int shifts[3] = {};
  PGETFRAME get_frame = nullptr;
  int bits_per_pixel = 0;
  int next_frame = 0;
  COMPVARS compvars{};
  int compressing = 0;

private:
  int failWriteInfo(int code, bool sequence_started);
  // The colour space of the first image information written.
  int written_space = -1;
};
