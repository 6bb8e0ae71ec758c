// Parameter decoders of the binary encoding: big-endian integers of 1 to 4
// bytes, IEEE and fixed-point reals, VDC values, colours, strings and the
// packed values of cell arrays, all read from the current element's buffer.
// A decoder never reads at or past paramLength; one that runs out moves
// paramPos past the end, so a handler that ignores the failure is noticed.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cgm/player/reader_binary.h"

namespace {

// Takes n bytes as one big-endian value, or fails leaving paramPos past the end.
int takeBytes(int n, uint32_t* out) {
  CgmPlayer& p = cgmPlayer;
  // The limit is compared with the position alone, so a failure sticks for the rest of the
  // element. With paramLength 6 and paramPos 4, a four-byte take has limit 2, fails and leaves
  // paramPos at 7; a later one-byte take has limit 5 and fails too.
  if (p.paramPos < 0 || p.paramPos > p.paramLength - n) {
    p.paramPos = p.paramLength + 1;
    return 1;
  }
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | p.params[p.paramPos + i];
  p.paramPos += n;
  *out = v;
  return 0;
}

// Turns the low bytes of v into a two's complement value by subtracting twice the sign bit when
// that bit is set. One byte 0xFF has top 0x80 and gives 255 - 256 = -1; 0x7F stays 127.
int32_t signExtend(uint32_t v, int bytes) {
  if (bytes == 4) return static_cast<int32_t>(v);
  const uint32_t top = 1u << (bytes * 8 - 1);
  if (v & top)
    return static_cast<int32_t>(static_cast<int64_t>(v) - (static_cast<int64_t>(top) << 1));
  return static_cast<int32_t>(v);
}

int getSigned(int code, int32_t* out) {
  const int n = cgmBinBytesOfCode(code);
  uint32_t v;
  if (takeBytes(n, &v)) return 1;
  *out = signExtend(v, n);
  return 0;
}

// A four-byte value from 2147483648 up comes out negative in the int32_t, so a caller has to check
// both ends of its range.
int getUnsigned(int code, int32_t* out) {
  uint32_t v;
  if (takeBytes(cgmBinBytesOfCode(code), &v)) return 1;
  *out = static_cast<int32_t>(v);
  return 0;
}

// Code 0 is a 32-bit float, 1 a 64-bit float, 3 a 64-bit fixed-point value, and every other code a
// 32-bit fixed-point value. A refused NaN or infinity has already been consumed and leaves
// paramPos inside the element, so only the return value reports it.
int realOfCode(int code, double* out) {
  double v;
  switch (code) {
  case 0: {
    float f;
    if (cgmBinGetFloat32(&f)) return 1;
    v = f;
    break;
  }
  case 1:
    if (cgmBinGetFloat64(&v)) return 1;
    break;
  case 3:
    if (cgmBinGetFixed64(&v)) return 1;
    break;
  default:
    if (cgmBinGetFixed32(&v)) return 1;
    break;
  }
  // NaN and infinity have no place on a canvas: the value is refused.
  if (!std::isfinite(v)) return 1;
  *out = v;
  return 0;
}

// Takes width bits from packedByte, highest bits first. Byte 0xB4 read at width 2 gives 2, 3, 1, 0
// with shifts 6, 4, 2, 0; bitPos is then 8 and the next call loads a new byte. Unused bits carry
// over between calls, so a caller that must start on a fresh byte sets bitPos to 0 first.
int packedBits(int width, unsigned char* out) {
  CgmPlayer& p = cgmPlayer;
  if (p.bitPos <= 0 || p.bitPos >= 8) {
    unsigned char b;
    if (cgmBinGetByte(&b)) return 1;
    p.packedByte = b;
    p.bitPos = 0;
  }
  const int shift = 8 - p.bitPos - width;
  *out = static_cast<unsigned char>((p.packedByte >> shift) & ((1u << width) - 1));
  p.bitPos += width;
  return 0;
}

// One colour value at a local precision in bits; 0 means the element default.
int packedValue(int precision, int defaultCode, int32_t* out) {
  unsigned char small;
  uint32_t v;
  switch (precision) {
  // The default is a byte code while precision counts bits: default code 1 reads two bytes,
  // precision 1 reads a single bit.
  case 0: return getUnsigned(defaultCode, out);
  case 1:
    if (cgmBinGetBits1(&small)) return 1;
    *out = small;
    return 0;
  case 2:
    if (cgmBinGetBits2(&small)) return 1;
    *out = small;
    return 0;
  case 4:
    if (cgmBinGetBits4(&small)) return 1;
    *out = small;
    return 0;
  case 8:
  case 16:
  case 24:
  case 32:
    if (takeBytes(precision / 8, &v)) return 1;
    *out = static_cast<int32_t>(v);
    return 0;
  default:
    // A precision the encoding does not have: the cells cannot be read.
    return 1;
  }
}

} // namespace

// Codes outside 0 to 3 are clamped, so the result stays between 1 and 4, the range the shifts in
// signExtend need.
int cgmBinBytesOfCode(int code) {
  return code <= 0 ? 1 : (code >= 3 ? 4 : code + 1);
}

int cgmBinGetByte(unsigned char* out) {
  uint32_t v;
  if (takeBytes(1, &v)) return 1;
  *out = static_cast<unsigned char>(v);
  return 0;
}

int cgmBinGetS8(int32_t* out) {
  return getSigned(0, out);
}
int cgmBinGetS16(int32_t* out) {
  return getSigned(1, out);
}
int cgmBinGetS24(int32_t* out) {
  return getSigned(2, out);
}
int cgmBinGetS32(int32_t* out) {
  return getSigned(3, out);
}
int cgmBinGetU8(uint32_t* out) {
  return takeBytes(1, out);
}
int cgmBinGetU16(uint32_t* out) {
  return takeBytes(2, out);
}
int cgmBinGetU24(uint32_t* out) {
  return takeBytes(3, out);
}
int cgmBinGetU32(uint32_t* out) {
  return takeBytes(4, out);
}

int cgmBinGetFloat32(float* out) {
  uint32_t bits;
  if (takeBytes(4, &bits)) return 1;
  // The bits were assembled as a number, so copying them gives the right float whatever the byte
  // order of the host.
  std::memcpy(out, &bits, 4);
  return 0;
}

int cgmBinGetFloat64(double* out) {
  uint32_t hi, lo;
  CgmPlayer& p = cgmPlayer;
  // Checks all eight bytes at once, so neither of the two takes below can run out halfway.
  if (p.paramPos < 0 || p.paramPos > p.paramLength - 8) {
    p.paramPos = p.paramLength + 1;
    return 1;
  }
  if (takeBytes(4, &hi) || takeBytes(4, &lo)) return 1;
  const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
  std::memcpy(out, &bits, 8);
  return 0;
}

int cgmBinGetFixed32(double* out) {
  CgmPlayer& p = cgmPlayer;
  if (p.paramPos < 0 || p.paramPos > p.paramLength - 4) {
    p.paramPos = p.paramLength + 1;
    return 1;
  }
  int32_t whole;
  uint32_t fraction;
  // The fraction is added upwards even to a negative whole part: -1.5 is stored as whole -2 and
  // fraction 0x8000, giving -2 + 0.5. The sum is rounded to single precision.
  if (getSigned(1, &whole) || takeBytes(2, &fraction)) return 1;
  *out = static_cast<float>(whole + fraction / 65536.0);
  return 0;
}

int cgmBinGetFixed64(double* out) {
  CgmPlayer& p = cgmPlayer;
  if (p.paramPos < 0 || p.paramPos > p.paramLength - 8) {
    p.paramPos = p.paramLength + 1;
    return 1;
  }
  int32_t whole;
  uint32_t fraction;
  // Whole 3 with fraction 0x40000000 gives 3.25.
  if (getSigned(3, &whole) || takeBytes(4, &fraction)) return 1;
  *out = whole + fraction / 4294967296.0;
  return 0;
}

int cgmBinGetInteger(int32_t* out) {
  return getSigned(cgmPlayer.integerPrec, out);
}
int cgmBinGetIndex(int32_t* out) {
  return getSigned(cgmPlayer.indexPrec, out);
}
int cgmBinGetColorIndex(int32_t* out) {
  return getUnsigned(cgmPlayer.colourIndexPrec, out);
}
int cgmBinGetColorComponent(int32_t* out) {
  return getUnsigned(cgmPlayer.colourPrec, out);
}

int cgmBinGetRgb(CgmColour* out) {
  if (cgmBinGetColorComponent(&out->r)) return 1;
  if (cgmBinGetColorComponent(&out->g)) return 1;
  return cgmBinGetColorComponent(&out->b);
}

// An enumeration takes two bytes whatever integerPrec says, so the narrowing to int16_t loses
// nothing.
int cgmBinGetEnum(int16_t* out) {
  int32_t v;
  if (getSigned(1, &v)) return 1;
  *out = static_cast<int16_t>(v);
  return 0;
}

int cgmBinGetReal(double* out) {
  return realOfCode(cgmPlayer.realPrec, out);
}

int cgmBinGetVdc(double* out) {
  if (cgmPlayer.vdcType == 1) return realOfCode(cgmPlayer.vdcRealPrec, out);
  int32_t v;
  if (getSigned(cgmPlayer.vdcIntegerPrec, &v)) return 1;
  *out = v;
  return 0;
}

int cgmBinGetPoint(CgmPoint* out) {
  if (cgmBinGetVdc(&out->x)) return 1;
  return cgmBinGetVdc(&out->y);
}

// In indexed mode only r is written; g and b keep what the caller had there.
int cgmBinGetColor(CgmColour* out) {
  if (cgmPlayer.colourMode == 1) return cgmBinGetRgb(out);
  return cgmBinGetColorIndex(&out->r);
}

// On success the caller owns the text and releases it with free. Zero bytes in the data are copied
// as they are, so the text may end early for C string functions.
int cgmBinGetString(char** out) {
  CgmPlayer& p = cgmPlayer;
  unsigned char first;
  if (cgmBinGetByte(&first)) return 1;
  // Every part must lie inside the element, so the string is never longer
  // than the parameter bytes that follow its length byte.
  const int32_t room = p.paramLength - p.paramPos;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(room) + 1));
  if (!text) return 1;
  int32_t used = 0;
  if (first < 255) {
    if (first > room) {
      std::free(text);
      p.paramPos = p.paramLength + 1;
      return 1;
    }
    std::memcpy(text, p.params + p.paramPos, first);
    p.paramPos += first;
    used = first;
  } else {
    // A length byte of 255 announces parts, each behind a two-byte word: the low 15 bits are its
    // length, the top bit says another part follows. Word 0x8004 means four bytes and then a
    // further word. Words and parts both use up room, so used cannot outgrow the buffer.
    uint32_t word;
    do {
      if (takeBytes(2, &word)) {
        std::free(text);
        return 1;
      }
      const int32_t part = static_cast<int32_t>(word & 0x7FFF);
      if (part > p.paramLength - p.paramPos) {
        std::free(text);
        p.paramPos = p.paramLength + 1;
        return 1;
      }
      std::memcpy(text + used, p.params + p.paramPos, static_cast<size_t>(part));
      p.paramPos += part;
      used += part;
    } while (word & 0x8000);
  }
  text[used] = '\0';
  *out = text;
  return 0;
}

int cgmBinGetBits1(unsigned char* out) {
  return packedBits(1, out);
}
int cgmBinGetBits2(unsigned char* out) {
  return packedBits(2, out);
}
int cgmBinGetBits4(unsigned char* out) {
  return packedBits(4, out);
}

int cgmBinGetPackedIndex(int precision, int32_t* out) {
  return packedValue(precision, cgmPlayer.colourIndexPrec, out);
}

int cgmBinGetPackedComponent(int precision, int32_t* out) {
  return packedValue(precision, cgmPlayer.colourPrec, out);
}

// The components share one bit stream without padding: at precision 4 two colours fill three
// bytes, the first one's b and the second one's r sharing the middle byte.
int cgmBinGetPackedRgb(int precision, CgmColour* out) {
  if (cgmBinGetPackedComponent(precision, &out->r)) return 1;
  if (cgmBinGetPackedComponent(precision, &out->g)) return 1;
  return cgmBinGetPackedComponent(precision, &out->b);
}

int cgmBinGetPackedColor(int precision, CgmColour* out) {
  if (cgmPlayer.colourMode == 1) return cgmBinGetPackedRgb(precision, out);
  return cgmBinGetPackedIndex(precision, &out->r);
}
