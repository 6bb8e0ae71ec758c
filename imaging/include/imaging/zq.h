// The imaging library's procedural interface: one record per open image
// file, error codes, colour modes and data types. Callers pass their own
// buffers; the library converts between their layout and the file's.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZqAttribTable;

// Error codes of every operation (6 is never produced). Plain constants,
// so that colour spaces and flags combine without enum conversions.
constexpr int ZQ_ERR_NONE = 0;
constexpr int ZQ_ERR_OPEN = 1;        // the file could not be opened or created
constexpr int ZQ_ERR_ACCESS = 2;      // a read or write failed, or a library reported an error
constexpr int ZQ_ERR_FORMAT = 3;      // not recognised, or no format of that name
constexpr int ZQ_ERR_DATA = 4;        // invalid or unsupported data
constexpr int ZQ_ERR_COMPRESSION = 5; // compression not supported by the format
constexpr int ZQ_ERR_STOPPED = 7;     // stopped by the progress callback

// Colour spaces (low byte of a colour mode) and flags.
constexpr int ZQ_RGB = 0, ZQ_MAP = 1, ZQ_GRAY = 2, ZQ_BINARY = 3, ZQ_CMYK = 4;
constexpr int ZQ_YCBCR = 5, ZQ_LAB = 6, ZQ_LUV = 7, ZQ_XYZ = 8;
constexpr int ZQ_ALPHA = 0x100, ZQ_PACKED = 0x200, ZQ_TOPDOWN = 0x400;

constexpr int ZQ_BYTE = 0, ZQ_USHORT = 1, ZQ_INT = 2, ZQ_FLOAT = 3, ZQ_CFLOAT = 4;

// Largest image the library accepts, in bytes of the caller's or the
// file's layout; a file claiming more is invalid data.
constexpr std::int64_t ZQ_MAX_IMAGE_BYTES = std::int64_t(1) << 30;

// Room for the compression name with its terminating zero. Wider than the
// classic 12 so that every name a format knows ("ADOBEDEFLATE") fits.
constexpr int ZQ_COMPRESSION_SIZE = 16;

// The record of an open image file; the common base of every format object.
struct ZqFile {
  int is_new;
  ZqAttribTable* attributes;
  unsigned char* line_buffer;
  int line_size;
  int line_extra;
  int line_capacity;
  int counter;
  int packed_bits;
  int type_switch;
  unsigned int palette[256];
  int palette_count;
  int user_color_mode;
  int user_data_type;
  int file_color_mode;
  int file_data_type;
  char compression[ZQ_COMPRESSION_SIZE];
  int image_count;
  int current_image;
  int width, height;
  // Gray levels of a palette that was found to hold only grays; applied to
  // each line while reading (so the caller's layout never matters).
  unsigned char gray_map[256];
  int gray_map_active;
};

// Why the last refusal on this thread since its operation began happened:
// the check of the file or call that fired, or the words of libpng,
// libjpeg, libtiff or the system; null when nothing recorded one. Valid
// until the next refusal on the thread. Nothing is ever printed.
const char* zqFailReason();
// For showing the user why `code` came back: that reason, or when none was
// recorded what the code itself means. Never null.
const char* zqFailText(int code);

// File interface.
// The application registers AVI once at start-up, before opening any file,
// so that it stands first in the trial order.
void zqFormatAviRegister();
ZqFile* zqFileOpen(const char* file_name, int* error);
ZqFile* zqFileNew(const char* file_name, const char* format_name, int* error);
void zqFileClose(ZqFile* file);
int zqFileReadImageInfo(ZqFile* file, int index, int* width, int* height, int* color_mode,
                        int* data_type);
int zqFileReadImageData(ZqFile* file, void* data, int convert_to_bitmap, int color_mode_flags);
// Reads the current image into a buffer of exactly the given colour mode and
// data type (for instance packed RGB from a grey or CMYK file).
int zqFileReadImageDataAs(ZqFile* file, void* data, int color_mode, int data_type);
void zqFileSetCompression(ZqFile* file, const char* compression);
// Counts outside 1..256 or a null palette are refused (returns 4).
int zqFileSetPalette(ZqFile* file, const unsigned int* palette, int count);
// Returns 0, or 2 when memory runs out; null data removes the attribute.
int zqFileSetAttribute(ZqFile* file, const char* name, int data_type, int count, const void* data);
int zqFileWriteImageInfo(ZqFile* file, int width, int height, int color_mode, int data_type);
int zqFileWriteImageData(ZqFile* file, const void* data);
int zqFilePaletteIsGray(const ZqFile* file);
int zqFilePaletteIsBinary(const ZqFile* file);
// Maps the first width x height bytes of data through the palette's gray
// levels (when they are not the ramp) and resets the palette to the ramp.
void zqFileRemapGrayPalette(ZqFile* file, unsigned char* data);

// Colour modes and data types.
int zqColorModeDepth(int color_mode);
int zqColorModeToBitmap(int color_mode);
int zqDataTypeSize(int data_type);
const char* zqDataTypeName(int data_type);
int zqColorModeIsValid(int color_mode, int data_type);
// Values of one line; -1 when that count does not fit an int.
int zqImageLineCount(int width, int color_mode);
std::int64_t zqImageLineSize(int width, int color_mode, int data_type);
// Bytes of a whole image; 0 for a negative size or an unknown data type,
// and -1 for a size beyond what 64 bits hold (never a wrapped value).
std::int64_t zqImageDataSize(int width, int height, int color_mode, int data_type);
std::int64_t zqFileLineSizeAligned(int width, int bits_per_pixel, int align);
// 0 when width and height are positive and the image fits the library's
// limit in the given layout, else 4. The one size check of the library.
int zqImageCheckSize(int width, int height, int color_mode, int data_type);
unsigned int zqColorEncode(int red, int green, int blue);
void zqColorDecode(unsigned char* red, unsigned char* green, unsigned char* blue,
                   unsigned int color);
