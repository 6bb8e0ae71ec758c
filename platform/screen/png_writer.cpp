// Writes pixels as a 24-bit RGB PNG through libpng. libpng reports errors
// by longjmp, so the frame that calls it holds only plain values.
#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "platform/screen/png_writer.h"

namespace {

// Each of the `height` entries in `rows` must point at `width` * 3 bytes. `f` stays open on every
// return, for the caller to close.
bool writeRows(FILE* f, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in the calls below resumes here with a nonzero value. `png` and `info` are set
  // before this point, so both are still valid to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool bvWritePng(const char* path, const std::uint32_t* pixels, int width, int height) {
  if (!path || !pixels || width <= 0 || height <= 0) return false;
  // Widening `width` first makes the whole product std::size_t, so a large image does not overflow
  // int.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    rows[static_cast<std::size_t>(y)] = row;
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The top byte is dropped: 0x00112233 becomes the bytes 11 22 33.
      row[3 * x] = static_cast<unsigned char>(src[x] >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(src[x]);
    }
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = writeRows(f, rows.data(), width, height);
  // fclose stands first so that it runs even after a failed write; its own failure, such as
  // buffered bytes that cannot be flushed, also counts.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path);
  return ok;
}
