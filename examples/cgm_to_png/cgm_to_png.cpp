// cgm_to_png IN.cgm OUT.png [WIDTH HEIGHT]: plays a CGM metafile (binary or
// clear text) over the whole of a memory RGB image, white at first, and
// writes that image as PNG through the imaging library.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "graphics/rz.h"
#include "imaging/zq.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: cgm_to_png IN.cgm OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 5 ? std::atoi(argv[3]) : 400;
  const int height = argc == 5 ? std::atoi(argv[4]) : 300;
  if (zqImageCheckSize(width, height, ZQ_RGB, ZQ_BYTE)) {
    std::fprintf(stderr, "cgm_to_png: %dx%d is not a size for an image\n", width, height);
    return 2;
  }

  // The memory RGB canvas draws on three planes of the caller's, bottom row
  // first: the imaging library's unpacked RGB layout.
  const std::size_t plane = std::size_t(width) * height;
  std::vector<unsigned char> rgb(3 * plane, 255);
  char data[128];
  std::snprintf(data, sizeof data, "%dx%d %p %p %p", width, height, (void*)rgb.data(),
                (void*)(rgb.data() + plane), (void*)(rgb.data() + 2 * plane));
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), data);
  if (!canvas || rzActivate(canvas) != 0) {
    std::fprintf(stderr, "cgm_to_png: no memory canvas\n");
    return 1;
  }
  const int played = rzPlay(rzContextCgm(), 0, width - 1, 0, height - 1, argv[1]);
  rzKillCanvas(canvas);
  if (played < 0) {
    const char* why = cgmFailReason();
    std::fprintf(stderr, "cgm_to_png: %s cannot be played: %s\n", argv[1], why ? why : "unknown");
    return 1;
  }
  // A broken or cut metafile is drawn as far as it goes, and said so.
  if (played == CGM_PLAY_BROKEN) {
    const char* why = cgmFailReason();
    std::fprintf(stderr, "cgm_to_png: %s played as far as it goes: %s\n", argv[1],
                 why ? why : "broken");
  }

  int error = 0;
  ZqFile* out = zqFileNew(argv[2], "PNG", &error);
  if (out) {
    error = zqFileWriteImageInfo(out, width, height, ZQ_RGB, ZQ_BYTE);
    if (!error) error = zqFileWriteImageData(out, rgb.data());
    zqFileClose(out);
  }
  if (error) {
    std::fprintf(stderr, "cgm_to_png: %s: %s\n", argv[2], zqFailText(error));
    return 1;
  }
  std::printf("cgm_to_png: %s -> %s (%dx%d)\n", argv[1], argv[2], width, height);
  return 0;
}
