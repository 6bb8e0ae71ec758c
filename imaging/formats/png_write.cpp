// PNG writing: the header with its chunks, then the rows of every pass.
#include "imaging/formats/png_format.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <zlib.h>

#include <csetjmp>
#include <cstring>

int ZqFormatPng::WriteImageInfo() {
  if (!png || info) return zqFail(ZQ_ERR_ACCESS, "the header was written already");
  int space = user_color_mode & 0xFF;
  int mode = space | ZQ_TOPDOWN;
  file_data_type = user_data_type;
  volatile int bit_depth = user_data_type == ZQ_USHORT ? 16 : 8;
  volatile int color_type;
  switch (space) {
  case ZQ_RGB: color_type = PNG_COLOR_TYPE_RGB; break;
  case ZQ_MAP: color_type = PNG_COLOR_TYPE_PALETTE; break;
  case ZQ_GRAY: color_type = PNG_COLOR_TYPE_GRAY; break;
  case ZQ_BINARY:
    color_type = PNG_COLOR_TYPE_GRAY;
    bit_depth = 1;
    packed_bits = 1;
    break;
  default: return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  }
  if (user_color_mode & ZQ_ALPHA) {
    color_type = color_type | PNG_COLOR_MASK_ALPHA;
    mode |= ZQ_ALPHA;
  }
  if (zqColorModeDepth(mode) > 1) mode |= ZQ_PACKED;
  file_color_mode = mode;
  info = png_create_info_struct(png);
  if (!info) return zqFail(ZQ_ERR_ACCESS, "out of memory for the header");
  if (setjmp(png_jmpbuf(png))) return ZQ_ERR_ACCESS;
  png_set_write_fn(png, bin_file, zqPngWriteProc, zqPngFlushProc);
  int interlaced = 0;
  zqAttribTableGetInt(attributes, "Interlaced", &interlaced);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bit_depth, color_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (space == ZQ_MAP) {
    png_color colors[256];
    int count = palette_count < 1 ? 1 : palette_count > 256 ? 256 : palette_count;
    for (int i = 0; i < count; ++i)
      zqColorDecode(&colors[i].red, &colors[i].green, &colors[i].blue, palette[i]);
    png_set_PLTE(png, info, colors, count);
  }
  int level = 0;
  if (zqAttribTableGetInt(attributes, "ZIPQuality", &level)) png_set_compression_level(png, level);
  // libpng picks zlib's Z_FILTERED for filtered rows; the default strategy
  // makes files within a fraction of a percent of its size some 10 % faster.
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  zqPngWriteChunks(this);
  png_write_info(png, info);
  FreeScratch();
  if (bit_depth == 16 && zqBinCPUByteOrder() == 0) png_set_swap(png);
  pass_count = interlaced ? png_set_interlace_handling(png) : 1;
  return ZQ_ERR_NONE;
}

int ZqFormatPng::WriteImageData(const void* data) {
  if (!info) return zqFail(ZQ_ERR_ACCESS, "the header was not written");
  if (setjmp(png_jmpbuf(png))) return ZQ_ERR_ACCESS;
  zqCounterTotal(counter, height * pass_count, "Writing PNG...");
  // libpng copies each row before transforming it, so a caller's line in
  // the file's layout is handed over as it is.
  bool direct = !packed_bits && user_data_type == file_data_type &&
                (user_color_mode & 0x3FF) == (file_color_mode & 0x3FF);
  bool flip = ((user_color_mode ^ file_color_mode) & ZQ_TOPDOWN) != 0;
  bool stopped = false;
  for (int pass = 0; pass < pass_count && !stopped; ++pass) {
    for (int line = 0; line < height; ++line) {
      png_const_bytep row;
      if (direct) {
        std::size_t target = std::size_t(flip ? height - 1 - line : line);
        row = static_cast<const unsigned char*>(data) + target * std::size_t(line_size);
      } else {
        zqFileLineBufferWrite(this, data, line, 0);
        row = line_buffer;
      }
      png_write_row(png, row);
      if (!zqCounterInc(counter)) {
        stopped = true;
        break;
      }
    }
  }
  if (stopped) {
    // An unfinished image may make libpng complain at its end; the stop is
    // reported either way.
    if (setjmp(png_jmpbuf(png))) return zqFail(ZQ_ERR_STOPPED, "stopped by the progress callback");
    png_write_end(png, nullptr);
    return ZQ_ERR_STOPPED;
  }
  png_write_end(png, nullptr);
  return ZQ_ERR_NONE;
}
