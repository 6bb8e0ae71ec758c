// Vector text in world units: the same steps as the integer forms with
// doubles and no truncation, drawn through the world vertex function so a
// driver with world polygons receives world points.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/rz.h"
#include "graphics/vectortext.h"
#include "graphics/vectortext_internal.h"
#include "graphics/wd.h"

namespace {
// Nothing is truncated, so fractions carry over and a drawn run ends where stringWidth times
// xScale says, apart from rounding.
void vtMoveD(const RzVectorFont* s, double* x, double* y, double a, double b) {
  *x += a * s->directionCos - b * s->directionSin;
  *y += a * s->directionSin + b * s->directionCos;
}

void vtTransformD(const RzVectorFont* s, double* x, double* y) {
  if (!s->transform) return;
  const double* m = s->matrix;
  // Taken before the writes, because the line for y reads the old x.
  const double px = *x, py = *y;
  *x = m[0] * px + m[1] * py + m[2];
  *y = m[3] * px + m[4] * py + m[5];
}

void vtAlignOffsetD(const RzVectorFont* s, int alignment, double* x, double* y, double width) {
  vtMoveD(s, x, y, rzvt::alignAlong(s, alignment, width), rzvt::alignAcross(s, alignment));
}

void vtDrawGlyphD(const RzVectorFont* s, double x, double y, const RzVectorGlyph& g) {
  if (g.strokeCount <= 0 || !g.strokes) return;
  for (int i = 0; i < g.strokeCount; i++) {
    const signed char* st = g.strokes + 3 * i;
    double px = x, py = y;
    // Order matters: scale and baseline direction act first, about the glyph's origin, then the
    // matrix acts on the resulting world point.
    vtMoveD(s, &px, &py, st[1] * s->xScale, st[2] * s->yScale);
    vtTransformD(s, &px, &py);
    // A polyline opens at the first record and at each 'm'; the guard on i keeps rzEnd from being
    // called before any rzBegin.
    if (i == 0 || st[0] == 'm') {
      if (i > 0) rzEnd();
      rzBegin(1);
    }
    wdVertex(px, py);
  }
  rzEnd();
}

void vtDrawStringD(const RzVectorFont* s, double x, double y, const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    const RzVectorGlyph& g = rzvt::glyphFor(s, *p);
    vtDrawGlyphD(s, x, y, g);
    // x and y stay untransformed here; the matrix is applied per point in vtDrawGlyphD, so the pen
    // is not transformed twice.
    vtMoveD(s, &x, &y, ((double)g.advance + s->charSpacing) * s->xScale, 0);
  }
}

RzVectorFont* state(RzCanvasRecord** record) {
  *record = rzActiveRecord();
  RzVectorFont* s = vtCurrent();
  return *record && s ? s : nullptr;
}
}  // namespace

void wdVectorTextDirection(double x1, double y1, double x2, double y2) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return;
  const double dx = x2 - x1, dy = y2 - y1, d = sqrt(dx * dx + dy * dy);
  // Equal points give d 0 and NaN fails the first test; an infinite d needs the second, since
  // dividing by it would leave zeros or NaN as the direction.
  if (d > 0 && std::isfinite(d)) {
    s->directionCos = dx / d;
    s->directionSin = dy / d;
  }
  if (r->table.worldVectorTextDirection) {
    wdNotifyMode(1);
    r->table.worldVectorTextDirection(x1, y1, x2, y2);
  }
}

double wdVectorCharSize(double size) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return -1.0;
  const double previous = s->top * s->yScale;
  // A query returns here, before the scales change or the driver is told.
  if (size == -1.0) return previous;
  s->xScale = s->yScale = size / s->top;
  if (r->table.worldVectorCharSize) {
    wdNotifyMode(1);
    r->table.worldVectorCharSize(size);
  }
  return previous;
}

void wdVectorTextSize(double w, double h, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text) return;
  const double width = rzvt::stringWidth(s, text);
  // Empty text has width 0, which would be a divisor; the scales then stay, yet the driver is
  // still told below.
  if (width != 0) {
    s->xScale = w / width;
    s->yScale = h / s->top;
  }
  if (r->table.worldVectorTextSize) {
    wdNotifyMode(1);
    r->table.worldVectorTextSize(w, h, text);
  }
}

void wdGetVectorTextSize(const char* text, double* w, double* h) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return;
  if (w) *w = rzvt::stringWidth(s, text ? text : "") * s->xScale;
  if (h) *h = s->top * s->yScale;
}

void wdGetVectorTextBounds(const char* text, double x, double y, double* rect) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !rect) return;
  if (!text) text = "";
  const double width = rzvt::stringWidth(s, text);
  vtAlignOffsetD(s, r->textAlignment, &x, &y, width);
  // The corners are counted from this edge: W runs along the baseline and H across it, both turned
  // by vtMoveD before the matrix.
  vtMoveD(s, &x, &y, 0, s->bottom * s->yScale);
  const double W = width * s->xScale, H = s->top * s->yScale;
  const double corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  for (int i = 0; i < 4; i++) {
    double cx = x, cy = y;
    vtMoveD(s, &cx, &cy, corners[i][0], corners[i][1]);
    vtTransformD(s, &cx, &cy);
    rect[2 * i] = cx;
    rect[2 * i + 1] = cy;
  }
}

void wdVectorText(double x, double y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text || !*text) return;
  // A driver that draws world text itself gets the point as given, before alignment and matrix.
  if (r->table.worldVectorText) {
    wdNotifyMode(1);
    r->table.worldVectorText(x, y, text);
    return;
  }
  vtAlignOffsetD(s, r->textAlignment, &x, &y, rzvt::stringWidth(s, text));
  vtDrawStringD(s, x, y, text);
}

void wdMultiLineVectorText(double x, double y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text) return;
  if (r->table.worldMultiLineVectorText) {
    wdNotifyMode(1);
    r->table.worldMultiLineVectorText(x, y, text);
    return;
  }
  if (strlen(text) >= (size_t)rzvt::kMultiLineLimit) return;
  char* copy = nullptr;
  const char** lines = nullptr;
  const int n = rzvt::splitLines(text, &copy, &lines);
  if (n <= 0) return;
  const double step = rzvt::lineStep(s);
  // Half steps survive here: two lines with a step of 36 and a centred alignment such as 2 start
  // 18 units across from the reference point.
  vtMoveD(s, &x, &y, 0, rzvt::firstLineSteps(r->textAlignment, n) * step);
  for (int i = 0; i < n; i++) {
    wdVectorText(x, y, lines[i]);
    vtMoveD(s, &x, &y, 0, -step);
  }
  // lines points into copy, so neither may go before the loop is done.
  free(lines);
  free(copy);
}
