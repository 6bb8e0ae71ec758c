// image_convert IN OUT FORMAT: reads the first image of IN (any format the
// imaging library recognises) and writes it to OUT in FORMAT ("PNG",
// "TIFF", "JPEG", "BMP", ...), as 8-bit RGB, with alpha when IN has it.
#include <cstdio>
#include <vector>

#include "imaging/zq.h"

namespace {

int fail(const char* what, int code) {
  std::fprintf(stderr, "image_convert: %s: %s\n", what, zqFailText(code));
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: image_convert IN OUT FORMAT\n");
    return 2;
  }
  int error = 0;
  ZqFile* in = zqFileOpen(argv[1], &error);
  if (!in) return fail(argv[1], error);
  int width = 0, height = 0, color_mode = 0, data_type = 0;
  error = zqFileReadImageInfo(in, 0, &width, &height, &color_mode, &data_type);
  if (error) {
    zqFileClose(in);
    return fail(argv[1], error);
  }
  // One layout for both files: packed bytes, alpha kept.
  const int mode = ZQ_RGB | ZQ_PACKED | (color_mode & ZQ_ALPHA);
  std::vector<unsigned char> pixels(zqImageDataSize(width, height, mode, ZQ_BYTE));
  error = zqFileReadImageDataAs(in, pixels.data(), mode, ZQ_BYTE);
  zqFileClose(in);
  if (error) return fail(argv[1], error);

  ZqFile* out = zqFileNew(argv[2], argv[3], &error);
  if (!out) return fail(argv[2], error);
  error = zqFileWriteImageInfo(out, width, height, mode, ZQ_BYTE);
  if (!error) error = zqFileWriteImageData(out, pixels.data());
  zqFileClose(out);
  if (error) return fail(argv[2], error);
  std::printf("image_convert: %dx%d %s -> %s (%s)\n", width, height, argv[1], argv[2], argv[3]);
  return 0;
}
