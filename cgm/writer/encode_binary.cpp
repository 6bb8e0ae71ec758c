// Binary encoding: big-endian values through one byte writer that keeps the
// partition lengths of up to five nested elements and patches them in place.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cgm/cgm_writer.h"
#include "cgm/writer/writer_file.h"

namespace {

// Encodes values as big-endian bytes of the binary metafile. Callers come in through
// cgmBinaryEncoder: beginElement writes a header and opens a level, the value functions append
// data, and endElement pads and closes it. Each byte counts in the open levels, which shows when a
// partition is full; flushPartition then seeks back, fills in the length and starts the next one.
// The output must therefore be seekable, and because bytes go through putc_unlocked, two threads
// must not share a writer.
void flushPartition(CgmWriter* w, int level);

// One byte counted in the levels from top outwards (top may be -1: none).
void putCounted(CgmWriter* w, unsigned char byte, int top) {
  for (int level = top; level >= 0; --level) {
    // The limit is even, so a full partition needs no padding. The test is for equality: a count
    // pushed past the limit would never be flushed.
    if (w->partCount[level] == 32766 - 2 * level) flushPartition(w, level);
    w->partCount[level] += 1;
  }
  putc_unlocked(byte, w->file);
}

void flushPartition(CgmWriter* w, int level) {
  FILE* f = w->file;
  const long here = cgmWriterTell(w);
  cgmWriterSeek(w, w->partPos[level]);
  // Bit 15 says that another partition follows: 32766 is written as FF FE.
  const unsigned word = static_cast<unsigned>(w->partCount[level]) | 0x8000u;
  putc_unlocked((word >> 8) & 0xFF, f);
  putc_unlocked(word & 0xFF, f);
  cgmWriterSeek(w, here);
  // The new placeholder counts in the enclosing levels only.
  putCounted(w, 0, level - 1);
  // Taken after the first placeholder byte, not before it, because that write may flush an
  // enclosing partition and put its length word in between.
  w->partPos[level] = cgmWriterTell(w) - 1;
  putCounted(w, 0, level - 1);
  w->partCount[level] = 0;
}

void putBits(CgmWriter* w, uint64_t value, int bytes) {
  // When no open partition fills up within these bytes, count them at once.
  bool room = true;
  // A count may reach the limit here but not pass it, or putCounted would miss it. When there is
  // no room, the bytes go one at a time.
  for (int level = w->depth; level >= 0 && room; --level)
    room = w->partCount[level] + bytes <= 32766 - 2 * level;
  if (!room) {
    for (int i = bytes - 1; i >= 0; --i)
      cgmBinaryByte(w, static_cast<unsigned char>(value >> (8 * i)));
    return;
  }
  for (int level = w->depth; level >= 0; --level)
    w->partCount[level] += bytes;
  for (int i = bytes - 1; i >= 0; --i)
    putc_unlocked(static_cast<unsigned char>(value >> (8 * i)), w->file);
}

int bytesOfCode(int code) {
  return code < 0 ? 1 : (code > 3 ? 4 : code + 1);
}

// The header packs class, id and length into 4, 7 and 5 bits: class 4, id 1, length 8 is 0x4028. A
// length up to 30 must be exact, as it is never patched. Above that 31 marks the long form, and
// the true length comes from the count.
void beginElement(CgmWriter* w, int cls, int id, int length) {
  const int field = length <= 30 ? length : 31;
  const unsigned header =
      (static_cast<unsigned>(cls) << 12) | (static_cast<unsigned>(id) << 5) | field;
  cgmBinaryByte(w, static_cast<unsigned char>(header >> 8));
  cgmBinaryByte(w, static_cast<unsigned char>(header));
  if (w->depth + 1 >= CGM_MAX_LEVELS) return; // deeper nesting never happens; refuse to overrun
  const int level = ++w->depth;
  w->partCount[level] = 0;
  w->partPos[level] = 0;
  if (field == 31) {
    putCounted(w, 0, level - 1);
    w->partPos[level] = cgmWriterTell(w) - 1;
    putCounted(w, 0, level - 1);
  }
}

void endElement(CgmWriter* w) {
  if (w->depth < 0) return;
  const int level = w->depth;
  // Elements start on even bytes. The pad byte stays out of this element's own length but counts
  // in the enclosing ones.
  if (w->partCount[level] & 1) {
    cgmBinaryByte(w, 0);
    w->partCount[level] -= 1;
  }
  // Position 0 means a short element with no length word. Here bit 15 is left clear, marking the
  // last partition.
  if (w->partPos[level] != 0) {
    FILE* f = w->file;
    const long here = cgmWriterTell(w);
    cgmWriterSeek(w, w->partPos[level]);
    putc_unlocked((w->partCount[level] >> 8) & 0x7F, f);
    putc_unlocked(w->partCount[level] & 0xFF, f);
    cgmWriterSeek(w, here);
  }
  w->depth = level - 1;
}

void integer(CgmWriter* w, long v) {
  // Not clamped: at two bytes, 70000 is written as its low bits, 4464.
  putBits(w, static_cast<uint64_t>(v), bytesOfCode(w->integerPrec));
}
void unsignedInt(CgmWriter* w, unsigned long v) {
  putBits(w, v, bytesOfCode(w->integerPrec));
}
void index(CgmWriter* w, long v) {
  putBits(w, static_cast<uint64_t>(v), bytesOfCode(w->indexPrec));
}
void colorIndex(CgmWriter* w, unsigned long v) {
  putBits(w, v, bytesOfCode(w->colourIndexPrec));
}
void enumerated(CgmWriter* w, int v, const char* const*) {
  putBits(w, static_cast<uint64_t>(v), 2);
}

void colorComponent(CgmWriter* w, double c) {
  const int bytes = bytesOfCode(w->colourPrec);
  const double top = std::ldexp(1.0, 8 * bytes) - 1.0;
  double v = top * c;
  if (!(v > 0)) v = 0; // NaN and negatives give 0
  if (v > top) v = top;
  // The fraction is cut, not rounded: at one byte 0.5 gives 127.5 and is written as 127.
  putBits(w, static_cast<uint64_t>(v), bytes);
}

void rgb(CgmWriter* w, double r, double g, double b) {
  colorComponent(w, r);
  colorComponent(w, g);
  colorComponent(w, b);
}

void realOfCode(CgmWriter* w, double x, int code) {
  if (code == 0) {
    cgmBinaryFloat32(w, x);
  } else if (code == 1) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    putBits(w, bits, 8);
  } else {
    const int half = code == 2 ? 2 : 4;
    if (code == 2) x = static_cast<float>(x);
    if (!std::isfinite(x)) x = 0;
    // floor keeps the fraction positive for negative numbers: -1.25 is -2 + 0.75, which in code 2
    // is FFFE C000.
    const double whole = std::floor(x);
    const double frac = std::trunc((x - whole) * std::ldexp(1.0, 8 * half));
    // Whole parts beyond the row's range keep their low bits, as every
    // integer that does not fit its precision does.
    const int64_t wi =
        whole > 9.2e18 ? INT64_MAX : (whole < -9.2e18 ? INT64_MIN : static_cast<int64_t>(whole));
    putBits(w, static_cast<uint64_t>(wi), half);
    putBits(w, static_cast<uint64_t>(frac), half);
  }
}

void real(CgmWriter* w, double x) {
  realOfCode(w, x, w->realPrec);
}

void string(CgmWriter* w, const char* text) {
  const size_t n = std::strlen(text);
  if (n < 255) {
    cgmBinaryByte(w, static_cast<unsigned char>(n));
  } else {
    cgmBinaryByte(w, 255);
  }
  if (n < 255) {
    for (size_t i = 0; i < n; ++i)
      cgmBinaryByte(w, static_cast<unsigned char>(text[i]));
    return;
  }
  // Long strings: 15-bit length words, bit 15 set while another piece follows.
  size_t done = 0;
  while (true) {
    // A text of 40000 bytes follows the 255 mark as 32767 bytes under the word FFFF and 7233 under
    // 1C41.
    const size_t piece = n - done > 32767 ? 32767 : n - done;
    const bool more = done + piece < n;
    putBits(w, piece | (more ? 0x8000u : 0u), 2);
    for (size_t i = 0; i < piece; ++i)
      cgmBinaryByte(w, static_cast<unsigned char>(text[done + i]));
    done += piece;
    if (!more) break;
  }
}

void vdc(CgmWriter* w, double x) {
  if (w->vdcType == 1) {
    realOfCode(w, x, w->vdcRealPrec);
    return;
  }
  const int bytes = bytesOfCode(w->vdcIntegerPrec);
  // Clamped at every width: a coordinate never wraps to the other side.
  static const double highest[5] = {0, 127.0, 32767.0, 8388607.0, 2147483647.0};
  const double hi = highest[bytes], lo = -hi - 1.0;
  // Truncation is towards zero, so -3.9 becomes -3. At two bytes 40000 is held at 32767 and -40000
  // at -32768.
  double t = std::trunc(x);
  if (std::isnan(t)) t = 0;
  if (t > hi) t = hi;
  if (t < lo) t = lo;
  putBits(w, static_cast<uint64_t>(static_cast<int64_t>(t)), bytes);
}

void point(CgmWriter* w, double x, double y) {
  vdc(w, x);
  vdc(w, y);
}

void color(CgmWriter* w, const CgmWriterColour* c) {
  if (w->colourMode == 1)
    rgb(w, c->red, c->green, c->blue);
  else
    colorIndex(w, static_cast<unsigned long>(c->index));
}

// Binary data has no columns or lines, so the layout functions do nothing; they only fill their
// places in the table.
void rawText(CgmWriter*, const char*) {}
int getColumn(CgmWriter*) {
  return 0;
}
void padToColumn(CgmWriter*, int) {}
void newLine(CgmWriter*) {}

} // namespace

void cgmBinaryByte(CgmWriter* w, unsigned char byte) {
  // With no level open, depth is -1 and the byte is written uncounted, as for the header of an
  // outermost element.
  putCounted(w, byte, w->depth);
}

void cgmBinaryFloat32(CgmWriter* w, double value) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  putBits(w, bits, 4);
}

// Filled by position, so the order must follow the members of CgmEncoderSet. Several functions
// share a signature, and swapping those would still compile.
const CgmEncoderSet cgmBinaryEncoder = {
    beginElement, colorIndex,  colorComponent, rgb,         index,   enumerated,
    integer,      unsignedInt, real,           string,      vdc,     point,
    color,        rawText,     getColumn,      padToColumn, newLine, endElement,
};
