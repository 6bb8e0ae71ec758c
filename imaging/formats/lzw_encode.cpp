// LZW encoding of GIF image data: strings found in an open-addressing hash
// table keyed by (prefix code, pixel), codes written into sub-blocks.
#include "imaging/formats/lzw_coder.h"
#include "imaging/zq.h"
#include "imaging/zq_binfile.h"

#include <cstring>

namespace {
// Turns pixels into GIF codes by growing a current string for as long as the hash table knows it,
// writing its code when the next pixel no longer fits and entering the longer string under the
// next free code. zqLzwEncodeStart must run first, then zqLzwEncodeLine for the lines in order,
// then zqLzwEncodeEnd, all on one ZqLzwState. Codes pass through zqLzwOutputCode into shift_data,
// leave it as bytes for block, and finished blocks gather in output before the stream sees them.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// Bytes of 0xFF make every slot equal to kEmpty. No real entry can look like that, since stored
// codes stay below 4095 and so never fill the low 12 bits.
void clearHash(ZqLzwState* s) {
  std::memset(s->hash, 0xFF, sizeof s->hash);
}

int flushOutput(ZqLzwState* s, ZqBinFile* f) {
  std::size_t n = std::size_t(s->output_count);
  s->output_count = 0;
  if (n && zqBinFileWrite(f, s->output, n, 1) != n) return ZQ_ERR_ACCESS;
  return zqBinFileError(f) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

// Moves the current sub-block, with its count byte, to the output.
int writeBlock(ZqLzwState* s, ZqBinFile* f) {
  if (s->output_count + 1 + s->block_count > int(sizeof s->output) && flushOutput(s, f))
    return ZQ_ERR_ACCESS;
  s->output[s->output_count++] = static_cast<unsigned char>(s->block_count);
  std::memcpy(s->output + s->output_count, s->block, std::size_t(s->block_count));
  s->output_count += s->block_count;
  s->block_count = 0;
  return ZQ_ERR_NONE;
}

int addByte(ZqLzwState* s, ZqBinFile* f, unsigned char byte) {
  if (s->block_count == 255 && writeBlock(s, f)) return ZQ_ERR_ACCESS;
  s->block[s->block_count++] = byte;
  return ZQ_ERR_NONE;
}
} // namespace

int zqLzwOutputCode(ZqLzwState* s, ZqBinFile* f, int code) {
  if (code == ZQ_LZW_FLUSH) {
    while (s->shift_state > 0) {
      if (addByte(s, f, static_cast<unsigned char>(s->shift_data & 0xFF))) return ZQ_ERR_ACCESS;
      s->shift_data >>= 8;
      s->shift_state = s->shift_state > 8 ? s->shift_state - 8 : 0;
    }
    s->shift_state = 0;
    s->shift_data = 0;
    if (s->block_count > 0 && writeBlock(s, f)) return ZQ_ERR_ACCESS;
    if (writeBlock(s, f)) return ZQ_ERR_ACCESS; // the zero-length closing sub-block
    if (flushOutput(s, f)) return ZQ_ERR_ACCESS;
  } else {
    s->shift_data |= std::uint32_t(code) << s->shift_state;
    s->shift_state += s->running_bits;
    while (s->shift_state >= 8) {
      if (addByte(s, f, static_cast<unsigned char>(s->shift_data & 0xFF))) return ZQ_ERR_ACCESS;
      s->shift_data >>= 8;
      s->shift_state -= 8;
    }
  }
  // The width grows only after the code is written: with code_limit 512, the code written while
  // running_code is 512 still takes 9 bits and the one after it takes 10, in step with getCode.
  if (s->running_code >= s->code_limit && code <= ZQ_LZW_MAX_CODE) {
    s->running_bits++;
    s->code_limit <<= 1;
  }
  return ZQ_ERR_NONE;
}

int zqLzwEncodeStart(ZqLzwState* s, ZqBinFile* f) {
  clearHash(s);
  unsigned char size = 8;
  if (zqBinFileWrite(f, &size, 1, 1) != 1 || zqBinFileError(f)) return ZQ_ERR_ACCESS;
  s->bits_per_pixel = 8;
  s->clear_code = 256;
  s->end_code = 257;
  s->running_code = 258;
  s->running_bits = 9;
  s->code_limit = 512;
  s->current_code = ZQ_LZW_NO_CODE;
  s->shift_state = 0;
  s->shift_data = 0;
  s->block_count = 0;
  s->output_count = 0;
  return zqLzwOutputCode(s, f, s->clear_code);
}

int zqLzwEncodeLine(ZqLzwState* s, ZqBinFile* f, const unsigned char* pixels, int len) {
  int i = 0;
  int current = s->current_code;
  if (current == ZQ_LZW_NO_CODE && len > 0) current = pixels[i++];
  // On a fresh table four pixels of 7 write the codes 7 and 258 and leave 7 as the current string:
  // the first pair becomes code 258, which the third pixel then finds.
  for (; i < len; ++i) {
    unsigned pixel = pixels[i];
    std::uint32_t key = (std::uint32_t(current) << 8) | pixel;
    unsigned h = (key ^ (key >> 12)) & 0x1FFF;
    while (s->hash[h] != kEmpty && (s->hash[h] >> 12) != key)
      h = (h + 1) & 0x1FFF;
    if (s->hash[h] != kEmpty) {
      current = int(s->hash[h] & 0xFFF);
      continue;
    }
    if (zqLzwOutputCode(s, f, current)) return ZQ_ERR_ACCESS;
    if (s->running_code < ZQ_LZW_MAX_CODE) {
      s->hash[h] = (key << 12) | std::uint32_t(s->running_code);
      s->running_code++;
    } else {
      // The clear code must go out in the old width, 12 bits by now, before the state is reset,
      // because the decoder still reads it in that width.
      if (zqLzwOutputCode(s, f, s->clear_code)) return ZQ_ERR_ACCESS;
      s->running_code = s->end_code + 1;
      s->running_bits = s->bits_per_pixel + 1;
      s->code_limit = 1 << s->running_bits;
      clearHash(s);
    }
    current = int(pixel);
  }
  s->current_code = current;
  return ZQ_ERR_NONE;
}

int zqLzwEncodeEnd(ZqLzwState* s, ZqBinFile* f) {
  if (s->current_code != ZQ_LZW_NO_CODE && zqLzwOutputCode(s, f, s->current_code))
    return ZQ_ERR_ACCESS;
  if (zqLzwOutputCode(s, f, s->end_code)) return ZQ_ERR_ACCESS;
  return zqLzwOutputCode(s, f, ZQ_LZW_FLUSH);
}
