// Palette images as text in the dialog description notation: numbered
// colours, then the rows of palette indices. The reader needs only the
// order of the numbers; the digit buffer is local to each read.
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace {
// Reads and writes indexed images as text, with each step relying on what the one before it left
// behind. When reading, Open checks the first letters, counts the colours up to the opening
// parenthesis and goes back; ReadImageInfo parses the colours and the size, and ReadImageData goes
// on from there with the indices, so it must follow directly. When writing, New, WriteImageInfo
// and WriteImageData each append their part of one expression and have to run in that order.
const char* const kOmlCompressions[] = {"NONE"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kOmlWrites = {ZQ_WRITES(ZQ_MAP) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY),
                                   ZQ_WRITES(ZQ_BYTE)};

class ZqFormatOml : public ZqBinFileFormat {
public:
  ZqFormatOml()
      : ZqBinFileFormat("OML", "Vok image in OML special format", "*.oml;", kOmlCompressions, 1,
                        0) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  // Number of palette entries in the file, found by Open; it is -1 when no equals sign comes
  // before the parenthesis, which ReadImageInfo refuses.
  int color_count = 0;
  // Offset just behind the three signature letters, where the parsing of numbers begins.
  std::int64_t palette_start = 0;
};

int ZqFormatOml::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  image_count = 1;
  zqFileSetCompression(this, "NONE");
  char head[3];
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (zqBinFileRead(bin_file, head, 3, 1) != 3 || head[0] != 'O' || head[1] != 'M' ||
      head[2] != 'L') {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not an OML file");
  }
  palette_start = zqBinFilePosition(bin_file);
  // Starting at -1 leaves out the equals sign after the image name: the three signs of a
  // two-colour file give 2.
  color_count = -1;
  unsigned char c;
  do {
    if (zqBinFileRead(bin_file, &c, 1, 1) != 1) {
      zqFormatCloseBinFile(this);
      return ZQ_ERR_ACCESS;
    }
    if (c == '=') ++color_count;
  } while (c != '(');
  zqBinFileSeekBegin(bin_file, palette_start);
  return ZQ_ERR_NONE;
}

int ZqFormatOml::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  // No line break here, as WriteImageInfo continues the same line with the opening bracket.
  if (zqBinFilePrintf(bin_file, "OMLImage = IMAGE") == 0 || zqBinFileError(bin_file)) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatOml::ReadImageInfo(int) {
  zqBinFileSeekBegin(bin_file, palette_start);
  // A palette holds 256 colours at most, and each index must be one of them.
  if (color_count < 0 || color_count > 256) return zqFail(ZQ_ERR_DATA, "more than 256 colours");
  palette_count = color_count;
  // An entry is four numbers: index, red, green and blue. The index picks the slot, so the order
  // of the entries in the text does not matter, and a component keeps only its low 8 bits, 300
  // becoming 44.
  for (int i = 0; i < color_count; ++i) {
    std::int64_t v[4];
    for (auto& x : v)
      if (!zqBinFileReadDecimal(bin_file, &x)) return ZQ_ERR_ACCESS;
    if (v[0] >= 256) return zqFail(ZQ_ERR_DATA, "colour index beyond 255");
    palette[v[0]] = zqColorEncode(int(v[1] & 0xFF), int(v[2] & 0xFF), int(v[3] & 0xFF));
  }
  // Read in 64 bits so that a size too large for int is refused before the narrowing.
  std::int64_t w, h;
  if (!zqBinFileReadDecimal(bin_file, &w) || !zqBinFileReadDecimal(bin_file, &h))
    return ZQ_ERR_ACCESS;
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
    return zqFail(ZQ_ERR_DATA, "size out of range");
  width = int(w);
  height = int(h);
  // Gray and black-and-white images written in this format come back as palette images too, since
  // the text does not record which they were.
  file_color_mode = ZQ_MAP | ZQ_TOPDOWN;
  file_data_type = ZQ_BYTE;
  return ZQ_ERR_NONE;
}

int ZqFormatOml::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading OML...");
  for (int line = 0; line < height; ++line) {
    for (int x = 0; x < width; ++x) {
      std::int64_t v;
      if (!zqBinFileReadDecimal(bin_file, &v)) return ZQ_ERR_ACCESS;
      line_buffer[x] = (unsigned char)(v & 0xFF);
    }
    zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatOml::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  file_color_mode = (user_color_mode & 0xFF) | ZQ_TOPDOWN;
  if (zqBinFilePrintf(bin_file, "[\n") == 0) return ZQ_ERR_ACCESS;
  for (int i = 0; i < palette_count; ++i) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, palette[i]);
    if (zqBinFilePrintf(bin_file, "%d = \"%d %d %d\"%s\n", i, r, g, b,
                        i + 1 < palette_count ? "," : "") == 0)
      return ZQ_ERR_ACCESS;
  }
  // The parenthesis stays open here; WriteImageData closes it after the rows.
  if (zqBinFilePrintf(bin_file, "]\n(%d, %d\n", width, height) == 0 || zqBinFileError(bin_file))
    return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}

int ZqFormatOml::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing OML...");
  for (int line = 0; line < height; ++line) {
    zqFileLineBufferWrite(this, data, line, 0);
    for (int x = 0; x < width; ++x) {
      char text[8];
      // The comma comes before the index because the first index follows the height. The longest
      // text, a comma and three digits, fits the buffer with its terminator.
      int n = std::snprintf(text, sizeof text, ",%d", line_buffer[x]);
      if (zqBinFileWrite(bin_file, text, std::size_t(n), 1) != std::size_t(n)) return ZQ_ERR_ACCESS;
    }
    if (zqBinFileWrite(bin_file, const_cast<char*>("\n"), 1, 1) != 1 || zqBinFileError(bin_file))
      return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  if (zqBinFileWrite(bin_file, const_cast<char*>(")"), 1, 1) != 1 || zqBinFileError(bin_file))
    return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}

// One index per pixel: palette, gray and black-and-white images only; an
// RGB image has no index to write.
int ZqFormatOml::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kOmlWrites, compressionName, color_mode, data_type);
}
} // namespace

ZqFileFormat* zqFormatOmlCreate() {
  return new (std::nothrow) ZqFormatOml();
}
