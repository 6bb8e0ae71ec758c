// Memory RGB drawing: pixels, clearing, the four span hooks the simulation
// fills with, the driver's clip rectangle, glyph blits and the text slot.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/text/truetype.h"

using rzirgb::put;

namespace {
RzImageRGBCanvas* cur() {
  return rzirgb::current();
}

void channels(long colour, unsigned char* r, unsigned char* g, unsigned char* b) {
  *r = (unsigned char)((colour >> 16) & 0xFF);
  *g = (unsigned char)((colour >> 8) & 0xFF);
  *b = (unsigned char)(colour & 0xFF);
}

// Clamps a run to the driver's clip rectangle; false when nothing is left.
bool clampRun(const RzImageRGBCanvas* c, int* x1, int y, int* x2) {
  if (y < c->clipYmin || y > c->clipYmax) return false;
  if (*x1 < c->clipXmin) *x1 = c->clipXmin;
  if (*x2 > c->clipXmax) *x2 = c->clipXmax;
  return *x1 <= *x2;
}

// memset for the short runs of wide lines and boxes, where the library call
// costs more than the bytes: 16-byte stores, the last one overlapping, or
// two overlapping word stores.
inline void fillRun(unsigned char* p, unsigned char v, size_t n) {
  if (n > 128) {
    memset(p, v, n);
    return;
  }
  const uint64_t w8 = 0x0101010101010101ull * v;
  if (n >= 16) {
    const uint64_t w16[2] = {w8, w8};
    for (size_t i = 0; i + 16 < n; i += 16)
      memcpy(p + i, w16, 16);
    memcpy(p + n - 16, w16, 16);
  } else if (n >= 8) {
    memcpy(p, &w8, 8);
    memcpy(p + n - 8, &w8, 8);
  } else if (n >= 4) {
    const uint32_t w4 = (uint32_t)w8;
    memcpy(p, &w4, 4);
    memcpy(p + n - 4, &w4, 4);
  } else {
    p[0] = v;
    p[n / 2] = v;
    p[n - 1] = v;
  }
}

// fillRun on the three planes at once, for runs of one length in each.
inline void fillRun3(unsigned char* r, unsigned char* g, unsigned char* b, const unsigned char v[3],
                     size_t n) {
  if (n > 128) {
    memset(r, v[0], n);
    memset(g, v[1], n);
    memset(b, v[2], n);
    return;
  }
  unsigned char* p[3] = {r, g, b};
  if (n >= 16) {
    for (int k = 0; k < 3; k++) {
      const uint64_t w8 = 0x0101010101010101ull * v[k], w16[2] = {w8, w8};
      for (size_t i = 0; i + 16 < n; i += 16)
        memcpy(p[k] + i, w16, 16);
      memcpy(p[k] + n - 16, w16, 16);
    }
  } else {
    for (int k = 0; k < 3; k++)
      fillRun(p[k], v[k], n);
  }
}

void writeRun(RzImageRGBCanvas* c, int x1, int x2, int y, long colour) {
  unsigned char cr, cg, cb;
  channels(colour, &cr, &cg, &cb);
  const int mode = c->canvas->writeMode;
  const size_t at = (size_t)y * c->canvas->width + x1, n = (size_t)(x2 - x1) + 1;
  unsigned char *r = c->red + at, *g = c->green + at, *b = c->blue + at;
  if (mode == 0) {
    fillRun(r, cr, n);
    fillRun(g, cg, n);
    fillRun(b, cb, n);
    return;
  }
  for (size_t i = 0; i < n; i++) {
    put(r + i, cr, mode);
    put(g + i, cg, mode);
    put(b + i, cb, mode);
  }
}

void writePixel(RzImageRGBCanvas* c, int x, int y, long colour) {
  const size_t at = (size_t)y * c->canvas->width + x;
  unsigned char cr, cg, cb;
  channels(colour, &cr, &cg, &cb);
  const int mode = c->canvas->writeMode;
  put(c->red + at, cr, mode);
  put(c->green + at, cg, mode);
  put(c->blue + at, cb, mode);
}

void clear() {
  RzImageRGBCanvas* c = cur();
  if (!c) return;
  unsigned char cr, cg, cb;
  channels(c->canvas->background, &cr, &cg, &cb);
  const size_t n = (size_t)c->canvas->width * c->canvas->height;
  memset(c->red, cr, n);
  memset(c->green, cg, n);
  memset(c->blue, cb, n);
}

void pixel(int x, int y, long colour) {
  RzImageRGBCanvas* c = cur();
  if (!c) return;
  if (x < c->clipXmin || x > c->clipXmax || y < c->clipYmin || y > c->clipYmax) return;
  if (!rzirgb::polygonAllows(c, x, y)) return;
  writePixel(c, x, y, colour);
}

// Pixel runs of spans under a polygon clip are cut by the simulation before
// they arrive (it switches clipping off around them), so spans test only
// the rectangle. Solid runs come in the simulation's pen colour.
void colourRun(RzImageRGBCanvas* c, int x1, int y, int x2, long colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (!clampRun(c, &x1, y, &x2)) return;
  writeRun(c, x1, x2, y, colour);
}

void solidSpan(int x1, int y, int x2, int /*y2*/) {
  RzImageRGBCanvas* c = cur();
  if (c && c->canvas->sim) colourRun(c, x1, y, x2, c->canvas->sim->pen.colour);
}

// A solid box under the library's clip polygon, from the polygon's runs of
// each row: the pixels and colour of the simulated box (the runs it would
// fill in the pen's colour, cut to the canvas) without a span hook call per
// run. False when the rows are not held; rows from `*ymin` on are then left.
bool boxUnderPolygon(RzImageRGBCanvas* c, int xmin, int xmax, int* ymin, int ymax) {
  RzCanvasRecord* r = c->canvas;
  if (xmin > xmax) std::swap(xmin, xmax);
  const long long lo = std::max(xmin, 0), hi = std::min(xmax, r->width - 1);
  if (lo > hi) return true;
  // Writing pixels leaves the clip alone: its rows are fetched once.
  RzClipRows* rows = rzsimClipRowsTable();
  const long long* const* keptAt = nullptr;
  const int* keptCount = nullptr;
  rzsimClipRowsKept(rows, &keptAt, &keptCount);
  const long colour = r->foreground;
  unsigned char cv[3];
  channels(colour, &cv[0], &cv[1], &cv[2]);
  const bool replace = r->writeMode == 0;
  const size_t width = (size_t)r->width;
  for (; *ymin <= ymax; ++*ymin) {
    const long long* runs = nullptr;
    int n = 0;
    if (keptCount && keptCount[*ymin] >= 0) {
      runs = keptAt[*ymin];
      n = keptCount[*ymin] / 2;
    } else if (!rzsimClipRowRunsOf(rows, *ymin, &runs, &n)) {
      return false;
    }
    const size_t row = (size_t)*ymin * width;
    for (int k = 0; k < n && runs[2 * k] <= hi; k++) {
      const long long a = std::max(runs[2 * k], lo), b = std::min(runs[2 * k + 1], hi);
      if (a > b) continue;
      if (!replace) {
        writeRun(c, (int)a, (int)b, *ymin, colour);
        continue;
      }
      const size_t at = row + (size_t)a, count = (size_t)(b - a) + 1;
      fillRun3(c->red + at, c->green + at, c->blue + at, cv, count);
    }
  }
  return true;
}

// Solid boxes in replace mode and outside a clip polygon are filled here,
// plane by plane, rather than one span hook call per row; the rows and
// clipping are those of the simulated box. Solid boxes under a clip polygon
// the library holds go row by row through its runs.
void box(int xmin, int xmax, int ymin, int ymax) {
  RzImageRGBCanvas* c = cur();
  RzCanvasRecord* r = c ? c->canvas : nullptr;
  RzSimulation* sim = r ? r->sim : nullptr;
  if (r && r->interiorStyle == 0 && r->clipMode == 2 && sim && sim->filling == 0 &&
      sim->clipCount >= 4 && ((r->simFlags & RZ_SIM_CLIPPOLY) || r->table.poly == rzsimPoly)) {
    if (ymin > ymax) return;
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, r->height - 1);
    if (boxUnderPolygon(c, xmin, xmax, &ymin, ymax)) return;
  }
  if (!r || r->interiorStyle != 0 || r->clipMode == 2 || r->writeMode != 0) {
    rzsimBox(xmin, xmax, ymin, ymax);
    return;
  }
  if (!rzsimCutBox(r, &xmin, &xmax, &ymin, &ymax)) return;
  unsigned char cv[3];
  channels(r->foreground, &cv[0], &cv[1], &cv[2]);
  unsigned char* planes[3] = {c->red, c->green, c->blue};
  const size_t width = (size_t)r->width, n = (size_t)(xmax - xmin) + 1;
  for (int k = 0; k < 3; k++) {
    unsigned char* p = planes[k] + (size_t)ymin * width + (size_t)xmin;
    for (int y = ymin; y <= ymax; y++, p += width)
      fillRun(p, cv[k], n);
  }
}

int nonNegativeMod(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

void patternSpan(int x1, int x2, int y, int w, const long* row) {
  RzImageRGBCanvas* c = cur();
  if (!c || w <= 0 || !row || !clampRun(c, &x1, y, &x2)) return;
  for (int x = x1, k = nonNegativeMod(x1, w); x <= x2; x++) {
    writePixel(c, x, y, row[k]);
    if (++k == w) k = 0;
  }
}

void stippleSpan(int x1, int x2, int y, int w, const unsigned char* row) {
  RzImageRGBCanvas* c = cur();
  if (!c || w <= 0 || !row || !clampRun(c, &x1, y, &x2)) return;
  const long fg = c->canvas->foreground, bg = c->canvas->background;
  const bool opaque = c->canvas->backOpacity == 0;
  for (int x = x1, k = nonNegativeMod(x1, w); x <= x2; x++) {
    if (row[k])
      writePixel(c, x, y, fg);
    else if (opaque)
      writePixel(c, x, y, bg);
    if (++k == w) k = 0;
  }
}

void hatchSpan(int x1, int x2, int y, int bits) {
  RzImageRGBCanvas* c = cur();
  if (!c || !clampRun(c, &x1, y, &x2)) return;
  const long fg = c->canvas->foreground, bg = c->canvas->background;
  const bool opaque = c->canvas->backOpacity == 0;
  for (int x = x1; x <= x2; x++) {
    if ((bits >> (7 - nonNegativeMod(x, 8))) & 1)
      writePixel(c, x, y, fg);
    else if (opaque)
      writePixel(c, x, y, bg);
  }
}

int clip(int mode) {
  RzImageRGBCanvas* c = cur();
  if (!c) return mode;
  RzCanvasRecord* r = c->canvas;
  if (mode == 1) {
    c->clipXmin = r->clipXmin;
    c->clipYmin = r->clipYmin;
    c->clipXmax = r->clipXmax;
    c->clipYmax = r->clipYmax;
  } else {
    c->clipXmin = 0;
    c->clipYmin = 0;
    c->clipXmax = r->width - 1;
    c->clipYmax = r->height - 1;
  }
  return mode;
}

void clipArea(int* xmin, int* xmax, int* ymin, int* ymax) {
  RzImageRGBCanvas* c = cur();
  if (!c || !xmin || !xmax || !ymin || !ymax) return;
  RzCanvasRecord* r = c->canvas;
  auto clamp = [](int* v, int last) { *v = std::min(std::max(*v, 0), last); };
  clamp(xmin, r->width - 1);
  clamp(xmax, r->width - 1);
  clamp(ymin, r->height - 1);
  clamp(ymax, r->height - 1);
  if (r->clipMode == 1) {
    c->clipXmin = *xmin;
    c->clipXmax = *xmax;
    c->clipYmin = *ymin;
    c->clipYmax = *ymax;
  }
}

// Writes one glyph with its bottom-left bitmap pixel at (gx, gy), cut to
// the driver's clip rectangle (and polygon in clip mode 2) like every other
// primitive of this driver.
void textGlyph(RzImageRGBCanvas* c, const RzTtGlyph& g, long long gx, long long gy) {
  const long long x0 = std::max<long long>(gx, c->clipXmin);
  const long long x1 = std::min<long long>(gx + g.width - 1, c->clipXmax);
  const long long y0 = std::max<long long>(gy, c->clipYmin);
  const long long y1 = std::min<long long>(gy + g.rows - 1, c->clipYmax);
  if (x0 > x1 || y0 > y1) return;
  const long fg = c->canvas->foreground;
  const bool polygon = rzirgb::polygonActive(c);
  const size_t W = (size_t)c->canvas->width;
  unsigned char cr, cg, cb;
  channels(fg, &cr, &cg, &cb);
  const bool replace = c->canvas->writeMode == 0;
  const size_t n = (size_t)(x1 - x0 + 1);
  for (long long y = y0; y <= y1; y++) {
    const unsigned char* bits = g.bitmap + (size_t)(y - gy) * g.width + (size_t)(x0 - gx);
    const size_t at = (size_t)y * W + (size_t)x0;
    if (replace && !polygon) { // the common case, without a call per row
      unsigned char *r = c->red + at, *gr = c->green + at, *b = c->blue + at;
      for (size_t i = 0; i < n; i++)
        if (bits[i]) r[i] = cr, gr[i] = cg, b[i] = cb;
      continue;
    }
    if (!polygon) {
      rzirgbGlyphRow(c->red + at, c->green + at, c->blue + at, bits, (int)n);
      continue;
    }
    for (long long x = x0; x <= x1; x++)
      if (bits[x - x0] && rzirgb::polygonAllows(c, (int)x, (int)y))
        writePixel(c, (int)x, (int)y, fg);
  }
}

// The opaque text box: background rows under the clip rectangle (and the
// clip polygon in clip mode 2), in the write mode.
void textBackground(RzImageRGBCanvas* c, long long x0, long long y0, int w, int h) {
  const long long xa = std::max<long long>(x0, c->clipXmin),
                  xb = std::min<long long>(x0 + w - 1, c->clipXmax);
  const long long ya = std::max<long long>(y0, c->clipYmin),
                  yb = std::min<long long>(y0 + h - 1, c->clipYmax);
  if (xa > xb || ya > yb) return;
  const long bg = c->canvas->background;
  const bool polygon = rzirgb::polygonActive(c);
  for (long long y = ya; y <= yb; y++) {
    if (!polygon) {
      colourRun(c, (int)xa, (int)y, (int)xb, bg);
      continue;
    }
    for (long long x = xa; x <= xb; x++)
      if (rzirgb::polygonAllows(c, (int)x, (int)y)) writePixel(c, (int)x, (int)y, bg);
  }
}

// Text from the simulation's glyph table; nothing while it holds no font.
// Orientation is ignored.
void text(int x, int y, const char* s) {
  RzImageRGBCanvas* c = cur();
  RzSimulation* sim = c ? c->canvas->sim : nullptr;
  if (!s || !sim || !sim->glyphs || sim->glyphs->notLoaded) return;
  RzCanvasRecord* r = c->canvas;
  if ((r->simFlags & RZ_SIM_CLIPAREA) && r->clipMode == 1 && !rzsimClipText(x, y, s)) return;
  int w = 0, h = 0;
  rzsimTtTextSize(s, &w, &h);
  int x0 = 0, y0 = 0;
  rzsimTextAlignOffset(&x0, &y0, x, y, w);
  if (r->backOpacity == 0 && w > 0 && h > 0) textBackground(c, x0, y0, w, h);
  long long pen = x0;
  for (const unsigned char* p = (const unsigned char*)s; *p; p++) {
    const RzTtGlyph& g = sim->glyphs->glyphs[*p];
    if (g.valid) textGlyph(c, g, pen + g.xBearing, (long long)y0 + g.verticalOffset);
    pen += g.advance;
  }
}
} // namespace

namespace rzirgb {
bool polygonActive(const RzImageRGBCanvas* c) {
  RzSimulation* sim = c->canvas->sim;
  return c->canvas->clipMode == 2 && sim && sim->clipCount >= 4;
}
bool polygonAllows(const RzImageRGBCanvas* c, int x, int y) {
  return !polygonActive(c) || rzsimClipAllows(x, y);
}

void initTable(RzCanvasRecord* record) {
  RzDriverTable& t = record->table;
  t.clear = clear;
  t.pixel = pixel;
  t.line = rzsimLine;
  t.poly = rzsimPoly;
  t.box = box;
  t.arc = rzsimArc;
  t.sector = rzsimSector;
  t.text = text;
  t.fontDim = rzsimTtFontDim;
  t.textSize = rzsimTtTextSize;
  t.clip = clip;
  t.clipArea = clipArea;
  t.font = rzsimFont;
  t.nativeFont = rzsimNativeFont;
  initTableImages(record);
  if (RzSimulation* sim = record->sim) {
    sim->solidHook = solidSpan;
    sim->patternHook = patternSpan;
    sim->stippleHook = stippleSpan;
    sim->hatchHook = hatchSpan;
  }
}
} // namespace rzirgb

// Colour and write mode come from the canvas of the current simulation
// object, so simulated text on other drivers composes its planes here too.
void rzirgbGlyphRow(unsigned char* r, unsigned char* g, unsigned char* b,
                    const unsigned char* glyphRow, int count) {
  RzSimulation* sim = rzsimCurrent();
  if (!sim || !sim->canvas || !r || !g || !b || !glyphRow) return;
  unsigned char cr, cg, cb;
  channels(sim->canvas->foreground, &cr, &cg, &cb);
  const int mode = sim->canvas->writeMode;
  for (int i = 0; i < count; i++) {
    if (!glyphRow[i]) continue;
    put(r + i, cr, mode);
    put(g + i, cg, mode);
    put(b + i, cb, mode);
  }
}

void rzirgbBlitGlyph(int gw, int gh, const unsigned char* bytes, int x, int y, int W, int H,
                     unsigned char* r, unsigned char* g, unsigned char* b) {
  if (gw <= 0 || gh <= 0 || W <= 0 || H <= 0 || !bytes || !r || !g || !b) return;
  // 64-bit bounds: a glyph placed near the int limits must not wrap.
  const long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>((long long)x + gw, W);
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + gh, H);
  if (x0 >= x1 || y0 >= y1) return;
  for (long long yy = y0; yy < y1; yy++) {
    const size_t at = (size_t)yy * W + (size_t)x0;
    rzirgbGlyphRow(r + at, g + at, b + at, bytes + (size_t)(yy - y) * gw + (size_t)(x0 - x),
                   (int)(x1 - x0));
  }
}
