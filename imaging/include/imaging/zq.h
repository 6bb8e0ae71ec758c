// The imaging library's procedural interface: one record per open image
// file, error codes, colour modes and data types. Callers pass their own
// buffers; the library converts between their layout and the file's. A C
// interface: every call has C linkage; safe to include from C11 and C++.
//
// Threads. Each open file is used by one thread at a time; different files
// may be used by different threads at once. The format registry is
// process-wide and unlocked: it is filled at the first file call (or by
// zqFormatAviRegister), which must come from one thread before others use
// the library. The failure reason is per thread: zqFailReason tells the
// calling thread about its own last refusal, whatever other threads do.
// The colour-mode and size helpers touch no shared state and are safe from
// any thread.
//
// Ownership. The caller owns a file record from zqFileOpen or zqFileNew
// until zqFileClose, and every buffer it passes in (the library only reads
// or fills it during the call; palettes and attributes are copied). Texts
// the library returns (reasons, type names) are its own and never freed.
#ifndef IMAGING_ZQ_H
#define IMAGING_ZQ_H

#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
// C++ callers keep the std:: names this header always gave them.
#include <cstddef>
#include <cstdint>
#endif

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The named attributes of an open file (resolution, EXIF, ...); opaque.
typedef struct ZqAttribTable ZqAttribTable;

// Error codes of every operation (6 is never produced). Plain int
// constants, so that colour spaces and flags combine without enum
// conversions.
#define ZQ_ERR_NONE 0
#define ZQ_ERR_OPEN 1        // the file could not be opened or created
#define ZQ_ERR_ACCESS 2      // a read or write failed, or a library reported an error
#define ZQ_ERR_FORMAT 3      // not recognised, or no format of that name
#define ZQ_ERR_DATA 4        // invalid or unsupported data
#define ZQ_ERR_COMPRESSION 5 // compression not supported by the format
#define ZQ_ERR_STOPPED 7     // stopped by the progress callback

// Colour spaces (low byte of a colour mode) and flags.
#define ZQ_RGB 0
#define ZQ_MAP 1
#define ZQ_GRAY 2
#define ZQ_BINARY 3
#define ZQ_CMYK 4
#define ZQ_YCBCR 5
#define ZQ_LAB 6
#define ZQ_LUV 7
#define ZQ_XYZ 8
#define ZQ_ALPHA 0x100
#define ZQ_PACKED 0x200
#define ZQ_TOPDOWN 0x400

// Data types.
#define ZQ_BYTE 0
#define ZQ_USHORT 1
#define ZQ_INT 2
#define ZQ_FLOAT 3
#define ZQ_CFLOAT 4

// Largest image the library accepts, in bytes of the caller's or the
// file's layout; a file claiming more is invalid data.
#define ZQ_MAX_IMAGE_BYTES ((int64_t)1 << 30)

// Room for the compression name with its terminating zero. Wider than the
// classic 12 so that every name a format knows ("ADOBEDEFLATE") fits.
#define ZQ_COMPRESSION_SIZE 16

// The record of an open image file; the common base of every format object.
// Made by zqFileOpen or zqFileNew and owned by the caller until
// zqFileClose; the fields are the library's, read-only to a caller.
typedef struct ZqFile {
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
} ZqFile;

// Why the last refusal on this thread since its operation began happened:
// the check of the file or call that fired, or the words of libpng,
// libjpeg, libtiff or the system; null when nothing recorded one. Valid
// until the next refusal on the thread. Nothing is ever printed.
BIVISTA_API const char* zqFailReason(void);
// For showing the user why `code` came back: that reason, or when none was
// recorded what the code itself means. Never null.
BIVISTA_API const char* zqFailText(int code);

// File interface. A call that returns an error code returns 0 (ZQ_ERR_NONE)
// on success; zqFailReason says why it refused.
// The application registers AVI once at start-up, before opening any file,
// so that it stands first in the trial order.
BIVISTA_API void zqFormatAviRegister(void);
// Opens an existing file, trying the registered formats in turn: its record,
// which the caller closes with zqFileClose; or null with *error (error may
// be null) ZQ_ERR_OPEN or ZQ_ERR_ACCESS when it cannot be read, ZQ_ERR_FORMAT
// when no format recognises it.
BIVISTA_API ZqFile* zqFileOpen(const char* file_name, int* error);
// Creates (or truncates) a file to be written in the format of that name
// ("PNG", "TIFF", "JPEG", ...): its record, which the caller closes with
// zqFileClose; or null with *error (error may be null) ZQ_ERR_FORMAT for
// an unknown name or ZQ_ERR_OPEN when the file cannot be created.
BIVISTA_API ZqFile* zqFileNew(const char* file_name, const char* format_name, int* error);
// Finishes what was written, closes the file and frees its record and all
// it owns; the pointer is invalid afterwards. A null file is ignored.
BIVISTA_API void zqFileClose(ZqFile* file);
// Describes image `index` (0 for the first) and makes it the one
// zqFileReadImageData reads: its size, colour mode and data type in the
// file's terms (a palette of grays reads as ZQ_GRAY, of black and white as
// ZQ_BINARY); any out pointer may be null. 0, or ZQ_ERR_DATA for an index
// beyond image_count or an image the library refuses, or the format's code.
BIVISTA_API int zqFileReadImageInfo(ZqFile* file, int index, int* width, int* height,
                                    int* color_mode, int* data_type);
// Reads the current image into data, laid out as the file's colour mode and
// data type; convert_to_bitmap asks for bytes of zqColorModeToBitmap's mode
// instead, and color_mode_flags other than -1 replace the layout flags
// (ZQ_ALPHA, ZQ_PACKED, ZQ_TOPDOWN). data must hold zqImageDataSize of that
// layout. 0, or ZQ_ERR_DATA (no image described, no buffer, a conversion
// not possible), ZQ_ERR_ACCESS or ZQ_ERR_STOPPED.
BIVISTA_API int zqFileReadImageData(ZqFile* file, void* data, int convert_to_bitmap,
                                    int color_mode_flags);
// Reads the current image into a buffer of exactly the given colour mode and
// data type (for instance packed RGB from a grey or CMYK file); the codes
// of zqFileReadImageData.
BIVISTA_API int zqFileReadImageDataAs(ZqFile* file, void* data, int color_mode, int data_type);
// The compression the next written image uses, by one of the format's names
// (cut to ZQ_COMPRESSION_SIZE - 1 characters); null or "" for the format's
// default. A name the format does not know is refused by
// zqFileWriteImageInfo (ZQ_ERR_COMPRESSION).
BIVISTA_API void zqFileSetCompression(ZqFile* file, const char* compression);
// The palette (0xRRGGBB entries, copied) of the next ZQ_MAP image written.
// 0; counts outside 1..256 or a null palette are refused (returns 4).
BIVISTA_API int zqFileSetPalette(ZqFile* file, const unsigned int* palette, int count);
// Stores a named attribute of count values of data_type (copied) to be
// written with the next image, where the format has a place for it.
// Returns 0, or 2 when memory runs out; null data removes the attribute.
BIVISTA_API int zqFileSetAttribute(ZqFile* file, const char* name, int data_type, int count,
                                   const void* data);
// Starts the next image of a new file: its size and the caller's layout of
// the data to come. 0, or ZQ_ERR_DATA for a colour mode and data type that do
// not go together or a size beyond the limit, or the format's refusal of
// that layout (ZQ_ERR_DATA) or compression (ZQ_ERR_COMPRESSION).
BIVISTA_API int zqFileWriteImageInfo(ZqFile* file, int width, int height, int color_mode,
                                     int data_type);
// Writes the whole image that zqFileWriteImageInfo described, from data in
// that layout. 0, or ZQ_ERR_DATA (no image described, no buffer),
// ZQ_ERR_ACCESS or ZQ_ERR_STOPPED.
BIVISTA_API int zqFileWriteImageData(ZqFile* file, const void* data);
// 1 when every palette entry is a gray (red = green = blue), else 0.
BIVISTA_API int zqFilePaletteIsGray(const ZqFile* file);
// 1 when the palette has at most two entries, each black or white, else 0.
BIVISTA_API int zqFilePaletteIsBinary(const ZqFile* file);
// Maps the first width x height bytes of data through the palette's gray
// levels (when they are not the ramp) and resets the palette to the ramp.
BIVISTA_API void zqFileRemapGrayPalette(ZqFile* file, unsigned char* data);

// Colour modes and data types.
// Values a pixel has in the colour mode: 1 for map, gray and binary, 4 for
// CMYK, 3 for the others, one more with ZQ_ALPHA.
BIVISTA_API int zqColorModeDepth(int color_mode);
// The colour space a bitmap shows the mode in: map, gray and binary stay,
// every other space becomes ZQ_RGB (flags dropped).
BIVISTA_API int zqColorModeToBitmap(int color_mode);
// Bytes of one value of the data type; 0 for an unknown type.
BIVISTA_API int zqDataTypeSize(int data_type);
// "byte", "ushort", "int", "float" or "cfloat"; null for an unknown type.
BIVISTA_API const char* zqDataTypeName(int data_type);
// 1 when the colour mode and data type go together (map and binary images
// are bytes only), else 0.
BIVISTA_API int zqColorModeIsValid(int color_mode, int data_type);
// Values of one line; -1 when that count does not fit an int.
BIVISTA_API int zqImageLineCount(int width, int color_mode);
// Bytes of one line in the caller's layout (one plane's line when not
// packed).
BIVISTA_API int64_t zqImageLineSize(int width, int color_mode, int data_type);
// Bytes of a whole image; 0 for a negative size or an unknown data type,
// and -1 for a size beyond what 64 bits hold (never a wrapped value).
BIVISTA_API int64_t zqImageDataSize(int width, int height, int color_mode, int data_type);
// Bytes of a file's line of width pixels of bits_per_pixel, rounded up to a
// multiple of align bytes (1, 2 or 4).
BIVISTA_API int64_t zqFileLineSizeAligned(int width, int bits_per_pixel, int align);
// 0 when width and height are positive and the image fits the library's
// limit in the given layout, else 4. The one size check of the library.
BIVISTA_API int zqImageCheckSize(int width, int height, int color_mode, int data_type);
// The 0xRRGGBB colour of three components (each taken modulo 256).
BIVISTA_API unsigned int zqColorEncode(int red, int green, int blue);
// The components of a 0xRRGGBB colour; any out pointer may be null.
BIVISTA_API void zqColorDecode(unsigned char* red, unsigned char* green, unsigned char* blue,
                               unsigned int color);

#ifdef __cplusplus
}
#endif

#endif
