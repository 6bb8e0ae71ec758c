// The image file interface: open by trial, create by format name, describe
// and transfer images through the format object, attributes and palette.
// Every description read and every description written passes one size
// check (zqImageCheckSize) before any buffer is sized from it.
#include "imaging/zq.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>

namespace {
// Carries an image between the caller's buffer and a format object, with the ZqFile record as the
// state both share. Reading goes from zqFileOpen to zqFileReadImageInfo and then one of the data
// readers; writing goes from zqFileNew to zqFileWriteImageInfo and zqFileWriteImageData. The
// description calls fill in size, colour mode and data type, and the data calls refuse to run
// before that. The format object is itself the ZqFile, so zqFileClose ends the life of both.
// fileInit runs after the format's Open or New and overwrites what they stored in these fields.
void fileInit(ZqFile* f) {
  f->is_new = 0;
  f->attributes = nullptr;
  f->line_buffer = nullptr;
  f->line_size = f->line_extra = f->line_capacity = 0;
  f->packed_bits = f->type_switch = 0;
  f->width = f->height = 0;
  f->user_color_mode = f->user_data_type = 0;
  f->file_color_mode = f->file_data_type = 0;
  f->current_image = -1;
  f->palette_count = 256;
  for (int i = 0; i < 256; ++i)
    f->palette[i] = zqColorEncode(i, i, i);
  f->gray_map_active = 0;
  f->counter = -1;
}

// On failure the format is closed and deleted here, so the caller gets null and owns nothing. The
// counter keeps the file_name pointer as its message, so that text must stay valid until a total
// replaces it or the file is closed.
ZqFile* finishSetup(ZqFileFormat* format, const char* file_name, int buckets, int* error) {
  format->attributes = zqAttribTableCreate(buckets);
  if (!format->attributes) {
    format->Close();
    delete format;
    *error = zqFail(ZQ_ERR_ACCESS, "out of memory for the attributes");
    return nullptr;
  }
  format->counter = zqCounterBegin(file_name);
  return format;
}

void setBinaryPalette(ZqFile* f) {
  f->palette[0] = 0x000000;
  f->palette[1] = 0xFFFFFF;
  f->palette_count = 2;
}

int readData(ZqFile* f, void* data) {
  if (!data) return zqFail(ZQ_ERR_DATA, "no buffer");
  // The size test is separate because zqColorModeIsValid lets an unknown data type through.
  if (!zqColorModeIsValid(f->user_color_mode, f->user_data_type) ||
      zqDataTypeSize(f->user_data_type) == 0)
    return zqFail(ZQ_ERR_DATA, "caller's colour mode and data type do not go together");
  if (!zqFileCheckConversion(f)) return zqFail(ZQ_ERR_DATA, "conversion not possible");
  // Cleared on each read, so a map prepared for an earlier image is not applied to this one.
  f->gray_map_active = 0;
  if ((f->file_color_mode & 0xFF) == ZQ_GRAY && f->file_data_type == ZQ_BYTE)
    zqFilePrepareGrayMap(f);
  int err = zqFileLineBufferInit(f);
  if (err) return err;
  return zqFormatOf(f)->ReadImageData(data);
}
} // namespace

ZqFile* zqFileOpen(const char* file_name, int* error) {
  int dummy;
  // Points error at a local so that the code below can write it without testing for null.
  if (!error) error = &dummy;
  zqFailClear();
  ZqFileFormat* format = zqFormatOpen(file_name, error);
  if (!format) return nullptr;
  fileInit(format);
  return finishSetup(format, file_name, 599, error);
}

ZqFile* zqFileNew(const char* file_name, const char* format_name, int* error) {
  int dummy;
  if (!error) error = &dummy;
  zqFailClear();
  ZqFileFormat* format = zqFormatNew(file_name, format_name, error);
  if (!format) return nullptr;
  fileInit(format);
  format->is_new = 1;
  format->image_count = 0;
  // An empty compression name until the caller sets one with zqFileSetCompression.
  format->compression[0] = 0;
  return finishSetup(format, file_name, 101, error);
}

// The format closes while the line buffer and attributes still exist, and the object is deleted
// last because file points into it. A counter of -1 is ignored by zqCounterEnd.
void zqFileClose(ZqFile* file) {
  if (!file) return;
  ZqFileFormat* format = zqFormatOf(file);
  zqCounterEnd(file->counter);
  format->Close();
  std::free(file->line_buffer);
  file->line_buffer = nullptr;
  zqAttribTableDestroy(file->attributes);
  file->attributes = nullptr;
  delete format;
}

int zqFileReadImageInfo(ZqFile* f, int index, int* width, int* height, int* color_mode,
                        int* data_type) {
  zqFailClear();
  if (index < 0 || index >= f->image_count) return zqFail(ZQ_ERR_DATA, "image index out of range");
  // Asking again for the image already described skips the format and answers from the record.
  if (index != f->current_image || f->current_image == -1) {
    f->packed_bits = 0;
    f->type_switch = 0;
    // Whatever the format set before failing does not describe an image
    // that may be read.
    f->current_image = -1;
    int err = zqFormatOf(f)->ReadImageInfo(index);
    if (err) return err;
    if (!zqColorModeIsValid(f->file_color_mode, f->file_data_type))
      return zqFail(ZQ_ERR_DATA, "file's colour mode and data type do not go together");
    // The check says why.
    if (zqImageCheckSize(f->width, f->height, f->file_color_mode, f->file_data_type))
      return ZQ_ERR_DATA;
    // The palette has 256 entries, and the loops below run up to this count.
    if (f->palette_count < 0 || f->palette_count > 256)
      return zqFail(ZQ_ERR_DATA, "palette count out of range");
    int space = f->file_color_mode & 0xFF;
    if (space == ZQ_BINARY) setBinaryPalette(f);
    if (space == ZQ_MAP) {
      // The gray test comes first and the binary one second, so a palette of black and white
      // passes both and ends as ZQ_BINARY. The flags in the second byte are kept.
      if (zqFilePaletteIsGray(f)) f->file_color_mode = (f->file_color_mode & 0xFF00) | ZQ_GRAY;
      if (zqFilePaletteIsBinary(f)) {
        f->file_color_mode = (f->file_color_mode & 0xFF00) | ZQ_BINARY;
        // (1, 1, 1) counts as white in a black-and-white palette.
        for (int i = 0; i < f->palette_count; ++i)
          if (f->palette[i] == 0x010101) f->palette[i] = 0xFFFFFF;
      }
    }
    // Set only after every check has passed, which is what lets the data readers trust the
    // description by testing for -1.
    f->current_image = index;
  }
  if (width) *width = f->width;
  if (height) *height = f->height;
  if (color_mode) *color_mode = f->file_color_mode;
  if (data_type) *data_type = f->file_data_type;
  return ZQ_ERR_NONE;
}

int zqFileReadImageData(ZqFile* f, void* data, int convert_to_bitmap, int color_mode_flags) {
  zqFailClear();
  if (f->current_image == -1) return zqFail(ZQ_ERR_DATA, "no image described");
  f->user_color_mode = f->file_color_mode;
  f->user_data_type = f->file_data_type;
  // Bitmap output means bytes in a space of map, gray, binary or RGB, without the file's flags.
  if (convert_to_bitmap) {
    f->user_data_type = ZQ_BYTE;
    f->user_color_mode = zqColorModeToBitmap(f->file_color_mode);
  }
  // The caller's flags replace everything above the space byte; -1 leaves the mode chosen above as
  // it is.
  if (color_mode_flags != -1) f->user_color_mode = color_mode_flags | (f->user_color_mode & 0xFF);
  return readData(f, data);
}

// The requested mode and type are stored unchecked; readData validates them before any transfer.
int zqFileReadImageDataAs(ZqFile* f, void* data, int color_mode, int data_type) {
  zqFailClear();
  if (f->current_image == -1) return zqFail(ZQ_ERR_DATA, "no image described");
  f->user_color_mode = color_mode;
  f->user_data_type = data_type;
  return readData(f, data);
}

// Longer names are cut to ZQ_COMPRESSION_SIZE - 1 characters to leave room for the terminator.
// Null gives an empty name.
void zqFileSetCompression(ZqFile* f, const char* compression) {
  std::size_t n = compression ? std::strlen(compression) : 0;
  if (n > ZQ_COMPRESSION_SIZE - 1) n = ZQ_COMPRESSION_SIZE - 1;
  if (n) std::memcpy(f->compression, compression, n);
  f->compression[n] = 0;
}

int zqFileSetPalette(ZqFile* f, const unsigned int* palette, int count) {
  if (!palette || count < 1 || count > 256)
    return zqFail(ZQ_ERR_DATA, "palette count out of range");
  // Only the 24 colour bits are kept, so entries compare equal to plain 0xRRGGBB values.
  for (int i = 0; i < count; ++i)
    f->palette[i] = palette[i] & 0xFFFFFF;
  f->palette_count = count;
  return ZQ_ERR_NONE;
}

// Null data removes the attribute and counts as success.
int zqFileSetAttribute(ZqFile* f, const char* name, int data_type, int count, const void* data) {
  if (!data) {
    zqAttribTableUnSet(f->attributes, name);
    return ZQ_ERR_NONE;
  }
  return zqAttribTableSet(f->attributes, name, data_type, count, data)
             ? ZQ_ERR_NONE
             : zqFail(ZQ_ERR_ACCESS, "the attribute cannot be stored");
}

// The fields are stored only after the checks and the format's CanWriteImage accept, so a refused
// description leaves the earlier size and mode in place.
int zqFileWriteImageInfo(ZqFile* f, int width, int height, int color_mode, int data_type) {
  zqFailClear();
  if (!zqColorModeIsValid(color_mode, data_type))
    return zqFail(ZQ_ERR_DATA, "caller's colour mode and data type do not go together");
  if (zqImageCheckSize(width, height, color_mode, data_type)) return ZQ_ERR_DATA;
  ZqFileFormat* format = zqFormatOf(f);
  int err = format->CanWriteImage(f->compression, color_mode, data_type);
  if (err) return err;
  f->width = width;
  f->height = height;
  f->user_color_mode = color_mode;
  f->user_data_type = data_type;
  // Replaces any palette the caller set before this call.
  if ((color_mode & 0xFF) == ZQ_BINARY) setBinaryPalette(f);
  return format->WriteImageInfo();
}

int zqFileWriteImageData(ZqFile* f, const void* data) {
  zqFailClear();
  if (!data) return zqFail(ZQ_ERR_DATA, "no buffer");
  // fileInit sets the width to 0, and an accepted description makes it positive.
  if (f->width <= 0) return zqFail(ZQ_ERR_DATA, "no image described");
  if (!zqFileCheckConversion(f)) return zqFail(ZQ_ERR_DATA, "conversion not possible");
  int err = zqFileLineBufferInit(f);
  if (err) return err;
  return zqFormatOf(f)->WriteImageData(data);
}

// Gray means equal red, green and blue in each entry, in any order of brightness; an empty palette
// passes.
int zqFilePaletteIsGray(const ZqFile* f) {
  for (int i = 0; i < f->palette_count && i < 256; ++i) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, f->palette[i]);
    if (r != g || g != b) return 0;
  }
  return 1;
}

// Both first entries are examined even when the count is 1. Entry 1 then passes if it still holds
// the 0x010101 that fileInit put there.
int zqFilePaletteIsBinary(const ZqFile* f) {
  if (f->palette_count > 2) return 0;
  for (int i = 0; i < 2; ++i) {
    unsigned c = f->palette[i] & 0xFFFFFF;
    if (c != 0x000000 && c != 0x010101 && c != 0xFFFFFF) return 0;
  }
  return 1;
}
