// Simulated TrueType text on any canvas that can put RGB images: the text
// box is composed in three planes (the canvas beneath it or the background
// colour, then the glyphs in the foreground colour) and put in one call, so
// the driver applies its own write mode and clipping. Only the part of the
// box that lies on the canvas is composed: a long text or a position far
// off the canvas costs no more than the canvas.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/text/truetype.h"

namespace {
struct Planes {
  unsigned char* r = nullptr;
  unsigned char* g = nullptr;
  unsigned char* b = nullptr;
  ~Planes() {
    free(r);
    free(g);
    free(b);
  }
};
} // namespace

void rzsimText(int x, int y, const char* text) {
  RzSimulation* s = rzsimCurrent();
  if (!s || !s->canvas || !s->glyphs || s->glyphs->notLoaded || !text) return;
  RzCanvasRecord* r = s->canvas;
  RzDriverTable& t = r->table;
  if (!t.putImageRectRGB) return;
  const long background = r->background;
  int w = 0, h = 0;
  rzsimTtTextSize(text, &w, &h);
  if (w <= 0 || h <= 0) return;
  int x0 = 0, y0 = 0;
  rzsimTextAlignOffset(&x0, &y0, x, y, w);
  // Plane row j lies on device row y0 + j, or y0 - j where rows grow down.
  const bool down = r->invertY != 0;
  const long long i0 = std::max(0LL, -(long long)x0);
  const long long i1 = std::min<long long>(w, (long long)r->width - x0);
  const long long j0 =
      down ? std::max(0LL, (long long)y0 - r->height + 1) : std::max(0LL, -(long long)y0);
  const long long j1 = down ? std::min<long long>(h, (long long)y0 + 1)
                            : std::min<long long>(h, (long long)r->height - y0);
  if (i0 >= i1 || j0 >= j1) return;
  const int pw = (int)(i1 - i0), ph = (int)(j1 - j0);
  const int px0 = (int)(x0 + i0), py0 = (int)(down ? y0 - j0 : y0 + j0);
  const size_t bytes = (size_t)pw * (size_t)ph; // within the canvas: fits
  Planes p;
  p.r = (unsigned char*)malloc(bytes);
  p.g = (unsigned char*)malloc(bytes);
  p.b = (unsigned char*)malloc(bytes);
  if (!p.r || !p.g || !p.b) return;
  if (r->backOpacity == 1 && t.getImageRGB) {
    t.getImageRGB(p.r, p.g, p.b, px0, py0, pw, ph);
  } else {
    memset(p.r, (int)((background >> 16) & 0xFF), bytes);
    memset(p.g, (int)((background >> 8) & 0xFF), bytes);
    memset(p.b, (int)(background & 0xFF), bytes);
  }
  const int mode = rzWriteMode(RZ_WRITE_REPLACE);
  long long pen = -i0; // pen position in the composed planes
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
    const RzTtGlyph& g = s->glyphs->glyphs[*c];
    const long long gx = pen + g.xBearing, gy = (long long)g.verticalOffset - j0;
    if (g.valid && gx < pw && gx + g.width > 0 && gy < ph && gy + g.rows > 0)
      rzirgbBlitGlyph(g.width, g.rows, g.bitmap, (int)gx, (int)gy, pw, ph, p.r, p.g, p.b);
    pen += g.advance;
  }
  rzWriteMode(mode);
  t.putImageRectRGB(pw, ph, p.r, p.g, p.b, px0, py0, pw, ph, 0, pw - 1, 0, ph - 1);
}
