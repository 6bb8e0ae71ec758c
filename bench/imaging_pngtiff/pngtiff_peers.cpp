// Peers of the PNG and TIFF benchmarks.
#include "pngtiff_peers.h"

#include <cstdio>
#include <png.h>
#include <tiffio.h>

void rawPngEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h) {
  FILE* out = std::fopen(name.c_str(), "wb");
  if (!out) return;
  // With null handlers libpng uses its own error routine, which prints a message and jumps to the
  // setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 on the direct call; a later libpng error comes back here with a nonzero
  // value, and the branch releases both structs and the file. The caller is told nothing, so a
  // failure shows only in the pixel comparison.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The header has to precede the rows, and png_write_end has to follow the last one to complete
  // the file.
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, &rgb[std::size_t(y) * std::size_t(w) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

void rawPngDecode(const std::string& name, std::vector<unsigned char>& rgb) {
  FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) return;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The same error path as in the encoder, set up before the first call that reads from the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return;
  }
  png_init_io(png, in);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Makes info describe the rows as they will be delivered, so it comes before the row size is
  // asked for. No conversion is requested: an 8-bit RGB file 1024 wide gives 3072 bytes a row.
  png_read_update_info(png, info);
  std::size_t row = png_get_rowbytes(png, info);
  rgb.resize(row * h);
  for (png_uint_32 y = 0; y < h; ++y)
    png_read_row(png, &rgb[y * row], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  (void)w;
}

void rawTiffEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h) {
  TIFF* t = TIFFOpen(name.c_str(), "w");
  if (!t) return;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // Comes after the width, sample and planar fields, because libtiff works out its default rows
  // per strip from the size of a line; 0 leaves the choice to it.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  std::vector<unsigned char> line(std::size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    // libtiff may change the line it is given; the caller's picture stays.
    std::copy(rgb.begin() + std::ptrdiff_t(std::size_t(y) * line.size()),
              rgb.begin() + std::ptrdiff_t(std::size_t(y + 1) * line.size()), line.begin());
    // Lines go in ascending order, since an LZW strip is coded as one sequence.
    TIFFWriteScanline(t, line.data(), std::uint32_t(y), 0);
  }
  // Closing writes out the last strip and the directory, without which the file could not be read.
  TIFFClose(t);
}

void rawTiffDecode(const std::string& name, std::vector<unsigned char>& rgb) {
  // "m": read through the file, as ours does, not a fresh memory map of it,
  // whose page faults on every open cost libtiff more than the reading.
  TIFF* t = TIFFOpen(name.c_str(), "rm");
  // A file that does not open leaves rgb as the caller passed it.
  if (!t) return;
  std::uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::size_t row = std::size_t(TIFFScanlineSize(t));
  rgb.resize(row * h);
  for (std::uint32_t y = 0; y < h; ++y)
    TIFFReadScanline(t, &rgb[y * row], y, 0);
  TIFFClose(t);
  (void)w;
}
