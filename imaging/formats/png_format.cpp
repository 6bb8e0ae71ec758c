// PNG format operations: opening, creating, closing and reading. Each
// operation that calls libpng saves png_jmpbuf first; no object with a
// destructor lives in these frames.
#include "imaging/formats/png_format.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
const char* const kPngCompressions[] = {"DEFLATE"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kPngWrites = {ZQ_WRITES_RGB_MAP_GRAY_BINARY,
                                   ZQ_WRITES(ZQ_BYTE) | ZQ_WRITES(ZQ_USHORT)};

// Adam7: whether pass (1..7) delivers pixels of image row `line`.
bool passTouchesRow(int line, int pass) {
  int r = line % 8;
  if (r == 0) return pass == 1 || pass == 2 || pass == 4 || pass == 6;
  if (r == 4) return pass == 3 || pass == 4 || pass == 6;
  if (r == 2 || r == 6) return pass == 5 || pass == 6;
  return pass == 7;
}

// Few-bit gray samples arrive as 0..2^bits-1 and are delivered as 0..255.
void expandGray(unsigned char* b, int n, int depth) {
  int scale = depth == 4 ? 17 : 85;
  for (int i = 0; i < n; ++i)
    b[i] = (unsigned char)(b[i] * scale);
}

void shrinkGray(unsigned char* b, int n, int depth) {
  int scale = depth == 4 ? 17 : 85;
  for (int i = 0; i < n; ++i)
    b[i] = (unsigned char)(b[i] / scale);
}

// The caller's own line when it has exactly the file's layout, so that
// libpng can fill it in place.
unsigned char* directRow(ZqFile* f, void* data, int line) {
  if (f->packed_bits || f->type_switch || f->gray_map_active) return nullptr;
  if ((f->file_color_mode & 0xFF) == ZQ_BINARY) return nullptr;
  if (f->user_data_type != f->file_data_type ||
      (f->user_color_mode & 0x3FF) != (f->file_color_mode & 0x3FF))
    return nullptr;
  bool flip = ((f->user_color_mode ^ f->file_color_mode) & ZQ_TOPDOWN) != 0;
  std::size_t target = std::size_t(flip ? f->height - 1 - line : line);
  return static_cast<unsigned char*>(data) + target * std::size_t(f->line_size);
}

// Whether every chunk before the image data lies within the file. libpng
// allocates a chunk's declared length before reading it, so a length far
// beyond the end would cost that much memory for a file of a few bytes.
bool chunksFitFile(ZqBinFile* bin) {
  std::int64_t size = zqBinFileSize(bin);
  std::int64_t at = 8;
  bool fits = true;
  for (int n = 0; n < 100000; ++n) {
    unsigned char header[8];
    zqBinFileSeekBegin(bin, at);
    if (zqBinFileRead(bin, header, 8, 1) != 8) break; // libpng reports the cut
    std::uint32_t length = std::uint32_t(header[0]) << 24 | std::uint32_t(header[1]) << 16 |
                           std::uint32_t(header[2]) << 8 | header[3];
    if (at + 12 + std::int64_t(length) > size) {
      fits = false;
      break;
    }
    if (std::memcmp(header + 4, "IDAT", 4) == 0 || std::memcmp(header + 4, "IEND", 4) == 0) break;
    at += 12 + std::int64_t(length);
  }
  zqBinFileSeekBegin(bin, 0);
  return fits;
}

// Earlier passes can be merged in the caller's buffer only when copying its
// line back gives the file's samples again.
bool canMergeInCaller(const ZqFile* f) {
  return f->user_data_type == f->file_data_type &&
         (f->user_color_mode & 0xFF) == (f->file_color_mode & 0xFF) && !f->gray_map_active;
}
} // namespace

void zqPngReadProc(png_structp png, png_bytep buffer, png_size_t length) {
  auto* f = static_cast<ZqFormatPng*>(png_get_io_ptr(png));
  while (length > 0) {
    if (f->read_at == f->read_end) {
      if (length >= ZQ_PNG_READ_BUFFER) {
        // Large requests go straight to the caller's memory.
        if (zqBinFileRead(f->bin_file, buffer, length, 1) != length) png_error(png, "Read Error");
        return;
      }
      f->read_at = 0;
      f->read_end = zqBinFileRead(f->bin_file, f->read_buffer, ZQ_PNG_READ_BUFFER, 1);
      if (f->read_end == 0) png_error(png, "Read Error");
    }
    std::size_t n = f->read_end - f->read_at;
    if (n > length) n = length;
    std::memcpy(buffer, f->read_buffer + f->read_at, n);
    f->read_at += n;
    buffer += n;
    length -= n;
  }
}

void zqPngWriteProc(png_structp png, png_bytep buffer, png_size_t length) {
  auto* bin = static_cast<ZqBinFile*>(png_get_io_ptr(png));
  if (zqBinFileWrite(bin, buffer, length, 1) != length || zqBinFileError(bin))
    png_error(png, "Write Error");
}

void zqPngFlushProc(png_structp) {}

void zqPngErrorProc(png_structp png, png_const_charp message) {
  // libpng's own words are the reason, except for the stream's failures
  // raised by the procedures above: the stream said why. The operation's
  // jump point returns 2.
  bool ours = message &&
              (std::strcmp(message, "Read Error") == 0 || std::strcmp(message, "Write Error") == 0);
  if (!ours || !zqFailReason()) zqFailDetail(ZQ_ERR_ACCESS, "libpng", message);
  png_longjmp(png, 1);
}

void zqPngWarningProc(png_structp, png_const_charp) {}

ZqFileFormat* zqFormatPngCreate() {
  return new (std::nothrow) ZqFormatPng;
}

ZqFormatPng::ZqFormatPng()
    : ZqFileFormat("PNG", "Portable Network Graphic Format", "*.png;", kPngCompressions, 1, 0) {}

int ZqFormatPng::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  unsigned char signature[8] = {0};
  std::size_t got = zqBinFileRead(bin_file, signature, 8, 1);
  int err = got == 0                                    ? ZQ_ERR_ACCESS
            : (got < 8 || png_sig_cmp(signature, 0, 8)) ? zqFail(ZQ_ERR_FORMAT, "not a PNG file")
                                                        : ZQ_ERR_NONE;
  if (err == ZQ_ERR_NONE) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, zqPngErrorProc, zqPngWarningProc);
    if (!png) err = zqFail(ZQ_ERR_FORMAT, "libpng cannot be started");
    // A chunk's declared length is believed only up to this much memory.
    else
      png_set_chunk_malloc_max(png, ZQ_PNG_MAX_CHUNK);
  }
  if (err) {
    zqBinFileClose(bin_file);
    bin_file = nullptr;
    return err;
  }
  zqBinFileSeekBegin(bin_file, 0);
  std::strcpy(compression, "DEFLATE");
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatPng::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, zqPngErrorProc, zqPngWarningProc);
  if (!png) {
    zqBinFileClose(bin_file);
    bin_file = nullptr;
    return zqFail(ZQ_ERR_ACCESS, "libpng cannot be started");
  }
  std::strcpy(compression, "DEFLATE");
  image_count = 1;
  return ZQ_ERR_NONE;
}

void ZqFormatPng::FreeScratch() {
  std::free(image);
  image = nullptr;
  std::free(texts);
  texts = nullptr;
  text_count = 0;
  for (int i = 0; i < param_count; ++i)
    std::free(params[i]);
  std::free(params);
  params = nullptr;
  param_count = 0;
}

void ZqFormatPng::Close() {
  if (png) {
    if (is_new)
      png_destroy_write_struct(&png, info ? &info : nullptr);
    else
      png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  png = nullptr;
  info = nullptr;
  FreeScratch();
  std::free(read_buffer);
  read_buffer = nullptr;
  if (bin_file) zqBinFileClose(bin_file);
  bin_file = nullptr;
}

void* ZqFormatPng::Handle() {
  return png;
}

int ZqFormatPng::ReadImageInfo(int) {
  // libpng reads the header once; a second attempt after a failure finds
  // the stream past it.
  if (info_read || !png) return zqFail(ZQ_ERR_ACCESS, "the header cannot be read again");
  info_read = 1;
  if (!chunksFitFile(bin_file))
    return zqFail(ZQ_ERR_ACCESS, "a chunk runs past the end of the file");
  read_buffer = static_cast<unsigned char*>(std::malloc(ZQ_PNG_READ_BUFFER));
  info = png_create_info_struct(png);
  if (!info || !read_buffer) return zqFail(ZQ_ERR_ACCESS, "out of memory for the header");
  read_at = read_end = 0;
  if (setjmp(png_jmpbuf(png))) return ZQ_ERR_ACCESS;
  png_set_read_fn(png, this, zqPngReadProc);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &bit_depth, &color_type, &interlace, nullptr, nullptr);
  if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return zqFail(ZQ_ERR_DATA, "size out of range");
  width = int(w);
  height = int(h);
  stored_depth = bit_depth;
  int mode;
  switch (color_type) {
  case PNG_COLOR_TYPE_GRAY: mode = ZQ_GRAY; break;
  case PNG_COLOR_TYPE_RGB: mode = ZQ_RGB; break;
  case PNG_COLOR_TYPE_PALETTE: mode = ZQ_MAP; break;
  case PNG_COLOR_TYPE_GRAY_ALPHA: mode = ZQ_GRAY | ZQ_ALPHA; break;
  case PNG_COLOR_TYPE_RGB_ALPHA: mode = ZQ_RGB | ZQ_ALPHA; break;
  default: return zqFail(ZQ_ERR_DATA, "colour type");
  }
  file_data_type = ZQ_BYTE;
  if (bit_depth == 16) {
    file_data_type = ZQ_USHORT;
    if (zqBinCPUByteOrder() == 0) png_set_swap(png);
  } else if (bit_depth == 1 && (mode & 0xFF) == ZQ_GRAY) {
    // A 1-bit palette image keeps its two colours; it becomes black and
    // white only when its palette is.
    mode = (mode & 0xFF00) | ZQ_BINARY;
  }
  mode |= ZQ_TOPDOWN;
  if (zqColorModeDepth(mode) > 1) mode |= ZQ_PACKED;
  file_color_mode = mode;
  gray_expansion = 0;
  if (bit_depth < 8) {
    png_set_packing(png);
    if ((bit_depth == 2 || bit_depth == 4) && (mode & 0xFF) == ZQ_GRAY) gray_expansion = bit_depth;
  }
  if ((mode & 0xFF) == ZQ_MAP) {
    png_colorp plte = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &plte, &count) || count < 1)
      return zqFail(ZQ_ERR_FORMAT, "palette image without a palette");
    unsigned int colors[256];
    if (count > 256) count = 256;
    for (int i = 0; i < count; ++i)
      colors[i] = zqColorEncode(plte[i].red, plte[i].green, plte[i].blue);
    zqFileSetPalette(this, colors, count);
  }
  pass_count = 1;
  if (interlace != PNG_INTERLACE_NONE) {
    zqAttribTableSet(attributes, "Interlaced", ZQ_INT, 1, &interlace);
    pass_count = png_set_interlace_handling(png);
  }
  png_read_update_info(png, info);
  zqPngReadChunks(this);
  return ZQ_ERR_NONE;
}

int ZqFormatPng::ReadImageData(void* data) {
  if (!info_read || !info) return zqFail(ZQ_ERR_ACCESS, "the header was not read");
  std::free(image);
  image = nullptr;
  if (setjmp(png_jmpbuf(png))) return ZQ_ERR_ACCESS;
  std::size_t row_bytes = png_get_rowbytes(png, info);
  if (row_bytes > std::size_t(line_size))
    return zqFail(ZQ_ERR_DATA, "row longer than the line buffer");
  bool merge = pass_count > 1 && canMergeInCaller(this);
  if (pass_count > 1 && !merge) {
    // The caller's layout cannot hold the file's samples between passes:
    // the passes are merged in a picture of the file's layout instead.
    image = static_cast<unsigned char*>(std::calloc(std::size_t(height), std::size_t(line_size)));
    if (!image) return zqFail(ZQ_ERR_ACCESS, "out of memory for the interlaced picture");
  }
  zqCounterTotal(counter, height * pass_count, "Reading PNG...");
  int values = zqImageLineCount(width, file_color_mode);
  bool stopped = false;
  for (int pass = 1; pass <= pass_count && !stopped; ++pass) {
    for (int line = 0; line < height; ++line) {
      if (image) {
        png_read_row(png, image + std::size_t(line) * std::size_t(line_size), nullptr);
      } else {
        unsigned char* direct =
            pass_count == 1 && !gray_expansion ? directRow(this, data, line) : nullptr;
        if (merge && line % 2 == 0) {
          zqFileLineBufferWrite(this, data, line, 0);
          if (gray_expansion) shrinkGray(line_buffer, values, gray_expansion);
        }
        png_read_row(png, direct ? direct : line_buffer, nullptr);
        if (!direct && (pass_count == 1 || passTouchesRow(line, pass))) {
          if (gray_expansion) expandGray(line_buffer, values, gray_expansion);
          zqFileLineBufferRead(this, data, line, 0);
        }
      }
      if (!zqCounterInc(counter)) {
        stopped = true;
        break;
      }
    }
  }
  if (stopped) {
    // The end may not be readable this early; the stop is reported either way.
    if (setjmp(png_jmpbuf(png))) return zqFail(ZQ_ERR_STOPPED, "stopped by the progress callback");
    png_read_end(png, nullptr);
    return ZQ_ERR_STOPPED;
  }
  if (image) {
    for (int line = 0; line < height; ++line) {
      std::memcpy(line_buffer, image + std::size_t(line) * std::size_t(line_size),
                  std::size_t(line_size));
      if (gray_expansion) expandGray(line_buffer, values, gray_expansion);
      zqFileLineBufferRead(this, data, line, 0);
    }
    std::free(image);
    image = nullptr;
  }
  png_read_end(png, nullptr);
  return ZQ_ERR_NONE;
}

int ZqFormatPng::CanWriteImage(const char* comp, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kPngWrites, comp, color_mode, data_type);
}
