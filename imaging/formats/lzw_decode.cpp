// LZW decoding of GIF image data, one line at a time, with every table
// index, the stack and the prefix chains bounded.
#include "imaging/formats/lzw_coder.h"
#include "imaging/zq.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

namespace {
constexpr std::uint32_t kCodeMasks[13] = {0x0,  0x1,  0x3,   0x7,   0xF,   0x1F, 0x3F,
                                          0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};

void resetTable(ZqLzwState* s) {
  for (int i = 0; i <= ZQ_LZW_MAX_CODE; ++i)
    s->prefix[i] = ZQ_LZW_UNDEFINED;
}

// The next data byte, reading the next sub-block when the current one is used up.
int nextByte(ZqLzwState* s, ZqBinFile* f, unsigned char* byte) {
  if (s->block_next >= s->block_count) {
    unsigned char size = 0;
    if (zqBinFileRead(f, &size, 1, 1) != 1 || zqBinFileError(f)) return ZQ_ERR_ACCESS;
    // A zero-length sub-block ends the data before the image is complete.
    if (size == 0) return zqFail(ZQ_ERR_ACCESS, "image data ends before the image is complete");
    if (zqBinFileRead(f, s->block, size, 1) != size || zqBinFileError(f)) return ZQ_ERR_ACCESS;
    s->block_count = size;
    s->block_next = 0;
  }
  *byte = s->block[s->block_next++];
  return ZQ_ERR_NONE;
}

int getCode(ZqLzwState* s, ZqBinFile* f, int* code) {
  while (s->shift_state < s->running_bits) {
    unsigned char byte = 0;
    if (nextByte(s, f, &byte)) return ZQ_ERR_ACCESS;
    s->shift_data |= std::uint32_t(byte) << s->shift_state;
    s->shift_state += 8;
  }
  *code = int(s->shift_data & kCodeMasks[s->running_bits]);
  s->shift_data >>= s->running_bits;
  s->shift_state -= s->running_bits;
  // The running code stops one past the last definable code, so a stream
  // that never clears cannot index beyond the tables.
  if (s->running_code < ZQ_LZW_MAX_CODE + 2 && ++s->running_code > s->code_limit &&
      s->running_bits < 12) {
    s->code_limit <<= 1;
    s->running_bits++;
  }
  return ZQ_ERR_NONE;
}

int firstChar(const ZqLzwState* s, int code) {
  for (int i = 0; code > s->clear_code && code <= ZQ_LZW_MAX_CODE && i <= ZQ_LZW_MAX_CODE; ++i)
    code = s->prefix[code];
  return code & 0xFF;
}

int push(ZqLzwState* s, int value) {
  if (s->stack_pointer >= int(sizeof s->stack))
    return zqFail(ZQ_ERR_ACCESS, "LZW string longer than the decoder's stack");
  s->stack[s->stack_pointer++] = static_cast<unsigned char>(value);
  return ZQ_ERR_NONE;
}
} // namespace

int zqLzwDecodeStart(ZqLzwState* s, int c) {
  if (c < ZQ_LZW_MIN_CODE_SIZE || c > ZQ_LZW_MAX_CODE_SIZE)
    return zqFail(ZQ_ERR_ACCESS, "LZW code size out of range");
  s->bits_per_pixel = c;
  s->clear_code = 1 << c;
  s->end_code = s->clear_code + 1;
  s->running_code = s->clear_code + 2;
  s->running_bits = c + 1;
  s->code_limit = 1 << (c + 1);
  s->previous_code = ZQ_LZW_UNDEFINED;
  s->stack_pointer = 0;
  s->shift_state = 0;
  s->shift_data = 0;
  s->block_count = 0;
  s->block_next = 0;
  s->ended = 0;
  resetTable(s);
  return ZQ_ERR_NONE;
}

int zqLzwDecodeLine(ZqLzwState* s, ZqBinFile* f, unsigned char* line, int len) {
  int i = 0;
  while (s->stack_pointer > 0 && i < len)
    line[i++] = s->stack[--s->stack_pointer];
  while (i < len) {
    if (s->ended) return zqFail(ZQ_ERR_ACCESS, "LZW data ended before the image");
    int code;
    if (getCode(s, f, &code)) return ZQ_ERR_ACCESS;
    if (code == s->end_code) {
      // Accepted only in place of the line's last pixel.
      if (i != len - 1) return zqFail(ZQ_ERR_ACCESS, "LZW end code inside a line");
      line[i++] = 0;
      s->ended = 1;
      break;
    }
    if (code == s->clear_code) {
      resetTable(s);
      s->running_code = s->end_code + 1;
      s->running_bits = s->bits_per_pixel + 1;
      s->code_limit = 1 << s->running_bits;
      s->previous_code = ZQ_LZW_UNDEFINED;
      continue;
    }
    if (code < s->clear_code) {
      // Minimum code sizes above 8 have pixel codes that no 8-bit index
      // holds; every string is built of such codes, so refusing them here
      // keeps every pixel below 256.
      if (code > 0xFF) return zqFail(ZQ_ERR_ACCESS, "LZW pixel value above 255");
      line[i++] = static_cast<unsigned char>(code);
    } else {
      int prefix = code;
      if (s->prefix[code] == ZQ_LZW_UNDEFINED) {
        // Only the code being defined may be used before it is known: its
        // string is the previous one plus that string's first character.
        if (code != s->running_code - 2 || s->previous_code == ZQ_LZW_UNDEFINED)
          return zqFail(ZQ_ERR_ACCESS, "LZW code not yet defined");
        prefix = s->previous_code;
        int first = firstChar(s, s->previous_code);
        s->suffix[code] = static_cast<unsigned char>(first);
        if (push(s, first)) return ZQ_ERR_ACCESS;
      }
      int links = 0;
      while (links++ <= ZQ_LZW_MAX_CODE && prefix > s->clear_code && prefix <= ZQ_LZW_MAX_CODE) {
        if (push(s, s->suffix[prefix])) return ZQ_ERR_ACCESS;
        prefix = s->prefix[prefix];
      }
      if (links >= ZQ_LZW_MAX_CODE || prefix > ZQ_LZW_MAX_CODE || prefix >= s->clear_code)
        return zqFail(ZQ_ERR_ACCESS, "LZW code chain that does not end in a pixel");
      if (push(s, prefix)) return ZQ_ERR_ACCESS;
      while (s->stack_pointer > 0 && i < len)
        line[i++] = s->stack[--s->stack_pointer];
    }
    int slot = s->running_code - 2;
    if (s->previous_code != ZQ_LZW_UNDEFINED && slot <= ZQ_LZW_MAX_CODE &&
        s->prefix[slot] == ZQ_LZW_UNDEFINED) {
      s->prefix[slot] = static_cast<std::uint16_t>(s->previous_code);
      s->suffix[slot] =
          static_cast<unsigned char>(firstChar(s, code == slot ? s->previous_code : code));
    }
    s->previous_code = code;
  }
  return ZQ_ERR_NONE;
}
