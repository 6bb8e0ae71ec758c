// Format classes and the registry that finds them.
//
// Each file format is a class derived from ZqFileFormat (and so from the
// ZqFile record), made by a factory function without arguments. The
// registry is a table of up to 50 factories: whatever the application
// registers first (AVI), then the built-in formats in a fixed order
// (TIFF, JPEG, PNG, GIF, BMP, RAS, OML, SGI, PCX, TGA, PNM, ICO, KRN).
//
// How a format module joins: every factory has a fixed name, declared in
// imaging/zq_format_factories.h (zqFormatTiffCreate ... zqFormatKrnCreate,
// zqFormatAviCreate), and the registry calls them by that name; each is
// defined by its format's module in imaging/formats/.
#pragma once

#include "imaging/zq.h"

struct ZqBinFile;

class ZqFileFormat : public ZqFile {
public:
  ZqFileFormat(const char* name, const char* description, const char* extensions,
               const char* const* compressions, int compression_count, int several_images);
  virtual ~ZqFileFormat();

  virtual int Open(const char* file_name) = 0;
  virtual int New(const char* file_name) = 0;
  virtual void Close() = 0;
  virtual void* Handle() = 0;
  virtual int ReadImageInfo(int index) = 0;
  virtual int ReadImageData(void* data) = 0;
  virtual int WriteImageInfo() = 0;
  virtual int WriteImageData(const void* data) = 0;
  virtual int CanWriteImage(const char* compression, int color_mode, int data_type) = 0;

  const char* format_name;
  const char* description;
  const char* extensions;
  const char* const* compressions;
  int compression_count;
  int several_images;
};

// A format whose first own field is its binary file, with the shared
// Close (zqFormatCloseBinFile) and Handle (zqFormatHandle) defaults.
class ZqBinFileFormat : public ZqFileFormat {
public:
  using ZqFileFormat::ZqFileFormat;
  void Close() override;
  void* Handle() override;

  ZqBinFile* bin_file = nullptr;
};

// Shared defaults, called from the formats' own operations.
void zqFormatCloseBinFile(ZqBinFileFormat* format);
// Creates the binary file, little endian; 0, or 1 when it cannot be created.
int zqFormatNewLittleEndian(ZqBinFileFormat* format, const char* file_name);

// What a format can write, for its CanWriteImage: the colour spaces and the
// data types it stores, one bit each (ZQ_WRITES(ZQ_RGB) | ...). Colour
// spaces the library does not know are never stored.
struct ZqWritable {
  unsigned spaces;
  unsigned types;
};
#define ZQ_WRITES(value) (1u << (value))
// The spaces of one value or three values a pixel that the byte formats
// store: red, green and blue, palette indices, gray and black and white.
constexpr unsigned ZQ_WRITES_RGB_MAP_GRAY_BINARY =
    ZQ_WRITES(ZQ_RGB) | ZQ_WRITES(ZQ_MAP) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY);
// The three checks of every CanWriteImage, in this order: the colour space
// (ZQ_ERR_DATA), the data type (ZQ_ERR_DATA), then the compression
// (ZQ_ERR_COMPRESSION): a null or empty name, or one of the format's own
// compression names, compared exactly. 0 when all pass.
int zqFormatCanWrite(const ZqFileFormat* format, ZqWritable writable, const char* compression,
                     int color_mode, int data_type);
// The same checks for the byte formats that store RGB, palette, gray and
// binary images, with "NONE" and "RLE" (TGA, PCX, RAS, BMP) or "NONE"
// alone (ICO).
int zqFormatCanWriteByteRle(const char* compression, int color_mode, int data_type);
int zqFormatCanWriteByteNone(const char* compression, int color_mode, int data_type);

inline ZqFileFormat* zqFormatOf(ZqFile* file) {
  return static_cast<ZqFileFormat*>(file);
}

typedef ZqFileFormat* (*ZqFormatFactory)();

constexpr int ZQ_MAX_FORMATS = 50;

// Appends a factory; 0, or 4 when the table is full (the factory is ignored).
int zqFormatRegister(ZqFormatFactory factory);
void zqFormatRegisterInternal();
ZqFileFormat* zqFormatFind(const char* format_name);
ZqFileFormat* zqFormatOpen(const char* file_name, int* error);
ZqFileFormat* zqFormatNew(const char* file_name, const char* format_name, int* error);
// Number of factories and the n-th of them (null beyond the count).
int zqFormatCount();
ZqFormatFactory zqFormatFactoryAt(int index);

// Heap copy of the lower-case extension (free() it), or null.
char* zqFileNameExtension(const char* file_name);
int zqStrEqual(const char* a, const char* b);
int zqStrNLen(const char* text, int max);
