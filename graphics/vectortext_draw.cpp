// Vector text in canvas pixels: the scale, direction and matrix setters, the
// size and bounds of a text, and the drawing of one or several lines as open
// polylines through rzBegin, rzVertex and rzEnd. Each glyph's polylines are
// begun here, so its points never join a polygon the caller left open.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/core_internal.h"
#include "graphics/rz.h"
#include "graphics/vectortext.h"
#include "graphics/vectortext_internal.h"
#include "graphics/world_internal.h"

using rzcore::addSat;
using rzworld::toInt;

namespace {
// Shared by all canvases and returned by address from rzVectorTextTransform, so the values last
// until the next call that finds a state.
double previousMatrix[6];

// Pen moved by a along the baseline and b across it, each step truncated.
void vtMove(const RzVectorFont* s, int* x, int* y, double a, double b) {
  *x = addSat(*x, toInt(a * s->directionCos - b * s->directionSin));
  *y = addSat(*y, toInt(a * s->directionSin + b * s->directionCos));
}

void vtTransform(const RzVectorFont* s, int* x, int* y) {
  if (!s->transform) return;
  const double* m = s->matrix;
  const double px = *x, py = *y;
  *x = toInt(m[0] * px + m[1] * py + m[2]);
  *y = toInt(m[3] * px + m[4] * py + m[5]);
}

void vtAlignOffset(const RzVectorFont* s, int alignment, int* x, int* y, double width) {
  vtMove(s, x, y, rzvt::alignAlong(s, alignment, width), 0);
  vtMove(s, x, y, 0, rzvt::alignAcross(s, alignment));
}

void vtDrawGlyph(const RzVectorFont* s, int x, int y, const RzVectorGlyph& g) {
  if (g.strokeCount <= 0 || !g.strokes) return;
  for (int i = 0; i < g.strokeCount; i++) {
    const signed char* st = g.strokes + 3 * i;
    int px = x, py = y;
    // Each point is measured from the glyph's origin, not from the point before it, so truncation
    // does not build up along a stroke. The matrix comes after, on canvas coordinates.
    vtMove(s, &px, &py, st[1] * s->xScale, st[2] * s->yScale);
    vtTransform(s, &px, &py);
    // The first record opens a polyline whatever its command, and each later 'm' closes one and
    // opens the next: m l l m l gives polylines of three and two points.
    if (i == 0 || st[0] == 'm') {
      if (i > 0) rzEnd();
      rzBegin(1);
    }
    rzVertex(px, py);
  }
  rzEnd();
}

void vtDrawString(const RzVectorFont* s, int x, int y, const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    const RzVectorGlyph& g = rzvt::glyphFor(s, *p);
    vtDrawGlyph(s, x, y, g);
    // The step is truncated for each character: with advance 20, spacing 1 and xScale 0.5 on a
    // level baseline, the pen moves 10, not 10.5.
    vtMove(s, &x, &y, ((double)g.advance + s->charSpacing) * s->xScale, 0);
  }
}

// The current state on an active canvas, or null.
RzVectorFont* state(RzCanvasRecord** record) {
  *record = rzActiveRecord();
  RzVectorFont* s = vtCurrent();
  return *record && s ? s : nullptr;
}
}  // namespace

void rzVectorTextDirection(int x1, int y1, int x2, int y2) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return;
  // The casts keep the difference of two ints from overflowing. From (0, 0) to (3, 4) d is 5,
  // giving cosine 0.6 and sine 0.8; equal points give 0 and keep the old direction.
  const double dx = (double)x2 - x1, dy = (double)y2 - y1, d = sqrt(dx * dx + dy * dy);
  if (d > 0) {
    s->directionCos = dx / d;
    s->directionSin = dy / d;
  }
  if (r->table.vectorTextDirection) r->table.vectorTextDirection(x1, y1, x2, y2);
}

int rzVectorCharSize(int size) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return -1;
  const int previous = toInt(s->top * s->yScale);
  if (size == -1) return previous;
  // The cast avoids integer division: size 14 with top 28 gives 0.5, not 0. Setting both scales
  // also undoes a separate stretch from rzVectorTextSize.
  s->xScale = s->yScale = (double)size / s->top;
  if (r->table.vectorCharSize) r->table.vectorCharSize(size);
  return previous;
}

void rzVectorTextSize(int w, int h, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text) return;
  const double width = rzvt::stringWidth(s, text);
  // A text of no width would divide by zero, so both scales stay. With width 40, w 100, top 28 and
  // h 56, the scales become 2.5 and 2.
  if (width != 0) {
    s->xScale = w / width;
    s->yScale = (double)h / s->top;
  }
  if (r->table.vectorTextSize) r->table.vectorTextSize(w, h, text);
}

double* rzVectorTextTransform(const double* matrix) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return nullptr;
  static const double identity[6] = {1, 0, 0, 0, 1, 0};
  // Has to come before s->matrix is overwritten. The identity stands for a transform that is off.
  memcpy(previousMatrix, s->transform ? s->matrix : identity, sizeof previousMatrix);
  if (matrix) {
    memcpy(s->matrix, matrix, sizeof s->matrix);
    s->transform = 1;
  } else {
    s->transform = 0;
  }
  if (r->table.vectorTextTransform) r->table.vectorTextTransform(matrix);
  return previousMatrix;
}

double* wdVectorTextTransform(const double* matrix) { return rzVectorTextTransform(matrix); }

void rzGetVectorTextSize(const char* text, int* w, int* h) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s) return;
  if (w) *w = toInt(rzvt::stringWidth(s, text ? text : "") * s->xScale);
  if (h) *h = toInt(s->top * s->yScale);
}

void rzGetVectorTextBounds(const char* text, int x, int y, int* rect) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !rect) return;
  if (!text) text = "";
  const double width = rzvt::stringWidth(s, text);
  vtAlignOffset(s, r->textAlignment, &x, &y, width);
  // Moves from the baseline to the box's first edge. With top 28, bottom -7 and scale 1, the
  // corners lie at -7 and 21 across the baseline.
  vtMove(s, &x, &y, 0, s->bottom * s->yScale);
  const int W = toInt(width * s->xScale), H = toInt(s->top * s->yScale);
  const int corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  for (int i = 0; i < 4; i++) {
    int cx = x, cy = y;
    vtMove(s, &cx, &cy, corners[i][0], corners[i][1]);
    vtTransform(s, &cx, &cy);
    rect[2 * i] = cx;
    rect[2 * i + 1] = cy;
  }
}

void rzVectorText(int x, int y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text || !*text) return;
  if (r->table.vectorText) {
    rzcore::mapPoint(r, &x, &y);
    r->table.vectorText(x, y, text);
    return;
  }
  vtAlignOffset(s, r->textAlignment, &x, &y, rzvt::stringWidth(s, text));
  vtDrawString(s, x, y, text);
}

void rzMultiLineVectorText(int x, int y, const char* text) {
  RzCanvasRecord* r;
  RzVectorFont* s = state(&r);
  if (!s || !text) return;
  if (r->table.multiLineVectorText) {
    rzcore::mapPoint(r, &x, &y);
    r->table.multiLineVectorText(x, y, text);
    return;
  }
  if (strlen(text) >= (size_t)rzvt::kMultiLineLimit) return;
  char* copy = nullptr;
  const char** lines = nullptr;
  const int n = rzvt::splitLines(text, &copy, &lines);
  if (n <= 0) return;
  const double step = rzvt::lineStep(s);
  // With top 28, bottom -7, line spacing 1 and yScale 1 a step is 36. Three lines start 72 across
  // from the reference point for alignments 1, 6 and 7, 0 for 0, 4 and 5, and 36 for the rest.
  vtMove(s, &x, &y, 0, rzvt::firstLineSteps(r->textAlignment, n) * step);
  for (int i = 0; i < n; i++) {
    rzVectorText(x, y, lines[i]);
    // Runs for empty lines too, which rzVectorText skips, so blank lines keep their height.
    vtMove(s, &x, &y, 0, -step);
  }
  free(lines);
  free(copy);
}

int rzvt::splitLines(const char* text, char** copy, const char*** starts) {
  const size_t length = strlen(text);
  int n = 1;
  for (size_t i = 0; i < length; i++) n += text[i] == '\n';
  *copy = (char*)malloc(length + 1);
  *starts = (const char**)malloc((size_t)n * sizeof(char*));
  // free takes null, so this covers either failure; the pointers left in *copy and *starts must
  // not be used after a 0.
  if (!*copy || !*starts) {
    free(*copy);
    free(*starts);
    return 0;
  }
  memcpy(*copy, text, length + 1);
  int k = 0;
  (*starts)[k++] = *copy;
  for (char* p = *copy; *p; p++) {
    if (*p != '\n') continue;
    *p = '\0';
    (*starts)[k++] = p + 1;
  }
  return n;
}
