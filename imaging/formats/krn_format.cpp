// The library's own kernel text format: a signature line, a description
// line, width, height, a type flag (0 integer, 1 real), then the values
// line by line in decimal. Numbers are read and printed in the C locale.
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
const char* const kKrnCompressions[] = {"NONE"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kKrnWrites = {ZQ_WRITES(ZQ_GRAY), ZQ_WRITES(ZQ_INT) | ZQ_WRITES(ZQ_FLOAT)};

class ZqFormatKrn : public ZqBinFileFormat {
public:
  ZqFormatKrn()
      : ZqBinFileFormat("KRN", "ZQ Kernel File Format", "*.krn;", kKrnCompressions, 1, 0) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;
};

// Collects the characters of one token (digits, '-', and '.' for reals);
// other characters before it are skipped, the one after it is consumed.
bool collect(ZqBinFile* bf, char* text, int max, bool real) {
  int n = 0;
  unsigned char c;
  for (;;) {
    if (zqBinFileRead(bf, &c, 1, 1) != 1) {
      if (n == 0) return false;
      break;
    }
    if ((c >= '0' && c <= '9') || c == '-' || (real && c == '.')) {
      if (n == max) {
        zqFail(ZQ_ERR_ACCESS, "number longer than the reader takes");
        return false;
      }
      text[n++] = char(c);
    } else if (n > 0) {
      break;
    }
  }
  text[n] = 0;
  return true;
}

// Decimal integer from the start of the text: optional minus, digits.
bool zqKrnReadInt(ZqBinFile* bf, int* value) {
  char text[11];
  if (!collect(bf, text, 10, false)) return false;
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t v = 0;
  while (*p >= '0' && *p <= '9')
    v = v * 10 + (*p++ - '0');
  if (v > 0x7FFFFFFF) {
    zqFail(ZQ_ERR_ACCESS, "integer out of range");
    return false;
  }
  *value = int(negative ? -v : v);
  return true;
}

// Decimal real, without the locale: optional minus, digits, point, fraction.
bool zqKrnReadReal(ZqBinFile* bf, float* value) {
  char text[17];
  if (!collect(bf, text, 16, true)) return false;
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  double v = 0;
  while (*p >= '0' && *p <= '9')
    v = v * 10 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    double scale = 0.1;
    while (*p >= '0' && *p <= '9') {
      v += (*p++ - '0') * scale;
      scale /= 10;
    }
  }
  *value = float(negative ? -v : v);
  return true;
}

// Skips the rest of the signature line and reads the description line;
// characters beyond 511 are read and dropped.
bool zqKrnReadDescription(ZqBinFile* bf, char* text) {
  unsigned char c;
  do {
    if (zqBinFileRead(bf, &c, 1, 1) != 1) return false;
  } while (c != '\n');
  int n = 0;
  for (;;) {
    if (zqBinFileRead(bf, &c, 1, 1) != 1) return false;
    if (c == '\n') break;
    if (c != '\r' && n < 511) text[n++] = char(c);
  }
  text[n] = 0;
  return true;
}

int ZqFormatKrn::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  char head[8];
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (zqBinFileRead(bin_file, head, 8, 1) != 8 || std::memcmp(head, "ZQKERNEL", 8) != 0) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a KRN file");
  }
  image_count = 1;
  zqFileSetCompression(this, "NONE");
  return ZQ_ERR_NONE;
}

int ZqFormatKrn::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  if (zqBinFileWrite(bin_file, const_cast<char*>("ZQKERNEL\n"), 9, 1) != 9) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatKrn::ReadImageInfo(int) {
  file_color_mode = ZQ_GRAY | ZQ_TOPDOWN;
  char text[512];
  if (!zqKrnReadDescription(bin_file, text)) return ZQ_ERR_ACCESS;
  int n = int(std::strlen(text));
  if (n > 0) zqAttribTableSet(attributes, "Description", ZQ_BYTE, n + 1, text);
  int flag;
  if (!zqKrnReadInt(bin_file, &width) || !zqKrnReadInt(bin_file, &height) ||
      !zqKrnReadInt(bin_file, &flag))
    return ZQ_ERR_ACCESS;
  if (flag != 0 && flag != 1) return zqFail(ZQ_ERR_DATA, "type flag neither 0 nor 1");
  file_data_type = flag ? ZQ_FLOAT : ZQ_INT;
  return ZQ_ERR_NONE;
}

int ZqFormatKrn::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading KRN...");
  bool real = file_data_type == ZQ_FLOAT;
  for (int line = 0; line < height; ++line) {
    for (int i = 0; i < width; ++i) {
      bool ok = real ? zqKrnReadReal(bin_file, reinterpret_cast<float*>(line_buffer) + i)
                     : zqKrnReadInt(bin_file, reinterpret_cast<int*>(line_buffer) + i);
      if (!ok) return ZQ_ERR_ACCESS;
    }
    zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatKrn::WriteImageInfo() {
  file_data_type = user_data_type;
  file_color_mode = ZQ_GRAY | ZQ_TOPDOWN;
  bool ok = true;
  if (const char* d = zqAttribTableGetText(attributes, "Description")) {
    int n = 0;
    while (d[n] && d[n] != '\r' && d[n] != '\n')
      ++n;
    ok = zqBinFilePrintf(bin_file, "%.*s\n", n, d) > 0;
  } else {
    ok = zqBinFilePrintf(bin_file, "\n") > 0;
  }
  ok = ok && zqBinFilePrintf(bin_file, "%d\n%d\n%s", width, height,
                             file_data_type == ZQ_FLOAT ? "1\n" : "0\n") > 0;
  return ok && !zqBinFileError(bin_file) ? ZQ_ERR_NONE : ZQ_ERR_ACCESS;
}

// "%f" with six decimals, independent of the process locale.
int printReal(char* out, float value) {
  double v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  if (!(v < 1e15)) return std::snprintf(out, 32, "%s0.000000 ", negative ? "-" : "");
  auto micro = std::int64_t(v * 1e6 + 0.5);
  return std::snprintf(out, 32, "%s%lld.%06lld ", negative ? "-" : "", (long long)(micro / 1000000),
                       (long long)(micro % 1000000));
}

int ZqFormatKrn::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing KRN...");
  bool real = file_data_type == ZQ_FLOAT;
  for (int line = 0; line < height; ++line) {
    zqFileLineBufferWrite(this, data, line, 0);
    for (int i = 0; i < width; ++i) {
      char text[40];
      int n = real ? printReal(text, reinterpret_cast<const float*>(line_buffer)[i])
                   : std::snprintf(text, sizeof text, "%d ",
                                   reinterpret_cast<const int*>(line_buffer)[i]);
      if (i == width - 1) text[n++] = '\n';
      if (zqBinFileWrite(bin_file, text, std::size_t(n), 1) != std::size_t(n)) return ZQ_ERR_ACCESS;
    }
    if (zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatKrn::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kKrnWrites, compressionName, color_mode, data_type);
}
} // namespace

ZqFileFormat* zqFormatKrnCreate() {
  return new (std::nothrow) ZqFormatKrn();
}
