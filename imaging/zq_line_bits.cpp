// In-place steps on the line buffer: sub-byte unpacking and packing, the
// signed and double-precision switches, and the per-line value maps of gray
// palettes and black-and-white files. Unpacking and widening run from the
// end of the line so that no second buffer is needed.
#include "imaging/zq_line.h"

#include <cstring>

static int lineValues(const ZqFile* file) {
  return zqImageLineCount(file->width, file->file_color_mode);
}

void zqFileLineBufferUnpackBits(ZqFile* file) {
  unsigned char* b = file->line_buffer;
  int n = lineValues(file);
  switch (file->packed_bits) {
  case 1:
    for (int x = n - 1; x >= 0; --x)
      b[x] = (b[x >> 3] >> (7 - (x & 7))) & 1;
    break;
  case 2:
    for (int x = n - 1; x >= 0; --x)
      b[x] = (b[x >> 2] >> ((3 - (x & 3)) * 2)) & 3;
    break;
  case 4:
    for (int x = n - 1; x >= 0; --x)
      b[x] = (x & 1) ? (b[x >> 1] & 0x0F) : (b[x >> 1] >> 4);
    break;
  default: break;
  }
  // A gray palette maps the values itself; otherwise few-bit gray levels are
  // stretched to span 0..255.
  if ((file->file_color_mode & 0xFF) != ZQ_GRAY || file->gray_map_active) return;
  int scale = file->packed_bits == 4 || file->packed_bits == -4   ? 17
              : file->packed_bits == 2 || file->packed_bits == -2 ? 85
                                                                  : 1;
  if (scale != 1)
    for (int x = 0; x < n; ++x)
      b[x] = (unsigned char)(b[x] * scale);
}

void zqFileLineBufferPackBits(ZqFile* file) {
  unsigned char* b = file->line_buffer;
  int n = lineValues(file);
  if (file->packed_bits == 1) {
    for (int j = 0; j * 8 < n; ++j) {
      unsigned char out = 0;
      for (int k = 0; k < 8 && j * 8 + k < n; ++k)
        if (b[j * 8 + k]) out |= (unsigned char)(0x80 >> k);
      b[j] = out;
    }
  } else if (file->packed_bits != 0) {
    for (int x = 0; x < n; ++x)
      if (b[x]) b[x] = 255;
  }
}

// Signed byte and ushort files hold s; the library's samples are s + half
// the range (the same as minus, modulo the range). Int samples are taken
// to span 24 bits and move by the middle of that span: reading subtracts
// 0x800000, writing adds it back, both modulo 2^32.
void zqFileLineSwitchRead(ZqFile* file) {
  unsigned char* b = file->line_buffer;
  int n = lineValues(file);
  switch (file->file_data_type) {
  case ZQ_BYTE:
    for (int i = 0; i < n; ++i)
      b[i] = (unsigned char)(b[i] - 128);
    break;
  case ZQ_USHORT:
    for (int i = 0; i < n; ++i) {
      unsigned short v;
      std::memcpy(&v, b + 2 * i, 2);
      v = (unsigned short)(v - 0x8000);
      std::memcpy(b + 2 * i, &v, 2);
    }
    break;
  case ZQ_INT:
    for (int i = 0; i < n; ++i) {
      unsigned v;
      std::memcpy(&v, b + 4 * i, 4);
      v -= 0x800000u;
      std::memcpy(b + 4 * i, &v, 4);
    }
    break;
  case ZQ_FLOAT:
  case ZQ_CFLOAT: {
    int values = file->file_data_type == ZQ_CFLOAT ? 2 * n : n;
    for (int i = 0; i < values; ++i) {
      double d;
      std::memcpy(&d, b + 8 * std::size_t(i), 8);
      float f = float(d);
      std::memcpy(b + 4 * std::size_t(i), &f, 4);
    }
    break;
  }
  default: break;
  }
}

void zqFileLineSwitchWrite(ZqFile* file) {
  unsigned char* b = file->line_buffer;
  int n = lineValues(file);
  switch (file->file_data_type) {
  case ZQ_BYTE:
    for (int i = 0; i < n; ++i)
      b[i] = (unsigned char)(b[i] + 128);
    break;
  case ZQ_USHORT:
    for (int i = 0; i < n; ++i) {
      unsigned short v;
      std::memcpy(&v, b + 2 * i, 2);
      v = (unsigned short)(v + 0x8000);
      std::memcpy(b + 2 * i, &v, 2);
    }
    break;
  case ZQ_INT:
    for (int i = 0; i < n; ++i) {
      unsigned v;
      std::memcpy(&v, b + 4 * i, 4);
      v += 0x800000u;
      std::memcpy(b + 4 * i, &v, 4);
    }
    break;
  case ZQ_FLOAT:
  case ZQ_CFLOAT: {
    int values = file->file_data_type == ZQ_CFLOAT ? 2 * n : n;
    for (int i = values - 1; i >= 0; --i) {
      float f;
      std::memcpy(&f, b + 4 * std::size_t(i), 4);
      double d = f;
      std::memcpy(b + 8 * std::size_t(i), &d, 8);
    }
    break;
  }
  default: break;
  }
}

void zqFilePrepareGrayMap(ZqFile* file) {
  bool identity = true;
  for (int i = 0; i < 256; ++i) {
    unsigned char level = (unsigned char)i;
    if (i < file->palette_count) level = (unsigned char)(file->palette[i] >> 16);
    file->gray_map[i] = level;
    if (level != i) identity = false;
  }
  file->gray_map_active = identity ? 0 : 1;
  if (!identity)
    for (int i = 0; i < file->palette_count; ++i)
      file->palette[i] = zqColorEncode(i, i, i);
}

void zqFileRemapGrayPalette(ZqFile* file, unsigned char* data) {
  zqFilePrepareGrayMap(file);
  if (!file->gray_map_active || !data) return;
  std::int64_t n = std::int64_t(file->width) * file->height;
  for (std::int64_t i = 0; i < n; ++i)
    data[i] = file->gray_map[data[i]];
  file->gray_map_active = 0;
}
