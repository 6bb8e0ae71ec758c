// Run-length coding of BMP lines: RLE8 and RLE4 decoding with deltas, and
// the RLE8 encoder of the writer.
#include "imaging/formats/bmp_format.h"
#include "imaging/zq.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <cstring>

namespace {
// Decodes run-length data from a file one line at a time and encodes RLE8 lines in memory. The
// decoder yields one byte per pixel for RLE4 as well, and ZqBmpRleState carries unfinished deltas
// and the end of the bitmap from call to call. Lines must therefore be asked for in file order
// with the same state, zeroed before the first.
int readBytes(ZqBinFile* f, unsigned char* p, int n) {
  return int(zqBinFileRead(f, p, std::size_t(n), 1)) == n && !zqBinFileError(f) ? ZQ_ERR_NONE
                                                                                : ZQ_ERR_ACCESS;
}
} // namespace

int zqBmpRleDecodeLine(ZqBinFile* f, ZqBmpRleState* s, unsigned char* out, int len, int room,
                       int line, int height, int four_bits) {
  if (room < len) room = len;
  // Pixels that a delta or an early end of line passes over stay 0.
  std::memset(out, 0, std::size_t(room));
  if (s->ended) return ZQ_ERR_NONE;
  // Returns before start_x is touched, so the column survives until the line the delta lands on.
  if (s->skip_lines > 0) {
    s->skip_lines--;
    return ZQ_ERR_NONE;
  }
  int x = s->start_x;
  s->start_x = 0;
  for (;;) {
    unsigned char pair[2];
    if (readBytes(f, pair, 2)) return ZQ_ERR_ACCESS;
    if (pair[0] > 0) {
      int count = pair[0];
      if (count > room - x) return zqFail(ZQ_ERR_ACCESS, "run past the end of the line");
      // RLE4 runs alternate two colours: the pair 05 12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i)
        out[x + i] =
            four_bits ? static_cast<unsigned char>(i & 1 ? pair[1] & 15 : pair[1] >> 4) : pair[1];
      x += count;
      continue;
    }
    // A full line does not end the loop; a marker or a downward delta does.
    if (pair[1] == 0) return ZQ_ERR_NONE;
    if (pair[1] == 1) {
      s->ended = 1;
      return ZQ_ERR_NONE;
    }
    if (pair[1] == 2) {
      unsigned char delta[2];
      if (readBytes(f, delta, 2)) return ZQ_ERR_ACCESS;
      if (delta[0] > room - x) return zqFail(ZQ_ERR_ACCESS, "delta past the end of the line");
      x += delta[0];
      if (delta[1] == 0) continue;
      if (delta[1] > height - 1 - line) return zqFail(ZQ_ERR_ACCESS, "delta past the last line");
      s->skip_lines = delta[1] - 1;
      s->start_x = x;
      return ZQ_ERR_NONE;
    }
    int n = pair[1];
    if (n > room - x) return zqFail(ZQ_ERR_ACCESS, "literal run past the end of the line");
    // Literal bytes travel in 16-bit units.
    int stored = four_bits ? (n + 1) / 2 : n;
    // The longest literal is 255 bytes, 256 with its padding. Five RLE4 pixels take 3 bytes, read
    // as 4.
    unsigned char literal[256];
    if (readBytes(f, literal, stored + (stored & 1))) return ZQ_ERR_ACCESS;
    for (int i = 0; i < n; ++i)
      out[x + i] =
          four_bits ? static_cast<unsigned char>(i & 1 ? literal[i / 2] & 15 : literal[i / 2] >> 4)
                    : literal[i];
    x += n;
  }
}

// Bytes 5 5 5 7 8 9 become 03 05, then 00 03 07 08 09 00, then the marker 00 00.
int zqBmpRleEncodeLine(const unsigned char* in, int n, unsigned char* out) {
  int o = 0, i = 0;
  while (i < n) {
    if (i == n - 1) {
      out[o++] = 1;
      out[o++] = in[i++];
      continue;
    }
    if (in[i] == in[i + 1]) {
      int count = 2;
      while (i + count < n && count < 255 && in[i + count] == in[i])
        count++;
      out[o++] = static_cast<unsigned char>(count);
      out[o++] = in[i];
      i += count;
      continue;
    }
    int count = 2;
    while (i + count < n && count < 255) {
      if (in[i + count] == in[i + count - 1]) {
        // The last byte starts the next repeat.
        if (count > 1) count--;
        break;
      }
      count++;
    }
    // After a zero byte, 1 and 2 mean end of bitmap and delta, so literals shorter than 3 are
    // written as runs of one.
    if (count < 3) {
      for (int k = 0; k < count; ++k) {
        out[o++] = 1;
        out[o++] = in[i + k];
      }
    } else {
      out[o++] = 0;
      out[o++] = static_cast<unsigned char>(count);
      std::memcpy(out + o, in + i, std::size_t(count));
      o += count;
      if (count & 1) out[o++] = 0;
    }
    i += count;
  }
  out[o++] = 0;
  out[o++] = 0;
  return o;
}
