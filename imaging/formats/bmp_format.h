// The BMP format class: Windows and OS/2 device-independent bitmaps of 1 to
// 32 bits, uncompressed, with bit fields, or run-length coded.
#pragma once

#include "imaging/zq_format.h"

#include <cstdint>

struct ZqBinFile;

constexpr int ZQ_BMP_NONE = 0, ZQ_BMP_RLE8 = 1, ZQ_BMP_RLE4 = 2, ZQ_BMP_BITFIELDS = 3;

class ZqFormatBmp : public ZqBinFileFormat {
public:
  ZqFormatBmp();
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  int bit_count = 0;
  std::uint32_t data_offset = 0;
  int bmp_compression = ZQ_BMP_NONE;
  int core_header = 0;
  std::uint32_t header_size = 0;
  int line_bytes = 0; // one stored line, padded to 4 bytes
  // Red, green, blue and alpha; an alpha mask of 0 means an opaque picture.
  std::uint32_t masks[4] = {};
  int shifts[4] = {};
  std::int64_t data_start = 0; // where the pixel data of a new file begins
};

// State of a run-length decode between lines: zero lines still owed by a
// delta, the column the next line starts at, and whether the bitmap ended.
struct ZqBmpRleState {
  int skip_lines;
  int start_x;
  int ended;
};

// Decodes file line `line` of `height` into len pixel bytes (RLE8, or RLE4
// when four_bits). Coders may fill the padding of the stored line, so out
// has room for `room` pixels; runs, literals and deltas past that or past
// the last line give 2.
int zqBmpRleDecodeLine(ZqBinFile* f, ZqBmpRleState* state, unsigned char* out, int len, int room,
                       int line, int height, int four_bits);
// Encodes n bytes as RLE8 with the end-of-line marker; returns the size
// written into out (room for 2 * n + 2 bytes).
int zqBmpRleEncodeLine(const unsigned char* in, int n, unsigned char* out);

// How a picture of the caller's colour mode is stored as a device-independent
// bitmap (BMP files and the images of icons): bits per pixel, the file's
// colour mode, the palette and its count. Grey is stored as 8 bits with a grey
// ramp, kept in `ramp`; with `alpha32` a caller's alpha is stored in 32 bits,
// otherwise colour is 24 bits. ZQ_ERR_NONE, or the refusal of a palette count
// outside 1..256.
struct ZqDibLayout {
  int bit_count;
  int packed_bits;
  int file_color_mode;
  const unsigned int* colors;
  int colors_used;
};
int zqDibLayoutOf(int user_color_mode, const unsigned int* palette, int palette_count, bool alpha32,
                  unsigned int ramp[256], ZqDibLayout* out);

// Palette entries as blue, green, red, 0; 0 or 2.
int zqFormatWritePaletteBGRA(ZqBinFile* f, const unsigned int* palette, int count);
// Colour masks into shifts and the 16- and 32-bit pixel conversions. A
// 32-bit line becomes red, green, blue and alpha when the alpha mask is set,
// else red, green, blue.
int zqBmpMaskShift(std::uint32_t mask);
void zqBmpPixelsToRgb(unsigned char* line, int width, int bits, const std::uint32_t* masks,
                      const int* shifts);
void zqBmpPixelsFromRgb(unsigned char* line, int width, int bits, const std::uint32_t* masks,
                        const int* shifts);
