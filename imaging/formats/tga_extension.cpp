// The TGA 2.0 extension area (495 bytes) and footer, mapped to attributes.
#include "imaging/formats/tga_format.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Moves metadata between the attribute table and a fixed 495-byte block found through the 26-byte
// footer at the end of a TGA file. Reading takes the block's offset from the footer, loads the
// block whole and picks fields at fixed positions, setting attributes for those that are filled
// in. Writing builds the block in memory from the attributes, appends it at the current file
// position and puts the footer with its offset last. Numbers inside the block are handled byte by
// byte, low byte first, so they do not depend on the byte order set for the file.
void setText(ZqFile* f, const char* name, const char* field, int size) {
  if (!field[0]) return;
  char text[325];
  int n = zqStrNLen(field, size);
  std::memcpy(text, field, std::size_t(n));
  text[n] = 0;
  zqAttribTableSet(f->attributes, name, ZQ_BYTE, n + 1, text);
}

void put16(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)(v >> 8);
}

// Copies a text attribute into a 41-byte field that is already zero; an absent attribute leaves it
// so. A count up to 41 is copied whole, while one of 50 gives 40 bytes and a zero in the last.
void putField(const ZqFile* f, const char* name, unsigned char* out) {
  int count = 0;
  const void* v = zqAttribTableGetTyped(f->attributes, name, ZQ_BYTE, 1, &count);
  if (!v) return;
  int n = count > 41 ? 40 : count;
  std::memcpy(out, v, std::size_t(n));
  if (count > 41) out[40] = 0;
}

// Nearest ratio of two 16-bit numbers, by continued fractions.
void gammaRatio(float gamma, unsigned* num, unsigned* den) {
  // p1/q1 is the latest fraction and p0/q0 the one before. For 2.2 the steps are 2/1, 9/4 and
  // 11/5; the next would pass 65535, so 11/5 stays.
  double x = gamma;
  *num = 0;
  *den = 0;
  // Written as a negation so that NaN is refused too; the result is then 0/0, which
  // zqTgaReadExtension takes for no gamma.
  if (!(x > 0) || x > 65535) return;
  unsigned long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double r = x;
  for (int i = 0; i < 32; ++i) {
    double a = std::floor(r);
    unsigned long p2 = (unsigned long)a * p1 + p0, q2 = (unsigned long)a * q1 + q0;
    if (p2 > 65535 || q2 > 65535) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (r - a < 1e-9) break;
    r = 1 / (r - a);
  }
  // A gamma too small for a 16-bit denominator stops at 0/1 and likewise gives 0/0.
  if (p1 == 0 || q1 == 0) return;
  *num = unsigned(p1);
  *den = unsigned(q1);
}
} // namespace

int zqTgaReadExtension(ZqFormatTga* f, std::int64_t size) {
  ZqBinFile* bf = f->bin_file;
  std::uint32_t offset;
  zqBinFileSeekBegin(bf, size - 26);
  if (zqBinFileRead(bf, &offset, 1, 4) != 1) return ZQ_ERR_ACCESS;
  // An offset of 0 means no area; one that does not fit in the file is
  // ignored as well.
  if (offset == 0 || std::int64_t(offset) + 495 > size - 26) return ZQ_ERR_NONE;
  unsigned char area[495];
  zqBinFileSeekBegin(bf, offset);
  if (zqBinFileRead(bf, area, 495, 1) != 495) return ZQ_ERR_ACCESS;
  const char* a = reinterpret_cast<const char*>(area);
  setText(f, "Author", a + 2, 41);
  if (a[43]) {
    // Four rows of 81 bytes make 324, plus the closing zero 325, even if no row is terminated.
    char joined[325];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      int k = zqStrNLen(a + 43 + 81 * i, 81);
      std::memcpy(joined + n, a + 43 + 81 * i, std::size_t(k));
      n += k;
    }
    joined[n] = 0;
    zqAttribTableSet(f->attributes, "Description", ZQ_BYTE, n + 1, joined);
  }
  auto u16 = [&](int at) { return int(area[at] | (area[at + 1] << 8)); };
  int month = u16(367), day = u16(369), year = u16(371);
  if (month || day || year) {
    std::tm t{};
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_year = year - 1900;
    t.tm_hour = u16(373);
    t.tm_min = u16(375);
    t.tm_sec = u16(377);
    // -1 lets mktime work out daylight saving; mktime also fills in the weekday that %a prints.
    t.tm_isdst = -1;
    std::mktime(&t);
    char text[64];
    if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &t) > 0)
      zqAttribTableSet(f->attributes, "DateTimeModified", ZQ_BYTE, int(std::strlen(text)) + 1,
                       text);
  }
  setText(f, "JobName", a + 379, 41);
  setText(f, "Software", a + 426, 41);
  int version = u16(467);
  if (version) {
    // The version is stored times 100: 205 with the letter b gives "2.050000b". Without a letter
    // the trailing space is cut off again.
    char text[64];
    int n = std::snprintf(text, sizeof text, "%f%c", version * 0.01, a[469] ? a[469] : ' ');
    if (!a[469]) text[--n] = 0;
    zqAttribTableSet(f->attributes, "SoftwareVersion", ZQ_BYTE, n + 1, text);
  }
  int num = u16(478), den = u16(480);
  if (num && den) {
    float g = float(num) / float(den);
    zqAttribTableSet(f->attributes, "Gamma", ZQ_FLOAT, 1, &g);
  }
  return ZQ_ERR_NONE;
}

int zqTgaWriteExtension(ZqFormatTga* f) {
  ZqBinFile* bf = f->bin_file;
  // The area starts wherever the file stands, so buffered image data must be flushed before this
  // call.
  std::int64_t offset = zqBinFilePosition(bf);
  if (offset > 0xFFFFFFFFLL) return zqFail(ZQ_ERR_DATA, "extension area beyond 4 GB");
  unsigned char area[495] = {};
  put16(area, 495);
  putField(f, "Author", area + 2);
  int count = 0;
  if (const void* v = zqAttribTableGetTyped(f->attributes, "Description", ZQ_BYTE, 1, &count)) {
    const unsigned char* d = static_cast<const unsigned char*>(v);
    int left = count;
    // While more than 81 bytes remain, a row takes 80 and keeps its closing zero; the last piece
    // may use all 81. A count of 200 is split into 80, 80 and 40, and what is left after the
    // fourth row is dropped.
    for (int i = 0; i < 4 && left > 0; ++i) {
      int take = left > 81 ? 80 : left;
      std::memcpy(area + 43 + 81 * i, d, std::size_t(take));
      d += take;
      left -= take;
    }
  }
  // The attribute merely switches the stamp on: its text is not parsed, and the current local time
  // is stored.
  if (zqAttribTableGetTyped(f->attributes, "DateTimeModified", ZQ_BYTE, 1, &count)) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    put16(area + 367, unsigned(t.tm_mon + 1));
    put16(area + 369, unsigned(t.tm_mday));
    put16(area + 371, unsigned(t.tm_year + 1900));
    put16(area + 373, unsigned(t.tm_hour));
    put16(area + 375, unsigned(t.tm_min));
    put16(area + 377, unsigned(t.tm_sec));
  }
  putField(f, "JobName", area + 379);
  putField(f, "Software", area + 426);
  float gamma;
  if (zqAttribTableGetFloat(f->attributes, "Gamma", &gamma)) {
    unsigned num, den;
    gammaRatio(gamma, &num, &den);
    put16(area + 478, num);
    put16(area + 480, den);
  }
  unsigned char footer[26] = {};
  footer[0] = (unsigned char)(offset & 0xFF);
  footer[1] = (unsigned char)((offset >> 8) & 0xFF);
  footer[2] = (unsigned char)((offset >> 16) & 0xFF);
  footer[3] = (unsigned char)((offset >> 24) & 0xFF);
  // The 17 characters and their closing zero fill bytes 8 to 25, the 18 bytes that ReadImageInfo
  // compares.
  std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
  if (zqBinFileWrite(bf, area, 495, 1) != 495 || zqBinFileWrite(bf, footer, 26, 1) != 26 ||
      zqBinFileError(bf))
    return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}
