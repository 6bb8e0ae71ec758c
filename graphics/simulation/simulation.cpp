// The simulation object of each canvas and the simulated slots that draw
// through the canvas's own slots and span hooks. Coordinates are device
// pixels; the core has already added the origin and turned y over.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

using rzcore::addSat;
using rzcore::setInt;

namespace {
RzSimulation* current = nullptr;

const unsigned char kHatch[6][8] = {{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},
                                    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
                                    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
                                    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
                                    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},
                                    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};
const unsigned short kLineStyles[5] = {0xFFFF, 0x0707, 0x1111, 0x0C3F, 0x111F};

RzCanvasRecord* canvas() {
  return current ? current->canvas : nullptr;
}

// The library holds the clip polygon when it clips polygons itself or when
// the canvas's poly slot is the simulation's (mode 3 stored it here).
bool holdsClipPoly(const RzCanvasRecord* r) {
  return (r->simFlags & RZ_SIM_CLIPPOLY) || r->table.poly == rzsimPoly;
}

int nonNegativeMod(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

// Horizontal runs of one value, drawn one pixel through the pixel slot or
// longer through the solid hook in that colour.
void drawRun(RzCanvasRecord* r, int x1, int x2, int y, long colour) {
  if (x1 == x2) {
    r->table.pixel(x1, y, colour);
  } else {
    rzsimPenColour(current, colour);
    current->solidHook(x1, y, x2, y);
  }
}

// A run of a fill on the simulation's own line: thin, solid, in the pen's
// colour, already clipped by the fill (only the canvas cuts it).
void penRun(RzCanvasRecord* r, int x1, int y, int x2) {
  if (y < 0 || y > r->height - 1) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, r->width - 1);
  const long colour = current->pen.colour;
  for (int x = x1; x <= x2; x++)
    r->table.pixel(x, y, colour);
}
} // namespace

void rzsimPenBegin(RzSimulation* sim) {
  if (!sim || !sim->canvas) return;
  RzCanvasRecord* r = sim->canvas;
  if (sim->filling++ > 0) return;
  sim->pen.colour = r->foreground;
  sim->pen.driverColour = r->foreground;
  sim->pen.lent = sim->solidHook == r->table.line && r->table.line != rzsimLine;
  if (!sim->pen.lent) return;
  if (r->lineStyle != 0) r->table.lineStyle(0);
  if (r->lineWidth != 1) r->table.lineWidth(1);
}

void rzsimPenColour(RzSimulation* sim, long colour) {
  sim->pen.colour = colour;
  if (sim->pen.lent && colour != sim->pen.driverColour) {
    sim->canvas->table.foreground(colour);
    sim->pen.driverColour = colour;
  }
}

void rzsimPenEnd(RzSimulation* sim) {
  if (!sim || !sim->canvas || sim->filling <= 0 || --sim->filling > 0) return;
  RzCanvasRecord* r = sim->canvas;
  sim->pen.colour = r->foreground;
  if (!sim->pen.lent) return;
  sim->pen.lent = 0;
  if (sim->pen.driverColour != r->foreground) r->table.foreground(r->foreground);
  if (r->lineStyle != 0) r->table.lineStyle(r->lineStyle);
  if (r->lineWidth != 1) r->table.lineWidth(r->lineWidth);
}

RzSimulation* rzsimCreate(RzCanvasRecord* record) {
  RzSimulation* sim = (RzSimulation*)calloc(1, sizeof(RzSimulation));
  if (!sim) return nullptr;
  sim->canvas = record;
  sim->solidHook = rzsimLine;
  sim->patternHook = rzsimPatternSpan;
  sim->stippleHook = rzsimStippleSpan;
  sim->hatchHook = rzsimHatchSpan;
  return sim;
}

void rzsimFree(RzSimulation* sim) {
  if (!sim) return;
  if (sim == current) current = nullptr;
  rzsimDropClipRows(sim);
  free(sim->clipX);
  free(sim->clipY);
  free(sim->workA);
  free(sim->workB);
  rzsimGlyphTableFree(sim->glyphs);
  free(sim);
}

void rzsimAttachTrueType(RzSimulation* sim) {
  if (sim && !sim->glyphs) sim->glyphs = rzsimGlyphTableNew();
}

void rzsimSetCurrent(RzCanvasRecord* record) {
  current = record ? record->sim : nullptr;
}
RzSimulation* rzsimCurrent() {
  return current;
}

void rzsimRefreshLineHook() {
  if (current && current->canvas) current->solidHook = current->canvas->table.line;
}

double rzHypot(double a, double b) {
  return sqrt(a * a + b * b);
}

void rzsimFillSpan(int x1, int y, int x2, int /*y2*/) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  // Columns outside the canvas cannot show; a span over them all would take
  // one step per column.
  if (x1 > x2) std::swap(x1, x2);
  if (x2 < 0 || x1 > r->width - 1) return;
  if (x1 < 0) x1 = 0;
  if (x2 > r->width - 1) x2 = r->width - 1;
  const bool flipped = r->invertY != 0;
  switch (r->interiorStyle) {
  case 0: current->solidHook(x1, y, x2, y); break;
  case 1: {
    if (r->hatchStyle < 0 || r->hatchStyle > 5) return; // only six hatches exist
    int row = y & 7;
    if (flipped) row = 7 - row;
    current->hatchHook(x1, x2, y, kHatch[r->hatchStyle][row]);
    break;
  }
  case 2: {
    if (!r->stipple || r->stippleWidth <= 0 || r->stippleHeight <= 0) return;
    int row = nonNegativeMod(y, r->stippleHeight);
    if (flipped) row = r->stippleHeight - 1 - row;
    current->stippleHook(x1, x2, y, r->stippleWidth, r->stipple + (size_t)row * r->stippleWidth);
    break;
  }
  case 3: {
    if (!r->pattern || r->patternWidth <= 0 || r->patternHeight <= 0) return;
    int row = nonNegativeMod(y, r->patternHeight);
    if (flipped) row = r->patternHeight - 1 - row;
    current->patternHook(x1, x2, y, r->patternWidth, r->pattern + (size_t)row * r->patternWidth);
    break;
  }
  default: break;
  }
}

void rzsimPatternSpan(int x1, int x2, int y, int w, const long* colours) {
  RzCanvasRecord* r = canvas();
  if (!r || w <= 0) return;
  for (int x = x1; x <= x2;) {
    const long c = colours[nonNegativeMod(x, w)];
    int end = x;
    while (end < x2 && colours[nonNegativeMod(end + 1, w)] == c)
      end++;
    drawRun(r, x, end, y, c);
    if (end == x2) break;
    x = end + 1;
  }
}

void rzsimStippleSpan(int x1, int x2, int y, int w, const unsigned char* bytes) {
  RzCanvasRecord* r = canvas();
  if (!r || w <= 0) return;
  const long saved = r->foreground;
  for (int pass = 0; pass < (r->backOpacity == 0 ? 2 : 1); pass++) {
    const bool set = pass == 0;
    for (int x = x1; x <= x2;) {
      const bool on = bytes[nonNegativeMod(x, w)] != 0;
      int end = x;
      while (end < x2 && (bytes[nonNegativeMod(end + 1, w)] != 0) == on)
        end++;
      if (on == set) drawRun(r, x, end, y, set ? saved : r->background);
      if (end == x2) break;
      x = end + 1;
    }
  }
}

void rzsimHatchSpan(int x1, int x2, int y, int bits) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  const long saved = r->foreground;
  auto bit = [bits](int x) { return ((bits >> (7 - nonNegativeMod(x, 8))) & 1) != 0; };
  for (int x = x1; x <= x2;) {
    const bool on = bit(x);
    int end = x;
    while (end < x2 && bit(end + 1) == on)
      end++;
    if (on)
      drawRun(r, x, end, y, saved);
    else if (r->backOpacity == 0)
      drawRun(r, x, end, y, r->background);
    if (end == x2) break;
    x = end + 1;
  }
}

void rzsimClippedSpan(int x1, int y, int x2) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  if (x1 > x2) std::swap(x1, x2);
  if (r->clipMode == 1) {
    if (x1 > r->clipXmax || x2 < r->clipXmin || y < r->clipYmin || y > r->clipYmax) return;
    if (x1 < r->clipXmin) x1 = r->clipXmin;
    if (x2 > r->clipXmax) x2 = r->clipXmax;
  } else if (r->clipMode == 2) {
    if (holdsClipPoly(r)) {
      rzsimClipLinePoly(x1, y, x2, y);
      return;
    }
    // The device holds the clip polygon and clips the span itself.
    rzsimFillSpan(x1, y, x2, y);
    return;
  }
  rzsimFillSpan(x1, y, x2, y);
}

void rzsimLine(int x1, int y1, int x2, int y2) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  if (current->filling) {
    penRun(r, x1, y1, x2);
    return;
  }
  if (r->lineWidth >= 2) {
    // Wide lines are filled quadrilaterals.
    const double dx = (double)x2 - x1, dy = (double)y2 - y1, length = rzHypot(dx, dy);
    if (length == 0) return;
    const double ux = dx / length, uy = dy / length;
    const int h1 = r->lineWidth / 2, h2 = r->lineWidth - h1;
    const long long a = (long long)floor(h1 * uy + 0.5), b = (long long)floor(-h1 * ux + 0.5);
    const long long c = (long long)floor(-h2 * uy + 0.5), d = (long long)floor(h2 * ux + 0.5);
    const long long ix = (long long)x2 - x1, iy = (long long)y2 - y1;
    int pts[10] = {addSat(x1, a),
                   addSat(y1, b),
                   addSat(x1, c),
                   addSat(y1, d),
                   addSat(x1 + (long long)c, ix),
                   addSat(y1 + (long long)d, iy),
                   addSat(x1 + (long long)a, ix),
                   addSat(y1 + (long long)b, iy),
                   0,
                   0};
    const int style = r->interiorStyle, width = r->lineWidth, line = r->lineStyle;
    r->interiorStyle = 0;
    r->lineWidth = 1;
    r->lineStyle = 0;
    rzsimPoly(0, pts, 4);
    r->interiorStyle = style;
    r->lineWidth = width;
    r->lineStyle = line;
    return;
  }
  const bool known = r->lineStyle >= 0 && r->lineStyle <= 4;
  unsigned pattern = known ? kLineStyles[r->lineStyle] : 0xFFFF; // other styles: continuous
  const long fg = r->foreground, bg = r->background;
  // Under a clip rectangle the whole line is walked over the clip's extent
  // only, so the visible pixels are exactly those of the unclipped line.
  long long lo0 = 0, hi0 = (long long)r->width - 1, lo1 = 0, hi1 = (long long)r->height - 1;
  if (r->clipMode == 1) {
    lo0 = std::max<long long>(lo0, r->clipXmin);
    hi0 = std::min<long long>(hi0, r->clipXmax);
    lo1 = std::max<long long>(lo1, r->clipYmin);
    hi1 = std::min<long long>(hi1, r->clipYmax);
    if (lo0 > hi0 || lo1 > hi1) return;
  }
  // Under a clip polygon the library holds, each point of the line is
  // tested, so the visible pixels are again those of the unclipped line.
  const bool polygon = r->clipMode == 2 && holdsClipPoly(r);
  if (polygon && (!current->clipX || current->clipCount < 4)) return;
  const long long dx = llabs((long long)x2 - x1), dy = llabs((long long)y2 - y1);
  const int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0), sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  const bool xMajor = dx > dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const long long e0 = xMajor ? dx / 2 : (dy + 1) / 2;
  // Only the steps whose major coordinate lies on the canvas are walked;
  // the error term and the style phase are advanced to the first of them.
  const long long start = xMajor ? x1 : y1, step = xMajor ? sx : sy;
  const long long lowest = xMajor ? lo0 : lo1, last = xMajor ? hi0 : hi1;
  const long long minorLo = xMajor ? lo1 : lo0, minorHi = xMajor ? hi1 : hi0;
  long long first = 0, final = major;
  if (step > 0) {
    first = std::max(0LL, lowest - start);
    final = std::min(major, last - start);
  } else if (step < 0) {
    first = std::max(0LL, start - last);
    final = std::min(major, start - lowest);
  } else if (start < lowest || start > last) {
    return;
  }
  if (first > final) return;
  // The minor steps after i major steps are k = ceil((e0 + i * minor -
  // major) / major), at least 0; they are found once, in 128 bits as both
  // factors reach 2^32 for lines across the int range, and then stepped with
  // the error d = e0 + i * minor - major - k * major, which stays within
  // (-major, minor].
  long long k = 0, d = 0;
  {
    const __int128 over = (__int128)e0 + (__int128)first * minor - major;
    if (major != 0 && over > 0) k = (long long)((over + major - 1) / major);
    d = (long long)(over - (__int128)k * major);
  }
  long long px = x1 + (xMajor ? first * sx : k * sx);
  long long py = y1 + (xMajor ? k * sy : first * sy);
  // Under the polygon the pixels between two changes of the clip along the
  // row share one answer: the answer of [inLo, inHi] on row inRow is kept,
  // and the driver is given the pixels with clipping off, as they are cut.
  RzClipRows* rows = nullptr;
  long long inRow = -1, inLo = 1, inHi = 0;
  bool inside = false;
  int clipMode = 0;
  if (polygon) {
    rows = rzsimClipRowsTable();
    clipMode = r->clipMode;
    r->clipMode = r->table.clip(0);
  }
  auto allows = [&](long long x, long long y) {
    if (y == inRow && x >= inLo && x <= inHi) return inside;
    const long long* runs = nullptr;
    int n = 0;
    if (!rzsimClipRowRunsOf(rows, (int)y, &runs, &n)) {
      inRow = -1; // not held: the exact tests, pixel by pixel
      return rzsimPointInClipPoly((int)x, (int)y) || rzsimOnClipBoundary((int)x, (int)y);
    }
    const int at = rzsimClipRunAt(runs, n, x);
    inRow = y;
    inside = at >= 0 && x <= runs[2 * at + 1];
    if (inside) {
      inLo = runs[2 * at];
      inHi = runs[2 * at + 1];
    } else {
      inLo = at >= 0 ? runs[2 * at + 1] + 1 : LLONG_MIN;
      inHi = at + 1 < n ? runs[2 * at + 2] - 1 : LLONG_MAX;
    }
    return inside;
  };
  const long long stepX = xMajor ? sx : 0, stepY = xMajor ? 0 : sy;
  const long long minorX = xMajor ? 0 : sx, minorY = xMajor ? sy : 0;
  for (long long i = first; i <= final; i++) {
    const long long m = xMajor ? py : px;
    if (m >= minorLo && m <= minorHi && (!polygon || allows(px, py))) {
      const unsigned phase = (unsigned)(i & 15);
      const unsigned bits = ((pattern << phase) | (pattern >> ((16 - phase) % 16))) & 0xFFFF;
      if (bits & 1)
        r->table.pixel((int)px, (int)py, fg);
      else if (r->backOpacity == 0)
        r->table.pixel((int)px, (int)py, bg);
    }
    px += stepX;
    py += stepY;
    d += minor;
    if (d > 0) {
      px += minorX;
      py += minorY;
      d -= major;
    }
  }
  if (polygon) r->clipMode = r->table.clip(clipMode);
}

void rzsimBox(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = canvas();
  if (!r || ymin > ymax) return;
  // Rows outside the canvas cannot show; walking them could take forever.
  if (ymin < 0) ymin = 0;
  if (ymax > r->height - 1) ymax = r->height - 1;
  rzsimPenBegin(current);
  if (r->interiorStyle == 0 && r->clipMode != 2) {
    // Solid and not under a polygon: the rows are cut once for the whole
    // box rather than once per row.
    if (rzsimCutBox(r, &xmin, &xmax, &ymin, &ymax))
      for (int y = ymin; y <= ymax; y++)
        current->solidHook(xmin, y, xmax, y);
  } else {
    for (int y = ymin; y <= ymax; y++)
      rzsimClippedSpan(xmin, y, xmax);
  }
  rzsimPenEnd(current);
}

void rzsimRect(int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  r->table.line(xmin, ymin, xmin, ymax);
  r->table.line(xmin, ymax, xmax, ymax);
  r->table.line(xmax, ymax, xmax, ymin);
  r->table.line(xmax, ymin, xmin, ymin);
}

void rzsimMark(int x, int y) {
  RzCanvasRecord* r = canvas();
  if (!r) return;
  const int type = r->markType, s = r->markSize, half = s / 2;
  const int xmin = addSat(x, -(long long)half), xmax = addSat(x, half);
  const int ymin = addSat(y, -(long long)half), ymax = addSat(y, half);
  if (type < 0 || type > 8) return;
  const bool filled = type == 2 || type == 4 || type == 5;
  // Marks are drawn solid and thin: the record and the driver's slots are
  // set for the mark and back after it.
  RzDriverTable& t = r->table;
  const int style = r->interiorStyle, lineStyle = r->lineStyle, lineWidth = r->lineWidth;
  if (filled) {
    setInt(&r->interiorStyle, 0, t.interiorStyle);
  } else {
    setInt(&r->lineStyle, 0, t.lineStyle);
    setInt(&r->lineWidth, 1, t.lineWidth);
  }
  switch (type) {
  case 1:
    t.line(xmin, ymin, xmax, ymax);
    t.line(xmin, ymax, xmax, ymin);
    [[fallthrough]];
  case 0:
    t.line(xmin, y, xmax, y);
    t.line(x, ymin, x, ymax);
    break;
  case 2: t.sector(x, y, s, s, 0, 360); break;
  case 3:
    t.line(xmin, ymin, xmax, ymax);
    t.line(xmin, ymax, xmax, ymin);
    break;
  case 4: t.box(xmin, xmax, ymin, ymax); break;
  case 5: {
    int pts[10] = {xmin, y, x, ymax, xmax, y, x, ymin, 0, 0};
    t.poly(0, pts, 4);
    break;
  }
  case 6: t.arc(x, y, s, s, 0, 360); break;
  case 7: t.rect(xmin, xmax, ymin, ymax); break;
  case 8:
    t.line(xmin, y, x, ymax);
    t.line(x, ymax, xmax, y);
    t.line(xmax, y, x, ymin);
    t.line(x, ymin, xmin, y);
    break;
  }
  if (filled) {
    if (style == 4)
      r->interiorStyle = 4; // hollow never reaches the driver
    else
      setInt(&r->interiorStyle, style, t.interiorStyle);
  } else {
    setInt(&r->lineStyle, lineStyle, t.lineStyle);
    setInt(&r->lineWidth, lineWidth, t.lineWidth);
  }
}
