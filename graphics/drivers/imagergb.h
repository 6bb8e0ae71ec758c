// The memory RGB driver: canvases drawing into three byte planes (red,
// green, blue; pixel (x, y) is byte y * width + x, row 0 the bottom row).
// Only pixels, spans, clearing, clipping, images, scrolling and glyphs are
// its own; every other primitive comes from the simulation layer.
#pragma once

#include "graphics/rz_driver.h"

struct RzImageRGBCanvas {
  RzCanvasRecord* canvas;
  int clipXmin, clipYmin, clipXmax, clipYmax;
  int planesGiven; // 1: the caller's planes, never freed here
  unsigned char* red;
  unsigned char* green;
  unsigned char* blue;
};

// The driver data of a server image made on this driver.
struct RzImageRGBImage {
  int width, height;
  unsigned char* red;
  unsigned char* green;
  unsigned char* blue;
};

RzContext** rzContextImageRGB();
unsigned char* rzirgbRedPlane(RzCanvas* canvas);
unsigned char* rzirgbGreenPlane(RzCanvas* canvas);
unsigned char* rzirgbBluePlane(RzCanvas* canvas);

// Glyph drawing for the simulated text: foreground colour, write mode of the
// active canvas; glyph bytes are 0 or 1, row 0 the glyph's bottom row.
void rzirgbBlitGlyph(int gw, int gh, const unsigned char* bytes, int x, int y, int W, int H,
                     unsigned char* r, unsigned char* g, unsigned char* b);
void rzirgbGlyphRow(unsigned char* r, unsigned char* g, unsigned char* b,
                    const unsigned char* glyphRow, int count);

// Internal to the driver's files.
namespace rzirgb {
RzImageRGBCanvas* current();
void setCurrent(RzImageRGBCanvas* c);
void initTable(RzCanvasRecord* record);
// Writes one byte through the canvas's write mode.
inline void put(unsigned char* d, unsigned char s, int mode) {
  if (mode == 0)
    *d = s;
  else if (mode == 1)
    *d = (unsigned char)(*d ^ s);
  else if (mode == 2)
    *d = (unsigned char)(~*d ^ s);
}
// True when (x, y) passes the clip polygon the library holds in clip mode 2.
bool polygonAllows(const RzImageRGBCanvas* c, int x, int y);
bool polygonActive(const RzImageRGBCanvas* c);
// The image slots of the table (images.cpp), filled by initTable.
void initTableImages(RzCanvasRecord* record);

} // namespace rzirgb
