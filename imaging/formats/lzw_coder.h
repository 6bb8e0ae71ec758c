// The variable-length LZW coder of GIF images: codes of up to 12 bits,
// packed least significant bit first into sub-blocks of at most 255 bytes.
// Both directions work one line at a time and keep their state here, so an
// image is never held whole.
#pragma once

#include <cstdint>

struct ZqBinFile;

constexpr int ZQ_LZW_MAX_CODE = 4095;
constexpr int ZQ_LZW_FLUSH = 4096;
constexpr int ZQ_LZW_NO_CODE = 4097; // the encoder holds no current code yet
constexpr int ZQ_LZW_UNDEFINED = 4098;

struct ZqLzwState {
  int clear_code;
  int bits_per_pixel;
  int end_code;
  int running_code;
  int running_bits;
  int code_limit;
  int previous_code;
  int current_code;
  int stack_pointer;
  int shift_state;
  int ended; // the end code was met (reading)
  int block_count;
  int block_next;
  unsigned char block[256];
  // Whole sub-blocks waiting to be written (encoding), so that the stream
  // sees one write per several blocks.
  int output_count;
  unsigned char output[16 * 256];
  std::uint32_t shift_data;
  unsigned char stack[4096];
  unsigned char suffix[4096];
  std::uint16_t prefix[4096];
  std::uint32_t hash[8192];
};

// Minimum code sizes the decoder accepts: every code, the first one after
// a clear included, must stay within 12 bits. Above 8 the pixel codes
// outrun a byte; such streams decode while their pixels stay below 256.
constexpr int ZQ_LZW_MIN_CODE_SIZE = 1;
constexpr int ZQ_LZW_MAX_CODE_SIZE = 11;

// 0, or 2 when the minimum code size is outside 1..11.
int zqLzwDecodeStart(ZqLzwState* lzw, int min_code_size);
// Decodes len pixels; 0, or 2 on corrupt data or a failed stream.
int zqLzwDecodeLine(ZqLzwState* lzw, ZqBinFile* stream, unsigned char* line, int len);

// Writes the minimum code size 8 and the first clear code; 0 or 2.
int zqLzwEncodeStart(ZqLzwState* lzw, ZqBinFile* stream);
int zqLzwEncodeLine(ZqLzwState* lzw, ZqBinFile* stream, const unsigned char* pixels, int len);
// Outputs the current code, the end code and the flush; 0 or 2.
int zqLzwEncodeEnd(ZqLzwState* lzw, ZqBinFile* stream);
// One code; ZQ_LZW_FLUSH writes out the held bits and the closing sub-block.
int zqLzwOutputCode(ZqLzwState* lzw, ZqBinFile* stream, int code);
