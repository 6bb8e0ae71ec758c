/* image_convert_c IN OUT FORMAT: the image converter in C. Reads the first
   image of IN (any format the imaging library recognises) and writes it to
   OUT in FORMAT ("PNG", "TIFF", "JPEG", "BMP", ...), as 8-bit RGB, with
   alpha when IN has it. Refuses to run with a library of another major
   version than the headers it was compiled against. */
#include <stdio.h>
#include <stdlib.h>

#include "bivista/version.h"
#include "imaging/zq.h"

static int fail(const char* what, int code) {
  /* The reason recorded for the failure, else what the code means. */
  fprintf(stderr, "image_convert_c: %s: %s\n", what, zqFailText(code));
  return 1;
}

int main(int argc, char** argv) {
  ZqFile* in;
  ZqFile* out;
  unsigned char* pixels;
  int error = 0, width = 0, height = 0, color_mode = 0, data_type = 0, mode;

  if (argc != 4) {
    fprintf(stderr, "usage: image_convert_c IN OUT FORMAT\n");
    return 2;
  }
  if (bivistaVersionNumber() / 10000 != BIVISTA_VERSION_MAJOR) {
    fprintf(stderr, "image_convert_c: built with the headers of %s, running with the library %s\n",
            BIVISTA_VERSION_STRING, bivistaVersionString());
    return 1;
  }
  in = zqFileOpen(argv[1], &error);
  if (!in) return fail(argv[1], error);
  error = zqFileReadImageInfo(in, 0, &width, &height, &color_mode, &data_type);
  if (error) {
    zqFileClose(in);
    return fail(argv[1], error);
  }
  /* One layout for both files: packed bytes, alpha kept. */
  mode = ZQ_RGB | ZQ_PACKED | (color_mode & ZQ_ALPHA);
  pixels = malloc((size_t)zqImageDataSize(width, height, mode, ZQ_BYTE));
  if (!pixels) {
    zqFileClose(in);
    fprintf(stderr, "image_convert_c: %s: no memory for %dx%d pixels\n", argv[1], width, height);
    return 1;
  }
  error = zqFileReadImageDataAs(in, pixels, mode, ZQ_BYTE);
  zqFileClose(in);
  if (error) {
    free(pixels);
    return fail(argv[1], error);
  }

  out = zqFileNew(argv[2], argv[3], &error);
  if (!out) {
    free(pixels);
    return fail(argv[2], error);
  }
  error = zqFileWriteImageInfo(out, width, height, mode, ZQ_BYTE);
  if (!error) error = zqFileWriteImageData(out, pixels);
  zqFileClose(out);
  free(pixels);
  if (error) return fail(argv[2], error);
  printf("image_convert_c: %dx%d %s -> %s (%s), Bivista %s\n", width, height, argv[1], argv[2],
         argv[3], bivistaVersionString());
  return 0;
}
